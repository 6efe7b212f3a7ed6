// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/sound_devices.h"

#include "platform/audio/audio.h"
#include "platform/audio/capture.h"

namespace zelvio {

// Each function here only forwards to the platform audio layer and returns its answer unchanged;
// nothing is cached, so every call asks the system afresh.
bool OpenDefaultAudioOutput() { return audio::Initialise(); }
std::vector<std::string> AudioOutputNames() { return audio::OutputDevices(); }
std::string AudioOutputInUse() { return audio::OutputDeviceName(); }
bool SwitchAudioOutput(const std::string& name) { return audio::SwitchOutputDevice(name); }
// Capture devices are listed by the capture layer, apart from the outputs.
std::vector<std::string> AudioInputNames() { return audio::CaptureDevices(); }

}  // namespace zelvio

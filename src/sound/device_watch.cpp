// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/device_watch.h"

#include <deque>

#include "config/ini.h"
#include "platform/audio/audio.h"
#include "platform/system/context.h"
#include "sound/audio_input.h"
#include "sound/playback_queue.h"
#include "sound/samples.h"

namespace zelvio {
namespace {

struct DeviceNoticeState {
  std::deque<std::string> Pending;
};
DeviceNoticeState& Notices() { return sys::Context().Get<DeviceNoticeState>(); }

constexpr int kMidiOutput = 1;  // SignalOut: the notes go to MIDI, the audio output is not used

}  // namespace

void WatchSoundDevices(std::int64_t now) {
  const audio::DeviceChange output = audio::CheckOutput(now);
  // The samples lived in the lost device: the new one gets its own.
  if (output == audio::DeviceChange::Back) LoadInstrument(IniClass::Lesen("", "MIDI", "AudioInstrument"));
  const audio::DeviceChange input = AudioInput::CheckDevice(now);
  // With the notes on MIDI the audio output is not missed.
  const audio::DeviceChange said = Playback().SignalOut != kMidiOutput ? output : audio::DeviceChange::None;
  std::deque<std::string>& pending = Notices().Pending;
  // A sound server that stops takes both at once: one text says it, for the
  // message box shows one at a time.
  if (said == input && said != audio::DeviceChange::None) {
    pending.push_back(said == audio::DeviceChange::Lost ? "{{SoundLost}}" : "{{SoundBack}}");
    return;
  }
  if (said == audio::DeviceChange::Lost) pending.push_back("{{SoundOutputLost}}");
  if (said == audio::DeviceChange::Back) pending.push_back("{{SoundOutputBack}}");
  if (input == audio::DeviceChange::Lost) pending.push_back("{{AudioInLost}}");
  if (input == audio::DeviceChange::Back) pending.push_back("{{AudioInBack}}");
}

std::optional<std::string> TakeDeviceNotice() {
  DeviceNoticeState& n = Notices();
  if (n.Pending.empty()) return std::nullopt;
  std::string text = std::move(n.Pending.front());
  n.Pending.pop_front();
  return text;
}

}  // namespace zelvio

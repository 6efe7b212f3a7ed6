// SPDX-License-Identifier: GPL-3.0-or-later
// The OpenAL Soft backend of the audio layer (one source per channel).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace zelvio::audio {

// Opens the named output device ("" the default one); null when it cannot be opened.
std::unique_ptr<Backend> OpenOpenAlBackend(const std::string& deviceName = "");

// The device names OpenAL offers (no device needs to be open).
std::vector<std::string> OpenAlDeviceNames();
// The capture (recording) device names OpenAL offers.
std::vector<std::string> OpenAlCaptureDeviceNames();

}  // namespace zelvio::audio

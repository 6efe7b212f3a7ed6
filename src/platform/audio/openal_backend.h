// The OpenAL Soft backend of the audio layer (one source per channel).
#pragma once

#include <memory>

#include "platform/audio/audio.h"

namespace zelvio::audio {

// Opens the default output device; null when there is none.
std::unique_ptr<Backend> OpenOpenAlBackend();

// The device names OpenAL offers (no device needs to be open).
std::vector<std::string> OpenAlDeviceNames();

}  // namespace zelvio::audio

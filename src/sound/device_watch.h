// SPDX-License-Identifier: GPL-3.0-or-later
// Sound devices that go while the program runs: the sound server stops, a
// headset is unplugged. The watch notices a lost output or capture device,
// opens a new one once one is there again (looking at most once a second,
// and only while one is lost), loads the samples anew for a new output, and
// leaves a notice for the message box each time, which the main loop shows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace zelvio {

// Called on every tick of the main loop.
void WatchSoundDevices(std::int64_t now);
// The oldest notice not shown yet, as text for the localiser
// ("{{SoundOutputLost}}"), or nothing.
std::optional<std::string> TakeDeviceNotice();

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// The sound devices as the layers above see them: the outputs and the
// capture devices the system offers, and the output in use. The settings
// list and choose them; start-up opens the chosen one.
#pragma once

#include <string>
#include <vector>

namespace zelvio {

// Opens the system's default output; false (and silence) without one.
bool OpenDefaultAudioOutput();
// The names of the audio outputs the system offers, in its order.
std::vector<std::string> AudioOutputNames();
// The output in use ("" the system's default, or none).
std::string AudioOutputInUse();
// Plays on the named output from now on; false, keeping the one in use,
// when it does not open. Sounds made before belong to the old one: the
// caller loads its instrument again.
bool SwitchAudioOutput(const std::string& name);
// The capture devices (microphones, line inputs) the system offers.
std::vector<std::string> AudioInputNames();

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// Instrument samples: one recording per note of the program's range, loaded
// from the resource archive into the table the playback queue plays from.
#pragma once

#include <array>
#include <string>

#include "platform/audio/audio.h"

namespace zelvio {

// Slot i holds the sample of note i; only 0..36 are ever filled.
using SampleTable = std::array<audio::SoundRef, 99>;
SampleTable& Samples();

// Loads the 37 samples of the named instrument ("Piano", "Orgel ",
// "Strings", "Flute") into slots 0..36, falling back to "Piano" when the
// archive has no first sample of that name. Returns 0.
int LoadInstrument(const std::string& name);

}  // namespace zelvio

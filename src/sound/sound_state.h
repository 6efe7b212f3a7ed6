// SPDX-License-Identifier: GPL-3.0-or-later
// Puts the sound subsystem's program state back to how start-up finds it.
#pragma once

namespace zelvio {

// Empties the playback queue, the sample table and MidiRing, drops the MIDI
// port objects and sets SignalOut to 0. The installed message hooks and the
// MIDI system seam stay as they are.
void ResetSoundState();

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/sound_state.h"

#include "sound/midi.h"
#include "sound/playback_queue.h"
#include "sound/samples.h"

namespace zelvio {

// Replaces each state with its defaults; the message sink, kept in a separate context slot,
// survives.
void ResetSoundState() {
  Playback() = PlaybackState{};
  Samples() = SampleTable{};
  Midi() = MidiState{};
}

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// Melody dictation: a short melody is played, the student writes it on the
// staff or enters it on the keyboard (the first note is given) and checks it
// with the smiley. The answer buttons only choose, in adjust mode, which
// melody steps may occur.
#pragma once

#include <memory>

namespace zelvio {

class Exercise;

// The melody exercise, not yet started.
std::unique_ptr<Exercise> MakeMelodyExercise();
// Menu: Theme, Melody: the melody exercise becomes the current one and starts.
void StartMelodyTheme();
// neu = 1 makes a new melody; either way it is played.
void PresentMelody(int neu);
// Marks every written note that differs from the melody (octave included);
// 1 when all are right. Nothing is scored.
int CompareMelody();
// The smiley check of the written melody.
void CheckMelodyEntry();

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise screen's keys: each does what a click on its control does.
//   Return   checks the notes entered since the last check, like the smiley;
//            with none, asks the next question (the Next button)
//   Space    repeats the question (Repeat)
//   H        plays the help (Help)
//   A        shows the right answer (Show answer)
//   1-9, 0, Q, W, E, R, T, U, I, O, P
//            the visible answer buttons by Id, lowest first, as a left click
#pragma once

namespace zelvio {

// Acts on a key pressed over the exercise screen; false when the key means
// nothing there (no theme chosen, or a key without an action).
bool ExerciseKey(int key);

}  // namespace zelvio

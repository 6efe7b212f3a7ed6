// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise screen's scores: the smiley and the seven-segment readouts of
// the practice clock, the answers and the credits (or, in adjust mode, the
// chance of guessing).
#pragma once

#include <cstdint>

namespace zelvio {

// The neutral face, and for three seconds after a scored answer the
// laughing or sad face fading in over it and out again.
void DrawSmiley();
// Practice clock, right and wrong answers and credits (which count towards
// their target one at a time); in adjust mode DrawProbability instead.
void DrawStatistics();
// Adjust mode: the chance of guessing and the number of possibilities.
void DrawProbability();

struct ReadoutState {
  std::int64_t CreditStepTime = 0;  // earliest time of the next credit step
  int SecondsLeft = 0;
};
ReadoutState& Readouts();

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercises/score_display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "config/localisation.h"
#include "exercises/exercise.h"
#include "exercises/practice_state.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/answer_buttons.h"
#include "screen/display.h"
#include "screen/screen_state.h"

namespace zelvio {

// One instance held by the system context.
ReadoutState& Readouts() { return sys::Context().Get<ReadoutState>(); }

void DrawSmiley() {
  const ResourceState& res = Resources();
  draw::Canvas2D& p = Painter();
  const int x = Screen().PanelX + 20;
  p.SetColor(255, 255, 255);
  // The neutral face is drawn on every call; the overlay follows only while SmileyUntil is still
  // ahead.
  if (res.Smileys[0]) p.DrawImage(*res.Smileys[0], x, 140);
  const std::int64_t now = sys::Millis();
  if (now >= Practice().SmileyUntil) return;
  // Milliseconds left of the three seconds: 2900 left gives alpha 1 − 150/250 = 0.4, and 100 left
  // gives 0.4 while fading out.
  const double d = static_cast<double>(Practice().SmileyUntil - now);
  // Fades in during the first 250 ms of the three seconds and out during the last.
  p.SetAlpha(d > 2750 ? 1.0 - (d - 2750) / 250.0 : d / 250.0);
  // An out-of-range SmileyState, or a face that has no image, draws no overlay.
  if (Practice().SmileyState >= 0 && Practice().SmileyState < static_cast<int>(res.Smileys.size()) &&
      res.Smileys[Practice().SmileyState])
    p.DrawImage(*res.Smileys[Practice().SmileyState], x, 140);
}

void DrawStatistics() {
  ReadoutState& d = Readouts();
  if (!CurrentExercise()) return;
  if (Buttons().AdjustMode == 1) {
    DrawProbability();
    return;
  }
  const std::int64_t now = sys::Millis();
  // Each step moves one credit from PendingCredits into Credits, in the direction of its sign. The
  // wait before the next step is 150/√|pending| ms: 25 pending gives 30 ms and 1 pending gives 150
  // ms.
  if (d.CreditStepTime < now && Practice().PendingCredits != 0) {
    // One credit per step, faster the more are pending.
    d.CreditStepTime = now + static_cast<std::int64_t>(150.0 / std::sqrt(std::abs(Practice().PendingCredits)));
    const int sign = Practice().PendingCredits > 0 ? 1 : -1;
    Practice().Credits += sign;
    Practice().PendingCredits -= sign;
  }
  // Wrong answers push negative credits through the steps, so Credits is held at 0 at the lowest.
  if (Practice().Credits < 0) Practice().Credits = 0;
  // Whole seconds, rounded down, and 0 once the practice time is over.
  d.SecondsLeft = static_cast<int>(std::max<std::int64_t>((Practice().PracticeEnd - now) / 1000, 0));
  DrawReadout(90, 150, d.SecondsLeft, 3, LocalizeString("{{Time}}"));
  DrawReadout(209, 150, Practice().RightCount, 2, LocalizeString("{{Right}}"));
  DrawReadout(296, 150, Practice().WrongCount, 2, LocalizeString("{{Wrong}}"));
  DrawReadout(383, 150, Practice().Credits, 3, LocalizeString("{{Credits}}"));
}

void DrawProbability() {
  if (Practice().Credits < 0) Practice().Credits = 0;
  // The time and wrong-answer readouts are blanked, so only the chance and the number of
  // possibilities show.
  DrawReadout(90, 150, ReadoutBlank, 3, "");
  DrawReadout(209, 150, Practice().Probability, 2, LocalizeString("{{Probability in %}}"));
  DrawReadout(296, 150, ReadoutBlank, 2, "");
  DrawReadout(383, 150, Practice().Possibilities, 3, LocalizeString("{{Posibilities}}"));
}

}  // namespace zelvio

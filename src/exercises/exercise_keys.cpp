// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercises/exercise_keys.h"

#include <vector>

#include "entry/entry_state.h"
#include "exercises/exercise.h"
#include "exercises/scoring.h"
#include "platform/gui/gui.h"
#include "screen/answer_buttons.h"
#include "screen/screen_state.h"

namespace zelvio {
namespace {

// A control acts only when it exists, is active (Aktiv 1) and is shown.
bool Enabled(int id) {
  const ButtonTyp* b = ButtonTyp::FindeId(id);
  return b && b->Aktiv == 1 && b->Visible;
}

bool Practising() { return Buttons().AdjustMode == 0; }

}  // namespace

bool ExerciseKey(int key) {
  Exercise* exercise = CurrentExercise();
  // Keys act only while a theme runs and its buttons are shown; false hands the key back to the
  // caller.
  if (!exercise || !Display().ShowButtons) return false;
  switch (key) {
    case gui::kKeyReturn:
      if (Display().ShowInstrument && Entry().EntryPending)
        CheckAnswerEntry();
      else if (Enabled(kNextButton))
        NextQuestion();
      // The keys of the switch are taken even when their control is off, so they never fall
      // through to the answer keys.
      return true;
    case gui::kKeySpace:
      if (Enabled(kRepeatButton)) exercise->Repeat();
      return true;
    case 'H':
      if (Enabled(kHelpButton)) exercise->Help();
      return true;
    case 'A':
      if (Practising()) exercise->ShowAnswer();
      return true;
    default: break;
  }
  // Any other key picks a position among the visible answer buttons; a key with no index, or one
  // past the last visible button, means nothing here.
  const int index = AnswerKeyIndex(key);
  const std::vector<int> visible = VisibleAnswerButtons();
  if (index < 0 || index >= static_cast<int>(visible.size())) return false;
  exercise->AnswerButton(visible[static_cast<size_t>(index)], true);
  return true;
}

}  // namespace zelvio

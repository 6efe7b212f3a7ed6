#include "exercises/melody_exercise.h"

#include "config/localisation.h"
#include "config/shared_state.h"
#include "exercises/answer_buttons.h"
#include "exercises/scoring.h"
#include "exercises/staff.h"
#include "exercises/task_generation.h"
#include "instruments/piano_keyboard.h"
#include "lessons/lesson_file.h"
#include "sound/players.h"

namespace zelvio {

void StartMelodyTheme() {
  ShellState& s = Shell();
  s.MessageText = LocalizeString("{{Phrase2}} '{{next}}'!");
  s.LessonHint = LocalizeString("{{Phrase1}}");
  // The steps of a melody are intervals.
  LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
  if (ButtonTyp* b = ButtonTyp::FindeId(kAdjustButton)) b->State = 1;
  s.Theme = 3;
  ToggleAdjustMode();
  LoadMelodyLesson(1);
  ScheduleMessage(3, 300);
  Noten::ChangeWindow(450, 280, 530, 200);
  ResetStatistics();
}

void PresentMelody(int neu) {
  if (neu == 1) {
    if (!NewMelodyQuestion()) {
      NoQuestionPossible();
      return;
    }
    const QuestionState& q = Question();
    Shell().MessageText = LocalizeString("{{Phrase3}}");
    KlavierTyp::DeMarkAll();
    KlavierTyp::AddMark(q.QuestionNote1, 1);
    Entry().MarkLimit = 0;
    Noten::ResetAll(Lesson().MelodyLength, Noten::ChromaVonMidi(q.QuestionNote1), 2);
    ScheduleMessage(5, 1500);
  }
  PlayMelody();
}

void MelodyClickHandler() {
  // Common routing: answer buttons go to IntervalButtonClick, which acts in
  // adjust mode only, as practising hides them.
  ThemeClickHandler();
}

int CompareMelody() {
  const EntryState& e = Entry();
  const QuestionState& q = Question();
  const int length = Lesson().MelodyLength;
  int ok = 1;
  for (int i = 1; i < length && i < static_cast<int>(e.Entered.size()); ++i) {
    if (e.Entered[static_cast<size_t>(i)] != q.MelodyNotes[static_cast<size_t>(i)]) {
      Noten::ErrorCheckAn(i + 1);
      ok = 0;
    }
  }
  return ok;
}

void CheckMelodyEntry() {
  const int ok = CompareMelody();
  if (ok == 1) PresentMelody(0);
  ScoreAnswer(ok, Lesson().MelodyLength * 500 + 1000);
}

}  // namespace zelvio

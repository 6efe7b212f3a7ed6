// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercises/melody_exercise.h"

#include <algorithm>
#include <memory>

#include "config/localisation.h"
#include "entry/entry_state.h"
#include "entry/piano_keyboard.h"
#include "entry/staff.h"
#include "exercises/exercise.h"
#include "exercises/interval_exercise.h"
#include "exercises/lesson_loading.h"
#include "exercises/players.h"
#include "exercises/practice_state.h"
#include "exercises/scoring.h"
#include "exercises/task_generation.h"
#include "lessons/lesson_state.h"
#include "screen/answer_buttons.h"
#include "screen/screen_state.h"

namespace zelvio {

namespace {

// Joins the notes with single spaces, so {3, 5, 7} gives "3 5 7"; an empty list gives an empty
// string.
std::string NotesText(const std::vector<int>& notes) {
  std::string text;
  for (int n : notes) text += (text.empty() ? "" : " ") + std::to_string(n);
  return text;
}

// The melody exercise: the melody is answered on the staff or the instrument, and the answer
// buttons only serve adjust mode.
class Melodies final : public Exercise {
 public:
  Theme Reports() const override { return Theme::Melody; }
  EntryKind Kind() const override { return EntryKind::Melody; }
  // A melody starts when its notes are due; the delay of the other themes does not apply.
  void Present(bool newQuestion, int) override { PresentMelody(newQuestion ? 1 : 0); }
  // The steps of a melody are intervals: the buttons choose them in adjust mode.
  void AnswerButton(int id, bool answering) override { IntervalButtonClick(id, answering); }
  std::vector<int> RightAnswer() const override {
    const QuestionState& q = Question();
    // The length is clamped to the 19 stored notes, so a negative length gives an empty answer and
    // a length above 19 gives all 19.
    const int length = std::clamp(Lesson().MelodyLength, 0, static_cast<int>(q.MelodyNotes.size()));
    return {q.MelodyNotes.begin(), q.MelodyNotes.begin() + length};
  }
  void PlayRightAnswer() const override { PlayMelody(); }
  std::string AskedItem() const override { return NotesText(RightAnswer()); }
  void CheckEntry() override { CheckMelodyEntry(); }
  void Help() override { CompareMelody(); }
  bool AnswersWithButtons() const override { return false; }
  // Button 31 sets the melody's length, 3 to 7 notes.
  std::string StepDirection(bool advance) override {
    LessonState& lesson = Lesson();
    // The step wraps within 3 to 7: 3 becomes 4 and 7 becomes 3. A restored length outside that
    // range falls into it, so 2 becomes 3 and 19 becomes 5. Without advance, only the label is
    // rebuilt.
    if (advance) lesson.MelodyLength = ((lesson.MelodyLength - 2) % 5) + 3;
    return LocalizeString(std::to_string(lesson.MelodyLength) + " {{Notes}}");
  }

  StartParts Parts() const override {
    // The steps of a melody are intervals.
    return {"{{Phrase2}} '{{next}}'!", "{{Phrase1}}", kIntervalButtonSection, kIntervalSolutionSection, 530};
  }
  // False when lesson 1 is refused.
  bool LoadFirstLesson() override { return LoadMelodyLesson(1); }
};

}  // namespace

std::unique_ptr<Exercise> MakeMelodyExercise() { return std::make_unique<Melodies>(); }

void StartMelodyTheme() { StartExercise(MakeMelodyExercise()); }

void PresentMelody(int neu) {
  if (neu == 1) {
    // When no melody fits the lesson, the controls are given back and nothing is played.
    if (!NewMelodyQuestion()) {
      NoQuestionPossible();
      return;
    }
    const QuestionState& q = Question();
    // BeginQuestion takes the asked item from RightAnswer, so it must follow NewMelodyQuestion,
    // which fills MelodyNotes.
    BeginQuestion();
    Screen().MessageText = ListeningPrompt("{{Phrase3}}");
    KlavierTyp::DeMarkAll();
    KlavierTyp::AddMark(q.QuestionNote1, 1);
    Entry().MarkLimit = 0;
    Noten::ResetAll(Lesson().MelodyLength, Noten::ChromaVonMidi(q.QuestionNote1), 2);
    // Controls come back 1.5 s after the question is asked. A replay (neu 0) leaves them as they
    // are.
    ScheduleMessage(QueueMessage::ControlsOn, 1500);
  }
  PlayMelody();
}

int CompareMelody() {
  const EntryState& e = Entry();
  const QuestionState& q = Question();
  const int length = Lesson().MelodyLength;
  int ok = 1;
  // Column 0 is the given first note, so the comparison starts at 1. It stops at the shorter of
  // the melody and the entry, so notes not yet entered are not marked, and an entry of one note
  // returns 1.
  for (int i = 1; i < length && i < static_cast<int>(e.Entered.size()); ++i) {
    if (e.Entered[static_cast<size_t>(i)] != q.MelodyNotes[static_cast<size_t>(i)]) {
      Noten::ErrorCheckAn(i + 1);
      ok = 0;
    }
  }
  return ok;
}

void CheckMelodyEntry() {
  // A right melody sung out of tune turns into 0 here.
  const int ok = SungInTune(CompareMelody());
  const EntryState& e = Entry();
  const int length = std::clamp(Lesson().MelodyLength, 0, static_cast<int>(e.Entered.size()));
  Question().Given = NotesText(std::vector<int>(e.Entered.begin(), e.Entered.begin() + length));
  // A right melody is played once more before it is scored.
  if (ok == 1) PresentMelody(0);
  // The next question waits until a replay of this length can end: 5 notes give 5 × 500 + 1000 =
  // 3500 ms.
  ScoreAnswer(ok, Lesson().MelodyLength * 500 + 1000);
}

}  // namespace zelvio

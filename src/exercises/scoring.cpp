// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercises/scoring.h"

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "config/file_notices.h"
#include "config/localisation.h"
#include "entry/entry_state.h"
#include "entry/staff.h"
#include "exercises/answer_log.h"
#include "exercises/exercise.h"
#include "exercises/players.h"
#include "exercises/practice_state.h"
#include "exercises/resume.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/answer_buttons.h"
#include "screen/screen_state.h"
#include "sound/playback_queue.h"

namespace zelvio {
namespace {

// Credits a wrong answer takes through PendingCredits.
constexpr int kWrongAnswerCost = 5;
// The smiley shows for three seconds, the span DrawSmiley fades over.
constexpr int kSmileyMs = 3000;
// The practice clock starts at 306 s, which is 5 min 6 s.
constexpr int kPracticeMs = 306000;

// The helpers here ignore an unknown button id; StateOf reads such a button as state 0.
void SetAktiv(int id, int aktiv) {
  if (ButtonTyp* b = ButtonTyp::FindeId(id)) b->Aktiv = aktiv;
}

bool Enabled(int id) {
  const ButtonTyp* b = ButtonTyp::FindeId(id);
  return b && b->Aktiv == 1;
}

void SetCaption(int id, const std::string& text) {
  if (ButtonTyp* b = ButtonTyp::FindeId(id)) b->Text = text;
}

int StateOf(int id) {
  const ButtonTyp* b = ButtonTyp::FindeId(id);
  return b ? b->State : 0;
}

void SetState(int id, int state) {
  if (ButtonTyp* b = ButtonTyp::FindeId(id)) b->State = state;
}

void ActivateAnswerButtons() {
  // Without a current exercise, no buttons are switched.
  if (const Exercise* e = CurrentExercise()) e->SwitchOnAnswers(Lesson().LessonButtons);
}

}  // namespace

std::string DirectionLabel(int direction) {
  static const char* const kTokens[5] = {"{{Upwards}}", "{{Downwards}}", "{{Simultan- iously}}", "{{Up-and Downwards}}",
                                         "{{Random}}"};
  // A direction outside 0 to 4 gives an empty label.
  if (direction < 0 || direction > 4) return "";
  return LocalizeString(kTokens[direction]);
}

void SetControlButtons(int mode) {
  if (mode == 0) {
    for (int id : {kDirectionButton, kNextButton, kHelpButton, kRepeatButton}) SetAktiv(id, 1);
  } else if (mode == 1) {
    // Mode 1 leaves the direction button as it is, so the direction can still be changed while a
    // question plays. Any other mode changes nothing.
    for (int id : {kNextButton, kHelpButton, kRepeatButton}) SetAktiv(id, 0);
  }
}

void SetShowAnswerButton(bool shown) {
  if (ButtonTyp* b = ButtonTyp::FindeId(kShowAnswerButton)) b->Visible = shown;
}

void BeginQuestion() {
  QuestionState& q = Question();
  q.AskedAt = sys::Millis();
  q.Settled = false;
  q.Given.clear();
  // Asked must come from the question already generated, so this call follows the generation of
  // every new question.
  q.Asked = CurrentExercise() ? CurrentExercise()->AskedItem() : std::string();
  SetShowAnswerButton(false);
  if (sys::TraceEnabled() && CurrentExercise()) {
    // The answer's notes as MIDI numbers, for tests that play or sing it.
    std::string line = "question: answer";
    constexpr int kMidiOfNote0 = 48;
    // Each note is shifted by 48, so note 12 is traced as MIDI 60.
    for (const int note : CurrentExercise()->RightAnswer()) line += " " + std::to_string(note + kMidiOfNote0);
    sys::Trace(line);
  }
}

void RecordAnswer(bool right, bool shown) {
  const QuestionState& q = Question();
  const int theme = static_cast<int>(CurrentTheme());
  // Only an asked question that is not yet settled is logged. A right answer that settles it is
  // logged before ScoreAnswer marks it settled.
  if (theme == 0 || q.AskedAt == 0 || q.Settled) return;
  AnswerRecord r;
  r.When = sys::Now();
  r.Theme = theme;
  // Lesson 0 means the loaded lesson belongs to another theme; no name is then read.
  r.Lesson = Lesson().LoadedKind == theme ? Lesson().CurrentLesson : 0;
  if (r.Lesson > 0) r.LessonName = ReadLessonValue(LessonSection(static_cast<LessonKind>(theme), r.Lesson), "Name");
  r.ListeningMode = Practice().ListeningMode;
  r.Asked = q.Asked;
  r.Given = shown ? std::string() : q.Given;
  r.Right = right && !shown;
  r.Shown = shown;
  // The time is held between 0 and one day, so a clock that jumps never gives a negative or
  // overflowing response time.
  r.ResponseMs = static_cast<int>(std::clamp<std::int64_t>(sys::Millis() - q.AskedAt, 0, 24 * 3600 * 1000));
  // The student practises on without the record, and is told once.
  if (!AppendAnswer(r)) {
    sys::Trace("answers: the answer log could not be written");
    AnswerLog().WriteFailed = true;
    ReportFileProblem("{{AnswersNotSaved}}", AnswerLogPath());
  }
}

int SungInTune(int right) {
  Practice().SungOutOfTune = false;
  // Only right answers are checked, and the out-of-tune flag is cleared for every other answer.
  if (right != 1) return right;
  const EntryState& e = Entry();
  const std::size_t columns = std::min(Staff().NotesList.size(), e.Entered.size());
  for (std::size_t i = FirstEnteredColumn(CurrentTask().Kind()); i < columns; ++i) {
    const int note = e.Entered[i];
    // A column without a valid note, or with a note that was not sung, is skipped. The first
    // column beyond the tolerance turns the answer into 0.
    if (note < 0 || note > kLastEntryNote) continue;
    const int cents = e.SungCents[static_cast<std::size_t>(note)];
    if (cents != kNotSung && std::abs(cents) > e.SungToleranceCents) {
      Practice().SungOutOfTune = true;
      return 0;
    }
  }
  return right;
}

void ScoreAnswer(int right, int delay) {
  // The flag is read and cleared at once, so only the answer that set it is scored as out of tune.
  const bool outOfTune = std::exchange(Practice().SungOutOfTune, false);
  Practice().SmileyUntil = sys::Millis() + kSmileyMs;
  RecordAnswer(right == 1, false);
  QuestionState& q = Question();
  if (right != 1 && !q.Settled) {
    // A wrong answer to an unsettled question offers the show-answer button, though not in adjust
    // mode.
    SetShowAnswerButton(Buttons().AdjustMode == 0);
  } else if (right == 1 && Practice().QuestionValue > 0) {
    q.Settled = true;
  }
  if (right != 1) {
    // A wrong answer costs credits and counts as wrong even after the question is settled.
    Practice().PendingCredits -= kWrongAnswerCost;
    Practice().SmileyState = 2;
    Screen().MessageText = LocalizeString(outOfTune ? "{{AudioInOutOfTune}}" : "{{Phrase20}}");
    Practice().WrongCount += 1;
  } else if (Practice().QuestionValue > 0) {
    ScheduleMessage(QueueMessage::NextQuestion, delay);
    SetControlButtons(1);
    Practice().SmileyState = 1;
    Screen().MessageText = LocalizeString("{{Phrase19}}");
    Practice().PendingCredits += Practice().QuestionValue;
    Practice().RightCount += 1;
    // The value is zeroed so a repeated right answer pays nothing and schedules no second next
    // question.
    Practice().QuestionValue = 0;
  }
  // A right answer after payment only shows the smiley again.
}

void ResetStatistics() {
  // Restarts the clock and the counts. PendingCredits is left as it is.
  Practice().PracticeEnd = sys::Millis() + kPracticeMs;
  Practice().Credits = 0;
  Practice().RightCount = 0;
  Practice().WrongCount = 0;
}

void ToggleAdjustMode() {
  // The mode flips from the button's state, not from AdjustMode: state 0 becomes 1 and state 1
  // becomes 0. The button is then set to match.
  Buttons().AdjustMode = (StateOf(kAdjustButton) + 1) % 2;
  SetState(kAdjustButton, Buttons().AdjustMode);
  if (Buttons().AdjustMode == 0) {
    Screen().MessageText = LocalizeString("{{Phrase2}} '{{next}}'!");
    SetControlButtons(0);
    SetDisplay({.buttons = true, .answerButtons = true, .instrument = true, .staff = true});
    // Melodies are answered on the staff or the instrument.
    if (const Exercise* e = CurrentExercise(); e && !e->AnswersWithButtons())
      SetDisplay({.buttons = true, .answerButtons = false, .instrument = true, .staff = true});
  } else {
    // Entering adjust mode shows the lesson hint, turns the controls off and hides the instrument
    // and staff.
    Screen().MessageText = Practice().LessonHint;
    SetControlButtons(1);
    // The answer buttons now choose which answers are allowed.
    SetDisplay({.buttons = true, .answerButtons = true, .instrument = false, .staff = false});
    SetShowAnswerButton(false);
  }
  SetCaption(kAdjustButton, LocalizeString("{{Practice/ Adjust}}"));
  SetCaption(kNextButton, LocalizeString("{{Next}}"));
  SetCaption(kHelpButton, LocalizeString("{{Help}}"));
  SetCaption(kRepeatButton, LocalizeString("{{Repeat}}"));
  LabelControlKeys();
  // The scores run on: a student who changes the allowed answers is still
  // practising the same lesson.
  ActivateAnswerButtons();
}

void CycleDirection(int mode) {
  Exercise* e = CurrentExercise();
  if (!e) return;  // no theme: nothing to label
  // The label is taken before any new question is asked, and mode −1 advances.
  const std::string label = e->StepDirection(mode == -1);
  if (mode == -1) {
    RememberLessonPlace();
    // A changed direction or length stores the place and asks a new question at once. Any other
    // mode only relabels.
    NextQuestion();
  }
  SetCaption(kDirectionButton, label);
}

std::string Exercise::StepDirection(bool advance) {
  LessonState& lesson = Lesson();
  // Steps from the button's state and wraps from 4 to 0. The state is also set without advance, so
  // a restored direction shows on the button.
  if (advance) lesson.PlayDirection = (StateOf(kDirectionButton) + 1) % 5;
  SetState(kDirectionButton, lesson.PlayDirection);
  return DirectionLabel(lesson.PlayDirection);
}

void NextQuestion() {
  // Off until the question's QueueMessage::ControlsOn comes back from the playback queue; a
  // theme that finds no question gives the buttons back at once.
  SetControlButtons(1);
  // Without a current exercise, the controls stay off.
  if (Exercise* e = CurrentExercise()) e->Present(true, 100);
}

void NoQuestionPossible() {
  Screen().MessageText = LocalizeString("{{LessonNotPlayable}}");
  // The student fixes it with the adjust mode or the direction, then "Next".
  if (Buttons().AdjustMode == 0) SetControlButtons(0);
}

void ThemeClickHandler() {
  if (Input().MouseLeft + Input().MouseRight <= 0 || Input().ClickState != 1) return;
  // The click must be fresh: a mouse button down and ClickState 1. Marking it 2 makes each press
  // act once.
  Input().ClickState = 2;  // the click is taken, whatever follows
  Exercise* exercise = CurrentExercise();
  const int id = ButtonTyp::CheckAllButtons();
  if (!exercise) return;
  if (IsAnswerButtonId(id)) {
    // Answer buttons react only while they are shown. A left click answers; any other click is
    // passed on as not answering.
    if (!Display().AnswerButtonsOn) return;
    exercise->AnswerButton(id, Input().MouseLeft == 1);
    return;
  }
  switch (id) {
    case kAdjustButton:
      SoundTyp::ResetListe();
      ToggleAdjustMode();
      break;
    case kDirectionButton:
      SoundTyp::ResetListe();
      CycleDirection(-1);
      break;
    case kNextButton:
      // Next, Help and Repeat act only while active. Show Answer is not checked for this.
      if (Enabled(kNextButton)) NextQuestion();
      break;
    case kHelpButton:
      if (Enabled(kHelpButton)) exercise->Help();
      break;
    case kRepeatButton:
      if (Enabled(kRepeatButton)) exercise->Repeat();
      break;
    case kShowAnswerButton: exercise->ShowAnswer(); break;
    default: break;
  }
}

void SmileyClick() {
  PracticeState& state = Practice();
  // A release frees the latch; a held button checks the entry only once.
  if (Input().MouseLeft == 0) {
    state.SmileyLatch = false;
    return;
  }
  if (state.SmileyLatch) return;
  state.SmileyLatch = true;
  const auto& face = Resources().Smileys[1];
  const int w = face ? face->Width() : 0;
  const int h = face ? face->Height() : 0;
  const int left = Screen().PanelX + 20;
  // The hit box is the laughing face's size at the place where DrawSmiley draws it; without that
  // image it is a single point.
  if (Input().MouseX < left || Input().MouseX > left + w || Input().MouseY < 140 || Input().MouseY > 140 + h) return;
  CheckAnswerEntry();
}

void CheckAnswerEntry() {
  // The pending entry is cleared before the exercise checks it.
  Entry().EntryPending = false;
  if (Exercise* e = CurrentExercise()) e->CheckEntry();
}

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// The interval exercise played through the menu, clicks on the canvas and
// ticks of the clock, with lesson 1 of the shipped lesson file.
#include <set>
#include <string>

#include "entry/entry_state.h"
#include "exercises/exercise.h"
#include "exercises/interval_exercise.h"
#include "exercises/practice_state.h"
#include "lessons/lesson_state.h"
#include "platform/system/context.h"
#include "screen/screen_state.h"
#include "test_exercise_double.h"
#include "test_exercise_support.h"

namespace zelvio::testing {
namespace {

std::string TwoDigits(int v) { return (v < 10 ? "0" : "") + std::to_string(v); }

class IntervalExerciseTest : public ExerciseTest {
 protected:
  void SetUp() override {
    ExerciseTest::SetUp();
    Choose(MDI::MENU_INTERVALL);
  }
  static int Asked() { return IntervalExercise().QuestionInterval; }
  // The note the student must give: below the first note for a downward question.
  static int AnswerNote(int interval) {
    const QuestionState& q = Question();
    return q.QuestionDirection == 1 ? q.QuestionNote1 - interval : q.QuestionNote1 + interval;
  }
  // An active answer button whose solution names (or does not name) the interval.
  static int ButtonFor(int interval, bool naming) {
    for (int id : ActiveAnswerIds()) {
      const bool names = ButtonTyp::FindeId(id)->Loesung.find(TwoDigits(interval)) != std::string::npos;
      if (names == naming) return id;
    }
    return 0;
  }
  void Next() {
    ClickButton(kNextButton);
    Wait(600);  // until the question's message 5 enables the controls again
  }
  // Asks new questions until one fits; false after many tries.
  template <typename Pred>
  bool AskUntil(Pred pred) {
    for (int i = 0; i < 300; ++i) {
      if (pred()) return true;
      Next();
    }
    return false;
  }
};

TEST_F(IntervalExerciseTest, TheMenuStartsPractisingLessonOneAndAsksTheFirstQuestionByItself) {
  EXPECT_EQ(static_cast<int>(CurrentTheme()), 1);
  EXPECT_EQ(Buttons().AdjustMode, 0);
  EXPECT_EQ(Display().AnswerButtonsOn, 1);
  EXPECT_EQ(Lesson().CurrentLesson, 1);
  EXPECT_EQ(Practice().QuestionValue, 10);
  EXPECT_EQ(Screen().MessageText, Text("{{Phrase12}}"));
  EXPECT_EQ(Staff().NotesList.size(), 2u);
  EXPECT_EQ(Staff().StaffWinW, 230);
  EXPECT_TRUE(Asked() >= 1 && Asked() <= 4) << Asked();
  EXPECT_EQ(std::abs(Question().QuestionNote2 - Question().QuestionNote1), Asked());
}

TEST_F(IntervalExerciseTest, TheFirstQuestionSoundsThreeHundredMillisecondsAfterTheMenu) {
  // A fresh start: the fixture's question is replaced by one we watch arrive.
  DropQueue();
  Menu(MDI::MENU_INTERVALL);
  Wait(300);
  EXPECT_TRUE(QueuedNotes().empty());
  Tick();  // due from 301 ms on, so at the next tick
  const QuestionState& q = Question();
  const auto starts = QueuedStarts();
  ASSERT_GE(starts.size(), 1u);
  EXPECT_EQ(starts[0].first, q.QuestionNote1);
}

TEST_F(IntervalExerciseTest, RightButtonPaysTenOnceAndTheNextQuestionComesAfterTwoSeconds) {
  const int asked = Asked();
  const int id = ButtonFor(asked, true);
  ASSERT_NE(id, 0);
  DropQueue();
  ClickButton(id);
  const std::int64_t answeredAt = sys::Millis();
  EXPECT_EQ(Practice().RightCount, 1);
  EXPECT_EQ(Practice().SmileyState, 1);
  EXPECT_EQ(Screen().MessageText, Text("{{Phrase19}}"));
  EXPECT_EQ(Earned(), 10);
  // The chosen interval is played back from the first note.
  EXPECT_EQ(QueuedNotes(), (std::vector<int>{Question().QuestionNote1, AnswerNote(asked)}));
  // The same answer again pays nothing.
  ClickButton(id);
  EXPECT_EQ(Practice().RightCount, 1);
  EXPECT_EQ(Earned(), 10);
  while (sys::Millis() < answeredAt + 2000) Tick();
  EXPECT_EQ(Practice().QuestionValue, 0);
  // Due once the two seconds have passed: the next tick asks.
  Tick();
  EXPECT_EQ(Practice().QuestionValue, 10);
  Wait(1000);
  EXPECT_EQ(Practice().Credits, 10);
}

TEST_F(IntervalExerciseTest, WrongButtonCostsFiveEachTimeAndMarksTheStaff) {
  ClickButton(ButtonFor(Asked(), true));
  Wait(3000);  // paid, and the next question has come
  ASSERT_EQ(Practice().Credits, 10);
  const int wrong = ButtonFor(Asked(), false);
  ASSERT_NE(wrong, 0);
  ClickButton(wrong);
  EXPECT_EQ(Practice().WrongCount, 1);
  EXPECT_EQ(Practice().SmileyState, 2);
  EXPECT_EQ(Screen().MessageText, Text("{{Phrase20}}"));
  EXPECT_EQ(ErrorMarks(), (std::vector<int>{2}));
  EXPECT_EQ(Practice().QuestionValue, 10);  // still worth its credits
  Wait(1000);
  EXPECT_EQ(Practice().Credits, 5);
  ClickButton(wrong);
  Wait(1000);
  EXPECT_EQ(Practice().WrongCount, 2);
  EXPECT_EQ(Practice().Credits, 0);
  // After wrong tries the right answer still pays.
  ClickButton(ButtonFor(Asked(), true));
  Wait(1000);
  EXPECT_EQ(Practice().Credits, 10);
  EXPECT_EQ(Practice().RightCount, 2);
}

TEST_F(IntervalExerciseTest, KeyboardAnswersAreCheckedWithTheSmiley) {
  const int asked = Asked();
  // A wrong key first: costs and marks the staff.
  const int wrongNote = AnswerNote(asked) + (Question().QuestionDirection == 1 ? -1 : 1);
  PlayKey(wrongNote);
  ClickSmiley();
  EXPECT_EQ(Practice().WrongCount, 1);
  EXPECT_EQ(ErrorMarks(), (std::vector<int>{2}));
  Wait(1000);  // the readout at 0 swallows the debt
  PlayKey(AnswerNote(asked));
  EXPECT_EQ(Entry().Marks[1], AnswerNote(asked));
  DropQueue();
  ClickSmiley();
  EXPECT_EQ(Practice().RightCount, 1);
  EXPECT_EQ(Practice().SmileyState, 1);
  // A right entry plays the question again.
  EXPECT_EQ(QueuedNotes(), (std::vector<int>{Question().QuestionNote1, Question().QuestionNote2}));
  ClickSmiley();
  EXPECT_EQ(Practice().RightCount, 1);
  Wait(1000);
  EXPECT_EQ(Practice().Credits, 10);
}

TEST_F(IntervalExerciseTest, NotesWrittenOnTheStaffAreCheckedWithTheSmiley) {
  const int note = Question().QuestionNote2;
  WriteNote(1, note);
  EXPECT_EQ(Entry().Marks[1], note);
  ClickSmiley();
  EXPECT_EQ(Practice().RightCount, 1);
  EXPECT_EQ(Practice().WrongCount, 0);
  Wait(1000);
  EXPECT_EQ(Practice().Credits, 10);
}

TEST_F(IntervalExerciseTest, RepeatAndHelpPlayTheQuestionOnlyWhileEnabled) {
  const QuestionState& q = Question();
  ClickButton(kNextButton);
  const auto asked = QueuedNotes();
  ClickButton(kRepeatButton);  // disabled until the new question's message 5
  EXPECT_EQ(QueuedNotes(), asked);
  Wait(600);
  DropQueue();
  ClickButton(kRepeatButton);
  EXPECT_EQ(QueuedNotes(), (std::vector<int>{q.QuestionNote1, q.QuestionNote2}));
  EXPECT_EQ(Practice().QuestionValue, 10);  // the same question
  DropQueue();
  ClickButton(kHelpButton);
  const auto run = QueuedNotes();
  ASSERT_GE(run.size(), 3u);
  // The scale run between the notes, then the interval itself.
  EXPECT_EQ(run[run.size() - 2], q.QuestionNote1);
  EXPECT_EQ(run.back(), q.QuestionNote2);
  const int low = std::min(q.QuestionNote1, q.QuestionNote2), high = std::max(q.QuestionNote1, q.QuestionNote2);
  for (size_t i = 0; i + 2 < run.size(); ++i) EXPECT_TRUE(run[i] >= low && run[i] <= high) << run[i];
}

TEST_F(IntervalExerciseTest, RightClickPreviewsTheIntervalForOneCredit) {
  ClickButton(ButtonFor(Asked(), true));
  Wait(3000);  // paid, and the next question has come
  ASSERT_EQ(Practice().Credits, 10);
  const int id = ButtonFor(Asked(), false);
  ASSERT_NE(id, 0);
  DropQueue();
  ClickButton(id, 2);
  EXPECT_EQ(Earned(), 9);
  EXPECT_EQ(Practice().RightCount + Practice().WrongCount, 1);
  EXPECT_EQ(Practice().QuestionValue, 10);
  EXPECT_EQ(QueuedNotes().size(), 2u);
  EXPECT_EQ(QueuedNotes()[0], Question().QuestionNote1);
}

TEST_F(IntervalExerciseTest, ThirdButtonResolvesToTheIntervalPlayed) {
  ASSERT_TRUE(AskUntil([] { return Asked() == 4; }));
  DropQueue();
  ClickButton(7);  // "Third": 03|04
  EXPECT_EQ(Practice().RightCount, 1);
  EXPECT_EQ(QueuedNotes(), (std::vector<int>{Question().QuestionNote1, AnswerNote(4)}));
}

struct AdjustStep {
  int id;
  int aktivAfter;
  int probability;
  const char* message;  // tokens; "" when the message must stay as it was
  const char* suffix;
};

TEST_F(IntervalExerciseTest, AdjustModeSwitchesIntervalsWithProbabilityMessages) {
  ClickButton(kAdjustButton);
  ASSERT_EQ(Buttons().AdjustMode, 1);
  EXPECT_EQ(Screen().MessageText, Text("{{Phrase11}}"));
  EXPECT_EQ(ActiveAnswerIds(), (std::vector<int>{2, 3, 4, 5, 6, 7}));
  // Scales 0|2|4|5|7 hold minor seconds once, major seconds 3 times, minor
  // thirds 2, major thirds 1, fourths 3, tritones never, unisons 5 times.
  const AdjustStep steps[] = {
      {9, 0, 0, "{{Phrase14}}", ""},         // tritone: impossible
      {8, 1, 99, "{{Phrase16}}", ""},        // fourth: as often as the major second
      {1, 1, 99, "{{Phrase16}}", ""},        // unison: the most frequent, 100 shown as 99
      {6, 0, 20, "", ""},                    // major third off: 1 of 5, no message
      {6, 1, 20, "{{Phrase15}}", "(<20%)"},  // and on again: rare
      {6, 0, 20, "", ""},
      {5, 0, 40, "{{Phrase17}}", ""},  // minor third off: "Third" loses both parts
      {7, 0, 60, "{{Phrase17}}", ""},  // and cannot come back (40 + 20)
      {5, 1, 40, "{{Phrase16}}", ""},  // exactly 40 is no longer rare
  };
  for (const AdjustStep& step : steps) {
    const std::string before = Screen().MessageText;
    ClickButton(step.id);
    SCOPED_TRACE(step.id);
    EXPECT_EQ(ButtonTyp::FindeId(step.id)->Aktiv, step.aktivAfter);
    EXPECT_EQ(Practice().Probability, step.probability);
    EXPECT_EQ(Screen().MessageText, std::string(step.message).empty() ? before : Text(step.message) + step.suffix);
  }
  EXPECT_EQ(ButtonTyp::FindeId(7)->Aktiv, 0);
  EXPECT_EQ(Lesson().LessonButtons, "|1|2|3|4|5|8|");
  // Back to practising: the next questions come from the new set only.
  ClickButton(kAdjustButton);
  ASSERT_EQ(Buttons().AdjustMode, 0);
  EXPECT_EQ(ActiveAnswerIds(), (std::vector<int>{1, 4, 5, 8}));
  std::set<int> seen;
  for (int i = 0; i < 40; ++i) {
    Next();
    seen.insert(Asked());
  }
  EXPECT_EQ(seen, (std::set<int>{0, 1, 2, 3, 5}));
}

TEST_F(IntervalExerciseTest, ThirdButtonPlaysTheMinorThirdWhenTheMajorIsNotAllowed) {
  ClickButton(kAdjustButton);
  ClickButton(6);  // major third off; "Third" keeps the minor one
  ClickButton(kAdjustButton);
  ASSERT_EQ(ButtonTyp::FindeId(7)->Aktiv, 1);
  Next();
  ASSERT_TRUE(AskUntil([] { return Asked() == 2; }));
  DropQueue();
  ClickButton(7);
  EXPECT_EQ(Practice().WrongCount, 1);
  EXPECT_EQ(QueuedNotes(), (std::vector<int>{Question().QuestionNote1, AnswerNote(3)}));
}

TEST(IntervalResolution, MultiButtonsNameTheirSecondIntervalUnlessItIsNotAllowed) {
  struct Case {
    const char* loesung;
    int asked;
    int allowed;  // extra interval allowed besides the asked one
    int expected;
  } const cases[] = {
      {"03|04", 4, -1, 4}, {"03|04", 3, -1, 3}, {"03|04", 2, 4, 4},
      {"03|04", 2, -1, 3}, {"05", 2, -1, 5},    {"10|11", 12, 11, 11},
  };
  for (const Case& c : cases) {
    sys::ResetProgramState();
    Lesson().AllowedMask[static_cast<size_t>(c.asked)] = 1;
    if (c.allowed >= 0) Lesson().AllowedMask[static_cast<size_t>(c.allowed)] = 1;
    IntervalExercise().QuestionInterval = c.asked;
    ButtonTyp b;
    b.Loesung = c.loesung;
    EXPECT_EQ(ResolveIntervalAnswer(b), c.expected) << c.loesung << " asked " << c.asked;
  }
  sys::ResetProgramState();
}

class IntervalDictationTest : public IntervalExerciseTest {
 protected:
  void SetUp() override {
    ExerciseTest::SetUp();
    Choose(MDI::MENU_WIS_INTERVALL);
  }
};

TEST_F(IntervalDictationTest, TheTaskNamesTheIntervalAndItsDirectionAndNothingIsPlayed) {
  EXPECT_EQ(Display().AnswerButtonsOn, 0);
  ASSERT_TRUE(AskUntil([] { return Question().QuestionDirection == 1 && Asked() > 0; }));
  EXPECT_TRUE(QueuedNotes().empty());
  const std::string name = ButtonTyp::FindeNameZuIntervall(Asked());
  EXPECT_FALSE(name.empty());
  EXPECT_NE(Screen().MessageText.find(name), std::string::npos) << Screen().MessageText;
  EXPECT_NE(Screen().MessageText.find(Text(" {{downwards}}")), std::string::npos) << Screen().MessageText;
  EXPECT_EQ(Screen().MessageText.find("{{"), std::string::npos);
  EXPECT_LT(Question().QuestionNote2, Question().QuestionNote1);
  // Answer buttons are hidden and do nothing.
  ClickButton(ButtonFor(Asked(), true));
  EXPECT_EQ(Practice().RightCount + Practice().WrongCount, 0);
  // The note below the first one, played on the keyboard.
  PlayKey(Question().QuestionNote1 - Asked());
  ClickSmiley();
  EXPECT_EQ(Practice().RightCount, 1);
  ASSERT_TRUE(AskUntil([] { return Question().QuestionDirection == 0 && Asked() > 0; }));
  EXPECT_NE(Screen().MessageText.find(Text(" {{upwards}}")), std::string::npos) << Screen().MessageText;
}

}  // namespace
}  // namespace zelvio::testing

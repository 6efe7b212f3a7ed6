// SPDX-License-Identifier: GPL-3.0-or-later
// Melody dictation played through the menu, clicks on the canvas and ticks of
// the clock, with lesson 1 (three notes from C to G).
#include <string>
#include <vector>

#include "exercises/exercise.h"
#include "exercises/melody_exercise.h"
#include "exercises/practice_state.h"
#include "lessons/lesson_state.h"
#include "screen/screen_state.h"
#include "test_exercise_double.h"
#include "test_exercise_support.h"

namespace zelvio::testing {
namespace {

// Each test starts from the melody exercise chosen in the menu, with a second already waited so
// the first melody is set up before any check.
class MelodyExerciseTest : public ExerciseTest {
 protected:
  void SetUp() override {
    ExerciseTest::SetUp();
    Choose(MDI::MENU_MELODIE);
    Wait(1000);  // the melody's message 5 comes after 1.5 s
  }
  static int Length() { return Lesson().MelodyLength; }
  static int Note(int i) { return Question().MelodyNotes[static_cast<size_t>(i)]; }
  // Writing starts at index 1 because the first note is given; shift moves each written note by
  // that many semitones, so 12 writes the whole answer an octave up.
  void WriteMelody(int shift) {
    for (int i = 1; i < Length(); ++i) WriteNote(i, Note(i) + shift);
  }
};

TEST_F(MelodyExerciseTest, TheMenuPlaysAMelodyOfTheLessonWithItsFirstNoteGiven) {
  EXPECT_EQ(static_cast<int>(CurrentTheme()), 3);
  EXPECT_EQ(Display().AnswerButtonsOn, 0);
  EXPECT_EQ(Screen().MessageText, Text("{{Phrase3}}"));
  EXPECT_EQ(Length(), 3);
  EXPECT_EQ(Staff().NotesList.size(), 3u);
  EXPECT_EQ(Staff().StaffWinW, 530);
  EXPECT_EQ(Question().QuestionNote1, Note(0));
  // Emptying the queue first means only what the repeat button queues is compared.
  DropQueue();
  ClickButton(kRepeatButton);
  EXPECT_EQ(QueuedNotes(), (std::vector<int>{Note(0), Note(1), Note(2)}));
}

TEST_F(MelodyExerciseTest, AMelodyWrittenOnTheStaffIsRightAndPaysOnce) {
  WriteMelody(0);
  DropQueue();
  ClickSmiley();
  // The wait for the next melody is measured from this moment, not from the test's start.
  const std::int64_t answeredAt = sys::Millis();
  EXPECT_EQ(Practice().RightCount, 1);
  EXPECT_EQ(Practice().SmileyState, 1);
  EXPECT_EQ(QueuedNotes(), (std::vector<int>{Note(0), Note(1), Note(2)}));  // played again
  // A second click on an answered melody is not counted again: the right count stays 1 and the pay
  // stays 10.
  ClickSmiley();
  EXPECT_EQ(Practice().RightCount, 1);
  EXPECT_EQ(Earned(), 10);
  // The next melody after 3 x 500 + 1000 ms.
  while (sys::Millis() < answeredAt + 2500) Tick();
  // At exactly 2500 ms the next question is not yet asked; one tick later it is, worth 10 again.
  EXPECT_EQ(Practice().QuestionValue, 0);
  Tick();
  EXPECT_EQ(Practice().QuestionValue, 10);
}

TEST_F(MelodyExerciseTest, AMelodyPlayedOnTheKeyboardIsRight) {
  for (int i = 0; i < Length(); ++i) PlayKey(Note(i));
  ClickSmiley();
  EXPECT_EQ(Practice().RightCount, 1);
  EXPECT_EQ(Practice().WrongCount, 0);
}

TEST_F(MelodyExerciseTest, AMelodyAnOctaveTooHighIsWrongAtEveryNote) {
  WriteMelody(12);
  ClickSmiley();
  EXPECT_EQ(Practice().WrongCount, 1);
  EXPECT_EQ(Practice().RightCount, 0);
  // Marks count note positions from 1, so 2 and 3 are both written notes; the given first note
  // gets none.
  EXPECT_EQ(ErrorMarks(), (std::vector<int>{2, 3}));
}

TEST_F(MelodyExerciseTest, HelpMarksTheWrongNotesWithoutScoring) {
  WriteNote(1, Note(1));
  WriteNote(2, Note(2) + 1);
  ClickButton(kHelpButton);
  EXPECT_EQ(ErrorMarks(), (std::vector<int>{3}));
  EXPECT_EQ(Practice().RightCount + Practice().WrongCount, 0);
  EXPECT_EQ(Earned(), 0);
}

// The button cycles the melody length 4, 5, 6, 7 and back to 3, and the staff follows with as many
// notes.
TEST_F(MelodyExerciseTest, TheLengthButtonCyclesAndAsksALongerMelody) {
  ClickButton(kDirectionButton);
  Wait(100);
  EXPECT_EQ(Length(), 4);
  EXPECT_EQ(ButtonTyp::FindeId(kDirectionButton)->Text, Text("4 {{Notes}}"));
  EXPECT_EQ(Staff().NotesList.size(), 4u);
  for (int expected : {5, 6, 7, 3}) {
    Wait(2000);
    ClickButton(kDirectionButton);
    EXPECT_EQ(Length(), expected);
    EXPECT_EQ(Staff().NotesList.size(), static_cast<size_t>(expected));
  }
}

TEST_F(MelodyExerciseTest, AdjustModeRefusesMultiButtonsAndSwitchesSteps) {
  ClickButton(kAdjustButton);
  ASSERT_EQ(Buttons().AdjustMode, 1);
  EXPECT_EQ(Display().AnswerButtonsOn, 1);
  EXPECT_EQ(Screen().MessageText, Text("{{Phrase1}}"));
  ClickButton(7);  // "Third"
  EXPECT_EQ(ButtonTyp::FindeId(7)->Aktiv, 0);
  EXPECT_EQ(Screen().MessageText, Text("{{Phrase18}}"));
  ClickButton(8);  // fourth: 3 of the 5 unisons
  EXPECT_EQ(ButtonTyp::FindeId(8)->Aktiv, 1);
  EXPECT_EQ(Screen().MessageText, Text("{{Phrase16}}"));
  ClickButton(1);  // unisons off
  ClickButton(2);  // minor seconds off
  // The lesson keeps its allowed steps as ids between bars; only 3 and 8 are left.
  EXPECT_EQ(Lesson().LessonButtons, "|3|8|");
  ClickButton(kAdjustButton);
  EXPECT_EQ(Display().AnswerButtonsOn, 0);
  // With just those two steps left, every interval of 20 new melodies must be 2 or 5 semitones, up
  // or down.
  for (int i = 0; i < 20; ++i) {
    ClickButton(kNextButton);
    Wait(1600);
    for (int k = 1; k < Length(); ++k) {
      const int step = std::abs(Note(k) - Note(k - 1));
      EXPECT_TRUE(step == 2 || step == 5) << step;
    }
  }
}

}  // namespace
}  // namespace zelvio::testing

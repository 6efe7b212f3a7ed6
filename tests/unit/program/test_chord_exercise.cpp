// SPDX-License-Identifier: GPL-3.0-or-later
// The chord exercise played through the menu, clicks on the canvas and ticks
// of the clock, with lesson 1 (major or minor triads in C major).
#include <set>
#include <string>

#include "entry/entry_state.h"
#include "exercises/chord_exercise.h"
#include "exercises/exercise.h"
#include "exercises/practice_state.h"
#include "lessons/lesson_state.h"
#include "platform/system/context.h"
#include "screen/screen_state.h"
#include "test_exercise_double.h"
#include "test_exercise_support.h"

namespace zelvio::testing {
namespace {

// Drives the chord exercise end to end through the fixture's menu choice, button clicks, played
// keys, notes written on the staff and clock ticks, then checks counts, credits, marks and queued
// notes. Each test starts with a chord already asked, read back from QuestionState, whose four
// notes are root, third, fifth and octave in these assertions. kMajor and kMinor are the two
// answer button ids this lesson shows, and AskedButton maps the asked third onto one of them.
// Adjust mode tests switch chord buttons on and off and check which chords later questions use. A
// second fixture covers the dictation variant, where the task text names the chord and it must be
// played or written.
constexpr int kMajor = 1, kMinor = 6;

class ChordExerciseTest : public ExerciseTest {
 protected:
  // The base setup runs before the menu choice so the program state exists when the exercise
  // starts.
  void SetUp() override {
    ExerciseTest::SetUp();
    Choose(MDI::MENU_AKKORD);
  }
  // The chord type heard, from the question's third.
  static int AskedButton() {
    const QuestionState& q = Question();
    // Only a distance of 4 semitones counts as major; anything else maps to kMinor. Example: root
    // 48 and third 52 give kMajor, and 48 with 51 gives kMinor.
    return q.QuestionNote2 - q.QuestionNote1 == 4 ? kMajor : kMinor;
  }
  void Next() {
    // The 600 ms wait lets the new chord arrive before a caller reads Question().
    ClickButton(kNextButton);
    Wait(600);
  }
};

// Four staff notes are the triad plus its octave: the fifth is 7 semitones and the octave 12
// semitones above the root.
TEST_F(ChordExerciseTest, TheMenuAsksATriadOfTheLesson) {
  const QuestionState& q = Question();
  EXPECT_EQ(static_cast<int>(CurrentTheme()), 2);
  EXPECT_EQ(Screen().MessageText, Text("{{Phrase6}}"));
  EXPECT_EQ(ActiveAnswerIds(), (std::vector<int>{kMajor, kMinor}));
  EXPECT_EQ(Staff().NotesList.size(), 4u);
  EXPECT_EQ(Staff().StaffWinW, 330);
  EXPECT_EQ(q.QuestionNote3 - q.QuestionNote1, 7);
  EXPECT_EQ(q.QuestionNote4, q.QuestionNote1 + 12);
  EXPECT_EQ(Entry().MarkLimit, 3);
}

TEST_F(ChordExerciseTest, RightButtonPaysOnceAndTheNextChordComesAfterThreeSeconds) {
  // The first right answer counts once and earns 10. A second click on the same chord changes
  // nothing, and the next chord waits for the clock.
  ClickButton(AskedButton());
  const std::int64_t answeredAt = sys::Millis();
  EXPECT_EQ(Practice().RightCount, 1);
  EXPECT_EQ(Practice().SmileyState, 1);
  EXPECT_EQ(Earned(), 10);
  // The clicked chord is entered on the root like a played one.
  const QuestionState& q = Question();
  // Slot 0 holds the root, so the clicked type fills slots 1 and 2 with its third and fifth.
  EXPECT_EQ(Entry().Entered[1], q.QuestionNote2);
  EXPECT_EQ(Entry().Entered[2], q.QuestionNote3);
  ClickButton(AskedButton());
  EXPECT_EQ(Practice().RightCount, 1);
  while (sys::Millis() < answeredAt + 3000) Tick();
  EXPECT_EQ(Practice().QuestionValue, 0);
  Tick();
  EXPECT_EQ(Practice().QuestionValue, 10);
  EXPECT_EQ(Practice().Credits, 10);
}

TEST_F(ChordExerciseTest, TheOtherTypeIsWrongMarksTheThirdAndCosts) {
  // The first chord is answered and paid first so the credit loss on the wrong answer can be seen:
  // 10 falls to 5 a second later.
  ClickButton(AskedButton());
  Wait(3500);  // paid; the next chord has come
  ASSERT_EQ(Practice().Credits, 10);
  ClickButton(AskedButton() == kMajor ? kMinor : kMajor);
  EXPECT_EQ(Practice().WrongCount, 1);
  EXPECT_EQ(Practice().SmileyState, 2);
  EXPECT_EQ(ErrorMarks(), (std::vector<int>{2}));
  Wait(1000);
  EXPECT_EQ(Practice().Credits, 5);
}

TEST_F(ChordExerciseTest, ATriadPlayedWithoutItsOctaveIsRight) {
  const QuestionState& q = Question();
  PlayKey(q.QuestionNote2);
  PlayKey(q.QuestionNote3);
  // Mark slot 3, the octave, stays 0, so leaving out the octave is no error.
  EXPECT_EQ(Entry().Marks[3], 0);
  ClickSmiley();
  EXPECT_EQ(Practice().RightCount, 1);
  EXPECT_EQ(Practice().WrongCount, 0);
}

TEST_F(ChordExerciseTest, PitchClassesDecideSoAChordAnOctaveHigherIsRight) {
  ASSERT_TRUE([&] {
    // Asks up to 100 chords, calling Next after each miss, until one whose octave raised by 12 is
    // at most 36. If none turns up, the assertion stops the test.
    for (int i = 0; i < 100; ++i, Next())
      if (Question().QuestionNote4 + 12 <= 36) return true;
    return false;
  }());
  const QuestionState& q = Question();
  // Third, fifth and octave are each raised by 12 and still judged right.
  for (int note : {q.QuestionNote2 + 12, q.QuestionNote3 + 12, q.QuestionNote4 + 12}) PlayKey(note);
  ClickSmiley();
  EXPECT_EQ(Practice().RightCount, 1);
}

TEST_F(ChordExerciseTest, AWrongFourthNoteIsAnError) {
  const QuestionState& q = Question();
  PlayKey(q.QuestionNote2);
  PlayKey(q.QuestionNote3);
  PlayKey(q.QuestionNote1 + 10);  // a seventh instead of the octave
  ClickSmiley();
  EXPECT_EQ(Practice().WrongCount, 1);
  // Only the fourth note is marked; the right third and fifth carry no mark.
  EXPECT_EQ(ErrorMarks(), (std::vector<int>{4}));
}

TEST_F(ChordExerciseTest, NotesWrittenOnTheStaffAreCheckedWithTheSmiley) {
  const QuestionState& q = Question();
  // Notes written at staff positions 1 and 2 are checked as played ones are, and pay the same 10
  // credits.
  WriteNote(1, q.QuestionNote2);
  WriteNote(2, q.QuestionNote3);
  ClickSmiley();
  EXPECT_EQ(Practice().RightCount, 1);
  EXPECT_EQ(Practice().WrongCount, 0);
  Wait(1000);
  EXPECT_EQ(Practice().Credits, 10);
}

TEST_F(ChordExerciseTest, RightClickPlaysTheChordOnTheRootForOneCredit) {
  ClickButton(AskedButton());
  Wait(3500);
  const QuestionState& q = Question();
  const int other = AskedButton() == kMajor ? kMinor : kMajor;
  const int third = other == kMajor ? 4 : 3;
  // Empties the queue so that only the notes of the following click are compared.
  DropQueue();
  // The second argument 2 makes this a right click. It plays the other chord type instead of
  // answering, costs 1 credit (10 to 9) and counts nothing wrong. Example: root 48 as minor queues
  // 36, 48, 51, 55, 60.
  ClickButton(other, 2);
  EXPECT_EQ(Earned(), 9);
  EXPECT_EQ(Practice().WrongCount, 0);
  // The bass an octave down, then the clicked chord with the root's octave.
  EXPECT_EQ(QueuedNotes(), (std::vector<int>{q.QuestionNote1 - 12, q.QuestionNote1, q.QuestionNote1 + third,
                                             q.QuestionNote1 + 7, q.QuestionNote1 + 12}));
}

TEST_F(ChordExerciseTest, HelpPlaysThePairsThenTheChordAndRepeatPlaysItAgain) {
  const QuestionState& q = Question();
  DropQueue();
  ClickButton(kRepeatButton);
  // Repeat queues the bass an octave below the root, then all four chord notes.
  EXPECT_EQ(QueuedNotes(), (std::vector<int>{q.QuestionNote1 - 12, q.QuestionNote1, q.QuestionNote2, q.QuestionNote3,
                                             q.QuestionNote4}));
  DropQueue();
  ClickButton(kHelpButton);
  const auto notes = QueuedNotes();
  ASSERT_GE(notes.size(), 4u);
  // Help starts with the pairs root–third and third–fifth, so the third appears twice in a row.
  EXPECT_EQ((std::vector<int>(notes.begin(), notes.begin() + 4)),
            (std::vector<int>{q.QuestionNote1, q.QuestionNote2, q.QuestionNote2, q.QuestionNote3}));
  EXPECT_EQ(ButtonTyp::FindeId(kRepeatButton)->Aktiv, 0);  // until the help has played
}

// One click in adjust mode: the button id and the Aktiv, Probability and message expected after
// it. An empty message means the text must stay as it was, and the suffix is appended to the
// looked-up phrase.
struct ChordStep {
  int id;
  int aktivAfter;
  int probability;
  const char* message;
  const char* suffix;
};

TEST_F(ChordExerciseTest, AdjustModeSwitchesChordsAndButtonsWithoutAChordAreRefused) {
  ClickButton(kAdjustButton);
  ASSERT_EQ(Buttons().AdjustMode, 1);
  EXPECT_EQ(Screen().MessageText, Text("{{Phrase5}}"));
  // C major: major and minor triads on 3 roots each, Maj6 on 3, Dim on 1,
  // Tristan (04|06|10) on none.
  const ChordStep steps[] = {
      {2, 1, 99, "{{Phrase10}}", ""},                                 // Maj6
      {9, 1, 33, "{{Phrase9}}", " (<33%)"},                           // Dim: rare, with a blank
      {13, 0, 0, "{{Phrase8}}", ""},                                  // Tristan: slot 12 fits nowhere
      {15, 0, 0, "{{Phrase8}}", ""},                                  // no chord on this button
      {17, 0, 0, "{{Phrase8}}", ""},        {kMinor, 0, 99, "", ""},  // off again, no message
  };
  for (const ChordStep& step : steps) {
    // The text is taken before the click because steps that show no message compare against it.
    const std::string before = Screen().MessageText;
    ClickButton(step.id);
    SCOPED_TRACE(step.id);
    EXPECT_EQ(ButtonTyp::FindeId(step.id)->Aktiv, step.aktivAfter);
    EXPECT_EQ(Practice().Probability, step.probability);
    EXPECT_EQ(Screen().MessageText, std::string(step.message).empty() ? before : Text(step.message) + step.suffix);
  }
  // After the steps only 1, 2 and 9 remain in the lesson, since kMinor was switched off again.
  EXPECT_EQ(Lesson().LessonButtons, "|1|2|9|");
  ClickButton(9);  // Dim off again
  ClickButton(kAdjustButton);
  // With Dim switched off and adjust mode left, only the major and Maj6 buttons answer.
  EXPECT_EQ(ActiveAnswerIds(), (std::vector<int>{1, 2}));
  std::set<std::vector<int>> seen;
  // Over 30 questions the chord shapes, as distances from the root, must be exactly the major
  // triad (4, 7, 12) and Maj6 (4, 7, 9).
  for (int i = 0; i < 30; ++i) {
    Next();
    const QuestionState& q = Question();
    seen.insert(
        {q.QuestionNote2 - q.QuestionNote1, q.QuestionNote3 - q.QuestionNote1, q.QuestionNote4 - q.QuestionNote1});
  }
  EXPECT_EQ(seen, (std::set<std::vector<int>>{{4, 7, 12}, {4, 7, 9}}));
}

TEST(ChordButtonsWithoutAChord, NeverBecomeActiveWhateverTheScales) {
  // Even with every pitch class in both scales.
  sys::ResetProgramState();
  // Ids 1 to 13 carry a chord text and ids 14 to 17 carry an empty one.
  for (int id = 1; id <= 17; ++id) ButtonTyp::AddButton(id, 0, 0, nullptr, "", id <= 13 ? "04|07" : "");
  testing::SetTheme(2);
  Buttons().AdjustMode = 1;
  Display().AnswerButtonsOn = 1;
  // Every pitch class is set in scale tables 2 and 3, so no button can be refused for its notes.
  for (int n = 0; n < 12; ++n)
    Lesson().ScaleTable[2][static_cast<size_t>(n)] = Lesson().ScaleTable[3][static_cast<size_t>(n)] = 1;
  for (int id = 14; id <= 17; ++id) {
    ButtonTyp& b = *ButtonTyp::FindeId(id);
    b.Aktiv = 0;
    ToggleChordButton(b);
    EXPECT_EQ(b.Aktiv, 0) << id;
    EXPECT_EQ(Practice().Probability, 0);
  }
  // The list holds only ids 1 to 13; the toggles of 14 to 17 added none.
  EXPECT_EQ(Lesson().LessonButtons, "|1|2|3|4|5|6|7|8|9|10|11|12|13|");
  sys::ResetProgramState();
}

class ChordDictationTest : public ExerciseTest {
 protected:
  void SetUp() override {
    ExerciseTest::SetUp();
    Choose(MDI::MENU_WIS_AKKORD);
  }
};

TEST_F(ChordDictationTest, TheTaskNamesRootAndTypeAndThePlayedChordIsChecked) {
  const QuestionState& q = Question();
  // Dictation shows no answer buttons; the chord must be played or written.
  EXPECT_EQ(Display().AnswerButtonsOn, 0);
  const bool major = q.QuestionNote2 - q.QuestionNote1 == 4;
  const std::string root = Text(Noten::GetChromaNotenName(q.QuestionNote1));
  EXPECT_EQ(Screen().MessageText, "Play " + root + (major ? " major" : " minor") +
                                      " or write it down in notes! Then check it with the smiley or the return key.");
  PlayKey(q.QuestionNote2);
  PlayKey(q.QuestionNote3);
  ClickSmiley();
  EXPECT_EQ(Practice().RightCount, 1);
}

TEST_F(ChordDictationTest, ALanguageWithoutChordNamesJoinsRootAndCaption) {
  // The menu is chosen again after the language switch so the task text is built in that language,
  // joining the root name and the caption with a hyphen.
  MDI::SwitchSprache(1);
  Choose(MDI::MENU_WIS_AKKORD);
  const QuestionState& q = Question();
  const bool major = q.QuestionNote2 - q.QuestionNote1 == 4;
  const std::string root = Text(Noten::GetChromaNotenName(q.QuestionNote1));
  EXPECT_EQ(Screen().MessageText,
            "Spiele diesen Akkord: " + root + (major ? "-Dur" : "-Moll") +
                ". Oder schreibe ihn in Noten auf! Dann prüfe ihn mit dem Smiley oder der Eingabetaste.");
}

}  // namespace
}  // namespace zelvio::testing

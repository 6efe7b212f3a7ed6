// SPDX-License-Identifier: GPL-3.0-or-later
// The right answer after a mistake, and what the answer log keeps of each
// answer: the three exercises played through the menu and the canvas, with
// lesson 1 of the shipped lesson files.
#include <string>
#include <vector>

#include "entry/entry_state.h"
#include "exercises/answer_log.h"
#include "exercises/chord_exercise.h"
#include "exercises/exercise.h"
#include "exercises/interval_exercise.h"
#include "exercises/practice_state.h"
#include "exercises/task_generation.h"
#include "lessons/lesson_state.h"
#include "screen/screen_state.h"
#include "sound/playback_queue.h"
#include "test_exercise_support.h"

namespace zelvio::testing {
namespace {

class ShowAnswerTest : public ExerciseTest {
 protected:
  static bool ShowButtonVisible() { return ButtonTyp::FindeId(kShowAnswerButton)->Visible; }
  // An active answer button whose interval is not the one asked.
  static int WrongIntervalButton() {
    for (int id : ActiveAnswerIds())
      if (ResolveIntervalAnswer(*ButtonTyp::FindeId(id)) != IntervalExercise().QuestionInterval) return id;
    return 0;
  }
  static int RightIntervalButton() {
    for (int id : ActiveAnswerIds())
      if (ResolveIntervalAnswer(*ButtonTyp::FindeId(id)) == IntervalExercise().QuestionInterval) return id;
    return 0;
  }
  static std::vector<AnswerRecord> Log() { return ReadAnswers(); }
  // The notes queued from now on (note-ons only).
  static std::vector<int> QueuedNotes() {
    std::vector<int> notes;
    for (const auto& e : Playback().SoundQueue)
      if (e->Ton > 0 && e->Volume > 0) notes.push_back(e->Ton - kTonOffset);
    return notes;
  }
};

TEST_F(ShowAnswerTest, AWrongIntervalBringsTheButtonThatPlaysAndShowsTheRightOne) {
  Choose(MDI::MENU_INTERVALL);
  const QuestionState& q = Question();
  EXPECT_FALSE(ShowButtonVisible()) << "nothing to show before a mistake";
  ClickButton(WrongIntervalButton());
  ASSERT_TRUE(ShowButtonVisible());
  EXPECT_EQ(Practice().WrongCount, 1);

  Wait(1000);
  SoundTyp::ResetListe();
  ClickButton(kShowAnswerButton);
  EXPECT_EQ(Entry().ShownAnswer, (std::vector<int>{q.QuestionNote1, q.QuestionNote2}));
  const std::vector<int> played = QueuedNotes();
  EXPECT_NE(std::find(played.begin(), played.end(), q.QuestionNote2), played.end()) << "the answer is heard";
  EXPECT_EQ(Screen().MessageText, "The right answer is shown in green. 'Next' (Return) asks a new question.");
  EXPECT_EQ(Practice().QuestionValue, 0);

  // A right answer now pays nothing and counts nowhere.
  const int credits = Practice().PendingCredits;
  ClickButton(RightIntervalButton());
  EXPECT_EQ(Practice().RightCount, 0);
  EXPECT_EQ(Practice().PendingCredits, credits);

  const std::vector<AnswerRecord> log = Log();
  ASSERT_EQ(log.size(), 2u) << "the wrong answer and the shown one; nothing after";
  EXPECT_FALSE(log[0].Right);
  EXPECT_FALSE(log[0].Shown);
  EXPECT_TRUE(log[1].Shown);
  EXPECT_FALSE(log[1].Right);
  EXPECT_EQ(log[1].Given, "");

  // The next question takes the answer away and hides the button.
  ClickButton(kNextButton);
  Wait(600);
  EXPECT_TRUE(Entry().ShownAnswer.empty());
  EXPECT_FALSE(ShowButtonVisible());
}

TEST_F(ShowAnswerTest, TheAnswerIsDrawnInGreenOnTheStaffAndThePiano) {
  Choose(MDI::MENU_WIS_INTERVALL);
  const Noten& written = Staff().NotesList[1];
  const int x0 = Staff().StaffX + written.X, x1 = x0 + Staff().NoteSpacing;
  auto greenPixels = [&](int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const draw::Rgba p = Pixel(x, y);
        if (p.g > 100 && p.r < 60 && p.b < 120) ++n;
      }
    return n;
  };
  const int staffTop = Staff().StaffWinY, staffBottom = staffTop + Staff().StaffWinH;
  const int pianoTop = Piano().PianoY, pianoBottom = pianoTop + 200;
  const auto [kx, ky] = KeyPoint(Question().QuestionNote2);
  Tick();
  const int staffBefore = greenPixels(x0 - 30, staffTop, x1, staffBottom);
  const int keyBefore = greenPixels(kx - 20, pianoTop, kx + 20, pianoBottom);

  Send(gui::EventKind::KeyDown, App().MainWindow, 'A');
  Tick();
  EXPECT_GT(greenPixels(x0 - 30, staffTop, x1, staffBottom), staffBefore + 100) << "a green note in the column";
  EXPECT_GT(greenPixels(kx - 20, pianoTop, kx + 20, pianoBottom), keyBefore + 50) << "a green dot on the answer's key";
}

TEST_F(ShowAnswerTest, TheLogSpellsWhatWasAskedAndAnsweredInEachTheme) {
  // Intervals: the semitones of the button pressed, right after wrong.
  Choose(MDI::MENU_INTERVALL);
  const std::string asked = std::to_string(IntervalExercise().QuestionInterval);
  const int wrong = ResolveIntervalAnswer(*ButtonTyp::FindeId(WrongIntervalButton()));
  ClickButton(WrongIntervalButton());
  clock_.Advance(700);
  ClickButton(RightIntervalButton());
  ClickButton(RightIntervalButton());  // settled: not kept again
  std::vector<AnswerRecord> log = Log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].Theme, 1);
  EXPECT_EQ(log[0].Lesson, 1);
  EXPECT_EQ(log[0].ListeningMode, 1);
  EXPECT_EQ(log[0].Asked, asked);
  EXPECT_EQ(log[0].Given, std::to_string(wrong));
  EXPECT_EQ(log[1].Given, asked);
  EXPECT_TRUE(log[1].Right);
  EXPECT_GE(log[1].ResponseMs, log[0].ResponseMs + 700);

  // Chords dictated: the chord the student entered, by its slot.
  Choose(MDI::MENU_WIS_AKKORD);
  const QuestionState& q = Question();
  const std::string slot = std::to_string(Generator().PickedValue);
  PlayKey(q.QuestionNote2);
  PlayKey(q.QuestionNote3);
  if (q.QuestionNote4 != q.QuestionNote1 + 12) PlayKey(q.QuestionNote4);
  ClickSmiley();
  log = Log();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2].Theme, 2);
  EXPECT_EQ(log[2].ListeningMode, 0);
  EXPECT_EQ(log[2].Asked, slot);
  EXPECT_EQ(log[2].Given, slot);
  EXPECT_TRUE(log[2].Right);

  // Melodies: the notes, as written.
  Choose(MDI::MENU_MELODIE);
  const int length = Lesson().MelodyLength;
  ClickSmiley();
  log = Log();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[3].Theme, 3);
  std::string notes;
  for (int i = 0; i < length; ++i)
    notes += (i ? " " : "") + std::to_string(Question().MelodyNotes[static_cast<size_t>(i)]);
  EXPECT_EQ(log[3].Asked, notes);
  EXPECT_FALSE(log[3].Right) << "nothing was written yet";
}

TEST_F(ShowAnswerTest, TheEnteredChordIsNamedByItsSlotOrNotAtAll) {
  Choose(MDI::MENU_WIS_AKKORD);
  const int root = Question().QuestionNote1;
  EntryState& e = Entry();
  // A major triad (slot of the button whose distances are 4 and 7), a
  // cluster that is no chord of the table.
  int major = -1;
  for (int slot = 0; slot < 17 && major < 0; ++slot) {
    const std::vector<int> d = ChordDistances(slot);
    if (d.size() >= 2 && d[0] == 4 && d[1] == 7 && (d.size() == 2 || d[2] == 12 || d[2] == 0)) major = slot;
  }
  ASSERT_GE(major, 0);
  e.Entered = {};
  e.Entered[1] = root + 4;
  e.Entered[2] = root + 7;
  e.Entered[3] = root + 12;
  EXPECT_EQ(EnteredChordSlot(), std::to_string(major));
  e.Entered[1] = root + 1;
  e.Entered[2] = root + 2;
  EXPECT_EQ(EnteredChordSlot(), "");
}

}  // namespace
}  // namespace zelvio::testing

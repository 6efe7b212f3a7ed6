// SPDX-License-Identifier: GPL-3.0-or-later
// The tick's rate: twenty a second while anything moves, only at the practice
// clock's seconds while nothing does, and twenty again at the student's
// first move.
#include <vector>

#include "app/main_loop.h"
#include "exercises/practice_state.h"
#include "exercises/scoring.h"
#include "platform/gui/gui.h"
#include "sound/playback_queue.h"
#include "test_exercise_support.h"

namespace zelvio::testing {
namespace {

TEST(QuietTickInterval, TheNextTickComesJustAfterTheClocksSecondRunsOut) {
  struct Case {
    std::int64_t now, end;
    int interval;
  };
  for (const Case& c : {Case{0, 306000, 1}, Case{1, 306000, 1000}, Case{250, 306000, 751}, Case{999, 306000, 2},
                        Case{306000, 306000, 1000}, Case{400000, 306000, 1000}})
    EXPECT_EQ(QuietTickInterval(c.now, c.end), c.interval) << c.now;
}

class TickRateTest : public ExerciseTest {
 protected:
  // Ticks at the rate the program asks for, for ms.
  void Run(int ms) {
    for (int t = 0; t < ms; t += gui::TickInterval()) Tick(gui::TickInterval());
  }
};

TEST_F(TickRateTest, AStillExerciseScreenTicksOnlyWithTheClockAndAMoveWakesIt) {
  Choose(MDI::MENU_WIS_INTERVALL);
  EXPECT_EQ(gui::TickInterval(), 50) << "the question is still under way";
  Run(3000);
  ASSERT_FALSE(SoundTyp::IsBussy());
  const int quiet = gui::TickInterval();
  EXPECT_GT(quiet, 50);
  // The clock still shows every second: a tick lands just after each change.
  const std::int64_t left = Practice().PracticeEnd - clock_.Millis();
  EXPECT_EQ(quiet, static_cast<int>(left % 1000) + 1);

  MoveTo(300, 300);
  EXPECT_EQ(gui::TickInterval(), 50) << "a move of the mouse";
  Run(2000);
  EXPECT_GT(gui::TickInterval(), 50);
  Send(gui::EventKind::KeyDown, App().MainWindow, gui::kKeySpace);  // Repeat: notes are queued
  EXPECT_EQ(gui::TickInterval(), 50);
  Tick();
  EXPECT_EQ(gui::TickInterval(), 50) << "while the question sounds";
}

TEST_F(TickRateTest, ATimedChangeOnScreenKeepsTheTicksComing) {
  Choose(MDI::MENU_INTERVALL);
  Run(3000);
  ASSERT_GT(gui::TickInterval(), 50);
  // A wrong answer: the smiley shows for three seconds and fades.
  ScoreAnswer(0, 0);
  Send(gui::EventKind::MouseMove, App().MainCanvas, 0, 5, 5);
  for (int i = 0; i < 50; ++i) {
    Tick(gui::TickInterval());
    ASSERT_EQ(gui::TickInterval(), 50) << "tick " << i << ": the smiley is still shown";
  }
}

}  // namespace
}  // namespace zelvio::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// The "ready:" trace lines the window tests wait for: each comes once, and
// only when what it tells is true and, for the screen, drawn.
#include <string>
#include <vector>

#include "app/readiness.h"
#include "exercises/interval_exercise.h"
#include "exercises/practice_state.h"
#include "test_exercise_support.h"

namespace zelvio::testing {
namespace {

class ReadinessTest : public ExerciseTest {
 protected:
  void SetUp() override {
    ExerciseTest::SetUp();
    sys::EnableTrace(true);
    ::testing::internal::CaptureStdout();
  }
  void TearDown() override {
    ::testing::internal::GetCapturedStdout();
    sys::EnableTrace(false);
    ExerciseTest::TearDown();
  }
  // Everything printed since the last call.
  static std::string Printed() {
    std::string out = ::testing::internal::GetCapturedStdout();
    ::testing::internal::CaptureStdout();
    return out;
  }
  // The "ready:" lines printed since the last call that start with prefix.
  static std::vector<std::string> Told(const std::string& prefix = "ready: ") {
    const std::string out = Printed();
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < out.size()) {
      const size_t end = out.find('\n', at);
      const std::string line = out.substr(at, end - at);
      if (line.rfind(prefix, 0) == 0) lines.push_back(line);
      at = end == std::string::npos ? out.size() : end + 1;
    }
    return lines;
  }
  // An active answer button naming the asked interval.
  static int RightButton() {
    const std::string asked =
        (IntervalExercise().QuestionInterval < 10 ? "0" : "") + std::to_string(IntervalExercise().QuestionInterval);
    for (int id : ActiveAnswerIds())
      if (ButtonTyp::FindeId(id)->Loesung.find(asked) != std::string::npos) return id;
    return 0;
  }
  static int WrongButton() {
    const int right = RightButton();
    for (int id : ActiveAnswerIds())
      if (id != right) return id;
    return 0;
  }
};

using Lines = std::vector<std::string>;

TEST_F(ReadinessTest, TheFrameIsToldOnceWhenASecondTickHasDrawnIt) {
  Tick();
  EXPECT_EQ(Told(), Lines{});
  Tick();
  EXPECT_EQ(Told(), Lines{"ready: frame drawn"});
  Wait(1000);
  EXPECT_EQ(Told(), Lines{});
}

TEST_F(ReadinessTest, WithoutTracingNothingIsPrinted) {
  sys::EnableTrace(false);
  Wait(200);
  Choose(MDI::MENU_INTERVALL);
  ClickButton(RightButton());
  Wait(4000);
  EXPECT_EQ(Printed(), "");
}

TEST_F(ReadinessTest, AQuestionIsToldOnceAFrameShowsItThenTheEndOfItsSound) {
  Wait(200);
  Told();
  Menu(MDI::MENU_INTERVALL);
  for (int ticks = 0; Practice().QuestionValue == 0 && ticks < 100; ++ticks) {
    Tick();
    EXPECT_EQ(Told("ready: question"), Lines{});
  }
  ASSERT_EQ(Practice().QuestionValue, 10);
  ASSERT_EQ(SoundTyp::IsBussy(), 1);
  // The tick that asked drew it; the next one tells it.
  Tick();
  EXPECT_EQ(Told(), Lines{"ready: question 1"});
  int ticks = 0;
  while (SoundTyp::IsBussy() == 1 && ticks++ < 100) {
    EXPECT_EQ(Told(), Lines{});
    Tick();
  }
  EXPECT_EQ(Told(), Lines{"ready: queue idle"});
  Wait(1000);
  EXPECT_EQ(Told(), Lines{});
}

TEST_F(ReadinessTest, TheEndOfAQuestionsSoundNeverComesBeforeItsLine) {
  Wait(200);
  Menu(MDI::MENU_INTERVALL);
  Tick();
  // A late tick: between two ticks the fine timer asks the question and
  // plays it to its end.
  clock_.Advance(400);
  Send(gui::EventKind::FineTick, gui::kNone);
  ASSERT_EQ(Practice().QuestionValue, 10);
  clock_.Advance(5000);
  Send(gui::EventKind::FineTick, gui::kNone);
  ASSERT_EQ(SoundTyp::IsBussy(), 0);
  Told();
  Tick();
  Tick();
  Tick();
  EXPECT_EQ(Told("ready: q"), (Lines{"ready: question 1", "ready: queue idle"}));
}

TEST_F(ReadinessTest, TheNextQuestionIsToldAfterTheRightAnswer) {
  Choose(MDI::MENU_INTERVALL);
  ClickButton(RightButton());
  Told();
  Wait(3000);
  EXPECT_EQ(Told("ready: question"), Lines{"ready: question 2"});
  // A question asked anew by "Next" before any answer is told as well,
  // unless it is alike in every note to the one before.
  const QuestionState before = Question();
  ClickButton(kNextButton);
  Wait(1000);
  const QuestionState& after = Question();
  const bool alike = before.QuestionNote1 == after.QuestionNote1 && before.QuestionNote2 == after.QuestionNote2 &&
                     before.QuestionDirection == after.QuestionDirection;
  EXPECT_EQ(Told("ready: question"), alike ? Lines{} : Lines{"ready: question 3"});
}

TEST_F(ReadinessTest, TheSmileyIsToldOnlyAtFullStrength) {
  Choose(MDI::MENU_INTERVALL);
  Told();
  ClickButton(RightButton());
  const std::int64_t answeredAt = Practice().SmileyUntil - 3000;
  std::int64_t toldAt = -1;
  for (int ticks = 0; toldAt < 0 && ticks < 60; ++ticks) {
    Tick();
    const Lines lines = Told("ready: smiley");
    if (lines.empty()) continue;
    EXPECT_EQ(lines, Lines{"ready: smiley 1"});
    toldAt = sys::Millis();
  }
  ASSERT_GE(toldAt, 0) << "the laughing face was not told";
  // The frame this tick drew has the face faded in (250 ms), not yet out;
  // and the line comes at the tick after the first that drew it so.
  EXPECT_GE(toldAt, answeredAt + 250 + 50);
  EXPECT_LE(toldAt, answeredAt + 250 + 100);
  // When it has gone, the neutral face is told; a wrong answer shows the sad one.
  Wait(3000);
  EXPECT_EQ(Told("ready: smiley"), Lines{"ready: smiley 0"});
  ClickButton(WrongButton());
  Wait(1000);
  EXPECT_EQ(Told("ready: smiley"), Lines{"ready: smiley 2"});
}

TEST_F(ReadinessTest, ANewShowingOfTheSameFaceIsToldAgain) {
  Choose(MDI::MENU_INTERVALL);
  ClickButton(RightButton());
  Wait(1000);
  Told();
  // Still laughing when the next question is answered right: the face fades in anew.
  Wait(1100);
  ClickButton(RightButton());
  Wait(1000);
  EXPECT_EQ(Told("ready: smiley"), Lines{"ready: smiley 1"});
  // Also when a late tick comes only after the fade-in.
  Wait(1100);
  ClickButton(RightButton());
  Tick(300);
  Wait(1000);
  EXPECT_EQ(Told("ready: smiley"), Lines{"ready: smiley 1"});
}

TEST_F(ReadinessTest, TheCreditsAreToldWhenTheReadoutStopsCounting) {
  Choose(MDI::MENU_INTERVALL);
  Told();
  ClickButton(RightButton());
  std::int64_t stoppedAt = -1;
  Lines told;
  for (int ticks = 0; told.empty() && ticks < 100; ++ticks) {
    Tick();
    told = Told("ready: credits");
    if (stoppedAt < 0 && Practice().PendingCredits == 0) stoppedAt = sys::Millis();
  }
  EXPECT_EQ(told, Lines{"ready: credits 10"});
  EXPECT_EQ(Practice().Credits, 10);
  // Told at the tick after the one that drew the last step.
  EXPECT_EQ(sys::Millis(), stoppedAt + 50);
}

TEST_F(ReadinessTest, AHeldKeyIsToldOnceAFrameShowsItDownAndAgainWhenReleased) {
  Choose(MDI::MENU_WIS_INTERVALL);
  Told();
  const auto [x, y] = KeyPoint(36);
  Press(x, y);
  Tick();
  EXPECT_EQ(Told("ready: keys"), Lines{});
  Tick();
  EXPECT_EQ(Told("ready: keys"), Lines{"ready: keys held 36"});
  Wait(500);
  EXPECT_EQ(Told("ready: keys"), Lines{});
  Release();
  Tick();
  EXPECT_EQ(Told("ready: keys"), Lines{});
  Tick();
  EXPECT_EQ(Told("ready: keys"), Lines{"ready: keys held none"});
}

}  // namespace
}  // namespace zelvio::testing

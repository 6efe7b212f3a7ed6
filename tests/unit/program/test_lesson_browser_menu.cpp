// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson browser as File, Open shows it in the started program: the
// main loop hands it the picks of its list.
#include <gtest/gtest.h>

#include <vector>

#include <utility>

#include <algorithm>

#include <string>

#include "app/app_state.h"
#include "app/mdi.h"
#include "exercises/exercise.h"
#include "exercises/interval_exercise.h"
#include "exercises/practice_state.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "platform/gui/gui.h"
#include "platform/system/system.h"
#include "screen/answer_buttons.h"
#include "screen/screen_state.h"
#include "sound/playback_queue.h"
#include "test_screen_support.h"
#include "windows/lesson_browser.h"

namespace zelvio {
namespace {

using gui::EventKind;

class LessonBrowserMenuTest : public testing::ScreenTest {
 protected:
  static void Choose(int command) { Send(EventKind::MenuCommand, App().Menus[static_cast<size_t>(command)], command); }
  static const gui::Record& List() { return *gui::Find(LessonBrowser().LessonList); }
  static int IndexOf(int lesson) {
    const auto& data = List().itemData;
    for (size_t i = 0; i < data.size(); ++i)
      if (data[i] == lesson) return static_cast<int>(i);
    return -1;
  }
};

TEST_F(LessonBrowserMenuTest, OpenShowsTheBrowserAndAPickThroughTheMainLoopLoadsTheLesson) {
  const gui::Gadget window = LessonBrowser().Window;
  ASSERT_NE(window, gui::kNone) << "built at start-up";
  EXPECT_FALSE(gui::Visible(window));

  // Before a theme is chosen there is nothing to list.
  MDI::MenuAction(MDI::MENU_OPEN);
  EXPECT_FALSE(gui::Visible(window));
  EXPECT_TRUE(gui::Enabled(App().MainWindow));

  Choose(MDI::MENU_INTERVALL);
  ASSERT_EQ(CurrentTheme(), Theme::Intervals);
  ASSERT_EQ(Lesson().CurrentLesson, 1);
  Choose(MDI::MENU_OPEN);
  EXPECT_TRUE(gui::Visible(window));
  EXPECT_FALSE(gui::Enabled(App().MainWindow));
  ASSERT_GE(IndexOf(2), 0) << "the shipped lessons are listed";
  EXPECT_EQ(List().selected, IndexOf(1));

  Send(EventKind::GadgetSelection, LessonBrowser().LessonList, IndexOf(2));
  EXPECT_EQ(Lesson().CurrentLesson, 2);
  EXPECT_EQ(Lesson().LessonButtons, ReadLessonValue(LessonSection(LessonKind::Interval, 2), "Taster"));

  // The close box returns without restarting the statistics.
  Practice().RightCount = 3;
  Send(EventKind::WindowClose, window);
  EXPECT_FALSE(gui::Visible(window));
  EXPECT_TRUE(gui::Enabled(App().MainWindow));
  EXPECT_EQ(Practice().RightCount, 3);

  // OK, routed the same way, restarts them.
  Choose(MDI::MENU_OPEN);
  EXPECT_EQ(List().selected, IndexOf(2));
  Send(EventKind::GadgetAction, LessonBrowser().Buttons[LektionenBrowser::BUT_OK]);
  EXPECT_FALSE(gui::Visible(window));
  EXPECT_TRUE(gui::Enabled(App().MainWindow));
  EXPECT_EQ(Practice().RightCount, 0);
}

TEST_F(LessonBrowserMenuTest, AfterANewLessonTheNextQuestionIsTheNewLessons) {
  Choose(MDI::MENU_INTERVALL);
  auto nextQuestions = [] {
    return std::count_if(Playback().SoundQueue.begin(), Playback().SoundQueue.end(),
                         [](const auto& e) { return e->Pending() && e->Message == QueueMessage::NextQuestion; });
  };
  Playback().SoundQueue.clear();
  // Closed without a change: the question stays.
  Choose(MDI::MENU_OPEN);
  Send(EventKind::GadgetAction, LessonBrowser().Buttons[LektionenBrowser::BUT_OK]);
  EXPECT_EQ(nextQuestions(), 0);
  // Two picks, then the close box: one new question, none of the old notes.
  for (const auto& [close, why] : std::vector<std::pair<bool, const char*>>{{true, "close box"}, {false, "OK"}}) {
    Choose(MDI::MENU_OPEN);
    Send(EventKind::GadgetSelection, LessonBrowser().LessonList, IndexOf(2));
    Send(EventKind::GadgetSelection, LessonBrowser().LessonList, IndexOf(3));
    SoundTyp::AddSound({.Zeit = sys::Millis() + 1000, .Ton = 50, .Volume = 80, .Lang = 500});
    EXPECT_EQ(nextQuestions(), 0) << "nothing plays behind the open browser";
    if (close)
      Send(EventKind::WindowClose, LessonBrowser().Window);
    else
      Send(EventKind::GadgetAction, LessonBrowser().Buttons[LektionenBrowser::BUT_OK]);
    EXPECT_EQ(nextQuestions(), 1) << why;
    EXPECT_EQ(std::count_if(Playback().SoundQueue.begin(), Playback().SoundQueue.end(),
                            [](const auto& e) { return e->Pending() && e->Lang > 0; }),
              0)
        << why << ": the old question's notes are dropped";
    Playback().SoundQueue.clear();
  }
}

// While the student adjusts the allowed answers, a new lesson only loads:
// the screen stays adjusting and nothing is asked until Next after practice
// mode is back.
TEST_F(LessonBrowserMenuTest, ANewLessonWhileAdjustingAsksNothing) {
  Choose(MDI::MENU_INTERVALL);
  for (int t = 0; t < 40; ++t) Tick();
  ASSERT_NE(Question().AskedAt, 0) << "the first question is asked";
  Click(CentreX(kAdjustButton), CentreY(kAdjustButton));
  ASSERT_EQ(Buttons().AdjustMode, 1);
  const std::string hint = Screen().MessageText;
  for (const auto& [close, why] : std::vector<std::pair<bool, const char*>>{{true, "close box"}, {false, "OK"}}) {
    const int lesson = close ? 2 : 3;
    Choose(MDI::MENU_OPEN);
    Send(EventKind::GadgetSelection, LessonBrowser().LessonList, IndexOf(lesson));
    if (close)
      Send(EventKind::WindowClose, LessonBrowser().Window);
    else
      Send(EventKind::GadgetAction, LessonBrowser().Buttons[LektionenBrowser::BUT_OK]);
    // Time enough for a question to be asked and played.
    for (int t = 0; t < 40; ++t) Tick();
    EXPECT_EQ(Lesson().CurrentLesson, lesson) << why;
    EXPECT_EQ(Buttons().AdjustMode, 1) << why;
    EXPECT_EQ(Screen().MessageText, hint) << why;
    for (int id : {kNextButton, kHelpButton, kRepeatButton})
      EXPECT_EQ(ButtonTyp::FindeId(id)->Aktiv, 0) << why << ": button " << id;
    EXPECT_TRUE(std::none_of(Playback().SoundQueue.begin(), Playback().SoundQueue.end(),
                             [](const auto& e) { return e->Lang > 0 || e->Message == QueueMessage::NextQuestion; }))
        << why << ": nothing is played or asked";
  }
  // Back to practising, Next asks from the new lesson.
  Click(CentreX(kAdjustButton), CentreY(kAdjustButton));
  ASSERT_EQ(Buttons().AdjustMode, 0);
  const int before = static_cast<int>(Question().AskedAt);
  Tick();
  Click(CentreX(kNextButton), CentreY(kNextButton));
  EXPECT_NE(Question().AskedAt, before);
  EXPECT_TRUE(Lesson().AllowedMask[static_cast<size_t>(IntervalExercise().QuestionInterval)] != 0)
      << "the interval asked is one the new lesson allows";
}

}  // namespace
}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise creation wizard as the menu opens it in the started program:
// the main loop hands it its buttons, the mouse on its canvas and the paint.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "app/app_state.h"
#include "app/mdi.h"
#include "entry/staff.h"
#include "exercises/exercise.h"
#include "lessons/lesson_file.h"
#include "platform/gui/gui.h"
#include "screen/display.h"
#include "screen/screen_state.h"
#include "sound/playback_queue.h"
#include "test_screen_support.h"
#include "windows/lesson_wizard.h"

namespace zelvio {
namespace {

using gui::EventKind;
using LA = LektionenAssistent;

class WizardMenuTest : public testing::ScreenTest {
 protected:
  static void Command(int command) { Send(EventKind::MenuCommand, App().Menus[static_cast<size_t>(command)], command); }
  static void Continue() { Send(EventKind::GadgetAction, Wizard().Buttons[LA::BUT_OK]); }
  // A click on the wizard's canvas as the toolkit reports it.
  static void ClickWizard(int x, int y) {
    Send(EventKind::MouseMove, Wizard().Canvas, 0, x, y);
    Send(EventKind::MouseDown, Wizard().Canvas, 1, x, y);
    Send(EventKind::MouseUp, Wizard().Canvas, 1, x, y);
  }
  static int LineY(int line) { return Wizard().WizardText.GiveY(line); }
  static draw::Rgba WizardPixel(int x, int y) { return gui::FrameOf(Wizard().Canvas).Pixel(x, y); }
};

TEST_F(WizardMenuTest, CreateOpensTheWizardForTheThemeBeingPractised) {
  Command(MDI::MENU_CREATE);
  EXPECT_FALSE(gui::Visible(Wizard().Window)) << "no theme chosen yet";
  Command(MDI::MENU_AKKORD);
  Command(MDI::MENU_CREATE);
  ASSERT_TRUE(gui::Visible(Wizard().Window));
  EXPECT_FALSE(gui::Enabled(App().MainWindow));
  EXPECT_EQ(Wizard().Kind, 2);
  EXPECT_EQ(Wizard().WizardStep, 0);
  Send(EventKind::WindowClose, Wizard().Window);
  EXPECT_FALSE(gui::Visible(Wizard().Window));
  EXPECT_TRUE(gui::Enabled(App().MainWindow));
}

TEST_F(WizardMenuTest, ClicksOnTheCanvasChooseLinesAndThePaintShowsThem) {
  Command(MDI::MENU_INTERVALL);
  Command(MDI::MENU_CREATE);
  Continue();
  ASSERT_EQ(Wizard().WizardStep, 1);
  ClickWizard(200, LineY(8));
  EXPECT_EQ(Wizard().WizardChoice, 8);
  ClickWizard(200, LineY(7));
  EXPECT_EQ(Wizard().WizardChoice, 8) << "not an option line";
  Tick(600);  // past the text's cross-fade
  EXPECT_EQ(WizardPixel(600, 370), (draw::Rgba{255, 245, 235, 255}));
  EXPECT_EQ(WizardPixel(23, LineY(8)), (draw::Rgba{0, 255, 0, 255})) << "the dot on the chosen line";
  EXPECT_NE(WizardPixel(23, LineY(4)), (draw::Rgba{0, 255, 0, 255}));
  Continue();
  EXPECT_EQ(Wizard().WizardStep, 3);
  // A key of the picture, toggled on: a marker on it.
  ClickWizard(LA::kPictureX + 30, LA::kPictureY + 110);
  EXPECT_EQ(Wizard().WizardSelected[0], 1);
  Tick();
  EXPECT_EQ(WizardPixel(LA::kPictureX + 32, LA::kPictureY + 114), (draw::Rgba{0, 155, 0, 255}));
}

// The wizard's canvas keeps its own mouse. Clicks on its intro page land
// where, on the main canvas, the staff's second note would be written
// higher: the exercise screen behind sees none of them.
TEST_F(WizardMenuTest, ClicksOnTheWizardNeverReachTheExerciseScreen) {
  Command(MDI::MENU_WIS_INTERVALL);
  for (int t = 0; t < 20; ++t) Tick();
  ASSERT_EQ(CurrentTheme(), Theme::Intervals);
  const StaffState& staff = Staff();
  ASSERT_GE(staff.NotesList.size(), 2u);
  auto written = [&staff] {
    std::vector<int> forms;
    for (const Noten& n : staff.NotesList) forms.push_back(n.ChromaPos);
    return forms;
  };
  const std::vector<int> before = written();
  // A point of the wizard's canvas that, on the main canvas, is a new pitch
  // for the second note.
  const gui::Rect canvas = gui::Shape(Wizard().Canvas);
  int hitX = -1, hitY = -1;
  for (int y = 0; y < canvas.h && hitX < 0; y += 2)
    for (int x = 0; x < canvas.w && hitX < 0; x += 2) {
      int column = -1, note = 0;
      if (Noten::TargetAt(x, y, &column, &note) && column == 1 &&
          Noten::ChromaVonMidi(note) != staff.NotesList[1].ChromaPos) {
        hitX = x;
        hitY = y;
      }
    }
  ASSERT_GE(hitX, 0) << "the staff lies within the wizard canvas's size";

  // A button still held on the main canvas is let go when the wizard
  // disables it: its release will not come there.
  Press(10, 10);
  Command(MDI::MENU_CREATE);
  ASSERT_TRUE(gui::Visible(Wizard().Window));
  ASSERT_EQ(Wizard().WizardStep, 0);
  EXPECT_EQ(Input().MouseLeft, 0);
  const std::int64_t start = sys::Millis();
  for (int i = 0; i < 3; ++i) {
    Send(EventKind::MouseMove, Wizard().Canvas, 0, hitX, hitY);
    Send(EventKind::MouseDown, Wizard().Canvas, 1, hitX, hitY);
    Tick();
    Tick();
    Send(EventKind::MouseUp, Wizard().Canvas, 1, hitX, hitY);
    Tick();
  }
  EXPECT_EQ(Wizard().Mouse.MouseX, hitX) << "the wizard's canvas saw its mouse";
  EXPECT_EQ(Wizard().Mouse.MouseY, hitY);
  EXPECT_EQ(Input().MouseX, 10) << "the main canvas's mouse stays where it was";
  EXPECT_EQ(Input().MouseY, 10);
  EXPECT_EQ(Input().MouseLeft + Input().MouseRight, 0);
  EXPECT_EQ(Input().ClickState, 0);
  EXPECT_EQ(written(), before) << "the staff keeps its notes";
  EXPECT_TRUE(std::none_of(Playback().SoundQueue.begin(), Playback().SoundQueue.end(), [start](const auto& e) {
    return e->Ton > 0 && e->Zeit >= start;
  })) << "no note sounds";
  // A press held on the wizard's canvas is no press on the main one.
  Send(EventKind::MouseDown, Wizard().Canvas, 2, hitX, hitY);
  EXPECT_EQ(Wizard().Mouse.MouseRight, 1);
  EXPECT_EQ(Input().MouseRight, 0);
  Send(EventKind::MouseUp, Wizard().Canvas, 2, hitX, hitY);
}

TEST_F(WizardMenuTest, ClosingAndReopeningKeepsTheTypedTitleOfEachTheme) {
  Command(MDI::MENU_INTERVALL);
  Command(MDI::MENU_CREATE);
  gui::SetText(Wizard().TitleField, "Terzen [neu]");
  gui::SetText(Wizard().DescriptionArea, "Dur\nund Moll");
  Send(EventKind::WindowClose, Wizard().Window);
  Command(MDI::MENU_AKKORD);
  Command(MDI::MENU_CREATE);
  EXPECT_EQ(gui::Text(Wizard().TitleField), "");
  Send(EventKind::WindowClose, Wizard().Window);
  Command(MDI::MENU_INTERVALL);
  Command(MDI::MENU_CREATE);
  EXPECT_EQ(Wizard().WizardStep, 0);
  EXPECT_EQ(gui::Text(Wizard().TitleField), "Terzen [neu]");
  EXPECT_EQ(gui::Text(Wizard().DescriptionArea), "Dur\nund Moll");
}

}  // namespace
}  // namespace zelvio

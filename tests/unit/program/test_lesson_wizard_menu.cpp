// The exercise creation wizard as the menu opens it in the started program:
// the main loop hands it its buttons, the mouse on its canvas and the paint.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/mdi.h"
#include "lessons/lesson_file.h"
#include "platform/gui/gui.h"
#include "screen/display.h"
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

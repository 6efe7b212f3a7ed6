// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "app/app_state.h"
#include "app/mdi.h"
#include "app/startup.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "platform/gui/gui.h"
#include "platform/streams/streams.h"
#include "test_support.h"
#include "windows/info_window.h"

namespace zelvio {
namespace {

using gui::EventKind;
using testing::ReadFile;

// Each test starts from the program's start-up state, so the info window already exists, hidden,
// before anything is chosen.
class InfoMenuTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    StartUp();
  }
  // The event carries the menu gadget stored at index command in App().Menus together with the
  // command id, so command must be a valid index there.
  void Choose(int command) {
    gui::Dispatch(gui::Event{EventKind::MenuCommand, App().Menus[static_cast<size_t>(command)], command});
  }
  // Only the file name of the view's path is kept, lowercased so the checks hold whatever case the
  // file has on disk: "Navod.html" gives "navod.html".
  static std::string ShownFile() {
    const std::string path = gui::Find(InfoWindow().HtmlView)->htmlPath;
    std::string name = std::filesystem::path(path).filename();
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return name;
  }
  // at() throws if the language's entries lack "phrase21", which ends the test with an error.
  static std::string Phrase21(int language) {
    return Localisation().Languages[static_cast<size_t>(language)]->Entries.at("phrase21");
  }
};

TEST_F(InfoMenuTest, AboutAndHelpOpenTheWindowAndTheCloseBoxReturns) {
  const gui::Gadget window = InfoWindow().Window;
  EXPECT_FALSE(gui::Visible(window)) << "built hidden at start-up";

  Choose(MDI::MENU_ABOUT);
  EXPECT_TRUE(gui::Visible(window));
  // While the info window is shown the main window stays disabled; closing it must enable it
  // again.
  EXPECT_FALSE(gui::Enabled(App().MainWindow));
  EXPECT_EQ(ShownFile(), "info.html");
  // The about page lies in the data folder and must contain phrase21 of language slot 0.
  EXPECT_NE(ReadFile(DataFolder() + "info.html").find(Phrase21(0)), std::string::npos);

  gui::Dispatch(gui::Event{EventKind::WindowClose, window});
  EXPECT_FALSE(gui::Visible(window));
  EXPECT_TRUE(gui::Enabled(App().MainWindow));

  // English reads the English manual where the program has one.
  Choose(MDI::MENU_HELP);
  EXPECT_TRUE(gui::Visible(window));
  // Which manual English shows depends only on whether the resource file exists, so the test holds
  // either way.
  const bool english = streams::FileExists(std::string(kResourcePrefix) + "Manual.html");
  EXPECT_EQ(ShownFile(), english ? "manual.html" : "anleitung.html");
  gui::Dispatch(gui::Event{EventKind::GadgetAction, InfoWindow().Buttons[InfoFenster::BUT_OK]});
  EXPECT_FALSE(gui::Visible(window));
  EXPECT_TRUE(gui::Enabled(App().MainWindow));

  // In German: the German manual, and the about page written anew in German.
  MDI::SwitchSprache(1);
  Choose(MDI::MENU_HELP);
  EXPECT_EQ(ShownFile(), "anleitung.html");
  EXPECT_NE(ReadFile(DataFolder() + "info.html").find(Phrase21(1)), std::string::npos);

  // In Czech: the Czech manual the program carries, which links its own pictures.
  gui::Dispatch(gui::Event{EventKind::GadgetAction, InfoWindow().Buttons[InfoFenster::BUT_OK]});
  MDI::SwitchSprache(2);
  Choose(MDI::MENU_HELP);
  EXPECT_EQ(ShownFile(), "navod.html");
  // The manual is read from disk under its capitalised name; only ShownFile lowercases.
  const std::string manual = ReadFile(DataFolder() + "Navod.html");
  EXPECT_NE(manual.find("<img src=\"ManualIntervals_cs.png\""), std::string::npos);
  EXPECT_EQ(manual.find("_en.png"), std::string::npos);
  EXPECT_NE(ReadFile(DataFolder() + "info.html").find(Phrase21(2)), std::string::npos);
}

}  // namespace
}  // namespace zelvio

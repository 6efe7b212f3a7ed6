// SPDX-License-Identifier: GPL-3.0-or-later
// A fixture for the tests of the menus' windows: a provisioned data folder,
// English and German loaded and English spoken, gadget texts localised, and
// a main window for them to open over.
#pragma once

#include "config/localisation.h"
#include "config/paths.h"
#include "platform/gui/gui.h"
#include "test_support.h"
#include "windows/secondary_window.h"

namespace zelvio::testing {

class WindowTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    SetUpPaths();
    Paths().ResourcePrefix = kResourcePrefix;
    ProvisionDataFolder();
    LoadLanguageSlot(0, "english");
    LoadLanguageSlot(1, "deutsch");
    gui::SetLocaliser([](const std::string& t) { return LocalizeString(t); });
    Speak(0);
    Windows().MainWindow = gui::CreateWindow("main", gui::Rect{100, 100, 990, 700}, gui::kNone, gui::kTitleBar);
  }
  // Makes a language current, as a switch to it does.
  static void Speak(int language) {
    Localisation().LanguageIndex = language;
    SetCurrentLanguage(language);
  }
};

}  // namespace zelvio::testing

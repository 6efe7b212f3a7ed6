// SPDX-License-Identifier: GPL-3.0-or-later
// The main window: one resizable window whose client area is a canvas, with
// the menu bar that starts the exercises and opens the other windows.
#pragma once

#include <initializer_list>

namespace zelvio {

struct MDI {
  static constexpr int MENU_FILE = 1;
  static constexpr int MENU_SPIEL = 2;
  static constexpr int MENU_OPTI = 5;
  static constexpr int MENU_OPEN = 10;
  static constexpr int MENU_CREATE = 11;
  static constexpr int MENU_EXIT = 15;
  static constexpr int MENU_GRUPPE_INTERVALL = 20;
  static constexpr int MENU_INTERVALL = 21;
  static constexpr int MENU_WIS_INTERVALL = 22;
  static constexpr int MENU_GRUPPE_AKKORD = 30;
  static constexpr int MENU_AKKORD = 31;
  static constexpr int MENU_WIS_AKKORD = 32;
  static constexpr int MENU_MELODIE = 40;
  static constexpr int MENU_INTERNET = 50;
  static constexpr int MENU_ABOUT = 51;
  static constexpr int MENU_HELP = 52;
  static constexpr int MENU_PARA = 54;
  static constexpr int MENU_STATISTICS = 55;

  // Creates window, canvas and menu, then switches to the stored language.
  static void FormLoad();
  // Executes a menu command (the tag of the chosen entry).
  static void MenuAction(int command);
  // The commands that start a theme.
  static bool IsThemeCommand(int command);
  // Starts the theme, lesson, direction and melody length the student
  // practised last, as they were when the program ended; nothing when none is stored.
  static void RestorePlace();
  // Switches the language to slot index.
  static void SwitchSprache(int index);
  // Disables the entries of the first list, then enables those of the
  // second; each list is read up to its first 0.
  static void SwitchSomeMenus(std::initializer_list<int> disable, std::initializer_list<int> enable);
};

// The maker's web site, opened by the menu.
inline constexpr const char* kMakerHomepage = "https://www.karmund.de/";

}  // namespace zelvio

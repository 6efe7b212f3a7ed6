// SPDX-License-Identifier: GPL-3.0-or-later
// The information window: the page about the program and the user manual,
// shown in an HTML view over the main window. The about page is written
// anew from the archive's template at every opening, so it speaks the
// current language.
#pragma once

#include <array>
#include <string>

#include "platform/gui/gui.h"

namespace zelvio {

struct InfoWindowState {
  gui::Gadget Window = gui::kNone;
  std::array<gui::Gadget, 1> Buttons{};  // at InfoFenster::BUT_OK the OK button
  gui::Gadget HtmlView = gui::kNone;
  // How the last page's file name was formed: 0 the about page, 1 the name
  // with ".html", 2 the name as it stands.
  int Mode = 0;
};
InfoWindowState& InfoWindow();

class InfoFenster {
 public:
  static constexpr int BUT_OK = 0;

  // Builds the window, hidden, and hands it to the main loop's routing.
  static void FormLoad();
  // Writes the about page, shows the window and goes to the page the mode
  // and name give (any other mode: the page shown stays).
  static void ShowAs(int mode, const std::string& name);
  // An action of one of the window's gadgets.
  static void Event(gui::Gadget source);
  // Writes the about page into the data folder from the archive's template.
  static void BuildInfoPage();
  // The manual's page name in a language: the German manual for German, the
  // Czech one for Czech while there is one, the English one for the others
  // (and Czech without its own) while there is one.
  static std::string ManualPage(int languageIndex);
};

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson browser: the window in which the student changes the exercise.
// It lists the lessons of the current theme, filtered by level, shows a page
// with the picked lesson's title and description, and loads a lesson the
// moment it is picked, behind the still open window.
#pragma once

#include <array>
#include <string>

#include "lessons/lesson_file.h"
#include "platform/gui/gui.h"

namespace zelvio {

struct LessonBrowserState {
  gui::Gadget Window = gui::kNone;
  std::array<gui::Gadget, 5> Buttons{};  // indexed by LektionenBrowser::BUT_*
  gui::Gadget HtmlView = gui::kNone;
  gui::Gadget Panel = gui::kNone;
  gui::Gadget LessonList = gui::kNone;     // item data: the lesson number
  LessonKind Kind = LessonKind::Interval;  // the theme's lessons, set by Show
  int LevelFilter = 0;                     // 0 all, 1 beginners, 3 moderates, 5 experts; kept between openings
  bool LessonChanged = false;              // a lesson was loaded since the window opened
};
LessonBrowserState& LessonBrowser();

class LektionenBrowser {
 public:
  static constexpr int BUT_OK = 0;
  static constexpr int BUT_ALL = 1;
  static constexpr int BUT_ANF = 2;
  static constexpr int BUT_FORT = 3;
  static constexpr int BUT_EXP = 4;

  // Builds the window, hidden, and hands it to the main loop's routing.
  static void FormLoad();
  // Lists the current theme's lessons and shows the window over the main
  // window; with no theme chosen it does nothing.
  static void Show();
  // An action or selection of one of the window's gadgets.
  static void Event(const gui::Event& e);
  // Whether a lesson of a level is listed under a filter.
  static bool Listed(int level, int filter);
  // Writes the page of a lesson of the listed kind into the data folder from
  // the archive's template; a note, when given, stands at the page's foot.
  static void BuildLessonPage(int number, const std::string& note = "");
  // A template line with its first placeholder "{NNN}" filled: 001 the
  // lesson's name, 002 its description (both escaped), any other code
  // "!PARSER-ERROR!". Any other "{" is text.
  static std::string FillTemplateLine(const std::string& line, int number);
};

}  // namespace zelvio

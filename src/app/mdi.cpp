// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/mdi.h"

#include <cstdint>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "exercises/exercise.h"
#include "exercises/practice_state.h"
#include "exercises/resume.h"
#include "lessons/lesson_state.h"
#include "platform/gui/gui.h"
#include "platform/system/system.h"
#include "screen/screen_state.h"
#include "sound/playback_queue.h"
#include "windows/info_window.h"
#include "windows/lesson_browser.h"
#include "windows/lesson_wizard.h"
#include "windows/secondary_window.h"
#include "windows/settings_window.h"
#include "windows/statistics_window.h"

namespace zelvio {
namespace {

void AddMenu(int slot, const char* text, int tag, gui::Gadget parent, const char* key = "") {
  const gui::Gadget g = gui::CreateMenu(text, tag, parent);
  if (*key) gui::SetMenuAccelerator(g, key);
  if (slot > 0) App().Menus[static_cast<size_t>(slot)] = g;
}

gui::Gadget Menu(int slot) { return App().Menus[static_cast<size_t>(slot)]; }

// The menu command of the exercise running now (0 while none is), with its
// lesson, direction and melody length as the student left them.
ResumePlace RunningPlace() {
  ResumePlace place;
  const bool listening = Practice().ListeningMode == 1;
  switch (CurrentTheme()) {
    case Theme::Intervals: place.command = listening ? MDI::MENU_INTERVALL : MDI::MENU_WIS_INTERVALL; break;
    case Theme::Chords: place.command = listening ? MDI::MENU_AKKORD : MDI::MENU_WIS_AKKORD; break;
    case Theme::Melody: place.command = MDI::MENU_MELODIE; break;
    case Theme::None: return place;
  }
  const LessonState& lesson = Lesson();
  if (lesson.LoadedKind == static_cast<int>(CurrentTheme())) place.lesson = lesson.CurrentLesson;
  place.direction = lesson.PlayDirection;
  place.melodyLength = lesson.MelodyLength;
  return place;
}

// The scores and the practice clock of the exercise running now.
struct Scores {
  int right, wrong, credits;
  std::int64_t practiceEnd;
};

}  // namespace

void MDI::FormLoad() {
  App().MainWindow =
      gui::CreateWindow("ZELVIO", gui::Rect{100, 100, 990, 700}, gui::kNone,
                        gui::kTitleBar | gui::kResizable | gui::kMenuBar | gui::kStatusBar | gui::kClientCoords);
  // The canvas follows the window's size (LayoutWindow): no larger frame is
  // drawn, kept or shown than the window shows.
  const gui::Rect client = gui::Shape(App().MainWindow);
  App().MainCanvas = gui::CreateCanvas(gui::Rect{0, 0, client.w, client.h}, App().MainWindow);
  gui::SetAnchors(App().MainCanvas, gui::Anchors{true, true, true, true});
  Screen().WindowHeight = gui::Shape(App().MainWindow).h;
  // The other windows open over this one and call back into the shell.
  Windows().MainWindow = App().MainWindow;
  // The canvas holds the focus, so the exercise's keys reach the window.
  Windows().MainFocus = App().MainCanvas;
  gui::SetFocus(App().MainCanvas);
  Windows().Hooks.SwitchLanguage = &MDI::SwitchSprache;
  Windows().Hooks.SetMainTitle = &SetMainTitle;

  const gui::Gadget w = App().MainWindow;
  AddMenu(MENU_FILE, "{{File}}   ", 0, w);
  // Every entry has its underlined letter (the toolkit facade picks it in
  // the language shown); the common commands have a key as well.
  AddMenu(MENU_OPEN, "{{Open}}                   ", MENU_OPEN, Menu(MENU_FILE), "Ctrl+O");
  AddMenu(MENU_CREATE, "{{Create exercise}}                   ", MENU_CREATE, Menu(MENU_FILE), "Ctrl+N");
  AddMenu(0, "", 0, Menu(MENU_FILE));
  AddMenu(MENU_EXIT, "{{Exit}}", MENU_EXIT, Menu(MENU_FILE), "Ctrl+Q");
  AddMenu(MENU_SPIEL, "{{Theme}}   ", 0, w);
  AddMenu(MENU_GRUPPE_INTERVALL, "{{Intervalls}}", MENU_INTERVALL, Menu(MENU_SPIEL));
  AddMenu(MENU_INTERVALL, "{{Listening}}", MENU_INTERVALL, Menu(MENU_GRUPPE_INTERVALL), "Ctrl+1");
  AddMenu(MENU_WIS_INTERVALL, "{{Dictation}}", MENU_WIS_INTERVALL, Menu(MENU_GRUPPE_INTERVALL), "Ctrl+2");
  AddMenu(MENU_GRUPPE_AKKORD, "{{Chords}}", MENU_AKKORD, Menu(MENU_SPIEL));
  AddMenu(MENU_AKKORD, "{{Listening}}", MENU_AKKORD, Menu(MENU_GRUPPE_AKKORD), "Ctrl+3");
  AddMenu(MENU_WIS_AKKORD, "{{Dictation}}", MENU_WIS_AKKORD, Menu(MENU_GRUPPE_AKKORD), "Ctrl+4");
  AddMenu(MENU_MELODIE, "{{Melody}}", MENU_MELODIE, Menu(MENU_SPIEL), "Ctrl+5");
  AddMenu(MENU_OPTI, "{{Options}}   ", 0, w);
  AddMenu(MENU_ABOUT, "{{Info about}} Zelvio", MENU_ABOUT, Menu(MENU_OPTI));
  AddMenu(MENU_PARA, "{{Parameter}}", MENU_PARA, Menu(MENU_OPTI), "Ctrl+P");
  AddMenu(MENU_STATISTICS, "{{Statistics}}", MENU_STATISTICS, Menu(MENU_OPTI), "Ctrl+T");
  AddMenu(MENU_INTERNET, "Homepage Karmund", MENU_INTERNET, Menu(MENU_OPTI));
  AddMenu(MENU_HELP, "{{Help}}", MENU_HELP, Menu(MENU_OPTI), "F1");

  SwitchSomeMenus({MENU_OPEN, MENU_CREATE}, {0});
  SwitchSprache(StoredLanguage());
  gui::RefreshMenuBar(w);
}

bool MDI::IsThemeCommand(int command) {
  return command == MENU_INTERVALL || command == MENU_WIS_INTERVALL || command == MENU_AKKORD ||
         command == MENU_WIS_AKKORD || command == MENU_MELODIE;
}

void MDI::RestorePlace() {
  const ResumePlace place = StoredPlace(&IsThemeCommand);
  if (place.command == 0) return;
  MenuAction(place.command);
  RestoreLessonPlace(place);
  sys::Trace("ready: resumed " + std::to_string(place.command) + ", lesson " + std::to_string(Lesson().CurrentLesson));
}

void MDI::SwitchSomeMenus(std::initializer_list<int> disable, std::initializer_list<int> enable) {
  for (int m : disable) {
    if (m == 0) break;
    if (m > 0 && m < 70) gui::SetEnabled(Menu(m), false);
  }
  for (int m : enable) {
    if (m == 0) break;
    if (m > 0 && m < 70) gui::SetEnabled(Menu(m), true);
  }
  gui::RefreshMenuBar(App().MainWindow);
}

void MDI::SwitchSprache(int index) {
  LocalisationState& loc = Localisation();
  loc.LanguageIndex = index;
  SetCurrentLanguage(index);
  gui::Relocalise();
  gui::RefreshMenuBar(App().MainWindow);
  sys::Trace("ready: language " + std::to_string(index) + ", menu \"" + gui::Text(Menu(MENU_FILE)) + "\"");
  SwitchSomeMenus({MENU_OPEN, MENU_CREATE}, {0});
  // The exercise running now comes back in the new language (its texts and
  // lessons are the language's), at the same place with the same scores.
  const ResumePlace place = RunningPlace();
  const PracticeState& p = Practice();
  const Scores scores{p.RightCount, p.WrongCount, p.Credits, p.PracticeEnd};
  if (place.command != 0) {
    StopPlayback();
    SoundTyp::DropMessages(QueueMessage::NextQuestion);
    SoundTyp::DropMessages(QueueMessage::ControlsOn);
  }
  SetDisplay({.buttons = false, .answerButtons = false, .instrument = false, .staff = false});
  ProvisionDataFolder();
  InstallLessonSet(index);
  EndExercise();
  if (place.command == 0) return;
  // The lesson of that number where the new set has one (the own lessons
  // always), else the first; restarting loads it and starts the scores anew.
  MenuAction(place.command);
  RestoreLessonPlace(place);
  PracticeState& restored = Practice();
  restored.RightCount = scores.right;
  restored.WrongCount = scores.wrong;
  restored.Credits = scores.credits;
  restored.PracticeEnd = scores.practiceEnd;
  sys::Trace("language switch: back to " + std::to_string(place.command) + ", lesson " +
             std::to_string(Lesson().CurrentLesson));
}

void MDI::MenuAction(int command) {
  App().Notice.clear();
  switch (command) {
    case MENU_OPEN:
      StopPlayback();
      LektionenBrowser::Show();
      break;
    case MENU_CREATE:
      StopPlayback();
      ResetPracticeClock();
      if (const int theme = static_cast<int>(CurrentTheme()); theme >= 1 && theme <= 3)
        LektionenAssistent::ShowAs(theme, "");
      break;
    case MENU_EXIT: QuitProgram(); break;
    case MENU_INTERVALL:
    case MENU_WIS_INTERVALL:
    case MENU_AKKORD:
    case MENU_WIS_AKKORD:
    case MENU_MELODIE: {
      Practice().ListeningMode = (command == MENU_WIS_INTERVALL || command == MENU_WIS_AKKORD) ? 0 : 1;
      StartTheme(command);
      SwitchSomeMenus({0}, {MENU_OPEN, MENU_CREATE});
      const bool answerButtons = command == MENU_INTERVALL || command == MENU_AKKORD;
      SetDisplay({.buttons = true, .answerButtons = answerButtons, .instrument = true, .staff = true});
      RememberTheme(command);
      break;
    }
    case MENU_INTERNET:
      if (!gui::OpenUrl(kMakerHomepage)) {
        // No browser could be started: the student can still type the address.
        App().Notice = LocalizeString("{{NoBrowser}}") + " " + kMakerHomepage;
        Screen().MessageText = App().Notice;
      }
      break;
    case MENU_ABOUT: InfoFenster::ShowAs(0, "info"); break;
    case MENU_HELP: InfoFenster::ShowAs(1, InfoFenster::ManualPage(LanguageIndex())); break;
    case MENU_PARA: Parameter::FormLoad(); break;
    case MENU_STATISTICS: StatisticsWindow::Show(); break;
    default: break;
  }
  ReapplyMidiOutput();
}

}  // namespace zelvio

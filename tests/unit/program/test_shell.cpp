// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/mdi.h"
#include "app/startup.h"
#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "entry/entry_state.h"
#include "entry/monochord.h"
#include "entry/piano_keyboard.h"
#include "entry/staff.h"
#include "exercises/exercise.h"
#include "exercises/practice_state.h"
#include "exercises/scoring.h"
#include "lessons/lesson_state.h"
#include "platform/gui/gui.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "screen/answer_buttons.h"
#include "screen/screen_state.h"
#include "sound/playback_queue.h"
#include "test_exercise_double.h"
#include "test_support.h"

namespace zelvio {
namespace {

using gui::Event;
using gui::EventKind;
using testing::ReadFile;
using testing::WriteFile;

sys::LocalTime FixedTime() { return sys::LocalTime{2026, 3, 5, 7, 8, 9}; }

// A toolkit as the real one behaves where it matters here: a window's new
// size is reported at once, from inside the call that set it, and the
// browser may be missing.
class SynchronousToolkit : public gui::Backend {
 public:
  gui::Rect desktop{0, 0, 1024, 768};
  bool browser = true;
  std::vector<std::string> opened;
  int resizes = 0;

  void Created(gui::Gadget, const gui::Record&) override {}
  void Changed(gui::Gadget g, const gui::Record& r) override {
    if (r.kind != gui::Kind::Window) return;
    auto& last = sizes_[g];
    if (last.w == r.shape.w && last.h == r.shape.h) return;
    last = r.shape;
    // Deep enough for any real layout, far from a stack overflow.
    if (++resizes > 1000) return;
    gui::Dispatch(gui::Event{gui::EventKind::WindowSize, g, 0, r.shape.w, r.shape.h});
  }
  void Destroyed(gui::Gadget) override {}
  void Present(gui::Gadget, draw::Framebuffer&) override {}
  void RequestPaint(gui::Gadget) override {}
  void RefreshMenuBar(gui::Gadget) override {}
  void SetFocus(gui::Gadget) override {}
  gui::Gadget Focused() override { return gui::kNone; }
  gui::Rect Desktop() override { return desktop; }
  gui::Rect ClientShape(gui::Gadget window) override {
    const gui::Record* r = gui::Find(window);
    return r ? r->shape : gui::Rect{};
  }
  void StartTimer(int) override {}
  void StartFineTimer(int) override {}
  void Run() override {}
  bool OpenUrl(const std::string& url) override {
    opened.push_back(url);
    return browser;
  }

 private:
  std::map<gui::Gadget, gui::Rect> sizes_;
};

class ShellTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    sys::InstallLocalTime(&FixedTime);
    SetQuitAction([this] { ++quits_; });
  }
  void TearDown() override {
    SetQuitAction(nullptr);
    ProgramTest::TearDown();
  }
  void Start() { StartUp(); }
  gui::Gadget Menu(int slot) { return App().Menus[static_cast<size_t>(slot)]; }
  void Send(EventKind kind, gui::Gadget source, int data = 0, int x = 0, int y = 0) {
    gui::Dispatch(Event{kind, source, data, x, y});
  }
  draw::Rgba Pixel(int x, int y) { return gui::FrameOf(App().MainCanvas).Pixel(x, y); }
  int quits_ = 0;
};

TEST_F(ShellTest, FirstStartProvisionsAndSpeaksEnglish) {
  Start();
  EXPECT_EQ(gui::Text(App().MainWindow), "ZELVIO Ear training 1.04 ");
  // The lesson file holds the English set, and the settings say so.
  EXPECT_EQ(ReadFile(DataFolder() + "Zelvio.Ini"),
            "[Allgemein]\r\nLastStart=05 Mar 2026 07:08:09\r\nLessonSet=Lektionen.ini.en\r\n");
  EXPECT_EQ(IniClass::Lesen("", "Allgemein", "LastStart"), "05 Mar 2026 07:08:09");
  EXPECT_EQ(ReadFile(DataFolder() + "Lektionen.ini"),
            *streams::ReadBytes(std::string(kResourcePrefix) + "Lektionen.ini.en"));
  EXPECT_TRUE(std::filesystem::exists(DataFolder() + "info.html"));
  EXPECT_EQ(LanguageIndex(), 0);
  EXPECT_EQ(static_cast<int>(CurrentTheme()), 0);
  EXPECT_EQ(gui::Text(Menu(MDI::MENU_FILE)), "File   ");
  EXPECT_EQ(gui::Text(Menu(MDI::MENU_OPEN)), "Open                   ");
  EXPECT_EQ(gui::Text(Menu(MDI::MENU_ABOUT)), "Info about Zelvio");
  EXPECT_EQ(gui::Text(Menu(MDI::MENU_INTERNET)), "Homepage Karmund");
  // A second start-up does nothing.
  const std::string before = ReadFile(DataFolder() + "Zelvio.Ini");
  clock_.Advance(5000);
  StartUp();
  EXPECT_EQ(ReadFile(DataFolder() + "Zelvio.Ini"), before);
}

TEST_F(ShellTest, StartUpRemovesWhatInterruptedSavesLeftBehind) {
  namespace fs = std::filesystem;
  const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(10);
  auto make = [&](const std::string& name, bool stale) {
    WriteFile(DataFolder() + name, "half a file");
    if (stale) fs::last_write_time(DataFolder() + name, old);
  };
  make("Zelvio.Ini.tmp-Ab3xYz", true);
  make("Lektionen.ini.tmp-000000", true);
  // Still being written by another instance, or not ours at all.
  make("Zelvio.Ini.tmp-Fresh1", false);
  make("notes.tmp-abc", true);
  make("notes.tmp-abc+de", true);
  make("Zelvio.Ini", true);
  fs::create_directories(DataFolder() + "folder.tmp-ABCDEF");
  fs::create_symlink(DataFolder() + "notes.tmp-abc", DataFolder() + "link.tmp-QWERTY");
  Start();
  EXPECT_FALSE(fs::exists(DataFolder() + "Zelvio.Ini.tmp-Ab3xYz"));
  EXPECT_FALSE(fs::exists(DataFolder() + "Lektionen.ini.tmp-000000"));
  for (const char* kept : {"Zelvio.Ini.tmp-Fresh1", "notes.tmp-abc", "notes.tmp-abc+de", "folder.tmp-ABCDEF"})
    EXPECT_TRUE(fs::exists(DataFolder() + kept)) << kept;
  EXPECT_TRUE(fs::is_symlink(DataFolder() + "link.tmp-QWERTY"));
  // The settings file itself is used, not removed.
  EXPECT_EQ(IniClass::Lesen("", "Allgemein", "LastStart"), "05 Mar 2026 07:08:09");
  // Saves of this run leave nothing behind either.
  int temps = 0;
  for (const auto& e : fs::directory_iterator(DataFolder()))
    temps += e.path().filename().string().find(".tmp-") != std::string::npos;
  EXPECT_EQ(temps, 5);
}

TEST_F(ShellTest, StoredSettingsOutOfRangeReadAsMissing) {
  WriteFile(DataFolder() + "Zelvio.Ini", "[Allgemein]\r\nSprache=2147483647\r\nInstrument=-3\r\n");
  Start();
  EXPECT_EQ(LanguageIndex(), 0);
  EXPECT_EQ(Localisation().Current, 0);
  EXPECT_EQ(gui::Text(Menu(MDI::MENU_FILE)), "File   ");
  EXPECT_EQ(Entry().InstrumentChoice, 0);
}

TEST_F(ShellTest, StoredGermanAppliesFromTheFirstPaint) {
  WriteFile(DataFolder() + "Zelvio.Ini", "[Allgemein]\r\nSprache=1\r\n");
  Start();
  const Language& de = *Localisation().Languages[1];
  const std::string file = de.Entries.at("file");
  EXPECT_NE(file, "File");
  EXPECT_EQ(gui::Text(Menu(MDI::MENU_FILE)), file + "   ");
  EXPECT_EQ(gui::Text(Menu(MDI::MENU_OPEN)), de.Entries.at("open") + "                   ");
  EXPECT_EQ(gui::Text(App().MainWindow), "ZELVIO " + de.Entries.at("ear training") + " 1.04 ");
  PaintCanvas();
  EXPECT_EQ(Screen().MessageText, de.Entries.at("phrase4"));
  // The existing settings file keeps its entry and gains the start time
  // and the name of the lesson set.
  EXPECT_EQ(ReadFile(DataFolder() + "Zelvio.Ini"),
            "[Allgemein]\r\nSprache=1\r\nLastStart=05 Mar 2026 07:08:09\r\nLessonSet=LektionenVoll.ini.de\r\n");
  // The full German lesson set was installed by the language switch.
  const auto fullSet = streams::ReadBytes(std::string(kResourcePrefix) + "LektionenVoll.ini.de");
  ASSERT_TRUE(fullSet);
  EXPECT_EQ(ReadFile(DataFolder() + "Lektionen.ini"), *fullSet);
}

TEST_F(ShellTest, MenuEnablingFollowsThemeAndLanguage) {
  Start();
  const int lessonMenus[] = {MDI::MENU_OPEN, MDI::MENU_CREATE};
  for (int m : lessonMenus) EXPECT_FALSE(gui::Enabled(Menu(m))) << m;
  EXPECT_TRUE(gui::Enabled(Menu(MDI::MENU_EXIT)));
  Send(EventKind::MenuCommand, Menu(MDI::MENU_INTERVALL), MDI::MENU_INTERVALL);
  for (int m : lessonMenus) EXPECT_TRUE(gui::Enabled(Menu(m))) << m;
  EXPECT_EQ(Practice().ListeningMode, 1);
  EXPECT_EQ(Display().ShowButtons, 1);
  EXPECT_EQ(Display().AnswerButtonsOn, 1);
  Send(EventKind::MenuCommand, Menu(MDI::MENU_MELODIE), MDI::MENU_MELODIE);
  EXPECT_EQ(Display().AnswerButtonsOn, 0);
  EXPECT_EQ(Display().ShowStaff, 1);
  Send(EventKind::MenuCommand, Menu(MDI::MENU_WIS_AKKORD), MDI::MENU_WIS_AKKORD);
  EXPECT_EQ(Practice().ListeningMode, 0);
  // A language switch comes back to the theme running, lessons and all.
  MDI::SwitchSprache(1);
  for (int m : lessonMenus) EXPECT_TRUE(gui::Enabled(Menu(m))) << m;
  EXPECT_EQ(Display().ShowButtons, 1);
  EXPECT_EQ(CurrentTheme(), Theme::Chords);
  EXPECT_EQ(Practice().ListeningMode, 0);
  EXPECT_EQ(gui::Text(Menu(MDI::MENU_FILE)), Localisation().Languages[1]->Entries.at("file") + "   ");
  MDI::SwitchSprache(0);
  EXPECT_EQ(gui::Text(Menu(MDI::MENU_FILE)), "File   ");
  // Unknown commands and Create with no theme open nothing.
  const size_t gadgets = gui::All().size();
  Send(EventKind::MenuCommand, gui::kNone, 999);
  Send(EventKind::MenuCommand, Menu(MDI::MENU_CREATE), MDI::MENU_CREATE);
  EXPECT_EQ(gui::All().size(), gadgets);
  EXPECT_EQ(quits_, 0);
  Send(EventKind::MenuCommand, Menu(MDI::MENU_EXIT), MDI::MENU_EXIT);
  EXPECT_EQ(quits_, 1);
}

TEST_F(ShellTest, MouseButtonsMakeAtMostOneClick) {
  Start();
  const gui::Gadget canvas = App().MainCanvas;
  Send(EventKind::MouseMove, canvas, 0, 120, 340);
  EXPECT_EQ(Input().MouseX, 120);
  EXPECT_EQ(Input().MouseY, 340);
  Send(EventKind::MouseDown, canvas, 3);  // middle button: nothing
  EXPECT_EQ(Input().MouseLeft + Input().MouseRight, 0);
  EXPECT_EQ(Input().ClickState, 0);
  Send(EventKind::MouseDown, canvas, 1);
  EXPECT_EQ(Input().ClickState, 1);
  Input().ClickState = 2;  // a handler took the click
  Send(EventKind::MouseDown, canvas, 2);
  EXPECT_EQ(Input().ClickState, 2) << "a second button does not make a second click";
  EXPECT_EQ(Input().MouseRight, 1);
  Send(EventKind::MouseUp, canvas, 2);
  EXPECT_EQ(Input().ClickState, 0);
  EXPECT_EQ(Input().MouseRight, 0);
  EXPECT_EQ(Input().MouseLeft, 1);
  Send(EventKind::MouseUp, canvas, 1);
  EXPECT_EQ(Input().MouseLeft, 0);
  // A release without a press only clears state; a press, a move or a
  // release elsewhere leaves the main canvas's mouse alone.
  Send(EventKind::MouseUp, canvas, 1);
  EXPECT_EQ(Input().ClickState, 0);
  Send(EventKind::MouseDown, App().MainWindow, 1);
  EXPECT_EQ(Input().MouseLeft, 0);
  EXPECT_EQ(Input().ClickState, 0);
  Send(EventKind::MouseMove, App().MainWindow, 0, 5, 6);
  EXPECT_EQ(Input().MouseX, 120);
  Send(EventKind::MouseDown, canvas, 1);
  Send(EventKind::MouseUp, App().MainWindow, 1);
  EXPECT_EQ(Input().MouseLeft, 1);
  EXPECT_EQ(Input().ClickState, 1);
}

TEST_F(ShellTest, WindowSizeLimits) {
  Start();
  struct Case {
    gui::Rect desktop, window, want;
  };
  const Case cases[] = {
      {{0, 0, 1920, 1080}, {100, 100, 500, 300}, {100, 100, 990, 700}},
      {{0, 0, 1920, 1080}, {100, 100, 1200, 900}, {100, 100, 1200, 900}},
      {{0, 0, 1280, 720}, {100, 100, 990, 700}, {50, 50, 990, 620}},
  };
  for (const Case& c : cases) {
    gui::SetHeadlessDesktop(c.desktop);
    gui::SetShape(App().MainWindow, c.window);
    Send(EventKind::WindowSize, App().MainWindow);
    const gui::Rect got = gui::Shape(App().MainWindow);
    EXPECT_EQ(got.x, c.want.x);
    EXPECT_EQ(got.y, c.want.y);
    EXPECT_EQ(got.w, c.want.w);
    EXPECT_EQ(got.h, c.want.h);
    EXPECT_EQ(gui::Shape(App().MainCanvas).w, c.want.w);
    EXPECT_EQ(gui::Shape(App().MainCanvas).h, c.want.h);
    EXPECT_EQ(Screen().PanelX, c.want.w - 350);
    EXPECT_EQ(Screen().RightColumnX, c.want.w - 200);
  }
}

// Laptop and small screens: the window fits below the desktop's height,
// the layout settles at once although every size it sets is reported back
// from inside the call, the window system is told the smallest size, and
// everything on the canvas stays inside the client area.
TEST_F(ShellTest, LowScreensGetAWindowThatFitsAndSettles) {
  struct Case {
    int screenW, screenH, clientH, lift;
  };
  const Case cases[] = {
      {1024, 768, 668, 32}, {1366, 768, 668, 32}, {1280, 720, 620, 50}, {1280, 800, 700, 0}, {1920, 1080, 700, 0},
  };
  for (const Case& c : cases) {
    SynchronousToolkit toolkit;
    toolkit.desktop = gui::Rect{0, 0, c.screenW, c.screenH};
    sys::ResetProgramState();
    streams::RegisterArchive("DATEN.ZIP", streams::EmbeddedArchiveBytes());
    gui::InstallBackend(&toolkit);
    Start();
    const gui::Rect win = gui::Shape(App().MainWindow);
    EXPECT_EQ(win.w, 990) << c.screenH;
    EXPECT_EQ(win.h, c.clientH) << c.screenH;
    EXPECT_GE(win.x, 0);
    EXPECT_LE(win.x + win.w, c.screenW);
    const int settled = toolkit.resizes;
    EXPECT_LT(settled, 10) << c.screenH;
    // A later resize report of the same size changes nothing.
    Send(EventKind::WindowSize, App().MainWindow);
    EXPECT_EQ(toolkit.resizes, settled);
    EXPECT_EQ(gui::Shape(App().MainWindow).h, c.clientH);
    const gui::Record* record = gui::Find(App().MainWindow);
    EXPECT_EQ(record->minW, 990);
    EXPECT_EQ(record->minH, c.clientH);
    EXPECT_EQ(Screen().LayoutLift, c.lift);
    // Message box and staff below the readouts, instruments above the bottom.
    EXPECT_GE(280 - Screen().LayoutLift, 230);
    EXPECT_EQ(Staff().StaffWinY, 280 - std::min(c.lift, 18));
    EXPECT_GE(Staff().StaffWinY, 140 + 120) << "the staff stays below the smiley";
    EXPECT_LE(Piano().PianoY + 198, c.clientH) << c.screenH;
    EXPECT_LE(Mono().MonoY + 110, c.clientH) << c.screenH;
    // The smiley in the right-hand panel.
    EXPECT_LE(Screen().PanelX + 20 + 120, win.w);
    gui::InstallBackend(nullptr);
  }
}

// A press reaches the click latch once, whatever its timing: released
// before the next tick, or as the second press of a double click.
TEST_F(ShellTest, EveryPressActsOnceWhateverItsTiming) {
  Start();
  Send(EventKind::MenuCommand, Menu(MDI::MENU_WIS_INTERVALL), MDI::MENU_WIS_INTERVALL);
  TickUpdate();
  const gui::Gadget canvas = App().MainCanvas;
  const ButtonTyp& direction = *ButtonTyp::FindeId(kDirectionButton);
  const int start = direction.State;
  Send(EventKind::MouseMove, canvas, 0, direction.X + 60, direction.Y + 28);
  // Pressed and released between two ticks.
  Send(EventKind::MouseDown, canvas, 1);
  Send(EventKind::MouseUp, canvas, 1);
  EXPECT_EQ(direction.State, (start + 1) % 5);
  // A double click: two presses, still no tick between them.
  for (int i = 0; i < 2; ++i) {
    Send(EventKind::MouseDown, canvas, 1);
    Send(EventKind::MouseUp, canvas, 1);
  }
  EXPECT_EQ(direction.State, (start + 3) % 5);
  // A press held over ticks acts at the first and never again.
  Send(EventKind::MouseDown, canvas, 1);
  TickUpdate();
  TickUpdate();
  Send(EventKind::MouseUp, canvas, 1);
  TickUpdate();
  EXPECT_EQ(direction.State, (start + 4) % 5);

  // A tap on a piano key between ticks sounds it.
  clock_.Advance(5000);
  TickUpdate();
  const KlavierTyp* c5 = nullptr;
  for (const KlavierTyp& k : Piano().PianoKeys)
    if (k.Midi == 24) c5 = &k;
  ASSERT_NE(c5, nullptr);
  const size_t queued = Playback().SoundQueue.size();
  Send(EventKind::MouseMove, canvas, 0, KlavierTyp::PianoX + 3 + 21 * c5->X + 10, Piano().PianoY + 66 + 100);
  Send(EventKind::MouseDown, canvas, 1);
  Send(EventKind::MouseUp, canvas, 1);
  bool sounded = false;
  for (size_t i = queued; i < Playback().SoundQueue.size(); ++i)
    if (Playback().SoundQueue[i]->Ton == 24 + 36 && Playback().SoundQueue[i]->Volume >= 1) sounded = true;
  EXPECT_TRUE(sounded);
}

// With every answer switched off in adjust mode, or a direction the lesson
// cannot go, "Next" says so and leaves the student able to fix it.
TEST_F(ShellTest, ALessonWithoutAQuestionSaysSoAndKeepsTheControls) {
  Start();
  Send(EventKind::MenuCommand, Menu(MDI::MENU_INTERVALL), MDI::MENU_INTERVALL);
  clock_.Advance(400);
  TickUpdate();
  const std::string notPlayable = LocalizeString("{{LessonNotPlayable}}");
  ToggleAdjustMode();
  ASSERT_EQ(Buttons().AdjustMode, 1);
  for (const auto& b : Buttons().ButtonList)
    if (b->Id < 30) b->Aktiv = 0;
  Lesson().AllowedMask = {};
  ToggleAdjustMode();
  ASSERT_EQ(Buttons().AdjustMode, 0);
  NextQuestion();
  EXPECT_EQ(Screen().MessageText, notPlayable);
  for (int id : {kDirectionButton, kNextButton, kHelpButton, kRepeatButton})
    EXPECT_EQ(ButtonTyp::FindeId(id)->Aktiv, 1) << id;
  // Nothing later takes the message away or greys the buttons.
  for (int i = 0; i < 40; ++i) {
    clock_.Advance(50);
    TickUpdate();
  }
  EXPECT_EQ(Screen().MessageText, notPlayable);
  EXPECT_EQ(ButtonTyp::FindeId(kNextButton)->Aktiv, 1);
}

// A lesson that can only go upwards, switched to downwards.
TEST_F(ShellTest, ADirectionTheLessonCannotGoSaysSo) {
  Start();
  Send(EventKind::MenuCommand, Menu(MDI::MENU_INTERVALL), MDI::MENU_INTERVALL);
  clock_.Advance(400);
  TickUpdate();
  LessonState& lesson = Lesson();
  // Intervals start on C only and end on the C or G above it only.
  lesson.ScaleTable[2] = {};
  lesson.ScaleTable[2][0] = 1;
  lesson.ScaleTable[3] = {};
  lesson.ScaleTable[3][0] = lesson.ScaleTable[3][7] = 1;
  lesson.AllowedMask = {};
  lesson.AllowedMask[7] = 1;
  lesson.PlayDirection = 0;
  if (ButtonTyp* b = ButtonTyp::FindeId(kDirectionButton)) b->State = 0;
  CycleDirection(-1);  // to downwards: G below C is not on the scale
  ASSERT_EQ(lesson.PlayDirection, 1);
  EXPECT_EQ(Screen().MessageText, LocalizeString("{{LessonNotPlayable}}"));
  EXPECT_EQ(ButtonTyp::FindeId(kNextButton)->Aktiv, 1);
}

// No error box from the toolkit: a missing browser is told in the message
// box, with the address, until the next menu command.
TEST_F(ShellTest, HomepageWithoutABrowserIsToldInTheMessageBox) {
  SynchronousToolkit toolkit;
  toolkit.desktop = gui::Rect{0, 0, 1920, 1080};
  gui::InstallBackend(&toolkit);
  Start();
  toolkit.browser = false;
  Send(EventKind::MenuCommand, Menu(MDI::MENU_INTERNET), MDI::MENU_INTERNET);
  ASSERT_EQ(toolkit.opened.size(), 1u);
  EXPECT_EQ(toolkit.opened[0], kMakerHomepage);
  PaintCanvas();
  EXPECT_NE(Screen().MessageText.find(kMakerHomepage), std::string::npos) << Screen().MessageText;
  EXPECT_NE(Screen().MessageText, LocalizeString("{{Phrase4}}"));
  toolkit.browser = true;
  Send(EventKind::MenuCommand, Menu(MDI::MENU_INTERNET), MDI::MENU_INTERNET);
  PaintCanvas();
  EXPECT_EQ(Screen().MessageText, LocalizeString("{{Phrase4}}"));
  gui::InstallBackend(nullptr);
}

// The lesson file speaks the student's language: created when missing, and
// replaced by a switch to a language of another set.
TEST_F(ShellTest, LessonFileFollowsTheLanguage) {
  const auto english = streams::ReadBytes(std::string(kResourcePrefix) + "Lektionen.ini.en");
  const auto german = streams::ReadBytes(std::string(kResourcePrefix) + "LektionenVoll.ini.de");
  ASSERT_TRUE(english && german);
  // A Czech student's data folder whose lesson file went missing.
  WriteFile(DataFolder() + "Zelvio.Ini", "[Allgemein]\r\nSprache=2\r\n");
  Start();
  EXPECT_EQ(ReadFile(DataFolder() + "Lektionen.ini"), *english);
  MDI::SwitchSprache(1);
  EXPECT_EQ(ReadFile(DataFolder() + "Lektionen.ini"), *german);
  MDI::SwitchSprache(0);
  EXPECT_EQ(ReadFile(DataFolder() + "Lektionen.ini"), *english);
  // English and Czech share a set: a switch between them keeps the file.
  WriteFile(DataFolder() + "Lektionen.ini", *english + "[Intervall 99]\r\nName=mine\r\n");
  IniClass::UpdateIniFile(DataFolder() + "Lektionen.ini");
  MDI::SwitchSprache(2);
  EXPECT_NE(ReadFile(DataFolder() + "Lektionen.ini").find("Name=mine"), std::string::npos);
  // Deleted while the program runs: the next switch makes it again.
  std::filesystem::remove(DataFolder() + "Lektionen.ini");
  MDI::SwitchSprache(0);
  EXPECT_EQ(ReadFile(DataFolder() + "Lektionen.ini"), *english);
}

TEST_F(ShellTest, FrameShowsBackgroundPanelAndPrompt) {
  Start();
  Send(EventKind::TimerTick, gui::kNone);
  EXPECT_EQ(Screen().MessageText, "First of all select a theme!");
  clock_.Advance(600);  // past the message's cross-fade
  Send(EventKind::TimerTick, gui::kNone);
  const int panel = Screen().PanelX;
  EXPECT_EQ(Pixel(10, 10), (draw::Rgba{44, 55, 88, 255}));
  EXPECT_EQ(Pixel(panel + 150, 600), (draw::Rgba{64, 75, 108, 255}));
  EXPECT_EQ(Pixel(panel - 1, 600), (draw::Rgba{44, 55, 88, 255}));
  EXPECT_EQ(Pixel(52, 470), (draw::Rgba{255, 235, 215, 255}));  // inside the message box
  // The prompt is drawn dark on the box's first text line.
  int dark = 0;
  for (int y = 310; y < 340; ++y)
    for (int x = 80; x < 380; ++x)
      if (Pixel(x, y).r < 120) ++dark;
  EXPECT_GT(dark, 100);
  int darkBelow = 0;
  for (int y = 420; y < 470; ++y)
    for (int x = 80; x < 380; ++x)
      if (Pixel(x, y).r < 120) ++darkBelow;
  EXPECT_EQ(darkBelow, 0) << "one line of text only";
}

TEST_F(ShellTest, DamagedInputsStillStart) {
  std::string garbage = "\xEF\xBB\xBF";
  for (int i = 0; i < 5000; ++i) garbage += static_cast<char>((i * 131 + 7) % 256);
  WriteFile(DataFolder() + "Zelvio.Ini", garbage);
  WriteFile(DataFolder() + "deutsch.ini", "[LanguageDefinition]\r\nLanguageId=Deutsch\r\nPhrase4={{Phrase4}} {{x\r\n");
  WriteFile(DataFolder() + "english.ini", "File=no header\r\n");
  Start();
  EXPECT_EQ(ReadFile(DataFolder() + "Zelvio.Ini"), garbage) << "a file that cannot be read faithfully is not rewritten";
  EXPECT_EQ(gui::Text(Menu(MDI::MENU_FILE)), "File   ");
  PaintCanvas();
  EXPECT_EQ(Screen().MessageText, "First of all select a theme!");
  MDI::SwitchSprache(1);
  PaintCanvas();
  EXPECT_EQ(Screen().MessageText, "!ERROR! {{x");
}

TEST_F(ShellTest, Utf16SettingsWithoutMarkKeepTheirBytes) {
  // UTF-16 without its mark reads one byte per character: nothing is found,
  // and adding the start time keeps every original byte in front.
  const std::string utf16(
      std::string("[\0A\0l\0l\0g\0e\0m\0e\0i\0n\0]\0\r\0\n\0S\0p\0r\0a\0c\0h\0e\0=\0"
                  "1\0\r\0\n\0",
                  48));
  WriteFile(DataFolder() + "Zelvio.Ini", utf16);
  Start();
  EXPECT_EQ(LanguageIndex(), 0);
  const std::string after = ReadFile(DataFolder() + "Zelvio.Ini");
  EXPECT_EQ(after.substr(0, utf16.size()), utf16);
  EXPECT_NE(after.find("LastStart=05 Mar 2026 07:08:09\r\n"), std::string::npos);
}

TEST_F(ShellTest, UnwritableDataFolderStillStarts) {
  WriteFile(home_.Path() + "not-a-folder", "x");
  setenv("XDG_DATA_HOME", (home_.Path() + "not-a-folder").c_str(), 1);
  Start();
  EXPECT_EQ(gui::Text(App().MainWindow), "ZELVIO Ear training 1.04 ");
  Send(EventKind::TimerTick, gui::kNone);
  // The start time cannot be kept, and the student is told where and why.
  EXPECT_EQ(Screen().MessageText.rfind("The settings cannot be saved", 0), 0u) << Screen().MessageText;
  EXPECT_EQ(ReadFile(home_.Path() + "not-a-folder"), "x");
}

TEST_F(ShellTest, ClosingWindows) {
  Start();
  const gui::Gadget other = gui::CreateWindow("other", gui::Rect{0, 0, 100, 100}, gui::kNone, gui::kTitleBar);
  gui::SetEnabled(App().MainWindow, false);
  Send(EventKind::WindowClose, other);
  EXPECT_FALSE(gui::Visible(other));
  EXPECT_TRUE(gui::Enabled(App().MainWindow));
  EXPECT_EQ(quits_, 0);
  Send(EventKind::WindowClose, App().MainWindow);
  EXPECT_EQ(quits_, 1);
  EXPECT_EQ(App().MainCanvas, gui::kNone);
}

}  // namespace
}  // namespace zelvio

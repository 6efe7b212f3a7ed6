// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window as the menu opens it in the started program: the main
// loop hands it its gadgets' actions and, while it is shown, the MIDI input.
#include <gtest/gtest.h>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/mdi.h"
#include "app/startup.h"
#include "config/ini.h"
#include "config/localisation.h"
#include "entry/entry_state.h"
#include "exercises/exercise.h"
#include "exercises/practice_state.h"
#include "lessons/lesson_state.h"
#include "platform/gui/gui.h"
#include "screen/screen_state.h"
#include "sound/midi.h"
#include "test_sound_support.h"
#include "windows/settings_window.h"

namespace zelvio {
namespace {

using gui::EventKind;
using P = Parameter;

// A fixed local time, so whatever start-up stamps with the time is the same on every run.
sys::LocalTime FixedTime() { return sys::LocalTime{2026, 3, 5, 7, 8, 9}; }

class SettingsMenuTest : public testing::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    sys::InstallLocalTime(&FixedTime);
    // Closing leaves the program running, so the tests can go on after a window is closed.
    SetQuitAction([] {});
    // One MIDI input port is offered before StartUp, so start-up has an input to find.
    midi_.inPorts = {"Keys"};
    StartUp();
  }
  void TearDown() override {
    SetQuitAction(nullptr);
    SoundTest::TearDown();
  }
  // Builds an event with no pointer position and hands it to the main loop's dispatcher.
  static void Send(EventKind kind, gui::Gadget source, int data = 0) { gui::Dispatch({kind, source, data, 0, 0}); }
  static gui::Gadget Menu(int slot) { return App().Menus[static_cast<size_t>(slot)]; }
  static void OpenSettings() { Send(EventKind::MenuCommand, Menu(MDI::MENU_PARA), MDI::MENU_PARA); }
  static gui::Gadget Button(int i) { return Settings().Buttons[static_cast<std::size_t>(i)]; }
  // 50 ms of clock per timer tick, the step the loop's periodic work sees.
  void Tick() {
    clock_.Advance(50);
    Send(EventKind::TimerTick, gui::kNone);
  }
  // Queues a note-on (status 0x90, channel 1) with velocity 100 on the newest input.
  void Note(unsigned char note) { midi_.inputs.back()->incoming.push_back({0x90, note, 100}); }
};

TEST_F(SettingsMenuTest, ParameterOpensTheWindowAndItsCloseBoxReturnsToTheMainWindow) {
  OpenSettings();
  const gui::Gadget window = Settings().Window;
  ASSERT_NE(window, gui::kNone);
  EXPECT_TRUE(gui::Visible(window));
  // While the settings are shown, the main window takes no input.
  EXPECT_FALSE(gui::Enabled(App().MainWindow));
  Send(EventKind::WindowClose, window);
  EXPECT_FALSE(gui::Visible(window));
  EXPECT_TRUE(gui::Enabled(App().MainWindow));
  OpenSettings();
  // A second open shows the same window again instead of making a new one.
  EXPECT_EQ(Settings().Window, window);
  EXPECT_TRUE(gui::Visible(window));
}

TEST_F(SettingsMenuTest, TheMainLoopHandsTheWindowItsGadgetsActions) {
  OpenSettings();
  // The box is checked first because the action reads its state; the choice is also written to the
  // settings file under Instrument.
  gui::SetChecked(Button(P::BUT_INST_MONO), true);
  Send(EventKind::GadgetAction, Button(P::BUT_INST_MONO), 1);
  EXPECT_EQ(Entry().InstrumentChoice, 1);
  EXPECT_EQ(IniClass::Lesen("", "Allgemein", "Instrument"), "1");
  Send(EventKind::GadgetAction, Button(P::BUT_OK));
  EXPECT_FALSE(gui::Visible(Settings().Window));
  EXPECT_TRUE(gui::Enabled(App().MainWindow));
}

TEST_F(SettingsMenuTest, WhileShownTheMonitorTakesTheMidiInputAndAfterwardsTheExerciseDoes) {
  // SignalIn 1 switches MIDI input on before the listening interval theme starts.
  IniClass::Schreiben("", "MIDI", "SignalIn", "1");
  Send(EventKind::MenuCommand, Menu(MDI::MENU_WIS_INTERVALL), MDI::MENU_WIS_INTERVALL);
  OpenSettings();
  Tick();
  Note(62);
  Tick();
  EXPECT_EQ(Settings().MidiTestState, 2);
  // The monitor shows channel, note and velocity of the note it took.
  EXPECT_EQ(gui::Text(Settings().Labels[P::LABEL_MIDIERGEBNIS]), " C= 1   N= 62   V= 100");

  Send(EventKind::GadgetAction, Button(P::BUT_OK));
  // Once OK closes the window, the monitor label stays unchanged and the exercise consumes the
  // note.
  Note(64);
  Tick();
  EXPECT_EQ(gui::Text(Settings().Labels[P::LABEL_MIDIERGEBNIS]), " C= 1   N= 62   V= 100");
  EXPECT_EQ(MIDI::IsAnyMessage(), 0) << "the exercise took the note";
}

TEST_F(SettingsMenuTest, MidiAnswersWorkFromTheStartWithoutMidiOutput) {
  IniClass::Schreiben("", "MIDI", "SignalIn", "1");
  IniClass::Schreiben("", "MIDI", "SignalOut", "0");
  // The program state is cleared and SetUp rerun, so start-up reads the settings just written.
  sys::ResetProgramState();
  SoundTest::SetUp();
  midi_.inPorts = {"Keys"};
  StartUp();
  ASSERT_EQ(midi_.inputs.size(), 1u) << "the input exists from the start";
  Tick();
  // The input port opens on the first tick even though MIDI output is off.
  EXPECT_EQ(midi_.inputs.back()->openPort, 0);
}

TEST_F(SettingsMenuTest, TheLanguageListSwitchesMenusTitleAndCanvasAtOnce) {
  Send(EventKind::MenuCommand, Menu(MDI::MENU_INTERVALL), MDI::MENU_INTERVALL);
  OpenSettings();
  const gui::Gadget list = Settings().Combos[P::COMB_SPRACHE];
  // The list is set to index 1 before its action, because the action reads the selection.
  gui::Select(list, 1);
  Send(EventKind::GadgetAction, list, 1);
  const Language& de = *Localisation().Languages[1];
  EXPECT_EQ(LanguageIndex(), 1);
  EXPECT_EQ(gui::Text(Menu(MDI::MENU_FILE)), de.Entries.at("file") + "   ");
  EXPECT_EQ(gui::Text(App().MainWindow), "ZELVIO " + de.Entries.at("ear training") + " 1.04 ");
  EXPECT_EQ(gui::Text(Settings().Window), de.Entries.at("program settings"));
  // The exercise starts again in the new language, where the student was.
  EXPECT_EQ(CurrentTheme(), Theme::Intervals);
  EXPECT_EQ(Practice().ListeningMode, 1);
  EXPECT_EQ(Lesson().CurrentLesson, 1);
  EXPECT_TRUE(gui::Enabled(Menu(MDI::MENU_OPEN)));
  EXPECT_EQ(Screen().MessageText, LocalizeString("{{Phrase2}} '{{next}}'!"));
  EXPECT_NE(Screen().MessageText, "Start the exercise with the button 'Next'!") << "in German";
}

}  // namespace
}  // namespace zelvio

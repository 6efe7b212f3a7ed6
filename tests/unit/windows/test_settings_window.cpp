// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "config/ini.h"
#include "config/paths.h"
#include "entry/entry_state.h"
#include "platform/gui/gui.h"
#include "sound/audio_input.h"
#include "sound/midi.h"
#include "sound/playback_queue.h"
#include "sound/samples.h"
#include "test_capture_support.h"
#include "test_signals.h"
#include "test_sound_support.h"
#include "windows/secondary_window.h"
#include "windows/settings_window.h"

namespace zelvio {
namespace {

using P = Parameter;
using testing::ReadFile;

// The settings window alone, over a main window, with the fake MIDI system
// and the recording audio backend.
class SettingsTest : public testing::SoundTest {
 protected:
  // The base SoundTest must be set up before the paths, and the main window must exist before any
  // FormLoad, because the settings window opens over it and disables it. The two hooks only record
  // their calls, which the language test counts.
  void SetUp() override {
    SoundTest::SetUp();
    SetUpPaths();
    Paths().ResourcePrefix = kResourcePrefix;
    Windows().MainWindow = gui::CreateWindow("main", gui::Rect{100, 100, 990, 700}, gui::kNone, 0);
    Windows().Hooks.SwitchLanguage = [this](int index) { switchedTo.push_back(index); };
    Windows().Hooks.SetMainTitle = [this] { ++titles; };
  }

  // Store and Stored go through IniClass with an empty first argument, so tests read back exactly
  // what the window wrote under a section and key.
  static void Store(const char* section, const char* key, const std::string& value) {
    IniClass::Schreiben("", section, key, value);
  }
  static std::string Stored(const char* section, const char* key) { return IniClass::Lesen("", section, key); }
  // Reads the whole settings file as text so a test can compare it before and after, which shows
  // whether anything at all was written.
  std::string SettingsFile() const { return ReadFile(DataFolder() + "Zelvio.Ini"); }

  static gui::Gadget Button(int i) { return Settings().Buttons[static_cast<std::size_t>(i)]; }
  static gui::Gadget Combo(int i) { return Settings().Combos[static_cast<std::size_t>(i)]; }
  static gui::Gadget Panel(int i) { return Settings().Panels[static_cast<std::size_t>(i)]; }
  // Gives "(none)" when the combo has no record or its selection is negative, so a missing
  // selection shows up as a readable failure.
  static std::string SelectedText(int combo) {
    const gui::Record* r = gui::Find(Combo(combo));
    return r && r->selected >= 0 ? r->items[static_cast<std::size_t>(r->selected)] : "(none)";
  }
  // Dereferences the record without a check, so the combo must already exist: FormLoad has to run
  // first.
  static std::vector<std::string> Items(int combo) { return gui::Find(Combo(combo))->items; }

  // Sends the window's event handler one GadgetAction from the given gadget, with data as the
  // value it reports, for example a slider position, a combo index or a toolbar item.
  static void Act(gui::Gadget source, int data = 0) {
    P::Event(gui::Event{gui::EventKind::GadgetAction, source, data, 0, 0});
  }
  // A click on a radio button: the toolkit switches it on, then reports it.
  static void Choose(int button) {
    // The check is set before the event is sent, the same order the toolkit uses, so the handler
    // sees the radio already on.
    gui::SetChecked(Button(button), true);
    Act(Button(button), 1);
  }
  static void Pick(int combo, int index) {
    // The selection is changed before the index is reported, so the handler can read the choice
    // from either one.
    gui::Select(Combo(combo), index);
    Act(Combo(combo), index);
  }
  // The traffic light shown: 0 red, 1 yellow, 2 green, -1 none.
  static int Light() {
    // Compares the panel's icon with each of the three light icons in turn and returns the index
    // of the first match, or -1 when none matches.
    const auto& icon = gui::Find(Panel(P::PAN_AMPEL))->icons;
    for (int i = 0; i < 3; ++i)
      if (icon == Settings().TrafficLights[static_cast<std::size_t>(i)]) return i;
    return -1;
  }
  // Queues a message on the newest fake MIDI input, so an input must already have been opened; a
  // test that needs one calls MIDI::Receive first.
  void Incoming(std::vector<unsigned char> bytes) { midi_.inputs.back()->incoming.push_back(bytes); }
  // One tick's worth of MIDI: receive, then the monitor.
  static void MidiTick() {
    // Receive must come before the monitor so the monitor sees the bytes queued since the last
    // tick.
    MIDI::Receive();
    P::MeldeMidiMessage();
  }

  // Each language index passed to the SwitchLanguage hook, in call order.
  std::vector<int> switchedTo;
  // Counts calls to the SetMainTitle hook.
  int titles = 0;
  testing::CaptureScope capture_;
};

// With no settings stored, FormLoad must show the default choice on every control.
TEST_F(SettingsTest, FirstStartShowsPianoAudioOutputTheFirstProgramAndThePianoSamples) {
  P::FormLoad();
  EXPECT_TRUE(gui::Checked(Button(P::BUT_INST_KLAVIER)));
  EXPECT_TRUE(gui::Checked(Button(P::BUT_OUT_AUDIO)));
  EXPECT_FALSE(gui::Checked(Button(P::BUT_OUT_MIDI)));
  EXPECT_TRUE(gui::Checked(Button(P::BUT_IN_TASTE)));
  EXPECT_EQ(SelectedText(P::COMB_MIDI_GM), "Acoustic Grand Piano");
  EXPECT_EQ(Items(P::COMB_MIDI_GM).size(), 88u);
  // Entry 82 of the 88 programs is compared with its trailing blank still in place.
  EXPECT_EQ(Items(P::COMB_MIDI_GM)[82], "Calliope Lead ") << "the table's trailing blank is kept";
  EXPECT_EQ(SelectedText(P::COMB_AUDIO_GM), "Piano");
  EXPECT_EQ(Items(P::COMB_AUDIO_GM), (std::vector<std::string>{"Piano", "Orgel ", "Strings", "Flute"}));
  EXPECT_EQ(SelectedText(P::COMB_SPRACHE), "English") << "a missing \"Sprache\" reads as 0";
  // Only opening the window must not create the key; an empty result means it was never written.
  EXPECT_EQ(Stored("MIDI", "SignalOut"), "") << "showing writes nothing";
}

TEST_F(SettingsTest, TheWindowOpensOverTheMainWindowOnTheGeneralPageWithARedLight) {
  P::FormLoad();
  EXPECT_TRUE(gui::Visible(Settings().Window));
  EXPECT_FALSE(gui::Enabled(Windows().MainWindow));
  EXPECT_TRUE(gui::Visible(Panel(P::PAN_ALLG)));
  EXPECT_FALSE(gui::Visible(Panel(P::PAN_MIDI_IN)));
  EXPECT_FALSE(gui::Visible(Panel(P::PAN_MIDI_OUT)));
  // The light starts at 0, red, because nothing has been received yet.
  EXPECT_EQ(Light(), 0);
  EXPECT_EQ(gui::Value(Settings().Sliders[P::SLID_TON_KAN]), 1);
  EXPECT_EQ(gui::Text(Settings().SliderValues[P::SLID_IN_KANAL]), "1");

  Act(Button(P::BUT_OK));
  EXPECT_FALSE(gui::Visible(Settings().Window));
  EXPECT_TRUE(gui::Enabled(Windows().MainWindow));
}

TEST_F(SettingsTest, OpeningAgainReusesTheWindowAndRefillsItsLists) {
  midi_.outPorts = {"Synth A", "Synth B"};
  P::FormLoad();
  const gui::Gadget window = Settings().Window;
  // Counts every gadget after the first opening; the same count after the second FormLoad proves
  // the controls were reused and not built again.
  const std::size_t gadgets = gui::All().size();
  Act(Button(P::BUT_OK));
  // Written while the window is closed, so the second FormLoad must read the stored port again
  // when it fills the list.
  Store("MIDI", "MidiOutDevice", "Synth B");
  P::FormLoad();
  EXPECT_EQ(Settings().Window, window);
  EXPECT_EQ(gui::All().size(), gadgets) << "no second window is built";
  EXPECT_EQ(Items(P::COMB_MIDI_OUT), (std::vector<std::string>{"Synth A", "Synth B"}));
  EXPECT_EQ(SelectedText(P::COMB_MIDI_OUT), "Synth B");
}

// Each case uses a control and then reads its key back. Cases that set the same key follow one
// another with different values, so a stale value from the case before would fail.
TEST_F(SettingsTest, EveryControlWritesItsKeyTheMomentItIsUsed) {
  midi_.outPorts = {"Synth A", "Synth B"};
  midi_.inPorts = {"Keys 1", "Keys 2"};
  P::FormLoad();
  struct Case {
    const char* what;
    std::function<void()> act;
    const char* section;
    const char* key;
    const char* value;
  };
  const std::vector<Case> cases = {
      {"monochord", [] { Choose(P::BUT_INST_MONO); }, "Allgemein", "Instrument", "1"},
      {"piano", [] { Choose(P::BUT_INST_KLAVIER); }, "Allgemein", "Instrument", "0"},
      {"key sound on", [] { Act(Button(P::BUT_TONAN), 1); }, "MIDI", "TastaturTonAn", "1"},
      {"key sound off", [] { Act(Button(P::BUT_TONAN), 0); }, "MIDI", "TastaturTonAn", "0"},
      {"MIDI out", [] { Choose(P::BUT_OUT_MIDI); }, "MIDI", "SignalOut", "1"},
      {"audio out", [] { Choose(P::BUT_OUT_AUDIO); }, "MIDI", "SignalOut", "0"},
      {"MIDI in", [] { Choose(P::BUT_IN_MIDI); }, "MIDI", "SignalIn", "1"},
      {"audio in", [] { Choose(P::BUT_IN_AUDIO); }, "MIDI", "SignalIn", "2"},
      {"keyboard in", [] { Choose(P::BUT_IN_TASTE); }, "MIDI", "SignalIn", "0"},
      {"out channel", [] { Act(Settings().Sliders[P::SLID_TON_KAN], 9); }, "MIDI", "MidiKanal", "9"},
      {"in channel", [] { Act(Settings().Sliders[P::SLID_IN_KANAL], 16); }, "MIDI", "MidiInKanal", "16"},
      {"noise gate", [] { Act(Settings().Sliders[P::SLID_AUDIO_GATE], 3); }, "MIDI", "AudioInGate", "-55"},
      {"tolerance", [] { Act(Settings().Sliders[P::SLID_AUDIO_TOLERANCE], 5); }, "MIDI", "AudioInTolerance", "25"},
      {"any octave", [] { Act(Button(P::BUT_AUDIO_OCTAVE), 1); }, "MIDI", "AudioInOctaveFree", "1"},
      {"one octave", [] { Act(Button(P::BUT_AUDIO_OCTAVE), 0); }, "MIDI", "AudioInOctaveFree", "0"},
      {"audio in device", [] { Pick(P::COMB_AUDIO_IN, 1); }, "MIDI", "AudioInDevice", "Line In"},
      {"MIDI out port", [] { Pick(P::COMB_MIDI_OUT, 1); }, "MIDI", "MidiOutDevice", "Synth B"},
      {"MIDI in port", [] { Pick(P::COMB_MIDI_IN, 1); }, "MIDI", "MidiInDevice", "Keys 2"},
      {"GM program", [] { Pick(P::COMB_MIDI_GM, 40); }, "MIDI", "MidiInstrument", "40"},
      {"audio instrument", [] { Pick(P::COMB_AUDIO_GM, 2); }, "MIDI", "AudioInstrument", "Strings"},
      {"language", [] { Pick(P::COMB_SPRACHE, 1); }, "Allgemein", "Sprache", "1"},
  };
  for (const Case& c : cases) {
    c.act();
    EXPECT_EQ(Stored(c.section, c.key), c.value) << c.what;
  }
  EXPECT_EQ(gui::Text(Settings().SliderValues[P::SLID_TON_KAN]), "9");
  EXPECT_EQ(gui::Text(Settings().SliderValues[P::SLID_AUDIO_GATE]), "-55 dB");
  EXPECT_EQ(gui::Text(Settings().SliderValues[P::SLID_AUDIO_TOLERANCE]), "25 ct");
  // Piano came after monochord in the cases, so the choice in force is 0.
  EXPECT_EQ(Entry().InstrumentChoice, 0);
  // The last audio instrument picked was Strings, and its sample must already be loaded as the
  // first one.
  EXPECT_EQ(Samples()[0]->Name(), "Strings0.ogg") << "the chosen instrument sounds at once";
}

TEST_F(SettingsTest, ChoicesTakeEffectAtOnce) {
  midi_.outPorts = {"Synth A", "Synth B"};
  midi_.inPorts = {"Keys 1", "Keys 2"};
  P::FormLoad();
  Choose(P::BUT_INST_MONO);
  EXPECT_EQ(Entry().InstrumentChoice, 1);
  Choose(P::BUT_OUT_MIDI);
  EXPECT_EQ(Playback().SignalOut, 1);
  // Choosing MIDI output opens a port at once, the first one listed, because nothing else was
  // chosen.
  EXPECT_EQ(midi_.outputs.back()->openPort, 0);

  Pick(P::COMB_MIDI_OUT, 1);
  EXPECT_EQ(midi_.outputs.back()->openPort, 1) << "the new port is opened now, not at the next start";
  Pick(P::COMB_MIDI_IN, 1);
  EXPECT_EQ(midi_.inputs.back()->openPort, 1);
}

// The port a list shows as chosen is the one stored, also when the student
// takes the first one offered: the next start opens that port wherever it
// comes in the system's order.
TEST_F(SettingsTest, TheMidiPortShownAsChosenIsStored) {
  struct Case {
    const char* what;
    // Written to both device keys; "" and "Gone" match no listed port, so each list falls back to
    // its first entry.
    const char* storedBefore;  // MidiInDevice / MidiOutDevice before the window opens
    std::function<void()> confirm;
  };
  const std::vector<Case> cases = {
      {"choosing the MIDI radios", "",
       [] {
         Choose(P::BUT_OUT_MIDI);
         Choose(P::BUT_IN_MIDI);
       }},
      {"choosing them with a port gone", "Gone",
       [] {
         Choose(P::BUT_OUT_MIDI);
         Choose(P::BUT_IN_MIDI);
       }},
      {"OK with MIDI already chosen", "", [] { Act(Button(P::BUT_OK)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case starts from fresh sound state with both ports listed in the same order.
    ResetSoundState();
    midi_.outPorts = {"Synth A", "Synth B"};
    midi_.inPorts = {"Keys 1", "Keys 2"};
    Store("MIDI", "MidiOutDevice", c.storedBefore);
    Store("MIDI", "MidiInDevice", c.storedBefore);
    // True only for the case whose name begins with "OK". That case stores both radios as MIDI
    // already, so only pressing OK is left to save the ports.
    const bool alreadyMidi = std::string(c.what).rfind("OK", 0) == 0;
    Store("MIDI", "SignalOut", alreadyMidi ? "1" : "0");
    Store("MIDI", "SignalIn", alreadyMidi ? "1" : "0");
    P::FormLoad();
    // Neither stored value names a listed port, so the first entry must be shown as chosen before
    // the confirming step runs.
    ASSERT_EQ(SelectedText(P::COMB_MIDI_OUT), "Synth A");
    ASSERT_EQ(SelectedText(P::COMB_MIDI_IN), "Keys 1");
    c.confirm();
    EXPECT_EQ(Stored("MIDI", "MidiOutDevice"), "Synth A");
    EXPECT_EQ(Stored("MIDI", "MidiInDevice"), "Keys 1");
    EXPECT_EQ(Stored("MIDI", "SignalOut"), "1");
    EXPECT_EQ(Stored("MIDI", "SignalIn"), "1");

    // The next start, with the ports listed the other way round.
    ResetSoundState();
    // Listed the other way round, "Synth A" and "Keys 1" now sit at index 1, so opening port 1
    // shows that the stored name was used and not the old index.
    midi_.outPorts = {"Synth B", "Synth A"};
    midi_.inPorts = {"Keys 2", "Keys 1"};
    MIDI::StartUp();
    EXPECT_TRUE(MIDI::OutputReady());
    EXPECT_EQ(midi_.outputs.back()->openPort, 1);
    // The input port is checked only after a Receive call.
    MIDI::Receive();
    EXPECT_EQ(midi_.inputs.back()->openPort, 1);
  }
}

// Picking a GM program sends a program change even while audio output is checked, as long as a
// MIDI output port exists.
TEST_F(SettingsTest, TheGmChoiceSendsProgramChangesOnChannelsOneToFourEvenOnAudio) {
  midi_.outPorts = {"Synth A"};
  P::FormLoad();
  ASSERT_TRUE(gui::Checked(Button(P::BUT_OUT_AUDIO)));
  Pick(P::COMB_MIDI_GM, 5);
  // 0xC0 to 0xC3 are MIDI program change status bytes for channels 1 to 4, and each one carries
  // program 5.
  EXPECT_EQ(midi_.SentText(), "c0 05 00|c1 05 00|c2 05 00|c3 05 00");
}

// No MIDI ports are listed here, so the stored MIDI choices for output and input cannot be kept.
TEST_F(SettingsTest, WithoutMidiPortsTheListsAndRadiosAreOffAndStoredChoicesFallBack) {
  Store("MIDI", "SignalOut", "1");
  Store("MIDI", "SignalIn", "1");
  P::FormLoad();
  for (int combo : {P::COMB_MIDI_OUT, P::COMB_MIDI_IN}) {
    EXPECT_TRUE(Items(combo).empty());
    EXPECT_FALSE(gui::Enabled(Combo(combo)));
  }
  EXPECT_FALSE(gui::Enabled(Button(P::BUT_OUT_MIDI)));
  EXPECT_FALSE(gui::Enabled(Button(P::BUT_IN_MIDI)));
  EXPECT_TRUE(gui::Checked(Button(P::BUT_OUT_AUDIO)));
  EXPECT_TRUE(gui::Checked(Button(P::BUT_IN_TASTE)));
  // Unlike the unknown values in the test further down, these fallbacks are written back to the
  // file at once.
  EXPECT_EQ(Stored("MIDI", "SignalOut"), "0");
  EXPECT_EQ(Stored("MIDI", "SignalIn"), "0");
}

TEST_F(SettingsTest, AMidiOutputThatDoesNotOpenFallsBackToAudioAndSaysSo) {
  midi_.outPorts = {"Synth A"};
  // The fake output refuses to open, so choosing MIDI output fails.
  midi_.refuseOpen = true;
  P::FormLoad();
  Choose(P::BUT_OUT_MIDI);
  EXPECT_TRUE(gui::Checked(Button(P::BUT_OUT_AUDIO)));
  EXPECT_FALSE(gui::Checked(Button(P::BUT_OUT_MIDI)));
  EXPECT_EQ(Stored("MIDI", "SignalOut"), "0");
  EXPECT_EQ(Playback().SignalOut, 0);

  // Stored from before: the window shows what is in force.
  Store("MIDI", "SignalOut", "1");
  // Closing and opening the window again with "1" stored shows that the window shows the audio
  // output in force and writes "0" back.
  Act(Button(P::BUT_OK));
  P::FormLoad();
  EXPECT_TRUE(gui::Checked(Button(P::BUT_OUT_AUDIO)));
  EXPECT_EQ(Stored("MIDI", "SignalOut"), "0");
}

// Every stored value names nothing that exists: a language and instrument out of range, an unknown
// program and sample, missing ports and an unknown input mode.
TEST_F(SettingsTest, StoredValuesThatNameNothingAreShownAsWhatIsInForceAndKeptInTheFile) {
  midi_.outPorts = {"Synth A", "Synth B"};
  midi_.inPorts = {"Keys 1"};
  Store("Allgemein", "Sprache", "7");
  Store("Allgemein", "Instrument", "2");
  Store("MIDI", "MidiInstrument", "200");
  Store("MIDI", "AudioInstrument", "Banjo");
  Store("MIDI", "MidiOutDevice", "Gone Synth");
  Store("MIDI", "MidiInDevice", "Gone Keys");
  Store("MIDI", "SignalIn", "5");
  // Read before FormLoad so the file can be compared byte for byte afterwards.
  const std::string before = SettingsFile();
  P::FormLoad();
  EXPECT_EQ(Entry().InstrumentChoice, 0);
  EXPECT_TRUE(gui::Checked(Button(P::BUT_INST_KLAVIER)));
  EXPECT_TRUE(gui::Checked(Button(P::BUT_IN_TASTE)));
  EXPECT_EQ(SelectedText(P::COMB_MIDI_GM), "Acoustic Grand Piano");
  EXPECT_EQ(SelectedText(P::COMB_AUDIO_GM), "Piano");
  EXPECT_EQ(SelectedText(P::COMB_MIDI_OUT), "Synth A");
  EXPECT_EQ(SelectedText(P::COMB_MIDI_IN), "Keys 1");
  // Language 7 does not exist, but some entry must still be selected.
  EXPECT_NE(SelectedText(P::COMB_SPRACHE), "(none)");
  EXPECT_EQ(SettingsFile(), before) << "nothing is written until the student chooses";
}

// SelectComboBox returns the index of an exact text match. With no match it returns -1 and selects
// the first entry, and with an empty list it returns -1 and disables the list.
TEST_F(SettingsTest, SelectComboBoxFindsExactTextOrTakesTheFirstEntry) {
  P::FormLoad();
  const gui::Gadget list = Combo(P::COMB_AUDIO_GM);
  EXPECT_EQ(P::SelectComboBox(list, "Strings"), 2);
  EXPECT_EQ(P::SelectComboBox(list, "Orgel "), 1);
  EXPECT_EQ(P::SelectComboBox(list, "Orgel"), -1) << "the blank belongs to the name";
  // The failed search for "Orgel" has moved the selection to entry 0.
  EXPECT_EQ(gui::Selected(list), 0);
  gui::ClearItems(list);
  EXPECT_EQ(P::SelectComboBox(list, "Piano"), -1);
  EXPECT_FALSE(gui::Enabled(list));
}

TEST_F(SettingsTest, TheTrafficLightTurnsYellowForAnyMessageAndGreenForANoteWithVelocityAboveOne) {
  midi_.inPorts = {"Keys 1"};
  P::FormLoad();
  // A toolbar action carries the page as its data, here the MIDI input page.
  Act(Settings().Toolbar, P::PAN_MIDI_IN);
  EXPECT_TRUE(gui::Visible(Panel(P::PAN_MIDI_IN)));
  EXPECT_FALSE(gui::Visible(Panel(P::PAN_ALLG)));
  MidiTick();
  EXPECT_EQ(Light(), 0) << "nothing received";

  // Note-on on channel 1 with velocity 1: the light turns yellow, and the label shows "?" for
  // every field.
  Incoming({0x90, 60, 1});
  MidiTick();
  EXPECT_EQ(Light(), 1) << "velocity 1 is not a note";
  EXPECT_EQ(gui::Text(Settings().Labels[P::LABEL_MIDIERGEBNIS]), "C=?   N=?   V=?");

  // Status 0x93 is note-on on the fourth channel, so the label shows C= 4 with note 64 and
  // velocity 2.
  Incoming({0x93, 64, 2});
  MidiTick();
  EXPECT_EQ(Light(), 2);
  EXPECT_EQ(gui::Text(Settings().Labels[P::LABEL_MIDIERGEBNIS]), " C= 4   N= 64   V= 2");

  // A control change only keeps the light as it is, and it does not turn green back to yellow.
  Incoming({0xB0, 7, 100});
  MidiTick();
  EXPECT_EQ(Light(), 2) << "green stays until reset";

  // Choosing the MIDI input radio again resets the light to red.
  Choose(P::BUT_IN_MIDI);
  EXPECT_EQ(Light(), 0);
}

TEST_F(SettingsTest, AudioInListensOnTheChosenDeviceAndLightsForWhatItHears) {
  P::FormLoad();
  // The fake capture backend lists two devices, so the audio input radio is enabled.
  EXPECT_EQ(Items(P::COMB_AUDIO_IN), (std::vector<std::string>{"Test Microphone", "Line In"}));
  EXPECT_TRUE(gui::Enabled(Button(P::BUT_IN_AUDIO)));
  Act(Settings().Toolbar, P::PAN_MIDI_IN);
  Choose(P::BUT_IN_AUDIO);
  ASSERT_TRUE(AudioInput::IsOpen());
  EXPECT_EQ(AudioInput::DeviceName(), "Test Microphone");
  Pick(P::COMB_AUDIO_IN, 1);
  EXPECT_EQ(AudioInput::DeviceName(), "Line In") << "a new device is listened to at once";

  P::ShowAudioInput();
  EXPECT_EQ(Light(), 0);
  EXPECT_EQ(gui::Value(Settings().LevelMeter), 0);
  // A hum under the note: the meter rises and the light turns yellow.
  capture_->Play(std::vector<float>(4410, 0.1f));
  P::ShowAudioInput();
  EXPECT_EQ(Light(), 1);
  EXPECT_EQ(gui::Value(Settings().LevelMeter), 70 - 20);
  testing::Tone a4;
  // 69.1 is a tenth of a semitone above A4, that is 10 cents, so the label must show note 69 with
  // 9 to 11 cents.
  a4.note = 69.1;
  // Silence before and after the tone gives the detector a clear start and end inside what is
  // read.
  capture_->Silence(0.1);
  capture_->Play(testing::Render(a4, 44100));
  capture_->Silence(0.2);
  P::ShowAudioInput();
  EXPECT_EQ(Light(), 2);
  // The note and its cents (a cent either way: the detector's own error).
  const std::string result = gui::Text(Settings().Labels[P::LABEL_MIDIERGEBNIS]);
  EXPECT_TRUE(result == " N= 69   +9 ct" || result == " N= 69   +10 ct" || result == " N= 69   +11 ct") << result;

  // Going back to the keyboard closes the input, and the meter then drops to 0.
  Choose(P::BUT_IN_TASTE);
  EXPECT_FALSE(AudioInput::IsOpen());
  P::ShowAudioInput();
  EXPECT_EQ(gui::Value(Settings().LevelMeter), 0);
}

TEST_F(SettingsTest, WithoutACaptureDeviceAudioInIsOffAndDisabled) {
  // With no capture device, a stored audio input choice of "2" cannot be kept.
  capture_->devices.clear();
  Store("MIDI", "SignalIn", "2");
  P::FormLoad();
  EXPECT_FALSE(gui::Enabled(Button(P::BUT_IN_AUDIO)));
  EXPECT_FALSE(gui::Enabled(Combo(P::COMB_AUDIO_IN)));
  EXPECT_TRUE(gui::Checked(Button(P::BUT_IN_TASTE)));
  EXPECT_EQ(Stored("MIDI", "SignalIn"), "0");
  EXPECT_FALSE(AudioInput::IsOpen());
  // The label shows the text key that says why audio input is off.
  EXPECT_EQ(gui::Text(Settings().Labels[P::LABEL_MIDIERGEBNIS]), "{{AudioInNoDevice}}") << "and says why";
}

TEST_F(SettingsTest, AudioInThatCannotListenFallsBackToTheKeyboardAndSaysWhy) {
  P::FormLoad();
  // The device disappears between the listing and the choice.
  capture_->devices.clear();
  Choose(P::BUT_IN_AUDIO);
  EXPECT_FALSE(AudioInput::IsOpen());
  EXPECT_TRUE(gui::Checked(Button(P::BUT_IN_TASTE)));
  EXPECT_EQ(Stored("MIDI", "SignalIn"), "0");
  EXPECT_EQ(gui::Text(Settings().Labels[P::LABEL_MIDIERGEBNIS]), "{{AudioInNoDevice}}");
}

TEST_F(SettingsTest, AudioInChosenButNotListeningFallsBackWhenTheWindowOpens) {
  // The device was busy when the program started.
  capture_->refuse = true;
  Store("MIDI", "SignalIn", "2");
  AudioInput::Apply();
  ASSERT_FALSE(AudioInput::IsOpen());
  P::FormLoad();
  EXPECT_TRUE(gui::Checked(Button(P::BUT_IN_TASTE)));
  EXPECT_EQ(Stored("MIDI", "SignalIn"), "0");
  EXPECT_EQ(gui::Text(Settings().Labels[P::LABEL_MIDIERGEBNIS]), "{{AudioInNoDevice}}");
  // Free again: chosen once more, it listens.
  capture_->refuse = false;
  Choose(P::BUT_IN_AUDIO);
  EXPECT_TRUE(AudioInput::IsOpen());
  // The choice is stored as "2" again only once the device opens.
  EXPECT_EQ(Stored("MIDI", "SignalIn"), "2");
}

TEST_F(SettingsTest, LeavingTheInputPageDropsMessagesNobodyTook) {
  midi_.inPorts = {"Keys 1"};
  P::FormLoad();
  Act(Settings().Toolbar, P::PAN_MIDI_IN);
  // The first Receive opens the input so Incoming has a target, and the second one takes the
  // queued note.
  MIDI::Receive();
  Incoming({0x90, 60, 90});
  MIDI::Receive();
  ASSERT_EQ(MIDI::IsAnyMessage(), 1);
  // Switching to the output page must drop the note that no monitor read.
  Act(Settings().Toolbar, P::PAN_MIDI_OUT);
  EXPECT_EQ(MIDI::IsAnyMessage(), 0);
  EXPECT_TRUE(gui::Visible(Panel(P::PAN_MIDI_OUT)));
}

TEST_F(SettingsTest, ToolbarItemsWithoutAPageChangeNothing) {
  P::FormLoad();
  Act(Settings().Toolbar, P::PAN_MIDI_OUT);
  // None of these toolbar items names a page, so each one must leave the output page shown.
  for (int item : {1, 4, 5, 9, 12, -1}) {
    Act(Settings().Toolbar, item);
    EXPECT_TRUE(gui::Visible(Panel(P::PAN_MIDI_OUT))) << item;
    EXPECT_FALSE(gui::Visible(Panel(P::PAN_ALLG))) << item;
  }
}

// The IN and OUT captions are the toolbar's to write in the theme's text
// colour on the theme's own surface: none is drawn into the icons, and the
// toolbar keeps the toolkit's background.
TEST_F(SettingsTest, TheToolbarCaptionsAreTextOnTheToolkitsSurface) {
  P::FormLoad();
  const gui::Record* bar = gui::Find(Settings().Toolbar);
  ASSERT_NE(bar, nullptr);
  ASSERT_GE(bar->captions.size(), 4u);
  // The first caption is empty, while items 2 and 3 carry the IN and OUT text.
  EXPECT_EQ(bar->captions[0], "");
  EXPECT_EQ(bar->captions[2], "IN");
  EXPECT_EQ(bar->captions[3], "OUT");
  // The kWhite style bit must be clear, and no background may be set, so the toolbar keeps the
  // toolkit's own colours.
  EXPECT_EQ(bar->style & gui::kWhite, 0u);
  EXPECT_FALSE(bar->background.has_value());
}

TEST_F(SettingsTest, TheLanguageListSwitchesTheProgramAndNewIsIndexThree) {
  P::FormLoad();
  Pick(P::COMB_SPRACHE, 3);
  EXPECT_EQ(Stored("Allgemein", "Sprache"), "3");
  EXPECT_EQ(switchedTo, std::vector<int>{3});
  EXPECT_EQ(titles, 1);
  // No entry chosen: the title is set again all the same, nothing else.
  Act(Combo(P::COMB_SPRACHE), -1);
  EXPECT_EQ(switchedTo, std::vector<int>{3});
  EXPECT_EQ(titles, 2);
}

}  // namespace
}  // namespace zelvio

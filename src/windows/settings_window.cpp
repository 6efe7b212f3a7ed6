// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/settings_window.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "entry/entry_state.h"
#include "exercises/players.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/screen_state.h"
#include "sound/audio_input.h"
#include "sound/midi.h"
#include "sound/playback_queue.h"
#include "sound/samples.h"
#include "sound/sound_devices.h"
#include "windows/secondary_window.h"

namespace zelvio {
namespace {

using P = Parameter;

constexpr int kListWidth = 250;
constexpr int kListHeight = 32;
constexpr int kMaxPorts = 11;  // ports 0 to 10 are listed
constexpr int kLastGmProgram = 87;
// The toolbar items that have a page. Their values double as panel indices, because ToolbarEvent
// passes the item straight to ShowPage.
constexpr int kPageItems[] = {P::PAN_ALLG, P::PAN_MIDI_IN, P::PAN_MIDI_OUT};

// Routes the main loop's events and MIDI input to the window.
class SettingsWindow : public SecondaryWindow {
 public:
  gui::Gadget Window() const override { return Settings().Window; }
  void Event(const gui::Event& e) override { Parameter::Event(e); }
  // Always true, so the MIDI and audio monitors run whenever the window is shown, whatever page is
  // up.
  bool TakesMidi() const override { return true; }
  // Each tick both monitors get a turn, so the light can be raised by either MIDI traffic or sung
  // input.
  void MidiMonitor() override {
    Parameter::MeldeMidiMessage();
    Parameter::ShowAudioInput();
  }
};

// All three helpers pass the same empty file name to IniClass, so they read and write one settings
// file.
void Store(const char* section, const char* key, const std::string& value) {
  IniClass::Schreiben("", section, key, value);
}
std::string Stored(const char* section, const char* key) { return IniClass::Lesen("", section, key); }
int StoredInt(const char* section, const char* key) { return IniClass::Value("", section, key); }

gui::Gadget Gadget(gui::Kind kind, const std::string& text, gui::Rect r, gui::Gadget parent, unsigned style = 0) {
  return gui::CreateGadget(kind, text, r, parent, style);
}

// States 0, 1 and 2 pick the first, second or third image loaded in Build. An out-of-range state
// is clamped only for the picture; MidiTestState keeps the value as given. A trace line is written
// only when the state changes.
void ShowLight(int state) {
  ParameterState& s = Settings();
  if (state != s.MidiTestState && sys::TraceEnabled()) sys::Trace("ready: traffic light " + std::to_string(state));
  s.MidiTestState = state;
  gui::SetIcons(s.Panels[P::PAN_AMPEL], s.TrafficLights[static_cast<std::size_t>(std::clamp(state, 0, 2))]);
}

void SwitchOn(int button) { gui::SetChecked(Settings().Buttons[button], true); }

// Every built panel with index 0 to 4 is hidden first, so page is the only one of them left
// visible.
void ShowPage(int page) {
  ParameterState& s = Settings();
  for (int i = 0; i <= 4; ++i)
    if (s.Panels[i] != gui::kNone) gui::SetVisible(s.Panels[i], false);
  gui::SetVisible(s.Panels[page], true);
}

// Fills a list with names until the first empty one (or a stop name).
void Fill(gui::Gadget list, const std::vector<std::string>& names, const std::string& stop = "") {
  std::vector<std::string> items;
  for (const std::string& name : names) {
    // Names after the first empty one are dropped even if they are not empty, and the stop name
    // itself is never listed.
    if (name.empty() || (!stop.empty() && name == stop)) break;
    items.push_back(name);
  }
  // In one go: the toolkit rebuilds a list's menu on every change.
  gui::SetItems(list, items);
  // The list is enabled even when nothing was added; callers check items.empty() afterwards and
  // disable it themselves.
  gui::SetEnabled(list, true);
}

std::vector<std::string> PortNames(std::string (*list)(int)) {
  std::vector<std::string> names;
  // One call per port number, 0 to kMaxPorts-1. Empty answers are left for Fill to cut off.
  for (int i = 0; i < kMaxPorts; ++i) names.push_back(list(i));
  return names;
}

// Notes go to the audio output: shown, stored and in force. Used when the
// MIDI output has no port or its port does not open.
void FallBackToAudioOutput() {
  SwitchOn(P::BUT_OUT_AUDIO);
  Store("MIDI", "SignalOut", "0");
  // The radio, the file and Playback all change, so the shown, stored and active outputs agree.
  Playback().SignalOut = 0;
}

// MIDI output chosen (or re-chosen): in force at once when its port opens.
void ApplyMidiOutput() {
  SoundTyp::StartUp();
  // If SignalOut is no longer 1 after StartUp, the output reverts to audio so that the radio and
  // the file match it.
  if (Playback().SignalOut != 1) FallBackToAudioOutput();
}

void ChooseAudioOutput(const std::string& name) {
  // The name is stored even when the switch fails. Samples are reloaded only after a successful
  // switch.
  Store("MIDI", "AudioOutDevice", name);
  // The samples belong to the device they were made for.
  if (SwitchAudioOutput(name)) LoadInstrument(Stored("MIDI", "AudioInstrument"));
}

void ChooseMidiOutput(const std::string& name) {
  Store("MIDI", "MidiOutDevice", name);
  // Without any output port only the name is kept, and nothing is opened.
  if (MIDI::OutPortExists() == 0) return;
  const bool opened = MIDI::OutAuf(name);
  // A failed open falls back only when MIDI output is in force. With audio in force the name is
  // simply kept for later.
  if (Playback().SignalOut == 1 && !opened) FallBackToAudioOutput();
  // The newly opened port has not heard the program yet.
  if (opened && Playback().SignalOut == 1) SoundTyp::StartUp();
}

void ChooseMidiInput(const std::string& name) {
  Store("MIDI", "MidiInDevice", name);
  if (MIDI::InPortExists() != 0) MIDI::InAuf(name);
  // The light starts again at 0 for the newly chosen port.
  ShowLight(0);
}

// The port a MIDI list shows as chosen ("" when it shows none).
std::string ShownPort(int combo) {
  const gui::Record* r = gui::Find(Settings().Combos[static_cast<std::size_t>(combo)]);
  // Empty for a missing record, no selection, or a selection past the items.
  if (!r || r->selected < 0 || r->selected >= static_cast<int>(r->items.size())) return "";
  return r->items[static_cast<std::size_t>(r->selected)];
}

// The list shows its first port when the stored one is missing or gone; a
// direction confirmed with it stores that port, so that the next start opens
// the same one whatever order the system lists the ports in. With always,
// a stored port that is gone is replaced too; otherwise only a missing one.
void StoreShownPorts(bool always) {
  const struct {
    int button, combo;
    const char* key;
  } directions[] = {{P::BUT_OUT_MIDI, P::COMB_MIDI_OUT, "MidiOutDevice"},
                    {P::BUT_IN_MIDI, P::COMB_MIDI_IN, "MidiInDevice"}};
  for (const auto& d : directions) {
    if (!gui::Checked(Settings().Buttons[static_cast<std::size_t>(d.button)])) continue;
    const std::string shown = ShownPort(d.combo), stored = Stored("MIDI", d.key);
    // Skipped when nothing is shown, when the shown port is already stored, or, without always,
    // when any port is stored. Example: the stored port "A" is gone and the list shows "B". OK
    // keeps "A" in the file, while pressing MIDI IN stores "B".
    if (shown.empty() || shown == stored || (!always && !stored.empty())) continue;
    // The input is opened and the light reset at once. The output port is only stored; opening it
    // is left to the caller.
    if (d.combo == P::COMB_MIDI_IN)
      ChooseMidiInput(shown);
    else
      Store("MIDI", d.key, shown);
  }
}

// The audio input follows the settings; when it cannot listen the answers
// come from the keyboard again, and the monitor says why.
void ApplyAudioInput() {
  AudioInput::Apply();
  ShowLight(0);
  // Only a failed audio choice is undone. Any other input, or an audio input that opened, stops
  // here.
  if (Stored("MIDI", "SignalIn") != std::to_string(kSignalInAudio) || AudioInput::IsOpen()) return;
  SwitchOn(P::BUT_IN_TASTE);
  Store("MIDI", "SignalIn", "0");
  // The reason comes from AudioInput and replaces the monitor's C/N/V line.
  gui::SetText(Settings().Labels[P::LABEL_MIDIERGEBNIS], AudioInput::Problem());
}

// One stepper step is 5 dB above kGateDbMin, and GateStepOf rounds to the nearest step. Example: a
// gate 12 dB above kGateDbMin gives 2.4, so step 2, shown as kGateDbMin+10 dB. A tolerance of step
// 3 shows "15 ct".
int GateDbOf(int step) { return kGateDbMin + 5 * step; }
int GateStepOf(float db) { return static_cast<int>(std::lround((db - kGateDbMin) / 5.0)); }
std::string GateText(int step) { return std::to_string(GateDbOf(step)) + " dB"; }
std::string ToleranceText(int step) { return std::to_string(5 * step) + " ct"; }

void ChooseLanguage(int index) {
  // A negative index (no selection) stores and switches nothing, but the main title is still
  // composed again.
  if (index >= 0) {
    Store("Allgemein", "Sprache", std::to_string(index));
    if (Windows().Hooks.SwitchLanguage) Windows().Hooks.SwitchLanguage(index);
  }
  if (Windows().Hooks.SetMainTitle) Windows().Hooks.SetMainTitle();
}

int IndexIn(const std::array<gui::Gadget, 30>& table, gui::Gadget g) {
  // kNone never matches, so unbuilt slots in the table are never reported. The first match is
  // returned, or -1.
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i] == g && g != gui::kNone) return static_cast<int>(i);
  return -1;
}

int IndexIn(const std::array<gui::Gadget, 10>& table, gui::Gadget g) {
  for (std::size_t i = 0; i < table.size(); ++i)
    if (table[i] == g && g != gui::kNone) return static_cast<int>(i);
  return -1;
}

void ButtonEvent(int button, int data) {
  switch (button) {
    case P::BUT_OK:
      // Passing false stores a shown port only where none is stored yet, so a port that is gone
      // stays in the file for a later start.
      StoreShownPorts(false);
      HideAndReturn(Settings().Window);
      break;
    case P::BUT_INST_KLAVIER:
    case P::BUT_INST_MONO: {
      // This relies on BUT_INST_MONO directly following BUT_INST_KLAVIER. Choice 0 is piano and 1
      // is mono-chord, matching Form_Setup's SwitchOn(BUT_INST_KLAVIER + choice).
      const int choice = button - P::BUT_INST_KLAVIER;
      Store("Allgemein", "Instrument", std::to_string(choice));
      Entry().InstrumentChoice = choice;
      break;
    }
    // data is the checkbox state, stored as received.
    case P::BUT_TONAN: Store("MIDI", "TastaturTonAn", std::to_string(data)); break;
    case P::BUT_TESTTON:
      PlayTestTune();
      // Played all the same, but nobody would hear it: the label says why.
      gui::SetText(Settings().Labels[P::LABEL_TESTTON], SoundTyp::Unheard() ? "{{TestSilent}}" : "");
      sys::Trace("settings: test tune played; " + gui::Text(Settings().Labels[P::LABEL_TESTTON]));
      break;
    case P::BUT_OUT_AUDIO:
      Store("MIDI", "SignalOut", "0");
      Playback().SignalOut = 0;
      break;
    case P::BUT_OUT_MIDI:
      Store("MIDI", "SignalOut", "1");
      Playback().SignalOut = 1;
      // The shown ports are stored before ApplyMidiOutput runs StartUp, so a list showing a port
      // that is not stored starts from the list's choice.
      StoreShownPorts(true);
      ApplyMidiOutput();
      break;
    case P::BUT_IN_TASTE:
      Store("MIDI", "SignalIn", "0");
      // Apply follows the SignalIn value stored just before it.
      AudioInput::Apply();
      break;
    case P::BUT_IN_MIDI:
      Store("MIDI", "SignalIn", "1");
      AudioInput::Apply();
      // The input port is read from now on, whatever the output is.
      MIDI::StartUp();
      StoreShownPorts(true);
      ShowLight(0);
      break;
    case P::BUT_IN_AUDIO:
      Store("MIDI", "SignalIn", std::to_string(kSignalInAudio));
      ApplyAudioInput();
      break;
    // Any nonzero data counts as checked.
    case P::BUT_AUDIO_OCTAVE: Store("MIDI", "AudioInOctaveFree", data != 0 ? "1" : "0"); break;
    default: break;
  }
}

void ComboEvent(int combo, int index) {
  const gui::Gadget list = Settings().Combos[static_cast<std::size_t>(combo)];
  // The language is handled before the index check, so a negative index still reaches
  // ChooseLanguage and the title refresh.
  if (combo == P::COMB_SPRACHE) {
    ChooseLanguage(index);
    return;
  }
  if (index < 0) return;
  const gui::Record* r = gui::Find(list);
  // An index past the items, or a list without a record, is ignored.
  if (!r || index >= static_cast<int>(r->items.size())) return;
  const std::string text = r->items[static_cast<std::size_t>(index)];
  switch (combo) {
    case P::COMB_MIDI_OUT: ChooseMidiOutput(text); break;
    case P::COMB_AUDIO_OUT: ChooseAudioOutput(text); break;
    case P::COMB_MIDI_IN: ChooseMidiInput(text); break;
    case P::COMB_AUDIO_IN:
      Store("MIDI", "AudioInDevice", text);
      ApplyAudioInput();
      break;
    case P::COMB_MIDI_GM:
      // The GM program is the list index itself, which only works while the list is filled in
      // program order from 0. The same program goes to channels 1 to 4.
      Store("MIDI", "MidiInstrument", std::to_string(index));
      for (int channel = 1; channel <= 4; ++channel) MIDI::SendProgrammChange(channel, index);
      break;
    case P::COMB_AUDIO_GM:
      Store("MIDI", "AudioInstrument", text);
      LoadInstrument(text);
      break;
    default: break;
  }
}

void SliderEvent(int slider, int value) {
  ParameterState& s = Settings();
  const gui::Gadget label = s.SliderValues[static_cast<std::size_t>(slider)];
  // The plain number is shown first. The gate and tolerance branches then replace it with dB or
  // cent text.
  gui::SetText(label, std::to_string(value));
  // The output channel stepper runs 0 to 16 (see Build) and is stored as shown.
  if (slider == P::SLID_TON_KAN) Store("MIDI", "MidiKanal", std::to_string(value));
  if (slider == P::SLID_IN_KANAL) Store("MIDI", "MidiInKanal", std::to_string(value));
  if (slider == P::SLID_AUDIO_GATE) {
    gui::SetText(label, GateText(value));
    // The file keeps decibels, not the step number, and the gate takes effect at once.
    Store("MIDI", "AudioInGate", std::to_string(GateDbOf(value)));
    AudioInput::SetGate(static_cast<float>(GateDbOf(value)));
  }
  if (slider == P::SLID_AUDIO_TOLERANCE) {
    gui::SetText(label, ToleranceText(value));
    // Stored in cents, five per step, and not applied here.
    Store("MIDI", "AudioInTolerance", std::to_string(5 * value));
  }
}

void ToolbarEvent(int item) {
  // Only the gear, IN and OUT icons have pages; the empty icons do nothing.
  if (std::find(std::begin(kPageItems), std::end(kPageItems), item) == std::end(kPageItems)) return;
  ShowPage(item);
  // Opening the input page starts the light at 0. Opening any other page drops the queued MIDI
  // messages.
  if (item == P::PAN_MIDI_IN)
    ShowLight(0);
  else
    Midi().MidiRing.clear();  // messages nobody took while the monitor was shown
}

// The meter shows the level from -70 dBFS (empty) to 0 (full).
constexpr int kMeterRangeDb = 70;

// A stepper of the audio input on the input page: caption, stepper, value.
void AudioStepper(int index, const std::string& caption, int y, int min, int max) {
  // Like CreateMySlider, but with fixed positions on the input page, a wider value label, and no
  // initial value. Form_Setup sets the value on every opening.
  ParameterState& s = Settings();
  const gui::Gadget page = s.Panels[P::PAN_MIDI_IN];
  const auto i = static_cast<std::size_t>(index);
  s.SliderCaptions[i] = Gadget(gui::Kind::Label, caption + " ", {150, y + 3, 170, 20}, page, gui::kAlignRight);
  s.Sliders[i] = Gadget(gui::Kind::Stepper, "", {320, y, 32, 26}, page);
  gui::SetRange(s.Sliders[i], min, max);
  s.SliderValues[i] = Gadget(gui::Kind::Label, "", {352, y + 1, 70, 26}, page, gui::kAlignCentre | gui::kSunken);
}

void Build() {
  ParameterState& s = Settings();
  // The window is created hidden and owned by the main window. ShowOverMainWindow shows it later.
  s.Window = gui::CreateWindow("{{Program settings}}", gui::Rect{0, 0, 600, 400}, Windows().MainWindow,
                               gui::kTitleBar | gui::kClientCoords | gui::kHidden);
  s.TrafficLights = {LoadArchiveImage("AmpelRot.png"), LoadArchiveImage("AmpelGelb.png"),
                     LoadArchiveImage("AmpelGrun.png")};
  s.Toolbar = Gadget(gui::Kind::Toolbar, "", gui::Rect{0, 0, 600, 48}, s.Window);
  // Ten items. The empty ones have no page, and ToolbarEvent ignores them.
  gui::SetItems(s.Toolbar, {"{{Program settings}}", "", "{{MIDI Input}}", "{{Tone Midi-Out}}", "", "", "", "", "", ""});
  gui::SetCaptions(s.Toolbar, {"", "", "IN", "OUT"});
  gui::SetIcons(s.Toolbar, LoadArchiveImage("Toolbar2.png"));
  const gui::Rect client = gui::Shape(s.Window);
  // Pages reach 2 pixels past the client on each side and leave the bottom 50 pixels free.
  const gui::Rect page{-2, 0, client.w + 4, client.h - 50};
  // Only these three pages are children of the window itself; the other panels are nested inside
  // them.
  for (int p : {P::PAN_MIDI_OUT, P::PAN_ALLG, P::PAN_MIDI_IN})
    s.Panels[p] = Gadget(gui::Kind::Panel, "", page, s.Window);
  auto& pan = s.Panels;
  auto& but = s.Buttons;
  auto& lab = s.Labels;
  // OK is a child of the window, outside every page, so it stays visible on all pages.
  but[P::BUT_OK] = Gadget(gui::Kind::Button, "OK", {400, 360, 100, 24}, s.Window, gui::kDefaultButton);

  s.Combos[P::COMB_SPRACHE] = P::AddComboBox("{{Language/Sprache}}", 200, 200, pan[P::PAN_ALLG]);
  gui::SetItems(s.Combos[P::COMB_SPRACHE], std::vector<std::string>(kLanguageNames.begin(), kLanguageNames.end()));
  pan[P::PAN_INSTRUM] = Gadget(gui::Kind::GroupBox, "{{Instrument}}", {20, 20, 250, 150}, pan[P::PAN_ALLG]);
  but[P::BUT_INST_KLAVIER] = Gadget(gui::Kind::Radio, "Piano", {10, 5, 200, 25}, pan[P::PAN_INSTRUM]);
  but[P::BUT_INST_MONO] = Gadget(gui::Kind::Radio, "Mono-Chord", {10, 45, 200, 25}, pan[P::PAN_INSTRUM]);

  pan[P::PAN_TON] = Gadget(gui::Kind::GroupBox, "{{Tone Midi-Out}}", {10, 160, 500, 145}, pan[P::PAN_MIDI_OUT]);
  pan[P::PAN_SIG_OUT] = Gadget(gui::Kind::Panel, "", {2, 2, 150, 100}, pan[P::PAN_MIDI_OUT]);
  s.Combos[P::COMB_MIDI_OUT] = P::AddComboBox("{{MIDI Ouput}}", 260, 5, pan[P::PAN_MIDI_OUT]);
  s.Combos[P::COMB_AUDIO_OUT] = P::AddComboBox("{{Audio Output}}", 260, 95, pan[P::PAN_MIDI_OUT]);
  s.Combos[P::COMB_MIDI_GM] = P::AddComboBox("{{GM Instrument}}", 260, 35, pan[P::PAN_MIDI_OUT]);
  s.Combos[P::COMB_AUDIO_GM] = P::AddComboBox("{{Audio Instrument}}", 260, 125, pan[P::PAN_MIDI_OUT]);
  but[P::BUT_OUT_MIDI] = Gadget(gui::Kind::Radio, "MIDI OUT", {10, 5, 100, 25}, pan[P::PAN_SIG_OUT]);
  but[P::BUT_OUT_AUDIO] = Gadget(gui::Kind::Radio, "Audio Out", {10, 30, 100, 25}, pan[P::PAN_SIG_OUT]);
  but[P::BUT_TONAN] = Gadget(gui::Kind::Check, "{{Key sound on}}", {10, 40, 150, 24}, pan[P::PAN_TON]);
  but[P::BUT_TESTTON] = Gadget(gui::Kind::Button, "{{Test}}", {370, 70, 90, 30}, pan[P::PAN_TON]);
  lab[P::LABEL_TESTTON] = Gadget(gui::Kind::Label, "", {170, 40, 320, 24}, pan[P::PAN_TON]);
  // The output channel runs 0 to 16 and starts at 1.
  P::CreateMySlider(P::SLID_TON_KAN, "{{Midi Out channel}}", 200, 100, pan[P::PAN_TON], 0, 16, 1, 0);

  pan[P::PAN_EMPFANG] = Gadget(gui::Kind::GroupBox, "{{Input test}}", {10, 200, 450, 140}, pan[P::PAN_MIDI_IN]);
  pan[P::PAN_SIG_IN] = Gadget(gui::Kind::Panel, "", {2, 2, 150, 150}, pan[P::PAN_MIDI_IN]);
  pan[P::PAN_AMPEL] = Gadget(gui::Kind::Picture, "", {10, 10, 40, 100}, pan[P::PAN_EMPFANG]);
  s.Combos[P::COMB_MIDI_IN] = P::AddComboBox("{{MIDI Input}}", 320, 35, pan[P::PAN_MIDI_IN]);
  s.Combos[P::COMB_AUDIO_IN] = P::AddComboBox("{{Audio Input}}", 320, 65, pan[P::PAN_MIDI_IN]);
  but[P::BUT_IN_TASTE] = Gadget(gui::Kind::Radio, "{{Keyboard}}", {10, 35, 100, 25}, pan[P::PAN_SIG_IN]);
  but[P::BUT_IN_MIDI] = Gadget(gui::Kind::Radio, "MIDI IN", {10, 60, 100, 25}, pan[P::PAN_SIG_IN]);
  but[P::BUT_IN_AUDIO] = Gadget(gui::Kind::Radio, "Audio In", {10, 85, 100, 25}, pan[P::PAN_SIG_IN]);
  // The input channel runs 1 to 16 and starts at 1.
  P::CreateMySlider(P::SLID_IN_KANAL, "{{Midi In channel}}", 200, 160, pan[P::PAN_MIDI_IN], 1, 16, 1, 0);
  lab[P::LABEL_KEIN] = Gadget(gui::Kind::Label, "{{No contact}}", {60, 22, 100, 23}, pan[P::PAN_EMPFANG]);
  lab[P::LABEL_AKTIV] = Gadget(gui::Kind::Label, "{{MIDI active}}", {60, 55, 100, 23}, pan[P::PAN_EMPFANG]);
  lab[P::LABEL_NOTEDA] = Gadget(gui::Kind::Label, "{{Note received}}", {60, 84, 100, 23}, pan[P::PAN_EMPFANG]);
  lab[P::LABEL_MIDIERGEBNIS] = Gadget(gui::Kind::Label, "C=?   N=?   V=?", {160, 84, 280, 23}, pan[P::PAN_EMPFANG]);
  // The audio input: its gate, the tolerance of sung notes, octaves, and a
  // level meter beside the light's yellow lamp.
  AudioStepper(P::SLID_AUDIO_GATE, "{{Noise gate}}", 100, GateStepOf(kGateDbMin), GateStepOf(kGateDbMax));
  AudioStepper(P::SLID_AUDIO_TOLERANCE, "{{Tolerance}}", 130, kToleranceMin / 5, kToleranceMax / 5);
  but[P::BUT_AUDIO_OCTAVE] = Gadget(gui::Kind::Check, "{{Any octave}}", {290, 160, 300, 24}, pan[P::PAN_MIDI_IN]);
  s.LevelMeter = Gadget(gui::Kind::ProgressBar, "", {170, 58, 260, 14}, pan[P::PAN_EMPFANG]);
  gui::SetRange(s.LevelMeter, 0, kMeterRangeDb);
  lab[P::LABEL_AUDIO_LEVEL] = Gadget(gui::Kind::Label, "{{Level}}", {170, 36, 260, 18}, pan[P::PAN_EMPFANG]);
  // Registered once, right after building, so the main loop can route this window's gadgets and
  // MIDI to it.
  AddSecondaryWindow(std::make_unique<SettingsWindow>());
}

}  // namespace

ParameterState& Settings() { return sys::Context().Get<ParameterState>(); }

// The caption label sits 170 pixels left of the list and is not kept. Only the list is returned.
gui::Gadget Parameter::AddComboBox(const std::string& text, int x, int y, gui::Gadget parent) {
  Gadget(gui::Kind::Label, text, {x - 170, y + 2, 150, 24}, parent, gui::kAlignRight);
  return Gadget(gui::Kind::ComboBox, "", {x, y, kListWidth, kListHeight}, parent);
}

// The variant argument is ignored. The value label starts out showing value.
gui::Gadget Parameter::CreateMySlider(int index, const std::string& text, int x, int y, gui::Gadget parent, int min,
                                      int max, int value, int /*variant*/) {
  ParameterState& s = Settings();
  const auto i = static_cast<std::size_t>(index);
  s.SliderCaptions[i] = Gadget(gui::Kind::Label, text + " ", {x - 150, y + 3, 150, 20}, parent, gui::kAlignRight);
  s.Sliders[i] = Gadget(gui::Kind::Stepper, "", {x, y, 32, 26}, parent);
  gui::SetRange(s.Sliders[i], min, max);
  gui::SetValue(s.Sliders[i], value);
  s.SliderValues[i] = Gadget(gui::Kind::Label, std::to_string(value), {x + 32, y + 1, 40, 26}, parent,
                             gui::kAlignCentre | gui::kSunken);
  return s.Sliders[i];
}

int Parameter::SelectComboBox(gui::Gadget list, const std::string& text) {
  const gui::Record* r = gui::Find(list);
  // An empty list is disabled and nothing is selected.
  if (!r || r->items.empty()) {
    gui::SetEnabled(list, false);
    return -1;
  }
  const auto found = std::find(r->items.begin(), r->items.end(), text);
  // A text that is not listed still selects the first item but returns -1, so callers can tell the
  // list shows a fallback.
  if (found == r->items.end()) {
    gui::Select(list, 0);
    return -1;
  }
  const int index = static_cast<int>(found - r->items.begin());
  gui::Select(list, index);
  return index;
}

void Parameter::FormLoad() {
  ParameterState& s = Settings();
  const std::int64_t start = sys::Millis();
  // The build flag and start time only feed the trace line below.
  const bool build = s.Window == gui::kNone;
  // Built once; every opening fills it again from the settings.
  if (build) Build();
  // The light and the monitor line start over on every opening, not only the first.
  ShowLight(0);
  gui::SetText(s.Labels[LABEL_MIDIERGEBNIS], "C=?   N=?   V=?");
  Form_Setup();
  // Every opening shows the general page first.
  ShowPage(PAN_ALLG);
  ShowOverMainWindow(s.Window);
  sys::Trace(std::string("settings: ") + (build ? "built and filled" : "filled") + " in " +
             std::to_string(sys::Millis() - start) + " ms");
  sys::Trace("ready: settings shown");
}

void Parameter::Form_Setup() {
  ParameterState& s = Settings();
  auto& but = s.Buttons;
  // Values that name nothing are shown as what is in force; the file keeps
  // them until the student chooses.
  const int language = StoredInt("Allgemein", "Sprache");
  // A stored language outside 0 to kLastOfferedLanguage is shown as the language in force, and the
  // file is not rewritten.
  gui::Select(s.Combos[COMB_SPRACHE], language >= 0 && language <= kLastOfferedLanguage ? language : LanguageIndex());

  Entry().InstrumentChoice = IniClass::ValueIn("", "Allgemein", "Instrument", 0, 1);
  SwitchOn(BUT_INST_KLAVIER + Entry().InstrumentChoice);
  SwitchOn(StoredInt("MIDI", "SignalOut") == 1 ? BUT_OUT_MIDI : BUT_OUT_AUDIO);
  switch (StoredInt("MIDI", "SignalIn")) {
    case 1: SwitchOn(BUT_IN_MIDI); break;
    case 2: SwitchOn(BUT_IN_AUDIO); break;
    default: SwitchOn(BUT_IN_TASTE); break;
  }
  gui::SetChecked(but[BUT_TONAN], StoredInt("MIDI", "TastaturTonAn") == 1);
  // MIDI is started before the port lists below are filled.
  MIDI::StartUp();

  Fill(s.Combos[COMB_MIDI_OUT], PortNames(&MIDI::ListOutDevices));
  SelectComboBox(s.Combos[COMB_MIDI_OUT], Stored("MIDI", "MidiOutDevice"));

  std::vector<std::string> programs;
  for (int i = 0; i <= kLastGmProgram; ++i)
    programs.push_back(IniClass::Lesen(Paths().ResourcePrefix + "Listen.Ini", "GM", std::to_string(i)));
  Fill(s.Combos[COMB_MIDI_GM], programs);
  // Find is dereferenced without a check; Fill has just run on this list.
  if (gui::Find(s.Combos[COMB_MIDI_GM])->items.empty()) {
    gui::SetEnabled(s.Combos[COMB_MIDI_GM], false);
  } else {
    const int program = StoredInt("MIDI", "MidiInstrument");
    const int count = static_cast<int>(gui::Find(s.Combos[COMB_MIDI_GM])->items.size());
    // A stored program outside the list shows program 0.
    gui::Select(s.Combos[COMB_MIDI_GM], program >= 0 && program < count ? program : 0);
  }

  Fill(s.Combos[COMB_AUDIO_GM], std::vector<std::string>(kAudioInstruments.begin(), kAudioInstruments.end()));
  SelectComboBox(s.Combos[COMB_AUDIO_GM], Stored("MIDI", "AudioInstrument"));

  const bool midiOutOn = gui::Checked(but[BUT_OUT_MIDI]);
  const bool noOutPort = gui::Find(s.Combos[COMB_MIDI_OUT])->items.empty();
  // MIDI OUT is disabled when no port is listed.
  gui::SetEnabled(but[BUT_OUT_MIDI], !noOutPort);
  // Without a port that opens, notes would go nowhere while "MIDI OUT" is shown.
  if (midiOutOn && (noOutPort || !MIDI::OutputReady())) FallBackToAudioOutput();

  const gui::Gadget audioOut = s.Combos[COMB_AUDIO_OUT];
  // Audio output names stop at the first empty one or at "NULL".
  Fill(audioOut, AudioOutputNames(), "NULL");
  if (gui::Find(audioOut)->items.empty()) {
    // The system offers no device: the list says so rather than stay blank.
    gui::SetItems(audioOut, {"{{No sound output}}"});
    gui::Select(audioOut, 0);
    gui::SetEnabled(audioOut, false);
  } else if (SelectComboBox(audioOut, Stored("MIDI", "AudioOutDevice")) < 0) {
    SelectComboBox(audioOut, AudioOutputInUse());
  }
  gui::SetText(s.Labels[LABEL_TESTTON], "");
  if (sys::TraceEnabled()) {
    std::string listed;
    for (const std::string& item : gui::Find(audioOut)->items) listed += (listed.empty() ? "" : "|") + item;
    sys::Trace(std::string("settings: audio outputs ") + (gui::Enabled(audioOut) ? "" : "(disabled) ") + listed);
  }

  Fill(s.Combos[COMB_MIDI_IN], PortNames(&MIDI::ListInDevices));
  SelectComboBox(s.Combos[COMB_MIDI_IN], Stored("MIDI", "MidiInDevice"));
  const bool noInPort = gui::Find(s.Combos[COMB_MIDI_IN])->items.empty();
  gui::SetEnabled(but[BUT_IN_MIDI], !noInPort);
  // A stored MIDI input with no port listed falls back to the keyboard, both on screen and in the
  // file.
  if (noInPort && gui::Checked(but[BUT_IN_MIDI])) {
    SwitchOn(BUT_IN_TASTE);
    Store("MIDI", "SignalIn", "0");
  }

  Fill(s.Combos[COMB_AUDIO_IN], AudioInputNames());
  SelectComboBox(s.Combos[COMB_AUDIO_IN], Stored("MIDI", "AudioInDevice"));
  // Without a capture device nothing can be sung in, as without a MIDI port.
  const bool noCapture = gui::Find(s.Combos[COMB_AUDIO_IN])->items.empty();
  gui::SetEnabled(but[BUT_IN_AUDIO], !noCapture);
  if (noCapture && gui::Checked(but[BUT_IN_AUDIO])) {
    SwitchOn(BUT_IN_TASTE);
    Store("MIDI", "SignalIn", "0");
    // This capture fallback also applies the input and says why; the MIDI fallback above does
    // neither.
    AudioInput::Apply();
    gui::SetText(s.Labels[LABEL_MIDIERGEBNIS], "{{AudioInNoDevice}}");
  }
  const AudioInSettings audioIn = AudioInput::StoredSettings();
  // The tolerance in cents becomes steps by integer division, so 12 ct shows as step 2.
  const int gate = GateStepOf(audioIn.GateDb), tolerance = audioIn.ToleranceCents / 5;
  gui::SetValue(s.Sliders[SLID_AUDIO_GATE], gate);
  gui::SetText(s.SliderValues[SLID_AUDIO_GATE], GateText(gate));
  gui::SetValue(s.Sliders[SLID_AUDIO_TOLERANCE], tolerance);
  gui::SetText(s.SliderValues[SLID_AUDIO_TOLERANCE], ToleranceText(tolerance));
  gui::SetChecked(but[BUT_AUDIO_OCTAVE], audioIn.OctaveFree);
  // -1 matches no meter level, so the first ShowAudioInput call always sets the meter.
  s.LevelShown = -1;
  // Chosen but not listening (the device or the detector failed at the
  // start): tried again, and otherwise the keyboard, with the reason.
  if (gui::Checked(but[BUT_IN_AUDIO]) && !AudioInput::IsOpen()) ApplyAudioInput();
}

void Parameter::ShowAudioInput() {
  ParameterState& s = Settings();
  const bool listening = AudioInput::IsOpen();
  // The level in dBFS is shifted up by 70 and clamped to 0..70. Example: -25 dB gives 45, while
  // -80 dB or no input gives 0.
  const int level =
      listening ? std::clamp(static_cast<int>(AudioInput::LevelDb()) + kMeterRangeDb, 0, kMeterRangeDb) : 0;
  // The meter is updated only when its value changes.
  if (level != s.LevelShown) {
    gui::SetValue(s.LevelMeter, level);
    s.LevelShown = level;
  }
  if (!listening) return;
  int state = s.MidiTestState;
  // Sound above the gate that is not held raises the light to at least 1.
  if (AudioInput::LevelDb() >= AudioInput::GateDb() && !AudioInput::Held()) state = std::max(state, 1);
  if (const std::optional<HeardNote> heard = AudioInput::TakeNote()) {
    state = 2;
    // Cents are rounded and always signed: 3.6 shows "+4 ct", -2.2 shows "-2 ct", and 0 shows "+0
    // ct".
    const int cents = static_cast<int>(std::lround(heard->Cents));
    gui::SetText(s.Labels[LABEL_MIDIERGEBNIS], " N= " + std::to_string(heard->Midi) + "   " + (cents >= 0 ? "+" : "") +
                                                   std::to_string(cents) + " ct");
  }
  // The state starts from MidiTestState and is only raised here, so the light never goes back down
  // until something resets it to 0.
  if (state != s.MidiTestState) ShowLight(state);
}

void Parameter::MeldeMidiMessage() {
  // Each call takes at most one message, so a burst is shown over several ticks.
  if (MIDI::IsAnyMessage() == 0) return;
  ParameterState& s = Settings();
  int state = std::max(s.MidiTestState, 1);
  const MidiMessageTyp m = MIDI::GetNextMessage();
  // Any message raises the light to at least 1. Only a note-on with a volume above 1 sets 2 and
  // shows the message, with the channel counted from 1.
  if (m.Typ == NOTE_ON_TYP && m.Volume > 1) {
    state = 2;
    gui::SetText(s.Labels[LABEL_MIDIERGEBNIS], " C= " + std::to_string(m.Kanal + 1) + "   N= " +
                                                   std::to_string(m.Note) + "   V= " + std::to_string(m.Volume));
  }
  ShowLight(state);
}

void Parameter::Event(const gui::Event& e) {
  ParameterState& s = Settings();
  // Only gadget actions matter here. The source is looked up in the toolbar, the buttons, the
  // lists and the steppers in turn, and e.data is passed on as that kind's value: the item, check
  // state, list index or stepper value.
  if (e.kind != gui::EventKind::GadgetAction) return;
  if (e.source == s.Toolbar) {
    ToolbarEvent(e.data);
  } else if (const int b = IndexIn(s.Buttons, e.source); b >= 0) {
    ButtonEvent(b, e.data);
  } else if (const int c = IndexIn(s.Combos, e.source); c >= 0) {
    ComboEvent(c, e.data);
  } else if (const int k = IndexIn(s.Sliders, e.source); k >= 0) {
    SliderEvent(k, e.data);
  }
}

}  // namespace zelvio

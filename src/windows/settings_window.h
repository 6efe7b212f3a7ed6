// SPDX-License-Identifier: GPL-3.0-or-later
// The settings window: language, input instrument, where notes are played
// (MIDI output port or audio output) with which program or sample
// instrument, where answers come from, a test tune and a live monitor of the
// MIDI input with a traffic light. Every choice is written to the settings
// file the moment it is made and takes effect at once; there is no cancel.
#pragma once

#include <array>
#include <memory>
#include <string>

#include "platform/draw/draw.h"
#include "platform/gui/gui.h"

namespace zelvio {

struct Parameter {
  // Pages and panels.
  static constexpr int PAN_ALLG = 0;
  static constexpr int PAN_MIDI_IN = 2;
  static constexpr int PAN_MIDI_OUT = 3;
  static constexpr int PAN_AMPEL = 8;
  static constexpr int PAN_EMPFANG = 9;
  static constexpr int PAN_TON = 10;
  static constexpr int PAN_SIG_IN = 11;
  static constexpr int PAN_SIG_OUT = 12;
  static constexpr int PAN_INSTRUM = 13;
  // Buttons.
  static constexpr int BUT_OK = 0;
  static constexpr int BUT_TONAN = 3;
  static constexpr int BUT_TESTTON = 5;
  static constexpr int BUT_INST_KLAVIER = 6;
  static constexpr int BUT_INST_MONO = 7;
  static constexpr int BUT_IN_AUDIO = 18;
  static constexpr int BUT_IN_MIDI = 19;
  static constexpr int BUT_IN_TASTE = 20;
  static constexpr int BUT_OUT_MIDI = 21;
  static constexpr int BUT_OUT_AUDIO = 22;
  static constexpr int BUT_AUDIO_OCTAVE = 23;  // any octave of a sung note counts
  // Steppers and labels.
  static constexpr int SLID_TON_KAN = 0;
  static constexpr int SLID_IN_KANAL = 1;
  static constexpr int SLID_AUDIO_GATE = 2;       // the audio input's noise gate, 5 dB a step
  static constexpr int SLID_AUDIO_TOLERANCE = 3;  // how far off a sung note may lie, 5 cents a step
  static constexpr int LABEL_KEIN = 0;
  static constexpr int LABEL_AKTIV = 1;
  static constexpr int LABEL_NOTEDA = 2;
  static constexpr int LABEL_MIDIERGEBNIS = 7;
  static constexpr int LABEL_AUDIO_LEVEL = 8;
  static constexpr int LABEL_TESTTON = 9;  // why the test tune is not heard, beside the Test button
  // Lists.
  static constexpr int COMB_MIDI_OUT = 0;
  static constexpr int COMB_AUDIO_OUT = 1;
  static constexpr int COMB_MIDI_IN = 2;
  static constexpr int COMB_AUDIO_IN = 3;
  static constexpr int COMB_MIDI_GM = 4;
  static constexpr int COMB_AUDIO_GM = 5;
  static constexpr int COMB_SPRACHE = 6;
  // The status nibble of a MIDI note-on.
  static constexpr int NOTE_ON_TYP = 9;

  // Shows the window, building it on the first call and filling it from
  // the settings file on every call.
  static void FormLoad();
  // A caption flush right beside a stepper, the stepper, and a label with its value.
  static gui::Gadget CreateMySlider(int index, const std::string& text, int x, int y, gui::Gadget parent, int min,
                                    int max, int value, int variant);
  // Fills the controls from the settings file.
  static void Form_Setup();
  // A caption flush right and a drop-down list to its right; returns the list.
  static gui::Gadget AddComboBox(const std::string& text, int x, int y, gui::Gadget parent);
  // The MIDI input monitor: takes one received message and shows the light.
  static void MeldeMidiMessage();
  // The audio input monitor: the level meter, and the light for what the
  // microphone hears (yellow a sound above the gate, green a note).
  static void ShowAudioInput();
  // An action of one of the window's gadgets.
  static void Event(const gui::Event& e);
  // Selects the first entry reading text and returns its index; entry 0 and
  // -1 when none does; disables an empty list and returns -1.
  static int SelectComboBox(gui::Gadget list, const std::string& text);
  // A trace hook; prints nothing.
  static void printOut(const std::string&) {}
};

struct ParameterState {
  gui::Gadget Window = gui::kNone;
  gui::Gadget Toolbar = gui::kNone;
  std::array<gui::Gadget, 30> Panels{};
  std::array<gui::Gadget, 30> Buttons{};
  std::array<gui::Gadget, 10> Combos{};
  std::array<gui::Gadget, 30> Labels{};
  std::array<gui::Gadget, 30> Sliders{};
  std::array<gui::Gadget, 30> SliderValues{};
  std::array<gui::Gadget, 30> SliderCaptions{};
  // Red, yellow, green.
  std::array<std::shared_ptr<draw::Image>, 3> TrafficLights;
  // 0 nothing received (red), 1 some message (yellow), 2 a note-on (green).
  int MidiTestState = 0;
  gui::Gadget LevelMeter = gui::kNone;  // the audio input's level
  int LevelShown = -1;                  // the meter's value last set
};
ParameterState& Settings();

// The sample instruments the audio output offers, as the settings store them.
inline constexpr std::array<const char*, 4> kAudioInstruments = {"Piano", "Orgel ", "Strings", "Flute"};
// The languages the list offers, in slot order.
inline constexpr std::array<const char*, 4> kLanguageNames = {"English", "Deutsch", "Czech", "New"};

}  // namespace zelvio

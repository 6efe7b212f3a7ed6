// SPDX-License-Identifier: GPL-3.0-or-later
// The settings values, read from a settings file of any bytes and applied
// as start-up applies them (language, output device and instrument, the
// MIDI ports, the audio input), then shown in the settings window, against
// devices of any names. Every value comes out as one the program offers:
// the language, the instrument, the audio input's gate and tolerance, the
// window's steppers within their ranges and its lists on an item or none;
// the audio input listens exactly when it is chosen and a device is there.
//
// Input: the settings file "\n--\n" the names of the MIDI ports, "\n--\n"
// the capture devices, "\n--\n" the audio output devices (one a line).
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/mdi.h"
#include "app/startup.h"
#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "entry/entry_state.h"
#include "fuzz_program.h"
#include "fuzz_support.h"
#include "platform/audio/audio.h"
#include "platform/audio/capture.h"
#include "platform/gui/gui.h"
#include "platform/midi/midi_ports.h"
#include "sound/audio_input.h"
#include "sound/midi.h"
#include "windows/secondary_window.h"
#include "windows/settings_window.h"

using namespace zelvio;
using fuzzing::Check;

namespace {

std::vector<std::string> midiPorts_, captureDevices_, outputDevices_;

bool Listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

template <typename Base>
class FakePort : public Base {
 public:
  unsigned PortCount() override { return static_cast<unsigned>(midiPorts_.size()); }
  std::string PortName(unsigned i) override { return i < midiPorts_.size() ? midiPorts_[i] : ""; }
  bool Open(unsigned i, const std::string&) override { return i < midiPorts_.size(); }
  void Close() override {}
  std::string Api() const override { return "fuzz"; }
};

class FakeOutput : public FakePort<midi::Output> {
 public:
  void Send(const midi::Bytes&) override {}
};

class FakeInput : public FakePort<midi::Input> {
 public:
  void IgnoreTypes(bool, bool, bool) override {}
  bool Next(midi::Bytes& message) override {
    message.clear();
    return false;
  }
};

class FakeMidi : public midi::System {
 public:
  std::unique_ptr<midi::Output> CreateOutput(const std::string&) override { return std::make_unique<FakeOutput>(); }
  std::unique_ptr<midi::Input> CreateInput(const std::string&, unsigned) override {
    return std::make_unique<FakeInput>();
  }
};

FakeMidi midi_;

class FakeStream : public audio::CaptureStream {
 public:
  explicit FakeStream(std::string name) : name_(std::move(name)) {}
  std::string DeviceName() const override { return name_; }
  int Rate() const override { return 44100; }

 private:
  std::string name_;
};

class FakeCapture : public audio::CaptureSystem {
 public:
  std::vector<std::string> Devices() override { return captureDevices_; }
  std::unique_ptr<audio::CaptureStream> Open(const std::string& name, int, audio::CaptureStream::Consumer) override {
    if (captureDevices_.empty() || (!name.empty() && !Listed(captureDevices_, name))) return nullptr;
    return std::make_unique<FakeStream>(name.empty() ? captureDevices_.front() : name);
  }
};

// An output device of the listed names (the default one when there is any),
// playing nowhere.
std::unique_ptr<audio::Backend> OpenOutput(const std::string& name) {
  if (outputDevices_.empty() || (!name.empty() && !Listed(outputDevices_, name))) return nullptr;
  return std::make_unique<audio::RecordingBackend>(name.empty() ? outputDevices_.front() : name, 16);
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  for (const std::string& line : streams::SplitLines(text))
    if (lines.size() < 8) lines.push_back(line);
  return lines;
}

void Start() {
  fuzzing::StartProgramOnce([] {
    setenv("ALSOFT_DRIVERS", "null", 1);  // OpenAL's own device list, when asked, has nothing of this machine
    InstallMidiSystem(&midi_);
    audio::SetCaptureSystem(std::make_shared<FakeCapture>());
    audio::SetBackendOpener(&OpenOutput);
  });
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  Start();
  const auto parts = fuzzing::Parts(data, size, 4);
  midiPorts_ = Lines(parts[1]);
  captureDevices_ = Lines(parts[2]);
  outputDevices_ = Lines(parts[3]);
  const std::string path = ApiClass::AppPfad() + IniClass::AppIniName();
  Check(streams::WriteBytes(path, parts[0]), "the input is written");
  IniClass::UpdateIniFile(path);

  // A start opens no device before it applies the settings.
  AudioInput::Close();
  // As start-up applies them. The samples are decoded again only when the
  // device or the instrument changed: decoding costs more than the rest.
  MDI::SwitchSprache(StoredLanguage());
  Check(LanguageIndex() >= 0 && LanguageIndex() <= kLastOfferedLanguage, "the language is one offered");
  static std::string lastSound = "\n";
  const std::string sound =
      IniClass::Lesen("", "MIDI", "AudioOutDevice") + '\n' + IniClass::Lesen("", "MIDI", "AudioInstrument");
  if (sound != lastSound) {
    lastSound = sound;
    App().SoundsLoaded = false;
    LoadSounds();
  }
  ReapplyMidiOutput();
  AudioInput::Apply();
  const bool chosen = IniClass::Value("", "MIDI", "SignalIn") == kSignalInAudio;
  Check(AudioInput::IsOpen() == (chosen && !captureDevices_.empty()), "the audio input listens when chosen and there");
  Check(AudioInput::IsOpen() || !chosen || !AudioInput::Problem().empty(), "when it cannot listen it says why");
  const AudioInSettings in = AudioInput::StoredSettings();
  Check(in.GateDb >= kGateDbMin && in.GateDb <= kGateDbMax, "the gate is one offered");
  Check(in.ToleranceCents >= kToleranceMin && in.ToleranceCents <= kToleranceMax, "the tolerance is one offered");
  MIDI::InputReady();

  Parameter::FormLoad();
  const ParameterState& s = Settings();
  Check(Entry().InstrumentChoice == 0 || Entry().InstrumentChoice == 1, "the instrument is one offered");
  for (const gui::Gadget g : s.Sliders)
    if (const gui::Record* r = g == gui::kNone ? nullptr : gui::Find(g))
      Check(r->value >= r->rangeMin && r->value <= r->rangeMax, "a stepper stands within its range");
  for (const gui::Gadget g : s.Combos)
    if (const gui::Record* r = g == gui::kNone ? nullptr : gui::Find(g))
      Check(r->selected >= -1 && r->selected < static_cast<int>(r->items.size()), "a list stands on an item or none");
  PaintShownWindows();
  HideAndReturn(s.Window);
  return 0;
}

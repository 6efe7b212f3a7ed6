// SPDX-License-Identifier: GPL-3.0-or-later
// Raw MIDI input bytes through the input path: a fake port hands them to the
// MIDI facade as the library would, and the program takes them as it runs
// (the fine tick, the tick, the settings window's monitor) with an exercise
// of each theme on the screen. Each poll moves exactly the messages the port
// let through, decoded, into the facade's ring (system real-time ones left
// out); nothing is left behind once the port is quiet.
//
// Input: one byte of settings, then the bytes from the keyboard's cable.
//   bit 0: the bytes come as the ALSA sequencer hands them (whole messages,
//          running status written out, real-time bytes on their own,
//          system exclusive whole) or, when set, as JACK hands them: raw
//          chunks, each a length byte and up to that many bytes, so that
//          truncated and run-together messages arrive as they are.
//   bits 1-2: the theme (intervals, chords, melodies, none).
//   bit 3: the settings window is open and its monitor takes the messages.
//   bits 4-7: messages arriving between two polls, less one.
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "app/mdi.h"
#include "config/ini.h"
#include "entry/monochord.h"
#include "exercises/exercise.h"
#include "fuzz_program.h"
#include "fuzz_support.h"
#include "platform/midi/midi_ports.h"
#include "sound/midi.h"
#include "windows/secondary_window.h"
#include "windows/settings_window.h"

using namespace zelvio;
using fuzzing::Check;

namespace {

// The library's side of one input port: what arrives, filtered as asked and
// queued up to the queue limit, as RtMidi does.
struct PortQueue {
  unsigned limit = 0;
  bool open = false;
  bool ignoreSysex = true, ignoreTiming = true, ignoreSensing = true;
  std::deque<midi::Bytes> queued;

  // Whether the message was queued.
  bool Arrive(const midi::Bytes& m) {
    if (!open || m.empty()) return false;
    const unsigned char status = m[0];
    if ((status == 0xF0 && ignoreSysex) || ((status == 0xF8 || status == 0xF1) && ignoreTiming) ||
        (status == 0xFE && ignoreSensing))
      return false;
    if (queued.size() >= limit) return false;
    queued.push_back(m);
    return true;
  }
};

PortQueue port_;

class FakeInput : public midi::Input {
 public:
  explicit FakeInput(unsigned limit) { port_.limit = limit; }
  unsigned PortCount() override { return 1; }
  std::string PortName(unsigned i) override { return i == 0 ? "Keys" : ""; }
  bool Open(unsigned i, const std::string&) override { return port_.open = i == 0; }
  void Close() override { port_.open = false; }
  std::string Api() const override { return "fuzz"; }
  void IgnoreTypes(bool sysex, bool timing, bool sensing) override {
    port_.ignoreSysex = sysex;
    port_.ignoreTiming = timing;
    port_.ignoreSensing = sensing;
  }
  bool Next(midi::Bytes& message) override {
    message.clear();
    if (!port_.open || port_.queued.empty()) return false;
    message = port_.queued.front();
    port_.queued.pop_front();
    return !message.empty();
  }
};

class FakeOutput : public midi::Output {
 public:
  unsigned PortCount() override { return 0; }
  std::string PortName(unsigned) override { return ""; }
  bool Open(unsigned, const std::string&) override { return false; }
  void Close() override {}
  std::string Api() const override { return "fuzz"; }
  void Send(const midi::Bytes&) override {}
};

class FakeSystem : public midi::System {
 public:
  std::unique_ptr<midi::Output> CreateOutput(const std::string&) override { return std::make_unique<FakeOutput>(); }
  std::unique_ptr<midi::Input> CreateInput(const std::string&, unsigned limit) override {
    return std::make_unique<FakeInput>(limit);
  }
};

FakeSystem system_;

// The data bytes that follow a status byte.
int DataBytes(unsigned char status) {
  if (status < 0xF0) return (status & 0xE0) == 0xC0 ? 1 : 2;
  switch (status) {
    case 0xF1:
    case 0xF3: return 1;
    case 0xF2: return 2;
    default: return 0;
  }
}

// A raw byte stream as the ALSA sequencer decodes it: whole messages, with
// running status written out; real-time bytes stand alone wherever they
// come; a system exclusive runs to its F7 (or is cut by the next status);
// stray data bytes and unfinished messages are dropped.
std::vector<midi::Bytes> AsSequencer(const std::string& raw) {
  std::vector<midi::Bytes> out;
  midi::Bytes pending, sysex;
  unsigned char running = 0;
  bool inSysex = false;
  for (const char ch : raw) {
    const auto b = static_cast<unsigned char>(ch);
    if (b >= 0xF8) {
      out.push_back({b});
      continue;
    }
    if (inSysex) {
      if (b < 0x80) {
        sysex.push_back(b);
        continue;
      }
      inSysex = false;
      if (b == 0xF7) {
        sysex.push_back(b);
        out.push_back(sysex);
        continue;
      }
      out.push_back(sysex);  // cut short by a status byte
    }
    if (b == 0xF0) {
      inSysex = true;
      sysex = {b};
      pending.clear();
      running = 0;
    } else if (b >= 0x80) {
      pending = {b};
      running = b < 0xF0 ? b : 0;  // system common messages end the running status
    } else if (!pending.empty()) {
      pending.push_back(b);
    } else if (running != 0) {
      pending = {running, b};
    }
    if (!pending.empty() && static_cast<int>(pending.size()) == DataBytes(pending[0]) + 1) {
      out.push_back(pending);
      pending.clear();
    }
  }
  return out;
}

// Raw chunks as JACK hands a port's events: a length byte, then that many
// bytes (fewer at the end); an empty chunk is no event.
std::vector<midi::Bytes> AsJack(const std::string& raw) {
  std::vector<midi::Bytes> out;
  size_t i = 0;
  while (i < raw.size()) {
    const size_t length = static_cast<unsigned char>(raw[i++]) % 8;
    const size_t end = std::min(raw.size(), i + length);
    if (end > i)
      out.emplace_back(raw.begin() + static_cast<std::ptrdiff_t>(i), raw.begin() + static_cast<std::ptrdiff_t>(end));
    i = end;
  }
  return out;
}

MidiMessageTyp Decoded(const midi::Bytes& m) {
  MidiMessageTyp d;
  d.Typ = m[0] / 16;
  d.Kanal = m[0] % 16;
  if (m.size() > 1) d.Note = m[1];
  if (m.size() > 2) d.Volume = m[2];
  return d;
}

bool Same(const MidiMessageTyp& a, const MidiMessageTyp& b) {
  return a.Typ == b.Typ && a.Kanal == b.Kanal && a.Note == b.Note && a.Volume == b.Volume;
}

void Start() {
  fuzzing::StartProgramOnce([] { InstallMidiSystem(&system_); });
  static const bool opened = [] {
    IniClass::Schreiben("", "MIDI", "SignalIn", "1");
    IniClass::Schreiben("", "MIDI", "MidiInDevice", "Keys");
    Check(MIDI::InAuf("Keys"), "the fake port opens");
    Parameter::FormLoad();  // built once; shown again by each input that asks for it
    HideAndReturn(Settings().Window);
    return true;
  }();
  (void)opened;
}

// One poll of the facade alone: what it moves into the ring is what the
// port let through, decoded, but the real-time messages.
void CheckedReceive() {
  std::vector<MidiMessageTyp> expected;
  for (const midi::Bytes& m : port_.queued)
    if (m[0] < 0xF8) expected.push_back(Decoded(m));
  const size_t before = static_cast<size_t>(MIDI::IsAnyMessage());
  MIDI::Receive();
  Check(static_cast<size_t>(MIDI::IsAnyMessage()) == before + expected.size(), "every message waiting is taken");
  const std::deque<MidiMessageTyp>& ring = Midi().MidiRing;
  for (size_t i = 0; i < expected.size(); ++i)
    Check(Same(ring[before + i], expected[i]), "a message is taken as it came");
  Check(port_.queued.empty(), "the port's queue is emptied");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  if (size == 0) return -1;
  Start();
  const unsigned settings = data[0];
  const std::string raw(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::vector<midi::Bytes> messages = (settings & 1) ? AsJack(raw) : AsSequencer(raw);
  const int theme = (settings >> 1) & 3;
  const bool monitor = (settings & 8) != 0;
  const size_t perPoll = (settings >> 4) + 1;

  constexpr int kThemes[] = {MDI::MENU_INTERVALL, MDI::MENU_AKKORD, MDI::MENU_MELODIE};
  if (theme < 3) MDI::MenuAction(kThemes[theme]);
  if (monitor) Parameter::FormLoad();
  Check(MIDI::InputOpen(), "the input port is open");

  size_t i = 0;
  int poll = 0;
  while (i < messages.size()) {
    for (size_t n = 0; n < perPoll && i < messages.size(); ++n) port_.Arrive(messages[i++]);
    // The three ways the program polls: the facade on its own (checked),
    // the fine tick and, less often (it draws a frame), the tick.
    const int way = poll++ % 8;
    if (way == 7) {
      fuzzing::Clock().Advance(20);
      TickUpdate();
    } else if (way % 2 == 1) {
      FineTickUpdate();
    } else {
      CheckedReceive();
    }
    Check(Midi().MidiRing.size() <= 4096, "the ring is bounded");
  }
  // Two more ticks, then the rest taken as a tick takes it (without
  // drawing): every call takes at least one message, and nothing is left.
  for (int n = 0; n < 2; ++n) {
    fuzzing::Clock().Advance(20);
    TickUpdate();
  }
  MIDI::Receive();
  Check(port_.queued.empty(), "the port's queue is emptied");
  while (const int waiting = MIDI::IsAnyMessage()) {
    if (SecondaryWindow* w = MidiTakingWindow())
      w->MidiMonitor();
    else
      MonoChord::CheckFromExternesMidi();
    Check(MIDI::IsAnyMessage() < waiting, "every call takes a message");
  }
  PaintShownWindows();

  if (monitor) HideAndReturn(Settings().Window);
  EndExercise();
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/midi.h"

#include "config/ini.h"
#include "platform/system/context.h"

namespace zelvio {
namespace {

constexpr int kNoObject = 0;
constexpr int kNoPorts = 1;
constexpr int kClosed = 2;
constexpr int kOpen = 3;
constexpr unsigned kInputQueueLimit = 100;
// The most messages one poll moves into MidiRing: far more than a player
// sends between two polls, and a flood cannot hold the program up.
constexpr int kMessagesPerPoll = 4 * kInputQueueLimit;
// What MidiRing holds at most: a device flooding the port with notes faster
// than they are entered costs no more memory; the oldest give way.
constexpr std::size_t kRingLimit = 4096;

struct FacadeWiring {
  midi::System* system = nullptr;
  std::function<void(const std::string&)> trace;
};

FacadeWiring& Wiring() { return sys::Context().Get<FacadeWiring>(); }

midi::System& PortSystem() {
  FacadeWiring& w = Wiring();
  return w.system ? *w.system : midi::RtMidiSystem();
}

void Trace(const std::string& line) {
  if (Wiring().trace) Wiring().trace(line);
}

unsigned char LowByte(int value) { return static_cast<unsigned char>(value & 0xFF); }

std::string PortNameOf(midi::Port* port, int state, int i) {
  if (!port || state < kClosed || i < 0) return "";
  if (static_cast<unsigned>(i) >= port->PortCount()) return "";
  return port->PortName(static_cast<unsigned>(i));
}

struct Opened {
  bool open = false;     // a port is open
  bool matched = false;  // it is the one named
};

// Steps 2-3 of opening a port by name. A port that refuses to open leaves
// the direction closed and marked as failed.
Opened OpenByName(midi::Port& port, int& state, bool& failed, const std::string& name, const std::string& ourName) {
  if (state == kOpen) {
    port.Close();
    state = kClosed;
  }
  if (state != kClosed) return {};
  const unsigned count = port.PortCount();
  unsigned chosen = 0;
  bool matched = false;
  for (unsigned i = 0; i < count; ++i) {
    const std::string found = port.PortName(i);
    Trace("MIDI port " + std::to_string(i) + ": " + found);
    if (found == name) {
      // With two ports of one name, the first one found is used.
      chosen = i;
      matched = true;
      break;
    }
  }
  failed = !port.Open(chosen, ourName);
  if (failed) {
    Trace("MIDI port " + std::to_string(chosen) + " does not open");
    return {};
  }
  state = kOpen;
  return {true, matched};
}

}  // namespace

MidiState& Midi() { return sys::Context().Get<MidiState>(); }

void InstallMidiSystem(midi::System* system) { Wiring().system = system; }

void SetMidiTrace(std::function<void(const std::string&)> trace) { Wiring().trace = std::move(trace); }

void MIDI::StartUp() {
  MidiState& m = Midi();
  if (m.MidiOutState == kNoObject) {
    m.MidiOut = PortSystem().CreateOutput("RtMidi Output Client");
    m.MidiOutState = kNoPorts;
    if (m.MidiOut && m.MidiOut->PortCount() > 0) m.MidiOutState = kClosed;
  }
  if (m.MidiInState == kNoObject) {
    m.MidiIn = PortSystem().CreateInput("RtMidi Input Client", kInputQueueLimit);
    m.MidiInState = kNoPorts;
    if (m.MidiIn && m.MidiIn->PortCount() > 0) m.MidiInState = kClosed;
  }
}

int MIDI::OutPortExists() {
  const MidiState& m = Midi();
  return m.MidiOut && m.MidiOut->PortCount() > 0 ? 1 : 0;
}

int MIDI::InPortExists() {
  const MidiState& m = Midi();
  return m.MidiIn && m.MidiIn->PortCount() > 0 ? 1 : 0;
}

std::string MIDI::ListOutDevices(int i) {
  MidiState& m = Midi();
  return PortNameOf(m.MidiOut.get(), m.MidiOutState, i);
}

std::string MIDI::ListInDevices(int i) {
  MidiState& m = Midi();
  return PortNameOf(m.MidiIn.get(), m.MidiInState, i);
}

bool MIDI::OutAuf(const std::string& name) {
  StartUp();
  MidiState& m = Midi();
  if (!m.MidiOut) return false;
  return OpenByName(*m.MidiOut, m.MidiOutState, m.OutFailed, name, "RtMidi Output").open;
}

bool MIDI::InAuf(const std::string& name) {
  StartUp();
  MidiState& m = Midi();
  if (!m.MidiIn) return false;
  const Opened opened = OpenByName(*m.MidiIn, m.MidiInState, m.InFailed, name, "RtMidi Input");
  // System exclusive, clock and active sensing are no answers: a keyboard
  // that sends clock sends dozens of them a second, and the port's queue
  // would have no room left for the notes.
  if (opened.open) m.MidiIn->IgnoreTypes(true, true, true);
  return opened.open;
}

bool MIDI::OutputReady() {
  MidiState& m = Midi();
  if (m.MidiOutState == kClosed && !m.OutFailed) OutAuf(IniClass::Lesen("", "MIDI", "MidiOutDevice"));
  return m.MidiOutState == kOpen;
}

void MIDI::SendNote(int channel, int note, int velocity) { Send({0x90 + channel - 1, note, velocity}); }

void MIDI::SendProgrammChange(int channel, int program) { Send({0xC0 + channel - 1, program, 0}); }

void MIDI::Send(const std::vector<int>& bytes) {
  MidiState& m = Midi();
  if (!OutputReady() || !m.MidiOut) return;
  midi::Bytes message;
  for (std::size_t i = 0; i < bytes.size() && i < 3; ++i) message.push_back(LowByte(bytes[i]));
  m.MidiOut->Send(message);
}

bool MIDI::InputOpen() { return Midi().MidiInState == kOpen && Midi().MidiIn; }

bool MIDI::InputReady() {
  MidiState& m = Midi();
  if (m.MidiInState == kClosed && !m.InFailed) InAuf(IniClass::Lesen("", "MIDI", "MidiInDevice"));
  return InputOpen();
}

void MIDI::Receive() {
  MidiState& m = Midi();
  if (!InputReady()) return;
  midi::Bytes bytes;
  for (int taken = 0; taken < kMessagesPerPoll && m.MidiIn->Next(bytes); ++taken) {
    // System real-time messages (clock, start, stop, active sensing, reset)
    // that a port let through carry no note.
    if (bytes[0] >= 0xF8) continue;
    MidiMessageTyp message;
    message.Typ = bytes[0] / 16;
    message.Kanal = bytes[0] % 16;
    if (bytes.size() > 1) message.Note = bytes[1];
    if (bytes.size() > 2) message.Volume = bytes[2];
    Trace("MIDI in: " + std::to_string(bytes[0]) + " " + std::to_string(message.Note) + " " +
          std::to_string(message.Volume));
    if (m.MidiRing.size() >= kRingLimit) m.MidiRing.pop_front();
    m.MidiRing.push_back(message);
  }
}

int MIDI::IsAnyMessage() { return static_cast<int>(Midi().MidiRing.size()); }

MidiMessageTyp MIDI::GetNextMessage() {
  MidiState& m = Midi();
  if (m.MidiRing.empty()) return {};
  MidiMessageTyp message = m.MidiRing.front();
  m.MidiRing.pop_front();
  return message;
}

}  // namespace zelvio

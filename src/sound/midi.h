// SPDX-License-Identifier: GPL-3.0-or-later
// The MIDI port facade: one output port for playing notes, one input port
// for answers from an external keyboard. Port objects are made lazily, ports
// are opened by name (falling back to the first port) on first use, and
// received messages wait in MidiRing until a consumer takes them. The input
// port drops system exclusive, clock and active sensing, and each poll takes
// all that waits there, so the port's queue never overflows.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/midi/midi_ports.h"

namespace zelvio {

// One received message.
struct MidiMessageTyp {
  int Typ = 0;     // high four bits of the status byte; 0 = no message
  int Kanal = 0;   // low four bits: the channel, 0..15
  int Note = 0;    // first data byte
  int Volume = 0;  // second data byte
};

struct MidiState {
  std::unique_ptr<midi::Output> MidiOut;
  std::unique_ptr<midi::Input> MidiIn;
  // Per direction: 0 no object, 1 object but no ports, 2 ports but none
  // open, 3 a port is open.
  int MidiOutState = 0;
  int MidiInState = 0;
  // The last attempt to open a port of that direction failed: notes are not
  // sent (and the port not tried again) until a port is opened by name.
  bool OutFailed = false;
  bool InFailed = false;
  std::deque<MidiMessageTyp> MidiRing;
};
MidiState& Midi();

class MIDI {
 public:
  // Creates the port objects that do not exist yet.
  static void StartUp();
  // 1 when the library reports at least one port of that direction.
  static int OutPortExists();
  static int InPortExists();
  // Name of port i, "" when the direction has no ports or i is out of range.
  static std::string ListOutDevices(int i);
  static std::string ListInDevices(int i);
  // Opens the port with this name (else port 0), closing an open one first.
  // Returns whether a port is open afterwards.
  static bool OutAuf(const std::string& name);
  static bool InAuf(const std::string& name);
  // Opens the stored output port unless one is open; whether one is open.
  static bool OutputReady();
  // Note-on (velocity 0 ends the note), channel counted from 1.
  static void SendNote(int channel, int note, int velocity);
  static void SendProgrammChange(int channel, int program);
  // Sends the first three bytes as one message, each reduced modulo 256.
  static void Send(const std::vector<int>& bytes);
  // Whether the input port is open.
  static bool InputOpen();
  // Opens the stored input port unless one is open (or the last try
  // failed); whether one is open.
  static bool InputReady();
  // Moves every message waiting at the input port into MidiRing (the
  // system real-time ones dropped), opening the stored port first when
  // none is open.
  static void Receive();
  // Messages waiting in MidiRing.
  static int IsAnyMessage();
  // Takes the oldest message, or one with Typ 0 when none waits.
  static MidiMessageTyp GetNextMessage();
};

// The MIDI system the facade creates its ports from (not owned; null
// restores RtMidi). Tests put a fake here.
void InstallMidiSystem(midi::System* system);

// Where the facade's diagnostic lines go; by default nowhere.
void SetMidiTrace(std::function<void(const std::string&)> trace);

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// MIDI ports: a thin layer over RtMidi that lists ports, opens one by index,
// sends and receives raw messages, and never lets an exception out.
//
// On Linux RtMidi's default API is the ALSA sequencer; when the machine has
// none it throws, so the port objects fall back to JACK, and with neither
// they simply offer no ports. The facade in src/sound works against the
// abstract classes here, so tests can put a fake system behind it.
#pragma once

#include <memory>
#include <string>
#include <vector>

namespace zelvio::midi {

using Bytes = std::vector<unsigned char>;

class Port {
 public:
  virtual ~Port() = default;
  // Number of ports of this direction the system offers right now.
  virtual unsigned PortCount() = 0;
  // The name of port i, "" when there is no such port.
  virtual std::string PortName(unsigned i) = 0;
  // Opens port i under our own port name; false when that failed.
  virtual bool Open(unsigned i, const std::string& portName) = 0;
  virtual void Close() = 0;
  // Which system serves the port ("alsa", "jack", "none", or a test's name).
  virtual std::string Api() const = 0;
};

class Output : public Port {
 public:
  // Sends one message as it stands.
  virtual void Send(const Bytes& message) = 0;
};

class Input : public Port {
 public:
  // Which message kinds the library drops (true = drop).
  virtual void IgnoreTypes(bool sysex, bool timing, bool sensing) = 0;
  // Takes the oldest queued message; false (and message empty) when none waits.
  virtual bool Next(Bytes& message) = 0;
};

// Makes the port objects of one MIDI system.
class System {
 public:
  virtual ~System() = default;
  virtual std::unique_ptr<Output> CreateOutput(const std::string& clientName) = 0;
  virtual std::unique_ptr<Input> CreateInput(const std::string& clientName, unsigned queueLimit) = 0;
};

// The machine's MIDI system through RtMidi.
System& RtMidiSystem();

}  // namespace zelvio::midi

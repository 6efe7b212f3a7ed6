// The RtMidi implementation of the port layer. Every library call is wrapped:
// RtMidi reports failures by throwing, and no MIDI system at all is a normal
// case for this program.
#include <rtmidi/RtMidi.h>

#include <exception>

#include "platform/midi/midi_ports.h"

namespace zelvio::midi {
namespace {

std::string ApiName(RtMidi::Api api) {
  switch (api) {
    case RtMidi::LINUX_ALSA: return "alsa";
    case RtMidi::UNIX_JACK: return "jack";
    case RtMidi::RTMIDI_DUMMY: return "none";
    default: return RtMidi::getApiName(api);
  }
}

// Creates a library object: the default API first, then JACK, which the
// default does not try once ALSA has thrown. Null when neither is there.
template <typename T, typename... Args>
std::unique_ptr<T> CreateWithFallback(const Args&... args) {
  for (RtMidi::Api api : {RtMidi::UNSPECIFIED, RtMidi::UNIX_JACK}) {
    try {
      return std::make_unique<T>(api, args...);
    } catch (const std::exception&) {
      // Try the next system.
    }
  }
  return nullptr;
}

template <typename Base, typename Lib>
class RtPort : public Base {
 public:
  explicit RtPort(std::unique_ptr<Lib> lib) : lib_(std::move(lib)) {}

  unsigned PortCount() override {
    if (!lib_) return 0;
    try {
      return lib_->getPortCount();
    } catch (const std::exception&) {
      return 0;
    }
  }
  std::string PortName(unsigned i) override {
    if (!lib_ || i >= PortCount()) return "";
    try {
      return lib_->getPortName(i);
    } catch (const std::exception&) {
      return "";
    }
  }
  bool Open(unsigned i, const std::string& portName) override {
    if (!lib_) return false;
    try {
      lib_->openPort(i, portName);
      return lib_->isPortOpen();
    } catch (const std::exception&) {
      return false;
    }
  }
  void Close() override {
    if (!lib_) return;
    try {
      lib_->closePort();
    } catch (const std::exception&) {
    }
  }
  std::string Api() const override {
    if (!lib_) return "none";
    try {
      return ApiName(lib_->getCurrentApi());
    } catch (const std::exception&) {
      return "none";
    }
  }

 protected:
  std::unique_ptr<Lib> lib_;
};

class RtOutput : public RtPort<Output, RtMidiOut> {
 public:
  using RtPort::RtPort;
  void Send(const Bytes& message) override {
    if (!lib_ || message.empty()) return;
    try {
      lib_->sendMessage(&message);
    } catch (const std::exception&) {
    }
  }
};

class RtInput : public RtPort<Input, RtMidiIn> {
 public:
  using RtPort::RtPort;
  void IgnoreTypes(bool sysex, bool timing, bool sensing) override {
    if (!lib_) return;
    try {
      lib_->ignoreTypes(sysex, timing, sensing);
    } catch (const std::exception&) {
    }
  }
  bool Next(Bytes& message) override {
    message.clear();
    if (!lib_) return false;
    try {
      lib_->getMessage(&message);
    } catch (const std::exception&) {
      message.clear();
    }
    return !message.empty();
  }
};

class RtSystem : public System {
 public:
  std::unique_ptr<Output> CreateOutput(const std::string& clientName) override {
    return std::make_unique<RtOutput>(CreateWithFallback<RtMidiOut>(clientName));
  }
  std::unique_ptr<Input> CreateInput(const std::string& clientName, unsigned queueLimit) override {
    return std::make_unique<RtInput>(CreateWithFallback<RtMidiIn>(clientName, queueLimit));
  }
};

}  // namespace

System& RtMidiSystem() {
  static RtSystem system;
  return system;
}

}  // namespace zelvio::midi

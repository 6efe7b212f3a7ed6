// SPDX-License-Identifier: GPL-3.0-or-later
// The RtMidi implementation of the port layer. Every library call is wrapped:
// RtMidi reports failures by throwing, and no MIDI system at all is a normal
// case for this program.
#include <dlfcn.h>
#include <rtmidi/RtMidi.h>

#include <cstdint>
#include <exception>
#include <iostream>

#include "platform/midi/midi_ports.h"
#include "platform/system/system.h"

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

// Without a JACK server every attempt to reach it (each port count) would
// print lines from libjack, and RtMidi's own warning, which its error
// callback below takes. A missing server is a normal case: libjack's lines
// are dropped from the first port object on. libjack is there whenever
// RtMidi was built with it; it is looked up, not linked.
void QuietJack(const char*) {}

void SilenceJack() {
  static const bool done = [] {
    for (const char* name : {"jack_set_error_function", "jack_set_info_function"})
      if (void* symbol = ::dlsym(RTLD_DEFAULT, name))
        reinterpret_cast<void (*)(void (*)(const char*))>(symbol)(&QuietJack);
    return true;
  }();
  (void)done;
}

// While a port object is made, before it can take an error callback,
// RtMidi prints what fails to std::cerr (and throws it, which is caught
// below) and alsa-lib prints that there is no sequencer: both write
// nowhere meanwhile, and as before afterwards.
void QuietAlsa(const char*, int, const char*, int, const char*, ...) {}

class QuietWhileMade {
 public:
  QuietWhileMade() : saved_(std::cerr.rdbuf(nullptr)) { SetAlsaHandler(&QuietAlsa); }
  ~QuietWhileMade() {
    SetAlsaHandler(nullptr);  // alsa-lib's own again
    std::cerr.rdbuf(saved_);
    std::cerr.clear();
  }
  QuietWhileMade(const QuietWhileMade&) = delete;
  QuietWhileMade& operator=(const QuietWhileMade&) = delete;

 private:
  using AlsaHandler = void (*)(const char*, int, const char*, int, const char*, ...);
  static void SetAlsaHandler(AlsaHandler handler) {
    if (void* symbol = ::dlsym(RTLD_DEFAULT, "snd_lib_error_set_handler"))
      reinterpret_cast<int (*)(AlsaHandler)>(symbol)(handler);
  }
  std::streambuf* saved_;
};

// RtMidi's warnings (a JACK server not running, a port vanished) would go
// to stderr; every failure is seen by the caller through the results.
void IgnoreLibraryMessage(RtMidiError::Type, const std::string&, void*) {}

// Creates a library object: the default API first, then JACK, which the
// default does not try once ALSA has thrown. Null when neither is there.
template <typename T, typename... Args>
std::unique_ptr<T> CreateWithFallback(const Args&... args) {
  SilenceJack();
  const QuietWhileMade quiet;
  for (RtMidi::Api api : {RtMidi::UNSPECIFIED, RtMidi::UNIX_JACK}) {
    try {
      auto lib = std::make_unique<T>(api, args...);
      // From here on the library reports its failures to this callback
      // instead of throwing them: the results say what failed.
      lib->setErrorCallback(&IgnoreLibraryMessage, nullptr);
      return lib;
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

  // With no ports (and so without a JACK server, which each count tries to
  // reach) the system is asked again at most once a second, however often
  // the program asks.
  unsigned PortCount() override {
    if (!lib_) return 0;
    const std::int64_t now = sys::Millis();
    if (lastCount_ == 0 && askedAt_ >= 0 && now - askedAt_ < kNoPortsRetryMs) return 0;
    askedAt_ = now;
    try {
      lastCount_ = lib_->getPortCount();
    } catch (const std::exception&) {
      lastCount_ = 0;
    }
    return lastCount_;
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
  static constexpr std::int64_t kNoPortsRetryMs = 1000;
  std::unique_ptr<Lib> lib_;
  unsigned lastCount_ = 0;
  std::int64_t askedAt_ = -1;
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

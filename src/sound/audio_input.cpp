// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/audio_input.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "config/ini.h"
#include "platform/audio/capture.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "sound/pitch_detector.h"

namespace zelvio {
namespace {

constexpr int kRate = 44100;
constexpr std::size_t kMaxWaiting = 32;  // notes heard and not taken; older ones are dropped
// After the program's sound the input must stay under the gate this long
// before anything is heard again; a room too loud for that is heard after
// the longest wait all the same.
constexpr double kQuietSeconds = 0.04;
constexpr double kLongestWaitSeconds = 1.5;

float BlockDb(const float* x, std::size_t n) {
  if (n == 0) return -120;
  double sum = 0;
  // As the detector takes them: what is no number is silence.
  for (std::size_t i = 0; i < n; ++i)
    if (std::isfinite(x[i])) sum += static_cast<double>(x[i]) * x[i];
  return static_cast<float>(20.0 * std::log10(std::max(std::sqrt(sum / static_cast<double>(n)), 1e-6)));
}

// The detector and what it heard, shared between the capture's worker
// (Consume) and the main thread (everything else).
class Listener {
 public:
  explicit Listener(float gateDb) : gate_(gateDb), detector_(Options(gateDb)) {}

  void Consume(const float* samples, std::size_t count) {
    const float gate = gate_.load();
    if (gate != detectorGate_) {
      detector_.SetGate(gate);
      detectorGate_ = gate;
    }
    const float db = BlockDb(samples, count);
    if (held_.load()) {
      level_ = db;
      waitForQuiet_ = true;
      quiet_ = waited_ = 0;
      return;
    }
    if (waitForQuiet_) {
      level_ = db;
      quiet_ = db < gate ? quiet_ + count : 0;
      waited_ += count;
      if (quiet_ < kQuietSeconds * kRate && waited_ < kLongestWaitSeconds * kRate) return;
      waitForQuiet_ = false;
      // What it heard of the program's sound is forgotten with it.
      detector_.Reset();
    }
    const std::vector<DetectedNote> notes = detector_.Feed(samples, count);
    level_ = detector_.LevelDb();
    if (notes.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const DetectedNote& n : notes) {
      heard_.push_back({n.Note, n.Cents, n.Refinement});
      if (heard_.size() > kMaxWaiting) heard_.pop_front();
    }
  }

  std::optional<HeardNote> Take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (heard_.empty()) return std::nullopt;
    HeardNote n = heard_.front();
    heard_.pop_front();
    return n;
  }
  void Drop() {
    std::lock_guard<std::mutex> lock(mutex_);
    heard_.clear();
  }
  float Level() const { return level_.load(); }
  float Gate() const { return gate_.load(); }
  void SetGate(float db) { gate_ = db; }
  void Hold(bool on) { held_ = on; }

 private:
  static PitchDetector::Options Options(float gateDb) {
    PitchDetector::Options o;
    o.SampleRate = kRate;
    o.GateDb = gateDb;
    o.Refinements = true;
    return o;
  }

  std::atomic<float> gate_;
  std::atomic<float> level_{-120};
  std::atomic<bool> held_{false};
  // The worker's own.
  PitchDetector detector_;
  float detectorGate_ = 0;
  bool waitForQuiet_ = false;
  std::size_t quiet_ = 0, waited_ = 0;

  std::mutex mutex_;
  std::deque<HeardNote> heard_;
};

struct AudioInputState {
  // The listener outlives the stream that feeds it: the stream is reset first.
  std::unique_ptr<Listener> listener;
  std::unique_ptr<audio::CaptureStream> stream;
  std::string problem;
  std::string openedAs;  // the device name it was asked to open
  bool lost = false;     // the device was lost: it is opened again when it is back
  std::string lostAs;    // the name it was asked to open by
  std::int64_t nextReopen = 0;
  std::int64_t holdUntil = 0;
  bool held = false;
};

AudioInputState& State() { return sys::Context().Get<AudioInputState>(); }

// A number of the settings, brought within what is offered; the fallback
// when it is missing or not a number.
int StoredNumber(const char* key, int fallback, int lo, int hi) {
  const std::string text = IniClass::Lesen("", "MIDI", key);
  char* end = nullptr;
  const long v = std::strtol(text.c_str(), &end, 10);
  if (end == text.c_str()) return fallback;
  return static_cast<int>(std::clamp<long>(v, lo, hi));
}

}  // namespace

AudioInSettings AudioInput::StoredSettings() {
  AudioInSettings s;
  s.GateDb = static_cast<float>(StoredNumber("AudioInGate", static_cast<int>(s.GateDb), kGateDbMin, kGateDbMax));
  s.ToleranceCents = StoredNumber("AudioInTolerance", s.ToleranceCents, kToleranceMin, kToleranceMax);
  s.OctaveFree = IniClass::Value("", "MIDI", "AudioInOctaveFree") == 1;
  return s;
}

void AudioInput::Apply() {
  if (IniClass::Value("", "MIDI", "SignalIn") != kSignalInAudio) {
    Close();
    State().problem.clear();
    State().lost = false;
    return;
  }
  const std::string device = IniClass::Lesen("", "MIDI", "AudioInDevice");
  if (IsOpen() && device == State().openedAs) {
    SetGate(StoredSettings().GateDb);
    return;
  }
  Open(device);
}

bool AudioInput::Open(const std::string& device) {
  Close();
  AudioInputState& s = State();
  s.problem.clear();
  if (s.lost) s.lostAs = device;  // the one to open again is the one asked for last
  std::string why;
  if (!PitchDetector::Available(&why)) {
    s.problem = "{{AudioInNoDetector}}";
    sys::Trace("audio in: no pitch detector (" + why + ")");
    return false;
  }
  auto listener = std::make_unique<Listener>(StoredSettings().GateDb);
  Listener* l = listener.get();
  auto consume = [l](const float* samples, std::size_t count) { l->Consume(samples, count); };
  std::unique_ptr<audio::CaptureStream> stream = audio::OpenCapture(device, kRate, consume);
  // A stored device that is gone: the system's default one rather than none.
  if (!stream && !device.empty()) stream = audio::OpenCapture("", kRate, consume);
  if (!stream) {
    s.problem = "{{AudioInNoDevice}}";
    sys::Trace("audio in: no capture device opens");
    return false;
  }
  s.listener = std::move(listener);
  s.stream = std::move(stream);
  s.openedAs = device;
  s.lost = false;
  if (s.held) s.listener->Hold(true);
  sys::Trace("audio in: listening on " + s.stream->DeviceName());
  return true;
}

void AudioInput::Close() {
  AudioInputState& s = State();
  s.stream.reset();
  s.listener.reset();
  s.openedAs.clear();
}

bool AudioInput::IsOpen() { return State().stream != nullptr; }

std::string AudioInput::DeviceName() { return IsOpen() ? State().stream->DeviceName() : ""; }

std::string AudioInput::Problem() { return State().problem; }

audio::DeviceChange AudioInput::CheckDevice(std::int64_t now) {
  AudioInputState& s = State();
  if (!s.lost) {
    if (!s.stream || !s.stream->Lost()) return audio::DeviceChange::None;
    sys::Trace("audio in: capture device lost (" + s.stream->DeviceName() + ")");
    const std::string device = s.openedAs;
    Close();
    s.lost = true;
    s.lostAs = device;
    s.problem = "{{AudioInLost}}";
    s.nextReopen = now + audio::kReopenEveryMs;
    return audio::DeviceChange::Lost;
  }
  if (now < s.nextReopen) return audio::DeviceChange::None;
  s.nextReopen = now + audio::kReopenEveryMs;
  if (!Open(s.lostAs)) {
    // Still away: the input keeps telling why it does not listen.
    if (s.problem == "{{AudioInNoDevice}}") s.problem = "{{AudioInLost}}";
    s.lost = s.problem == "{{AudioInLost}}";
    return audio::DeviceChange::None;
  }
  return audio::DeviceChange::Back;
}

std::optional<HeardNote> AudioInput::TakeNote() {
  AudioInputState& s = State();
  return s.listener ? s.listener->Take() : std::nullopt;
}

float AudioInput::LevelDb() {
  const Listener* l = State().listener.get();
  return l ? l->Level() : -120.0f;
}

void AudioInput::SetGate(float db) {
  if (Listener* l = State().listener.get()) l->SetGate(std::clamp(db, float{kGateDbMin}, float{kGateDbMax}));
}

float AudioInput::GateDb() {
  const Listener* l = State().listener.get();
  return l ? l->Gate() : AudioInSettings{}.GateDb;
}

void AudioInput::HoldUntil(std::int64_t until) {
  AudioInputState& s = State();
  s.holdUntil = s.held ? std::max(s.holdUntil, until) : until;
  s.held = true;
  if (s.listener) {
    s.listener->Hold(true);
    // Heard before the program began to sound, but taken only now: the
    // student sang over the question.
    s.listener->Drop();
  }
}

void AudioInput::Tick(std::int64_t now) {
  AudioInputState& s = State();
  if (!s.held || now < s.holdUntil) return;
  s.held = false;
  if (s.listener) s.listener->Hold(false);
}

bool AudioInput::Held() { return State().held; }

}  // namespace zelvio

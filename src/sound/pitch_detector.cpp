// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/pitch_detector.h"

#include <aubio/aubio.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <string>

namespace zelvio {

namespace {

// The analysis window is the power of two that first covers 40 ms: 2048
// samples at 44.1 and 48 kHz, 1024 at 22.05 kHz. 40 ms hold more than two
// periods of the lowest note (note 36, 65 Hz, 15 ms), which YIN needs, and
// a new note shows in the window's pitch once it fills about half of it
// (~23 ms). The hop is an eighth of the window (256 samples, 5.8 ms at
// 44.1 kHz): a pitch must then hold StableMs (40 ms, 7 hops), so a note is
// entered some 65-75 ms after the end of its attack, well under 100 ms.
constexpr double kWindowSeconds = 0.040;
constexpr std::size_t kHopsPerWindow = 8;

constexpr float kMinConfidence = 0.85f;    // YIN's confidence below which a frame holds no pitch
constexpr float kYinTolerance = 0.15f;     // YIN's threshold for the first dip
constexpr double kTolerance = 0.35;        // semitones a frame may lie off its run's median
constexpr double kOtherPitch = 0.6;        // semitones off the median that start a run of another pitch
constexpr int kMaxMisses = 3;              // frames without a fitting pitch before a run ends
constexpr int kOctaveHoldFrames = 4;       // frames an octave away refused before they count (~23 ms)
constexpr std::size_t kEstablished = 3;    // frames after which a run refuses octave jumps
constexpr double kHeldSwing = 0.75;        // semitones a held note's frames may swing off it (vibrato)
constexpr std::size_t kRunFrames = 64;     // frames kept for the median (~370 ms)
constexpr int kQuietHops = 3;              // hops below the gate that make a silence (~17 ms)
constexpr int kForgetMs = 250;             // a silence this long ends the note whatever follows
constexpr std::size_t kLevelHistory = 12;  // hops of level looked back on at an onset (~70 ms)
constexpr float kOnsetRiseDb = 6;          // an onset counts when the level rose this much within them
constexpr float kLegatoDropDb = 15;        // a pitch change this far below the note's peak is its decay
constexpr int kMinAttackGapMs = 100;       // an onset this soon after the last attack belongs to it
constexpr float kOnsetThreshold = 0.3f;    // aubio's peak picking threshold for "hfc"
constexpr float kMinInterOnsetMs = 50;

float HopDb(const float* x, std::size_t n) {
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += static_cast<double>(x[i]) * x[i];
  const double rms = std::sqrt(sum / static_cast<double>(n));
  return static_cast<float>(20.0 * std::log10(std::max(rms, 1e-6)));
}

}  // namespace

// aubio is loaded when the first detector is made, not linked: the
// library pulls in a hundred others (FFmpeg among them) that a student who
// never answers into a microphone should not pay for at every start.
namespace {

struct AubioApi {
  decltype(&::new_aubio_pitch) newPitch = nullptr;
  decltype(&::del_aubio_pitch) delPitch = nullptr;
  decltype(&::aubio_pitch_do) pitchDo = nullptr;
  decltype(&::aubio_pitch_set_unit) pitchSetUnit = nullptr;
  decltype(&::aubio_pitch_set_tolerance) pitchSetTolerance = nullptr;
  decltype(&::aubio_pitch_set_silence) pitchSetSilence = nullptr;
  decltype(&::aubio_pitch_get_confidence) pitchGetConfidence = nullptr;
  decltype(&::new_aubio_onset) newOnset = nullptr;
  decltype(&::del_aubio_onset) delOnset = nullptr;
  decltype(&::aubio_onset_do) onsetDo = nullptr;
  decltype(&::aubio_onset_set_threshold) onsetSetThreshold = nullptr;
  decltype(&::aubio_onset_set_minioi_ms) onsetSetMinioiMs = nullptr;
  decltype(&::aubio_onset_set_silence) onsetSetSilence = nullptr;
  decltype(&::aubio_onset_get_last) onsetGetLast = nullptr;
  decltype(&::new_fvec) newFvec = nullptr;
  decltype(&::del_fvec) delFvec = nullptr;
};

constexpr const char* kAubioLibraries[] = {"libaubio.so.5", "libaubio.so"};

struct AubioLoad {
  AubioApi api;
  bool ok = false;
  std::string error;
};

template <typename F>
bool Bind(void* lib, const char* name, F& out, std::string& error) {
  out = reinterpret_cast<F>(dlsym(lib, name));
  if (!out && error.empty()) error = std::string("libaubio lacks ") + name;
  return out != nullptr;
}

const AubioLoad& LoadAubio() {
  static AubioLoad load;
  static std::once_flag once;
  std::call_once(once, [] {
    void* lib = nullptr;
    for (const char* name : kAubioLibraries)
      if ((lib = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
    if (!lib) {
      const char* why = dlerror();
      load.error = why ? why : "libaubio.so.5 not found";
      return;
    }
    // Kept loaded for the rest of the run: detectors come and go.
    AubioApi& a = load.api;
    std::string& e = load.error;
    load.ok = Bind(lib, "new_aubio_pitch", a.newPitch, e) & Bind(lib, "del_aubio_pitch", a.delPitch, e) &
              Bind(lib, "aubio_pitch_do", a.pitchDo, e) & Bind(lib, "aubio_pitch_set_unit", a.pitchSetUnit, e) &
              Bind(lib, "aubio_pitch_set_tolerance", a.pitchSetTolerance, e) &
              Bind(lib, "aubio_pitch_set_silence", a.pitchSetSilence, e) &
              Bind(lib, "aubio_pitch_get_confidence", a.pitchGetConfidence, e) &
              Bind(lib, "new_aubio_onset", a.newOnset, e) & Bind(lib, "del_aubio_onset", a.delOnset, e) &
              Bind(lib, "aubio_onset_do", a.onsetDo, e) &
              Bind(lib, "aubio_onset_set_threshold", a.onsetSetThreshold, e) &
              Bind(lib, "aubio_onset_set_minioi_ms", a.onsetSetMinioiMs, e) &
              Bind(lib, "aubio_onset_set_silence", a.onsetSetSilence, e) &
              Bind(lib, "aubio_onset_get_last", a.onsetGetLast, e) & Bind(lib, "new_fvec", a.newFvec, e) &
              Bind(lib, "del_fvec", a.delFvec, e);
  });
  return load;
}

}  // namespace

bool PitchDetector::Available(std::string* why) {
  const AubioLoad& load = LoadAubio();
  if (!load.ok && why) *why = load.error;
  return load.ok;
}

// The pitch is aubio's "yinfast": plain YIN (the cumulative mean normalised
// difference) computed through the FFT. Its confidence (1 less the dip) is
// what separates a tone from noise. aubio 0.4.9's "yinfft" reports a
// confidence of 0 for every frame, and its spectral weighting reads a pure
// sine of note 40 more than a semitone sharp, so it is not used.
struct PitchDetector::Analysers {
  const AubioApi* api = nullptr;
  aubio_pitch_t* pitch = nullptr;
  aubio_onset_t* onset = nullptr;
  fvec_t* in = nullptr;
  fvec_t* pitchOut = nullptr;
  fvec_t* onsetOut = nullptr;

  Analysers(std::size_t window, std::size_t hop, int rate, float gateDb) {
    const AubioLoad& load = LoadAubio();
    if (!load.ok) return;
    api = &load.api;
    const AubioApi& a = *api;
    const auto w = static_cast<uint_t>(window), h = static_cast<uint_t>(hop), r = static_cast<uint_t>(rate);
    pitch = a.newPitch("yinfast", w, h, r);
    onset = a.newOnset("hfc", w, h, r);
    in = a.newFvec(h);
    pitchOut = a.newFvec(1);
    onsetOut = a.newFvec(1);
    if (!Ok()) return;
    a.pitchSetUnit(pitch, "midi");
    a.pitchSetTolerance(pitch, kYinTolerance);
    a.onsetSetThreshold(onset, kOnsetThreshold);
    a.onsetSetMinioiMs(onset, kMinInterOnsetMs);
    SetGate(gateDb);
  }
  ~Analysers() {
    if (!api) return;
    if (pitch) api->delPitch(pitch);
    if (onset) api->delOnset(onset);
    if (in) api->delFvec(in);
    if (pitchOut) api->delFvec(pitchOut);
    if (onsetOut) api->delFvec(onsetOut);
  }
  Analysers(const Analysers&) = delete;
  Analysers& operator=(const Analysers&) = delete;
  bool Ok() const { return api && pitch && onset && in && pitchOut && onsetOut; }
  void SetGate(float db) {
    if (pitch) api->pitchSetSilence(pitch, db);
    if (onset) api->onsetSetSilence(onset, db);
  }
};

PitchDetector::PitchDetector(Options o) : options_(o) {
  options_.SampleRate = std::max(options_.SampleRate, 8000);
  options_.StableMs = std::max(options_.StableMs, 0);
  window_ = 256;
  while (static_cast<double>(window_) < kWindowSeconds * options_.SampleRate) window_ *= 2;
  hop_ = window_ / kHopsPerWindow;
  hopIn_.assign(hop_, 0.0f);
  levels_.assign(kLevelHistory, -120.0f);
  runPitch_.reserve(kRunFrames);
  heldPitch_.reserve(kRunFrames);
  scratch_.reserve(kRunFrames);
  aubio_ = std::make_unique<Analysers>(window_, hop_, options_.SampleRate, options_.GateDb);
}

PitchDetector::~PitchDetector() = default;

void PitchDetector::SetGate(float db) {
  options_.GateDb = db;
  aubio_->SetGate(db);
}

void PitchDetector::Reset() {
  // aubio's pitch detector keeps its window and has no reset: make both anew.
  aubio_.reset();
  aubio_ = std::make_unique<Analysers>(window_, hop_, options_.SampleRate, options_.GateDb);
  ForgetStream();
}

void PitchDetector::ForgetStream() {
  filled_ = 0;
  hopsDone_ = 0;
  levelDb_ = -120;
  quietHops_ = 0;
  sounding_ = false;
  std::fill(levels_.begin(), levels_.end(), -120.0f);
  levelPos_ = 0;
  EndRun();
  current_ = -1;
  heldPitch_.clear();
  armed_ = false;
  armedAt_ = 0;
  currentPeakDb_ = -120;
}

std::vector<DetectedNote> PitchDetector::Feed(const float* samples, std::size_t count) {
  std::vector<DetectedNote> out;
  if (!aubio_->Ok()) return out;
  while (count > 0) {
    const std::size_t take = std::min(count, hop_ - filled_);
    // What is no number (a driver's garbage, an infinity) is silence here:
    // one NaN would stay in the analysis window and the level for a while.
    std::transform(samples, samples + take, hopIn_.begin() + static_cast<std::ptrdiff_t>(filled_),
                   [](float x) { return std::isfinite(x) ? x : 0.0f; });
    filled_ += take;
    samples += take;
    count -= take;
    if (filled_ == hop_) {
      AnalyseHop(out);
      filled_ = 0;
    }
  }
  return out;
}

void PitchDetector::StartRun(double midi, std::int64_t start) {
  runNote_ = static_cast<int>(std::lround(midi));
  runStart_ = std::max<std::int64_t>(start, 0);
  runPitch_.clear();
  runPitch_.push_back(midi);
  runMisses_ = 0;
  octaveFrames_ = 0;
}

void PitchDetector::EndRun() {
  runNote_ = -1;
  runPitch_.clear();
  runMisses_ = 0;
  octaveFrames_ = 0;
}

double PitchDetector::RunMedian() { return MedianOf(runPitch_); }

double PitchDetector::MedianOf(const std::vector<double>& pitches) {
  scratch_.assign(pitches.begin(), pitches.end());
  const auto mid = scratch_.begin() + static_cast<std::ptrdiff_t>(scratch_.size() / 2);
  std::nth_element(scratch_.begin(), mid, scratch_.end());
  return *mid;
}

void PitchDetector::AnalyseHop(std::vector<DetectedNote>& out) {
  Analysers& a = *aubio_;
  std::copy(hopIn_.begin(), hopIn_.end(), a.in->data);
  const std::int64_t hop = static_cast<std::int64_t>(hop_);
  const std::int64_t hopStart = hopsDone_ * hop;
  const std::int64_t hopEnd = hopStart + hop;
  ++hopsDone_;

  levelDb_ = HopDb(hopIn_.data(), hop_);
  float recentMinDb = levelDb_;
  for (float l : levels_) recentMinDb = std::min(recentMinDb, l);
  levels_[levelPos_] = levelDb_;
  levelPos_ = (levelPos_ + 1) % levels_.size();

  a.api->onsetDo(a.onset, a.in, a.onsetOut);
  const bool onsetFired = a.onsetOut->data[0] > 0;
  a.api->pitchDo(a.pitch, a.in, a.pitchOut);
  const double midi = a.pitchOut->data[0];
  const float confidence = a.api->pitchGetConfidence(a.pitch);

  // Silence: the level under the gate for a few hops. A note whose decay
  // hovers about the gate goes on when the level returns without a real
  // rise; after a longer silence, or with a rise, the next pitch is new.
  if (levelDb_ < options_.GateDb) {
    if (++quietHops_ >= kQuietHops && sounding_) {
      sounding_ = false;
      armed_ = false;
      EndRun();
    }
    if (!sounding_ && quietHops_ * hop >= static_cast<std::int64_t>(kForgetMs) * options_.SampleRate / 1000) {
      current_ = -1;
      heldPitch_.clear();
    }
  } else {
    quietHops_ = 0;
    if (!sounding_) {
      sounding_ = true;
      EndRun();
      if (current_ < 0 || levelDb_ - recentMinDb >= kOnsetRiseDb) {
        armed_ = true;
        armedAt_ = hopStart;
      }
    }
  }
  if (!sounding_) return;
  if (current_ >= 0) currentPeakDb_ = std::max(currentPeakDb_, levelDb_);

  // An onset inside a sounding stretch: a new attack if the level rose with
  // it (a vibrato or a breath in the tone fires the detector without one).
  // aubio counts its own samples from the stream start, like hopsDone_.
  const std::uint32_t aubioNow = static_cast<std::uint32_t>(hopsDone_ * hop);
  const std::uint32_t back = aubioNow - static_cast<std::uint32_t>(a.api->onsetGetLast(a.onset));
  const std::int64_t at = std::max<std::int64_t>(hopEnd - static_cast<std::int64_t>(back), 0);
  const std::int64_t minGap = static_cast<std::int64_t>(kMinAttackGapMs) * options_.SampleRate / 1000;
  if (onsetFired && levelDb_ - recentMinDb >= kOnsetRiseDb && at >= armedAt_ + minGap) {
    armed_ = true;
    armedAt_ = at;
    // A run that began before the attack holds the note before it.
    if (runNote_ >= 0 && runStart_ < at - hop) EndRun();
  }

  // This frame's pitch, if it has one worth reading.
  const bool voiced = midi > 0 && confidence >= kMinConfidence && midi >= options_.LowestNote - 0.5 &&
                      midi <= options_.HighestNote + 0.5;
  // The window ends with this hop; a pitch that shows in it began about half a window earlier.
  const std::int64_t frameStart = hopEnd - static_cast<std::int64_t>(window_ / 2);
  // A run holds frames near its median pitch, wherever that lies between
  // two semitones: a singer 40 cents sharp still holds a note, and is told
  // so by its cents.
  if (!voiced) {
    if (runNote_ >= 0 && ++runMisses_ > kMaxMisses) EndRun();
  } else if (runNote_ < 0) {
    StartRun(midi, frameStart);
    runFirstEnd_ = hopEnd;
  } else {
    const double median = RunMedian();
    if (std::abs(midi - median) <= kTolerance) {
      if (runPitch_.size() == kRunFrames) runPitch_.erase(runPitch_.begin());
      runPitch_.push_back(midi);
      runMisses_ = 0;
      octaveFrames_ = 0;
    } else if (runPitch_.size() >= kEstablished &&
               (std::abs(midi - median - 12) <= 0.5 || std::abs(midi - median + 12) <= 0.5)) {
      // YIN slips an octave for a frame or two, mostly on attacks and low
      // notes: refuse it unless it stays.
      if (octaveFrames_++ == 0) octaveStart_ = frameStart;
      if (octaveFrames_ > kOctaveHoldFrames) {
        StartRun(midi, octaveStart_);
        runFirstEnd_ = hopEnd - static_cast<std::int64_t>(kOctaveHoldFrames) * hop;
      }
    } else if (std::abs(midi - median) >= kOtherPitch) {
      StartRun(midi, frameStart);
      runFirstEnd_ = hopEnd;
    } else if (++runMisses_ > kMaxMisses) {
      EndRun();
    }
  }

  // The entered note goes on: its cents again over more of it, whatever
  // runs a vibrato's swing breaks it into, at a few lengths (the longest
  // kept last).
  if (options_.Refinements && voiced && current_ >= 0 && std::abs(midi - current_) <= kHeldSwing &&
      heldPitch_.size() < kRunFrames) {
    heldPitch_.push_back(midi);
    const std::size_t n = heldPitch_.size();
    if (n == 16 || n == 32 || n == kRunFrames) {
      DetectedNote d;
      d.Note = current_;
      d.Cents = std::clamp((MedianOf(heldPitch_) - current_) * 100.0, -50.0, 50.0);
      d.EntrySample = hopEnd;
      d.OnsetSample = runStart_;
      d.Refinement = true;
      out.push_back(d);
    }
  }

  // Entry: a run held long enough, of a new note or after a new attack.
  if (runNote_ < 0 || octaveFrames_ > 0) return;
  const std::int64_t stable = static_cast<std::int64_t>(options_.StableMs) * options_.SampleRate / 1000;
  if (hopEnd - runFirstEnd_ + hop < stable) return;
  const double median = RunMedian();
  const int note = static_cast<int>(std::lround(median));
  // Without a new attack the same note goes on, and so does one an octave
  // or two away: YIN locks onto the second partial of a tone whose
  // fundamental is weak (strings, low voices) for longer than any refusal.
  if (!armed_ && current_ >= 0 && (note - current_) % 12 == 0) return;
  if (!armed_ && current_ >= 0 && levelDb_ < currentPeakDb_ - kLegatoDropDb) return;
  if (note < options_.LowestNote || note > options_.HighestNote) return;
  DetectedNote d;
  d.Note = note;
  d.Cents = std::clamp((median - note) * 100.0, -50.0, 50.0);
  d.EntrySample = hopEnd;
  d.OnsetSample = std::min(armed_ ? armedAt_ : runStart_, hopEnd);
  out.push_back(d);
  current_ = note;
  heldPitch_ = runPitch_;
  armed_ = false;
  currentPeakDb_ = levelDb_;
}

}  // namespace zelvio

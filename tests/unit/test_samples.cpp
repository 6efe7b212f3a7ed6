// Checks the 148 instrument samples in assets/samples/: format, length, a
// quiet end, even loudness and, above all, that every file sounds the note
// its name promises (note n = MIDI note 48 + n, within 10 cents).
// The files are rendered by tools/samples/render_samples.sh.

#include <vorbis/vorbisfile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Instrument {
  const char* name;  // exactly as used in the file names ("Orgel " has a blank)
  long rate;
};

constexpr Instrument kInstruments[] = {
    {"Piano", 22050},
    {"Orgel ", 44100},
    {"Strings", 44100},
    {"Flute", 44100},
};
constexpr int kNotes = 37;

// What the render script aims for; the checks leave room for the codec.
constexpr double kMinSeconds = 1.1;
constexpr double kMaxSeconds = 1.9;
constexpr double kLoudnessSeconds = 0.7;  // span whose RMS is matched
constexpr double kTargetRmsDb = -23.0;    // dBFS, leaves the piano attacks headroom
constexpr double kRmsToleranceDb = 0.5;
constexpr double kTailQuietDb = -50.0;  // last 20 ms against the loudness span
constexpr double kMaxCents = 10.0;

std::string SamplePath(const std::string& file) { return std::string(ZELVIO_SOURCE_DIR) + "/assets/samples/" + file; }

std::string FileName(const Instrument& inst, int note) {
  return std::string(inst.name) + std::to_string(note) + ".ogg";
}

double ExpectedHz(int note) { return 440.0 * std::pow(2.0, (48 + note - 69) / 12.0); }

double Cents(double measured, double expected) { return 1200.0 * std::log2(measured / expected); }

struct Pcm {
  bool ok = false;
  int channels = 0;
  long rate = 0;
  std::vector<std::vector<float>> data;  // one vector per channel

  size_t Frames() const { return data.empty() ? 0 : data[0].size(); }
  double Seconds() const { return rate ? double(Frames()) / rate : 0.0; }

  std::vector<float> Mono() const {
    std::vector<float> m(Frames(), 0.0f);
    for (const auto& ch : data)
      for (size_t i = 0; i < m.size(); ++i) m[i] += ch[i] / channels;
    return m;
  }

  // RMS over all channels of frames [from, from + count), in dBFS.
  double RmsDb(size_t from, size_t count) const {
    from = std::min(from, Frames());
    count = std::min(count, Frames() - from);
    double sum = 0.0;
    for (const auto& ch : data)
      for (size_t i = from; i < from + count; ++i) sum += double(ch[i]) * ch[i];
    const double n = double(count) * std::max(channels, 1);
    return 10.0 * std::log10(std::max(sum / std::max(n, 1.0), 1e-20));
  }
};

Pcm Decode(const std::string& path) {
  Pcm pcm;
  OggVorbis_File vf;
  if (ov_fopen(path.c_str(), &vf) != 0) return pcm;
  const vorbis_info* info = ov_info(&vf, -1);
  pcm.channels = info->channels;
  pcm.rate = info->rate;
  pcm.data.resize(pcm.channels);
  int section = 0;
  for (;;) {
    float** buf = nullptr;
    const long n = ov_read_float(&vf, &buf, 4096, &section);
    if (n < 0) {
      ov_clear(&vf);
      return pcm;  // corrupt stream: ok stays false
    }
    if (n == 0) break;
    for (int c = 0; c < pcm.channels; ++c) pcm.data[c].insert(pcm.data[c].end(), buf[c], buf[c] + n);
  }
  ov_clear(&vf);
  pcm.ok = true;
  return pcm;
}

// Fundamental frequency of x[start, start + length) by YIN: the cumulative
// mean normalised difference function over lags for fmin..fmax, the first
// dip below a threshold (else the deepest dip), refined by a parabola.
// The first-dip rule is what keeps it from jumping to an octave below.
double EstimatePitch(const std::vector<float>& x, double rate, size_t start, size_t length, double fmin, double fmax) {
  const size_t tauMin = std::max<size_t>(2, size_t(std::floor(rate / fmax)));
  const size_t tauMax = size_t(std::ceil(rate / fmin)) + 1;
  if (start + length + tauMax + 1 > x.size()) return 0.0;

  std::vector<double> d(tauMax + 2, 0.0);
  for (size_t tau = 1; tau <= tauMax + 1; ++tau) {
    double s = 0.0;
    const float* a = x.data() + start;
    const float* b = a + tau;
    for (size_t j = 0; j < length; ++j) {
      const double diff = double(a[j]) - b[j];
      s += diff * diff;
    }
    d[tau] = s;
  }
  std::vector<double> cmnd(tauMax + 2, 1.0);
  double running = 0.0;
  for (size_t tau = 1; tau <= tauMax + 1; ++tau) {
    running += d[tau];
    cmnd[tau] = running > 0.0 ? d[tau] * tau / running : 1.0;
  }

  constexpr double kThreshold = 0.15;
  size_t best = 0;
  for (size_t tau = tauMin; tau <= tauMax; ++tau) {
    if (cmnd[tau] < kThreshold) {
      while (tau + 1 <= tauMax && cmnd[tau + 1] < cmnd[tau]) ++tau;
      best = tau;
      break;
    }
  }
  if (best == 0) {
    best = tauMin;
    for (size_t tau = tauMin; tau <= tauMax; ++tau)
      if (cmnd[tau] < cmnd[best]) best = tau;
  }

  double shift = 0.0;
  const double y0 = cmnd[best - 1], y1 = cmnd[best], y2 = cmnd[best + 1];
  const double denom = y0 - 2.0 * y1 + y2;
  if (denom > 0.0) shift = std::clamp(0.5 * (y0 - y2) / denom, -0.5, 0.5);
  return rate / (double(best) + shift);
}

// Power spectrum of the Hann-windowed x[start, start + length), zero-padded
// to at least twice its length so that a spectral line falls every 0.4 bin
// or closer. Returns the power per line; line k lies at k * rate / size.
std::vector<double> PowerSpectrum(const std::vector<float>& x, size_t start, size_t length, size_t* size) {
  size_t n = 1;
  while (n < 2 * length) n <<= 1;
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < length; ++i)
    a[i] = x[start + i] * (0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(length - 1)));
  // Iterative radix-2 FFT.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2.0 * kPi / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1.0;
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
  std::vector<double> power(n / 2);
  for (size_t k = 0; k < n / 2; ++k) power[k] = std::norm(a[k]);
  *size = n;
  return power;
}

// The fundamental near hz: the strongest spectral peak within 5 % of hz,
// then the power-weighted mean frequency within 60 cents of it, re-centred
// until it settles. YIN's period leans towards the upper partials, which on
// a piano run sharp of the fundamental; the first partial itself does not.
// The mean rather than the peak, because several notes are layered from
// slightly detuned samples (chorused strings, piano unisons) and swing with
// vibrato: their peak jumps between the layers, their mean does not.
double FundamentalNear(const std::vector<float>& x, double rate, size_t start, size_t length, double hz) {
  size_t n = 0;
  const std::vector<double> power = PowerSpectrum(x, start, length, &n);
  const double line = rate / double(n);
  auto index = [&](double f) { return std::clamp<long>(long(std::lround(f / line)), 1, long(power.size()) - 1); };
  long peak = index(hz * 0.95);
  for (long k = peak; k <= index(hz * 1.05); ++k)
    if (power[k] > power[peak]) peak = k;

  // At least three bins either side, the width of the window's main lobe.
  const double minHalf = 3.0 * rate / double(length);
  double centre = double(peak) * line;
  for (int round = 0; round < 4; ++round) {
    const double half = std::max(minHalf, centre * (std::pow(2.0, 60.0 / 1200.0) - 1.0));
    double sum = 0.0, weighted = 0.0;
    for (long k = index(centre - half); k <= index(centre + half); ++k) {
      sum += power[k];
      weighted += power[k] * double(k) * line;
    }
    if (sum <= 0.0) return 0.0;
    centre = weighted / sum;
  }
  return centre;
}

// The stretch the pitch is measured on: after every instrument's attack
// (the strings swell in slowly), before any release.
constexpr double kSteadyFrom = 0.25, kSteadyTo = 0.85;  // seconds

// YIN finds the period; its search range spans more than an octave either
// side of the note, so a file an octave off is measured as such instead of
// being pulled back. The spectrum then gives the fundamental near it.
double PitchAround(const std::vector<float>& mono, long rate, double expected) {
  const size_t from = size_t(kSteadyFrom * rate);
  const size_t to = std::min(mono.size(), size_t(kSteadyTo * rate));
  if (to < from + size_t(0.4 * rate)) return 0.0;
  // A third of a second is plenty for the period and keeps YIN cheap.
  const double coarse = EstimatePitch(mono, double(rate), from, size_t(0.3 * rate), expected / 2.5, expected * 2.5);
  if (coarse <= 0.0) return 0.0;
  return FundamentalNear(mono, double(rate), from, to - from, coarse);
}

// Reads mono at a different speed: ratio 2 sounds an octave higher.
std::vector<float> Resample(const std::vector<float>& x, double ratio) {
  std::vector<float> y;
  for (double pos = 0.0; pos + 1.0 < double(x.size()); pos += ratio) {
    const size_t i = size_t(pos);
    const double f = pos - double(i);
    y.push_back(float(x[i] * (1.0 - f) + x[i + 1] * f));
  }
  return y;
}

// ---------------------------------------------------------------------------
// The estimator itself, on tones whose pitch is known exactly.

struct ToneCase {
  double hz;
  double rate;
  std::vector<double> harmonics;  // amplitude of harmonic 1, 2, 3, ...
  double decayPerSecond;          // exponential amplitude decay
};

std::vector<float> Tone(const ToneCase& c, double seconds) {
  std::vector<float> x(size_t(seconds * c.rate));
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / c.rate;
    double v = 0.0;
    for (size_t h = 0; h < c.harmonics.size(); ++h)
      v += c.harmonics[h] * std::sin(2.0 * kPi * c.hz * double(h + 1) * t + 0.7 * double(h));
    x[i] = float(0.2 * v * std::exp(-c.decayPerSecond * t));
  }
  return x;
}

TEST(SamplePitchEstimator, FindsTheFundamentalOfKnownTones) {
  const ToneCase cases[] = {
      // lowest and highest notes, both rates
      {ExpectedHz(0), 44100, {1.0, 0.5, 0.3}, 0.0},
      {ExpectedHz(36), 44100, {1.0, 0.5, 0.3}, 0.0},
      {ExpectedHz(0), 22050, {1.0, 0.4, 0.2, 0.1}, 2.0},
      {ExpectedHz(36), 22050, {1.0, 0.4, 0.2, 0.1}, 2.0},
      // second harmonic stronger than the fundamental (low flute, organ)
      {ExpectedHz(5), 44100, {0.4, 1.0, 0.3, 0.2}, 0.0},
      // odd harmonics only (clarinet-like), 7 cents off the grid
      {ExpectedHz(17) * 1.004, 44100, {1.0, 0.0, 0.5, 0.0, 0.3}, 0.0},
      // a pure sine, 9 cents flat
      {ExpectedHz(29) * 0.995, 22050, {1.0}, 0.0},
      // fast piano-like decay at the top
      {ExpectedHz(33), 22050, {1.0, 0.6, 0.4, 0.2}, 4.0},
  };
  for (const ToneCase& c : cases) {
    const std::vector<float> x = Tone(c, 1.5);
    const double hz = PitchAround(x, long(c.rate), c.hz);
    EXPECT_NEAR(Cents(hz, c.hz), 0.0, 0.5) << c.hz << " Hz at " << c.rate;
  }
}

// A file that holds the wrong note must fail the pitch check, whether it is a
// semitone or an octave off: shift real samples and check how far the
// measurement moves.
TEST(SamplePitchEstimator, TellsRealSamplesAwayFromShiftedOnes) {
  const struct {
    const char* name;
    int note;
  } files[] = {{"Piano", 0}, {"Piano", 30}, {"Orgel ", 12}, {"Strings", 20}, {"Flute", 3}};
  const double shifts[] = {-12.0, -1.0, 1.0, 12.0};  // semitones
  for (const auto& f : files) {
    const Instrument& inst = *std::find_if(std::begin(kInstruments), std::end(kInstruments),
                                           [&](const Instrument& i) { return std::string(i.name) == f.name; });
    const Pcm pcm = Decode(SamplePath(FileName(inst, f.note)));
    ASSERT_TRUE(pcm.ok) << FileName(inst, f.note);
    const std::vector<float> mono = pcm.Mono();
    const double expected = ExpectedHz(f.note);
    const double unshifted = Cents(PitchAround(mono, pcm.rate, expected), expected);
    ASSERT_NEAR(unshifted, 0.0, kMaxCents) << FileName(inst, f.note);
    for (double semis : shifts) {
      const std::vector<float> shifted = Resample(mono, std::pow(2.0, semis / 12.0));
      const double cents = Cents(PitchAround(shifted, pcm.rate, expected), expected);
      // The shifted copy is measured on another stretch of the note (vibrato,
      // beating unisons), so allow some slack; a wrong shift is 100 cents away.
      EXPECT_NEAR(cents - unshifted, semis * 100.0, 30.0)
          << FileName(inst, f.note) << " shifted by " << semis << " semitones";
      EXPECT_GT(std::abs(cents), 5.0 * kMaxCents);
    }
  }
}

// ---------------------------------------------------------------------------
// Every sample file.

using SampleParam = std::tuple<int, int>;  // instrument index, note

class SampleFile : public ::testing::TestWithParam<SampleParam> {};

TEST_P(SampleFile, IsTheRightNoteAndEndsByItself) {
  const Instrument& inst = kInstruments[std::get<0>(GetParam())];
  const int note = std::get<1>(GetParam());
  const std::string file = FileName(inst, note);

  const Pcm pcm = Decode(SamplePath(file));
  ASSERT_TRUE(pcm.ok) << "cannot decode " << file;

  EXPECT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.rate, inst.rate);
  ASSERT_GE(pcm.Seconds(), kMinSeconds);
  EXPECT_LE(pcm.Seconds(), kMaxSeconds);

  const size_t head = size_t(kLoudnessSeconds * pcm.rate);
  const size_t tail = size_t(0.02 * pcm.rate);
  const double headDb = pcm.RmsDb(0, head);
  const double tailDb = pcm.RmsDb(pcm.Frames() - tail, tail);
  EXPECT_NEAR(headDb, kTargetRmsDb, kRmsToleranceDb) << "loudness of the first " << kLoudnessSeconds << " s";
  EXPECT_LT(tailDb - headDb, kTailQuietDb) << "last 20 ms not faded out";
  for (const auto& ch : pcm.data) {
    EXPECT_LT(std::abs(ch.back()), 0.002f) << "click at the end";
    float peak = 0.0f;
    for (float v : ch) peak = std::max(peak, std::abs(v));
    EXPECT_LT(peak, 0.95f) << "clipped";
  }

  const double expected = ExpectedHz(note);
  const double hz = PitchAround(pcm.Mono(), pcm.rate, expected);
  const double cents = Cents(hz, expected);
  RecordProperty("cents", std::to_string(cents));
  RecordProperty("head_db", std::to_string(headDb));
  RecordProperty("tail_db", std::to_string(tailDb));
  RecordProperty("seconds", std::to_string(pcm.Seconds()));
  EXPECT_NEAR(cents, 0.0, kMaxCents) << file << ": measured " << hz << " Hz, expected " << expected << " Hz";
}

INSTANTIATE_TEST_SUITE_P(AllInstruments, SampleFile,
                         ::testing::Combine(::testing::Range(0, int(std::size(kInstruments))),
                                            ::testing::Range(0, kNotes)),
                         [](const ::testing::TestParamInfo<SampleParam>& info) {
                           std::string name = kInstruments[std::get<0>(info.param)].name;
                           name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                           return name + std::to_string(std::get<1>(info.param));
                         });

// A misnamed file ("Orgel0.ogg" without the blank, a leading zero) would be
// ignored by the loader and leave a silent key; nothing else may lie there.
TEST(SampleFolder, HoldsOnlyTheExpectedFileNames) {
  std::set<std::string> expected;
  for (const Instrument& inst : kInstruments)
    for (int n = 0; n < kNotes; ++n) expected.insert(FileName(inst, n));

  std::set<std::string> found;
  for (const auto& e : std::filesystem::directory_iterator(SamplePath("")))
    if (e.path().extension() == ".ogg") found.insert(e.path().filename().string());

  std::vector<std::string> missing, extra;
  std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(), std::back_inserter(missing));
  std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(), std::back_inserter(extra));
  EXPECT_TRUE(missing.empty()) << "missing, e.g. " << (missing.empty() ? "" : missing[0]);
  EXPECT_TRUE(extra.empty()) << "unexpected, e.g. " << (extra.empty() ? "" : extra[0]);
}

}  // namespace

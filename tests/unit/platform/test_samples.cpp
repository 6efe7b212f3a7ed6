// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the 148 instrument samples in assets/samples/: format, length, a
// quiet end, even loudness, that every file sounds the note its name promises
// (note n = MIDI note 48 + n) by each of the three pitch estimators of
// sample_analysis.h, that its channels survive being summed to mono, that
// neighbouring notes are equally loud in mono, and that its attack is heard
// on the beat. The files are rendered by tools/samples/render_samples.sh;
// zelvio_sample_check prints the same measurements as a table.

#include <gtest/gtest.h>

#include "sample_analysis.h"
#include "sample_file.h"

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

namespace an = zelvio::analysis;
constexpr double kPi = an::kPi;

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

std::string SamplePath(const std::string& file) { return std::string(ZELVIO_SOURCE_DIR) + "/assets/samples/" + file; }

std::string FileName(const Instrument& inst, int note) {
  return std::string(inst.name) + std::to_string(note) + ".ogg";
}

double ExpectedHz(int note) { return an::MidiHz(48 + note); }

// A decoded file with what the checks below read from it.
struct Pcm : an::SampleFile {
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

Pcm Decode(const std::string& path) { return Pcm{an::ReadSampleFile(path)}; }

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

TEST(SamplePitchEstimator, AllThreeFindTheFundamentalOfKnownTones) {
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
    const double grid = ExpectedHz(int(std::lround(12.0 * std::log2(c.hz / ExpectedHz(0)))));
    const an::PitchReading r = an::MeasurePitch(x, c.rate, grid);
    const double truth = an::Cents(c.hz, grid);
    EXPECT_NEAR(r.peakCents, truth, 0.5) << c.hz << " Hz at " << c.rate;
    EXPECT_NEAR(r.harmonicCents, truth, 0.5) << c.hz << " Hz at " << c.rate;
    // YIN interpolates between lags: at 22050 Hz the top notes' period is
    // only 21 samples long, so it reads a few cents less exactly.
    EXPECT_NEAR(r.yinCents, truth, 3.0) << c.hz << " Hz at " << c.rate;
  }
}

// A note layered from a louder copy 20 cents flat and a softer one 25 cents
// sharp: its power-weighted mean lies near the note, but what is heard (and
// what the peak shows) is 20 cents flat. Such a file must fail.
TEST(SamplePitchEstimator, ThePeakCatchesADetunedLayerThatAMeanHides) {
  const double hz = ExpectedHz(15);
  const double rate = 44100;
  std::vector<float> x(size_t(1.5 * rate));
  const double flat = hz * std::pow(2.0, -20.0 / 1200.0), sharp = hz * std::pow(2.0, 25.0 / 1200.0);
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / rate;
    double v = 0.0;
    for (int h = 1; h <= 4; ++h)
      v += (1.0 / h) * (std::sin(2 * kPi * flat * h * t) + 0.75 * std::sin(2 * kPi * sharp * h * t + 1.0));
    x[i] = float(0.1 * v);
  }
  const an::PitchReading r = an::MeasurePitch(x, rate, hz);
  EXPECT_NEAR(r.peakCents, -20.0, 3.0);
  EXPECT_GT(std::abs(r.peakCents), an::kMaxPeakCents);
}

// The peak search between bounds the caller sets (the end-to-end checks set
// their own): it finds the tone inside them, never a louder one just outside,
// keeps bounds past the spectrum's ends inside it and finds nothing in silence.
TEST(SamplePitchEstimator, PeakBetweenKeepsToItsBounds) {
  const double rate = 44100, hz = ExpectedHz(21), louder = ExpectedHz(22);
  std::vector<float> x(static_cast<size_t>(rate));
  for (size_t i = 0; i < x.size(); ++i) {
    const double t = double(i) / rate;
    x[i] = float(0.1 * std::sin(2 * kPi * hz * t) + 0.3 * std::sin(2 * kPi * louder * t));
  }
  const an::Spectral s = an::SpectrumOf(x, rate, 0, x.size());
  const auto bin = [&](double f, double cents) { return size_t(f * std::pow(2.0, cents / 1200.0) / s.binHz); };
  double quietMagnitude = 0.0, loudMagnitude = 0.0;
  EXPECT_NEAR(an::Cents(s.PeakBetween(bin(hz, -50), bin(hz, 50), &quietMagnitude), hz), 0.0, 0.5);
  EXPECT_NEAR(an::Cents(s.PeakBetween(bin(louder, -50), bin(louder, 50), &loudMagnitude), louder), 0.0, 0.5);
  EXPECT_LT(quietMagnitude, 0.5 * loudMagnitude);
  EXPECT_NEAR(an::Cents(s.PeakBetween(0, s.mag.size() + 100), louder), 0.0, 0.5);

  const an::Spectral silence = an::SpectrumOf(std::vector<float>(x.size(), 0.0f), rate, 0, x.size());
  EXPECT_EQ(silence.PeakBetween(bin(hz, -50), bin(hz, 50)), 0.0);
}

// A file that holds the wrong note must fail the pitch check, whether it is a
// semitone or an octave off: shift real samples and check how far YIN moves
// and that the three estimates together no longer pass.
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
    const an::PitchReading unshifted = an::MeasurePitch(mono, pcm.rate, expected);
    ASSERT_NEAR(unshifted.yinCents, 0.0, an::kMaxOtherCents) << FileName(inst, f.note);
    for (double semis : shifts) {
      const std::vector<float> shifted = Resample(mono, std::pow(2.0, semis / 12.0));
      const an::PitchReading r = an::MeasurePitch(shifted, pcm.rate, expected);
      // The shifted copy is measured on another stretch of the note (vibrato,
      // beating unisons), so allow some slack; a wrong shift is 100 cents away.
      EXPECT_NEAR(r.yinCents - unshifted.yinCents, semis * 100.0, 30.0)
          << FileName(inst, f.note) << " shifted by " << semis << " semitones";
      // The peak alone may find a partial of the shifted note on the expected
      // frequency (an octave down puts its second one there); the check as
      // a whole must fail.
      const bool passes = std::abs(r.peakCents) <= an::kMaxPeakCents &&
                          std::abs(r.harmonicCents) <= an::kMaxOtherCents && std::abs(r.yinCents) <= an::kMaxOtherCents;
      EXPECT_FALSE(passes) << FileName(inst, f.note) << " shifted by " << semis << " semitones";
    }
  }
}

// ---------------------------------------------------------------------------
// Every sample file.

using SampleParam = std::tuple<int, int>;  // instrument index, note

class SampleFile : public ::testing::TestWithParam<SampleParam> {};

TEST_P(SampleFile, IsTheRightNoteInEveryChannelMixAndEndsByItself) {
  const Instrument& inst = kInstruments[std::get<0>(GetParam())];
  const int note = std::get<1>(GetParam());
  const std::string file = FileName(inst, note);

  const Pcm pcm = Decode(SamplePath(file));
  ASSERT_TRUE(pcm.ok) << "cannot decode " << file;

  ASSERT_EQ(pcm.channels, 2);
  EXPECT_EQ(pcm.rate, inst.rate);
  ASSERT_GE(pcm.Seconds(), kMinSeconds);
  EXPECT_LE(pcm.Seconds(), kMaxSeconds);

  const size_t head = size_t(kLoudnessSeconds * pcm.rate);
  const size_t tail = size_t(0.02 * pcm.rate);
  const double headDb = pcm.RmsDb(0, head);
  const double tailDb = pcm.RmsDb(pcm.Frames() - tail, tail);
  EXPECT_NEAR(headDb, kTargetRmsDb, kRmsToleranceDb) << "loudness of the first " << kLoudnessSeconds << " s";
  EXPECT_LT(tailDb - headDb, kTailQuietDb) << "last 20 ms not faded out";
  for (const auto& ch : pcm.data) EXPECT_LT(std::abs(ch.back()), 0.002f) << "click at the end";

  const an::NoteReport r = an::Examine(pcm.data[0], pcm.data[1], double(pcm.rate), ExpectedHz(note));
  RecordProperty("peak_cents", std::to_string(r.pitch.peakCents));
  RecordProperty("harmonic_cents", std::to_string(r.pitch.harmonicCents));
  RecordProperty("yin_cents", std::to_string(r.pitch.yinCents));
  RecordProperty("correlation", std::to_string(r.correlation));
  RecordProperty("rise_ms", std::to_string(r.attack.RiseMs()));
  EXPECT_LE(std::abs(r.pitch.peakCents), an::kMaxPeakCents) << file << ": fundamental peak";
  EXPECT_LE(std::abs(r.pitch.harmonicCents), an::kMaxOtherCents) << file << ": harmonic estimate";
  EXPECT_LE(std::abs(r.pitch.yinCents), an::kMaxOtherCents) << file << ": YIN";
  EXPECT_GT(r.correlation, an::kMinCorrelation) << file << ": left against right";
  EXPECT_LE(std::abs(r.balanceDb), an::kMaxBalanceDb) << file << ": balance";
  EXPECT_LE(r.attack.RiseMs(), an::kMaxRiseMs) << file << ": from the first sound to the perceived onset";
  EXPECT_LT(r.peakDb, -0.45) << file << ": clipped";
}

INSTANTIATE_TEST_SUITE_P(AllInstruments, SampleFile,
                         ::testing::Combine(::testing::Range(0, int(std::size(kInstruments))),
                                            ::testing::Range(0, kNotes)),
                         [](const ::testing::TestParamInfo<SampleParam>& info) {
                           std::string name = kInstruments[std::get<0>(info.param)].name;
                           name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
                           return name + std::to_string(std::get<1>(info.param));
                         });

// A laptop's or phone's speaker sums the channels: no note may jump out of
// or drop into the melody there.
TEST(SampleFolder, NeighbouringNotesAreEquallyLoudInMono) {
  for (const Instrument& inst : kInstruments) {
    double previous = 0.0;
    for (int note = 0; note < kNotes; ++note) {
      const Pcm pcm = Decode(SamplePath(FileName(inst, note)));
      ASSERT_TRUE(pcm.ok && pcm.channels == 2) << FileName(inst, note);
      const double mono = an::Examine(pcm.data[0], pcm.data[1], double(pcm.rate), ExpectedHz(note)).monoDb;
      if (note > 0) EXPECT_LE(std::abs(mono - previous), an::kMaxNeighbourStepDb) << FileName(inst, note);
      previous = mono;
    }
  }
}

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

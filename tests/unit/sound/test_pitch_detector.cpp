// SPDX-License-Identifier: GPL-3.0-or-later
// The pitch detector for sung or played answers, fed with synthetic tones,
// noise and silence, and with the program's own instrument samples.
#include "sound/pitch_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "config/paths.h"
#include "platform/audio/audio.h"
#include "platform/streams/streams.h"
#include "test_signals.h"
#include "test_support.h"

namespace zelvio {
namespace {

using testing::PlacedNote;
using testing::Stream;
using testing::Tone;
using testing::Wave;

std::vector<DetectedNote> Detect(const Stream& s, std::size_t block = 512, PitchDetector::Options o = {}) {
  o.SampleRate = s.rate;
  PitchDetector detector(o);
  std::vector<DetectedNote> notes;
  for (std::size_t i = 0; i < s.samples.size(); i += block) {
    const auto got = detector.Feed(s.samples.data() + i, std::min(block, s.samples.size() - i));
    notes.insert(notes.end(), got.begin(), got.end());
  }
  return notes;
}

std::string Text(const std::vector<DetectedNote>& notes) {
  std::ostringstream out;
  for (const DetectedNote& n : notes)
    out << n.Note << " (" << n.Cents << " c, onset " << n.OnsetSample << ", entry " << n.EntrySample << ") ";
  return out.str();
}

std::vector<int> Numbers(const std::vector<DetectedNote>& notes) {
  std::vector<int> out;
  for (const DetectedNote& n : notes) out.push_back(n.Note);
  return out;
}

std::vector<int> Numbers(const std::vector<PlacedNote>& notes) {
  std::vector<int> out;
  for (const PlacedNote& n : notes) out.push_back(n.note);
  return out;
}

// One tone between two stretches of silence.
Stream Lone(const Tone& t, int rate = 44100) {
  Stream s{.rate = rate};
  s.Silence(0.2);
  s.AddNote(t);
  s.Silence(0.3);
  return s;
}

// Each detected note against the note placed at the same index: the attack
// begins before its onset is reported (by at most a few ms, the onset
// detector's error) and the entry comes after the onset and within 100 ms
// of the end of the attack.
void ExpectSanePositions(const Stream& s, const std::vector<DetectedNote>& got, const std::string& what) {
  ASSERT_EQ(got.size(), s.notes.size()) << what;
  const std::int64_t ms = s.rate / 1000;
  for (std::size_t i = 0; i < got.size(); ++i) {
    const DetectedNote& d = got[i];
    const PlacedNote& p = s.notes[i];
    EXPECT_GE(d.OnsetSample, p.attackStart - 15 * ms) << what << " note " << i;
    EXPECT_LE(d.OnsetSample, p.attackEnd + 30 * ms) << what << " note " << i;
    EXPECT_GT(d.EntrySample, d.OnsetSample) << what << " note " << i;
    EXPECT_GT(d.EntrySample, p.attackStart + 40 * ms) << what << " note " << i << ": entered before it held 40 ms";
    EXPECT_LE(d.EntrySample, p.attackEnd + 100 * ms) << what << " note " << i;
  }
}

TEST(PitchDetectorTest, EachToneIsEnteredOnceAtItsPitch) {
  struct Case {
    Wave wave;
    double note;
    double seconds;
    double attackMs;
    double releaseMs;
    double vibratoCents;
    double maxCents;  // the reading's allowed deviation
  };
  // A voice is entered 40 ms into its stable pitch, a quarter of a vibrato
  // cycle at most: its cents tell where the vibrato was then, not its centre.
  const Case cases[] = {
      {Wave::Sine, 36, 0.6, 10, 20, 0, 3},    {Wave::Sine, 45, 0.6, 10, 20, 0, 3},
      {Wave::Sine, 57, 0.6, 10, 20, 0, 3},    {Wave::Sine, 69, 0.6, 10, 20, 0, 3},
      {Wave::Sine, 84, 0.6, 10, 20, 0, 3},    {Wave::Sine, 96, 0.6, 10, 20, 0, 3},
      {Wave::Saw, 36, 0.6, 10, 20, 0, 3},     {Wave::Saw, 41, 0.6, 10, 20, 0, 3},
      {Wave::Saw, 52, 0.6, 10, 20, 0, 3},     {Wave::Saw, 64, 0.6, 10, 20, 0, 3},
      {Wave::Saw, 79, 0.6, 10, 20, 0, 3},     {Wave::Saw, 91, 0.6, 10, 20, 0, 3},
      {Wave::Voice, 48, 1.5, 50, 60, 30, 35}, {Wave::Voice, 55, 1.5, 50, 60, 30, 35},
      {Wave::Voice, 62, 1.5, 50, 60, 30, 35}, {Wave::Voice, 69, 1.5, 50, 60, 30, 35},
      {Wave::Voice, 76, 1.5, 50, 60, 30, 35}, {Wave::Voice, 40, 1.5, 50, 60, 30, 35},
      {Wave::Saw, 45, 1.6, 10, 1200, 0, 3},   {Wave::Sine, 60, 1.6, 10, 1200, 0, 3},  // long decays
  };
  for (const Case& c : cases) {
    const Stream s = Lone({.wave = c.wave,
                           .note = c.note,
                           .seconds = c.seconds,
                           .attackMs = c.attackMs,
                           .releaseMs = c.releaseMs,
                           .vibratoCents = c.vibratoCents});
    const auto got = Detect(s);
    const std::string what = "wave " + std::to_string(static_cast<int>(c.wave)) + " note " + std::to_string(c.note);
    ASSERT_EQ(Numbers(got), Numbers(s.notes)) << what << ": " << Text(got);
    EXPECT_NEAR(got[0].Cents, 0.0, c.maxCents) << what;
    ExpectSanePositions(s, got, what);
  }
}

TEST(PitchDetectorTest, DetunedTonesReadTheirCents) {
  struct Case {
    Wave wave;
    double note;
    int expected;
    double cents;
  };
  const Case cases[] = {
      {Wave::Sine, 60.20, 60, 20},
      {Wave::Sine, 59.80, 60, -20},
      {Wave::Sine, 69.30, 69, 30},
      {Wave::Sine, 71.70, 72, -30},
      {Wave::Saw, 50.10, 50, 10},
      {Wave::Saw, 44.75, 45, -25},
      {Wave::Voice, 65.20, 65, 20},
      // Far off: a singer this sharp or flat still holds one note, read to
      // the nearer semitone.
      {Wave::Sine, 62.42, 62, 42},
      {Wave::Voice, 57.55, 58, -45},
      {Wave::Saw, 48.46, 48, 46},
  };
  for (const Case& c : cases) {
    const Stream s = Lone({.wave = c.wave, .note = c.note, .seconds = 0.6});
    const auto got = Detect(s);
    ASSERT_EQ(got.size(), 1u) << c.note << ": " << Text(got);
    EXPECT_EQ(got[0].Note, c.expected) << c.note;
    EXPECT_NEAR(got[0].Cents, c.cents, 3.0) << c.note;
  }
}

TEST(PitchDetectorTest, NoiseSilenceBreathClicksAndQuietTonesGiveNoNote) {
  struct Case {
    const char* what;
    Stream stream;
  };
  std::vector<Case> cases;
  const int rate = 44100;
  {
    Stream s{.rate = rate};
    s.Silence(1.5);
    cases.push_back({"silence", s});
  }
  for (double level : {0.02, 0.1, 0.5}) {
    Stream s{.rate = rate};
    s.Silence(0.2);
    s.Add(testing::WhiteNoise(1.5, level, rate, static_cast<unsigned>(level * 100)));
    cases.push_back({"white noise", s});
  }
  {
    // Breath: low-passed noise swelling and fading over 0.8 s, twice.
    Stream s{.rate = rate};
    for (int b = 0; b < 2; ++b) {
      s.Silence(0.3);
      std::vector<float> breath = testing::WhiteNoise(0.8, 0.3, rate, 11u + static_cast<unsigned>(b));
      float lp = 0;
      for (std::size_t i = 0; i < breath.size(); ++i) {
        lp += 0.05f * (breath[i] - lp);
        breath[i] = lp * static_cast<float>(std::sin(testing::kTwoPi / 2 * static_cast<double>(i) / breath.size()));
      }
      s.Add(breath);
    }
    cases.push_back({"breath", s});
  }
  {
    // Clicks: single loud samples and a short burst, as a microphone knocked.
    Stream s{.rate = rate};
    for (int k = 0; k < 4; ++k) {
      s.Silence(0.25);
      std::vector<float> click(64, 0.0f);
      click[0] = 0.9f;
      click[1] = -0.7f;
      if (k % 2) click = testing::WhiteNoise(0.003, 0.8, rate, 3u + static_cast<unsigned>(k));
      s.Add(click);
    }
    s.Silence(0.25);
    cases.push_back({"clicks", s});
  }
  for (Wave w : {Wave::Sine, Wave::Saw, Wave::Voice}) {
    // Below the gate of -45 dBFS: a sine of amplitude 0.005 is at -49 dBFS.
    Stream s{.rate = rate};
    s.Silence(0.2);
    s.Add(testing::Render({.wave = w, .note = 64, .seconds = 1.0, .level = 0.005}, rate));
    cases.push_back({"tone below the gate", s});
  }
  {
    // A tone outside what a voice or an instrument gives (note 30 and note 103).
    Stream s{.rate = rate};
    s.Add(testing::Render({.note = 30, .seconds = 0.8}, rate));
    s.Silence(0.2);
    s.Add(testing::Render({.note = 103, .seconds = 0.8}, rate));
    cases.push_back({"tones out of range", s});
  }
  for (const Case& c : cases) {
    const auto got = Detect(c.stream);
    EXPECT_TRUE(got.empty()) << c.what << ": " << Text(got);
  }
}

TEST(PitchDetectorTest, NotesInQuickSuccessionAreEachEntered) {
  struct Case {
    const char* what;
    std::vector<Tone> tones;
    double gap;  // seconds of silence between the tones
  };
  const Case cases[] = {
      {"two sines 150 ms apart", {{.note = 60, .seconds = 0.15}, {.note = 64, .seconds = 0.15}}, 0},
      {"the same note twice", {{.note = 62, .seconds = 0.15}, {.note = 62, .seconds = 0.15}}, 0},
      {"the same saw twice with a gap",
       {{.wave = Wave::Saw, .note = 48, .seconds = 0.12}, {.wave = Wave::Saw, .note = 48, .seconds = 0.3}},
       0.03},
      {"three voice notes",
       {{.wave = Wave::Voice, .note = 67, .seconds = 0.3, .attackMs = 30, .vibratoCents = 30},
        {.wave = Wave::Voice, .note = 64, .seconds = 0.3, .attackMs = 30, .vibratoCents = 30},
        {.wave = Wave::Voice, .note = 60, .seconds = 0.5, .attackMs = 30, .vibratoCents = 30}},
       0.02},
      {"legato voice a third up",
       {{.wave = Wave::Voice,
         .note = 60,
         .seconds = 1.0,
         .attackMs = 50,
         .vibratoCents = 30,
         .legatoNote = 64,
         .legatoAt = 0.5}},
       0},
      {"legato sine a semitone down", {{.note = 70, .seconds = 0.6, .legatoNote = 69, .legatoAt = 0.3}}, 0},
  };
  for (const Case& c : cases) {
    Stream s;
    s.Silence(0.2);
    for (const Tone& t : c.tones) {
      s.AddNote(t);
      s.Silence(c.gap);
    }
    s.Silence(0.3);
    const auto got = Detect(s);
    ASSERT_EQ(Numbers(got), Numbers(s.notes)) << c.what << ": " << Text(got);
    ExpectSanePositions(s, got, c.what);
  }
}

TEST(PitchDetectorTest, AnyBlockSizeGivesTheSameNotes) {
  Stream s;
  s.Silence(0.1);
  s.AddNote({.wave = Wave::Voice, .note = 57, .seconds = 0.6, .attackMs = 50, .vibratoCents = 30});
  s.AddNote({.wave = Wave::Saw, .note = 62, .seconds = 0.3});
  s.Silence(0.2);
  const auto whole = Detect(s, s.samples.size());
  ASSERT_EQ(Numbers(whole), (std::vector<int>{57, 62}));
  for (std::size_t block : {1u, 17u, 255u, 256u, 257u, 1000u, 4096u}) {
    const auto got = Detect(s, block);
    ASSERT_EQ(got.size(), whole.size()) << block;
    for (std::size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].Note, whole[i].Note) << block;
      EXPECT_EQ(got[i].Cents, whole[i].Cents) << block;
      EXPECT_EQ(got[i].OnsetSample, whole[i].OnsetSample) << block;
      EXPECT_EQ(got[i].EntrySample, whole[i].EntrySample) << block;
    }
  }
}

TEST(PitchDetectorTest, ResetStartsANewStream) {
  Stream s = Lone({.note = 67, .seconds = 0.5});
  const auto fresh = Detect(s);
  ASSERT_EQ(fresh.size(), 1u);

  PitchDetector detector({});
  // Half a different note, then a new stream: nothing of it remains.
  const std::vector<float> before = testing::Render({.note = 50, .seconds = 0.3}, 44100);
  detector.Feed(before.data(), before.size() - 100);
  detector.Reset();
  const auto got = detector.Feed(s.samples.data(), s.samples.size());
  ASSERT_EQ(got.size(), 1u) << Text(got);
  EXPECT_EQ(got[0].Note, fresh[0].Note);
  EXPECT_EQ(got[0].OnsetSample, fresh[0].OnsetSample);
  EXPECT_EQ(got[0].EntrySample, fresh[0].EntrySample);
}

TEST(PitchDetectorTest, LevelAndGate) {
  struct Case {
    double amplitude;
    float gateDb;
    double levelDb;  // the sine's RMS level
    bool entered;
  };
  const Case cases[] = {
      {0.5, -45, -9.03, true},   {0.05, -45, -29.03, true},   {0.05, -25, -29.03, false},
      {0.01, -45, -43.01, true}, {0.005, -45, -49.03, false}, {0.005, -55, -49.03, true},
  };
  for (const Case& c : cases) {
    PitchDetector detector({});
    detector.SetGate(c.gateDb);
    const std::vector<float> tone = testing::Render({.note = 64, .seconds = 0.5, .level = c.amplitude}, 44100);
    const auto got = detector.Feed(tone.data(), tone.size() / 2);
    EXPECT_NEAR(detector.LevelDb(), c.levelDb, 0.2) << c.amplitude;
    EXPECT_EQ(got.size(), c.entered ? 1u : 0u) << c.amplitude << " gate " << c.gateDb << ": " << Text(got);
    const std::vector<float> silence(4096, 0.0f);
    detector.Feed(silence.data(), silence.size());
    EXPECT_LT(detector.LevelDb(), -100.0f);
  }
}

// A driver's garbage (NaN, infinities) is silence: the level stays a number
// (the meter turns it into an integer) and the tone after it is heard.
TEST(PitchDetectorTest, WhatIsNoNumberIsSilence) {
  for (const float bad : {std::nanf(""), HUGE_VALF, -HUGE_VALF}) {
    PitchDetector detector({});
    const std::vector<float> garbage(4096, bad);
    EXPECT_TRUE(detector.Feed(garbage.data(), garbage.size()).empty()) << bad;
    EXPECT_TRUE(std::isfinite(detector.LevelDb())) << bad;
    EXPECT_LT(detector.LevelDb(), -100.0f) << bad;
    const std::vector<float> tone = testing::Render({.note = 64, .seconds = 0.5, .level = 0.5}, 44100);
    const auto got = detector.Feed(tone.data(), tone.size());
    EXPECT_EQ(Numbers(got), std::vector<int>{64}) << bad << ": " << Text(got);
  }
}

// The archive is registered with the program context.
using PitchDetectorSampleTest = testing::ProgramTest;

TEST_F(PitchDetectorSampleTest, EachInstrumentSampleGivesItsNote) {
  // Sample i of an instrument sounds note 48 + i; the piano's are at 22.05 kHz.
  for (const char* instrument : {"Piano", "Orgel ", "Strings", "Flute"}) {
    Stream s;
    std::vector<int> expected;
    for (int i = 0; i <= 36; ++i) {
      const auto bytes = streams::ReadBytes(std::string(kResourcePrefix) + instrument + std::to_string(i) + ".ogg");
      ASSERT_TRUE(bytes) << instrument << i;
      const auto pcm = audio::DecodeOggVorbis(*bytes);
      ASSERT_TRUE(pcm) << instrument << i;
      if (i == 0) {
        s.rate = pcm->rate;
        s.Silence(0.2);
      }
      ASSERT_EQ(pcm->rate, s.rate);
      s.AddRecorded(48 + i, testing::MonoOf(*pcm));
      s.Silence(0.1);
    }
    const auto got = Detect(s);
    EXPECT_EQ(Numbers(got), Numbers(s.notes)) << instrument << ": " << Text(got);
    if (got.size() != s.notes.size()) continue;
    for (std::size_t i = 0; i < got.size(); ++i) {
      // Read at the entry, during the attack: a piano's is sharp then.
      EXPECT_NEAR(got[i].Cents, 0.0, 35.0) << instrument << " " << got[i].Note;
      EXPECT_GE(got[i].OnsetSample, s.notes[i].attackStart - s.rate / 100) << instrument << " " << got[i].Note;
      EXPECT_GT(got[i].EntrySample, got[i].OnsetSample) << instrument << " " << got[i].Note;
    }
  }
}

}  // namespace
}  // namespace zelvio

namespace zelvio {
namespace {

using testing::Render;
using testing::Stream;
using testing::Tone;
using testing::Wave;

// A held note that YIN, for a few frames, hears an octave away: a stretch of
// the note an octave up (or down) spliced in without a new attack.
TEST(PitchDetectorTest, AStretchHeardAnOctaveAwayIsStillTheSameNote) {
  struct Case {
    Wave wave;
    int note, octave;
    double ms;  // length of the stretch
  };
  for (const Case& c : {Case{Wave::Sine, 57, 12, 12}, Case{Wave::Sine, 57, 12, 60}, Case{Wave::Saw, 45, 12, 30},
                        Case{Wave::Voice, 52, -12, 30}}) {
    SCOPED_TRACE(std::to_string(c.note) + (c.octave > 0 ? " up " : " down ") + std::to_string(c.ms) + " ms");
    Stream s;
    s.Silence(0.2);
    s.AddNote({.wave = c.wave, .note = static_cast<double>(c.note), .seconds = 0.8});
    const std::vector<float> other =
        Render({.wave = c.wave, .note = static_cast<double>(c.note + c.octave), .seconds = 0.8, .attackMs = 0}, s.rate);
    const auto from = static_cast<std::size_t>(0.2 * s.rate + 0.4 * s.rate);
    const auto length = static_cast<std::size_t>(c.ms / 1000.0 * s.rate);
    std::copy(other.begin() + static_cast<std::ptrdiff_t>(from - static_cast<std::size_t>(0.2 * s.rate)),
              other.begin() + static_cast<std::ptrdiff_t>(from - static_cast<std::size_t>(0.2 * s.rate) + length),
              s.samples.begin() + static_cast<std::ptrdiff_t>(from));
    s.Silence(0.3);
    const auto got = Detect(s);
    ASSERT_EQ(Numbers(got), Numbers(s.notes)) << Text(got);
  }
}

}  // namespace
}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// The audio input: a capture device opened as the settings say, the notes
// its detector hears taken on the main thread, and nothing heard while the
// program sounds or until the room is quiet after it.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "config/ini.h"
#include "config/paths.h"
#include "sound/audio_input.h"
#include "sound/playback_queue.h"
#include "test_capture_support.h"
#include "test_signals.h"
#include "test_sound_support.h"

namespace zelvio {
namespace {

using testing::Render;
using testing::Tone;
using testing::Wave;

class AudioInputTest : public testing::SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    SetUpPaths();
  }
  void TearDown() override {
    AudioInput::Close();
    SoundTest::TearDown();
  }
  static void Store(const char* key, const std::string& value) { IniClass::Schreiben("", "MIDI", key, value); }

  // A sung tone after a little silence, and silence after it.
  void Sing(double note, Wave wave = Wave::Voice, double level = 0.3) {
    capture_->Silence(0.1);
    Tone t;
    t.wave = wave;
    t.note = note;
    t.level = level;
    t.seconds = 0.4;
    capture_->Play(Render(t, capture_->Rate()));
    capture_->Silence(0.3);
  }
  // The new notes heard; the refinements of their cents in `refined`.
  static std::vector<HeardNote> TakeAll(std::vector<HeardNote>* refined = nullptr) {
    std::vector<HeardNote> out;
    while (const std::optional<HeardNote> n = AudioInput::TakeNote()) {
      if (!n->Refinement)
        out.push_back(*n);
      else if (refined)
        refined->push_back(*n);
    }
    return out;
  }

  testing::CaptureScope capture_;
};

TEST_F(AudioInputTest, OpensOnlyWhileTheSettingsChooseIt) {
  Store("AudioInDevice", "Line In");
  for (const char* signalIn : {"0", "1", ""}) {
    Store("SignalIn", signalIn);
    AudioInput::Apply();
    EXPECT_FALSE(AudioInput::IsOpen()) << "SignalIn " << signalIn;
  }
  Store("SignalIn", "2");
  AudioInput::Apply();
  ASSERT_TRUE(AudioInput::IsOpen());
  EXPECT_EQ(AudioInput::DeviceName(), "Line In");
  EXPECT_EQ(capture_->Rate(), 44100);
  Store("SignalIn", "0");
  AudioInput::Apply();
  EXPECT_FALSE(AudioInput::IsOpen());
  EXPECT_FALSE(capture_->IsOpen()) << "the device is closed with the input";
}

TEST_F(AudioInputTest, AStoredDeviceThatIsGoneGivesTheDefaultOneAndNoDeviceSaysSo) {
  Store("SignalIn", "2");
  Store("AudioInDevice", "Unplugged USB microphone");
  AudioInput::Apply();
  ASSERT_TRUE(AudioInput::IsOpen());
  EXPECT_EQ(AudioInput::DeviceName(), "Test Microphone");
  EXPECT_EQ(capture_->opened, (std::vector<std::string>{"Unplugged USB microphone", ""}));

  AudioInput::Close();
  capture_->devices.clear();
  AudioInput::Apply();
  EXPECT_FALSE(AudioInput::IsOpen());
  EXPECT_EQ(AudioInput::Problem(), "{{AudioInNoDevice}}");
  EXPECT_FALSE(AudioInput::TakeNote().has_value());
  EXPECT_LE(AudioInput::LevelDb(), -100.0f);
}

TEST_F(AudioInputTest, HearsSungAndPlayedNotesWithTheirCents) {
  ASSERT_TRUE(AudioInput::Open(""));
  struct Case {
    double note;
    Wave wave;
    int midi;
    double cents;
  };
  const Case cases[] = {
      {60, Wave::Voice, 60, 0}, {57.2, Wave::Voice, 57, 20}, {71.75, Wave::Saw, 72, -25}, {48, Wave::Sine, 48, 0}};
  for (const Case& c : cases) {
    Sing(c.note, c.wave);
    const std::vector<HeardNote> heard = TakeAll();
    ASSERT_EQ(heard.size(), 1u) << c.note;
    EXPECT_EQ(heard[0].Midi, c.midi) << c.note;
    EXPECT_NEAR(heard[0].Cents, c.cents, 8) << c.note;
  }
}

TEST_F(AudioInputTest, AHeldNoteWithVibratoHasItsCentsReadAgainOverMoreOfIt) {
  ASSERT_TRUE(AudioInput::Open(""));
  // 30 cents of vibrato about 10 cents sharp: its first 40 ms read well
  // off; half a second of it reads near its centre.
  Tone t;
  t.wave = Wave::Voice;
  t.note = 62.1;
  t.vibratoCents = 30;
  t.seconds = 0.7;
  t.level = 0.3;
  capture_->Silence(0.1);
  capture_->Play(Render(t, capture_->Rate()));
  capture_->Silence(0.3);
  std::vector<HeardNote> refined;
  const std::vector<HeardNote> heard = TakeAll(&refined);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].Midi, 62);
  ASSERT_FALSE(refined.empty());
  EXPECT_LE(refined.size(), 3u);
  for (const HeardNote& r : refined) EXPECT_EQ(r.Midi, 62);
  EXPECT_NEAR(refined.back().Cents, 10, 6);
  EXPECT_LT(std::abs(refined.back().Cents - 10), std::abs(heard[0].Cents - 10) + 1);
}

TEST_F(AudioInputTest, TheNoiseGateSilencesQuietSoundsAndTheMeterShowsTheLevel) {
  Store("AudioInGate", "-30");
  ASSERT_TRUE(AudioInput::Open(""));
  Sing(64, Wave::Sine, 0.01);  // -43 dBFS RMS: under a -30 dB gate
  EXPECT_TRUE(TakeAll().empty());
  AudioInput::SetGate(-60);
  Sing(64, Wave::Sine, 0.01);
  EXPECT_EQ(TakeAll().size(), 1u);

  capture_->Play(std::vector<float>(4410, 0.5f * 0.7071f));
  EXPECT_NEAR(AudioInput::LevelDb(), -9.0, 1.0);
}

// What is no number reads as silence on the meter, heard or held.
TEST_F(AudioInputTest, TheMeterShowsGarbageAsSilence) {
  ASSERT_TRUE(AudioInput::Open(""));
  for (const bool held : {false, true}) {
    AudioInput::HoldUntil(held ? Now() + 1000 : 0);
    AudioInput::Tick(Now());
    for (const float bad : {std::nanf(""), HUGE_VALF, -HUGE_VALF}) {
      capture_->Play(std::vector<float>(4410, bad));
      EXPECT_TRUE(std::isfinite(AudioInput::LevelDb())) << bad << (held ? " held" : "");
      EXPECT_LT(AudioInput::LevelDb(), -100.0f) << bad << (held ? " held" : "");
    }
  }
}

TEST_F(AudioInputTest, NothingIsHeardWhileTheProgramSoundsNorUntilTheRoomIsQuietAfterIt) {
  ASSERT_TRUE(AudioInput::Open(""));
  // The program plays a note: its queue holds the input until the note has
  // died away.
  SoundTyp::AddSound({.Zeit = Now(), .Ton = 30, .Volume = 80, .Lang = 500});
  TickAt(Now() + 1);
  EXPECT_TRUE(AudioInput::Held());
  Sing(62);
  EXPECT_TRUE(TakeAll().empty()) << "the microphone heard the program's own note";

  AudioInput::Tick(Now() + 900);
  EXPECT_TRUE(AudioInput::Held()) << "the note and its release last 1000 ms";
  AudioInput::Tick(Now() + 1001);
  EXPECT_FALSE(AudioInput::Held());
  // The note still rings in the room: while the input stays above the gate
  // nothing is heard (up to the longest wait).
  Tone ringing;
  ringing.note = 62;
  ringing.seconds = 0.8;
  ringing.level = 0.2;
  capture_->Play(Render(ringing, capture_->Rate()));
  EXPECT_TRUE(TakeAll().empty()) << "the program's decaying note was taken for an answer";
  Sing(67);
  const std::vector<HeardNote> heard = TakeAll();
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].Midi, 67);
}

// The device's worker thread feeds the detector while the main thread takes
// the notes, reads the meter, moves the gate and holds the input: the
// ThreadSanitizer run checks this one.
TEST_F(AudioInputTest, TheCaptureThreadAndTheMainThreadShareTheListener) {
  ASSERT_TRUE(AudioInput::Open(""));
  const std::vector<double> sung = {60, 64, 67, 72};
  std::thread device([&] {
    for (double note : sung) Sing(note);
  });
  std::vector<int> heard;
  float lowest = 0;
  for (int i = 0; i < 2000 && heard.size() < sung.size(); ++i) {
    if (const std::optional<HeardNote> n = AudioInput::TakeNote(); n && !n->Refinement) heard.push_back(n->Midi);
    lowest = std::min(lowest, AudioInput::LevelDb());
    AudioInput::SetGate(-45);
    AudioInput::Tick(Now());
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  device.join();
  for (const HeardNote& n : TakeAll()) heard.push_back(n.Midi);
  EXPECT_EQ(heard, (std::vector<int>{60, 64, 67, 72}));
  EXPECT_LT(lowest, -100.0f) << "the meter saw the silences between the notes";
}

TEST_F(AudioInputTest, TheStoredSettingsAreClampedToWhatIsOffered) {
  struct Case {
    const char *gate, *tolerance, *octave;
    float gateDb;
    int cents;
    bool octaveFree;
  };
  const Case cases[] = {
      {"", "", "", -45, 35, false},
      {"-60", "20", "1", -60, 20, true},
      {"-200", "900", "2", kGateDbMin, kToleranceMax, false},
      {"0", "1", "0", kGateDbMax, kToleranceMin, false},
      {"loud", "x", "yes", -45, 35, false},
  };
  for (const Case& c : cases) {
    Store("AudioInGate", c.gate);
    Store("AudioInTolerance", c.tolerance);
    Store("AudioInOctaveFree", c.octave);
    const AudioInSettings s = AudioInput::StoredSettings();
    EXPECT_EQ(s.GateDb, c.gateDb) << c.gate;
    EXPECT_EQ(s.ToleranceCents, c.cents) << c.tolerance;
    EXPECT_EQ(s.OctaveFree, c.octaveFree) << c.octave;
  }
}

}  // namespace
}  // namespace zelvio

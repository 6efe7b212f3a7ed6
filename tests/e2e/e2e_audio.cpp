// SPDX-License-Identifier: GPL-3.0-or-later
// End-to-end audio: the program's players, queue, samples and audio layer
// play through OpenAL Soft into its wave-file writer; the test then listens
// to the file and checks each note's onset against the plan and its pitch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "config/paths.h"
#include "e2e_support.h"
#include "exercises/players.h"
#include "exercises/practice_state.h"
#include "platform/audio/audio.h"
#include "platform/streams/archive.h"
#include "platform/streams/streams.h"
#include "platform/system/system.h"
#include "sound/playback_queue.h"
#include "sound/samples.h"
#include "sound/sound_state.h"
#include "wav_analysis.h"

namespace zelvio {
namespace {

// Set up in main() before OpenAL reads its configuration.
std::string g_wavPath;

struct Planned {
  std::int64_t zeit;  // sys::Millis() at which the note is due
  int midi;
};

// Notes planned within 5 ms of each other begin as one onset.
struct Group {
  std::int64_t zeit = 0;
  std::vector<int> midi;  // lowest first
};

struct HeardNote {
  int midi = 0;
  e2e::Pitch pitch;
  double subOctaveProminence = 0.0;  // at half the expected frequency
};

struct Heard {
  double plannedMs = 0;  // from the first planned group
  double heardMs = 0;    // from the first heard onset
  e2e::Match match;
  std::vector<HeardNote> notes;
};

std::vector<Group> GroupNotes(std::vector<Planned> planned) {
  std::sort(planned.begin(), planned.end(), [](const Planned& a, const Planned& b) { return a.zeit < b.zeit; });
  std::vector<Group> groups;
  for (const Planned& p : planned) {
    if (groups.empty() || p.zeit - groups.back().zeit > 5) groups.push_back({p.zeit, {}});
    groups.back().midi.push_back(p.midi);
  }
  for (Group& g : groups) std::sort(g.midi.begin(), g.midi.end());
  return groups;
}

// The piano sample of a MIDI note, as the recording would hold it.
std::vector<float> PianoSample(int midi, int rate) {
  const auto bytes = streams::ReadBytes(std::string(kResourcePrefix) + "Piano" + std::to_string(midi - 48) + ".ogg");
  const auto pcm = bytes ? audio::DecodeOggVorbis(*bytes) : std::nullopt;
  return pcm ? e2e::MonoAt(*pcm, rate) : std::vector<float>{};
}

class WaveOutputTest : public ::testing::Test {
 protected:
  void SetUp() override {
    streams::RegisterArchive("DATEN.ZIP", streams::EmbeddedArchiveBytes());
    Paths().ResourcePrefix = kResourcePrefix;
    ResetSoundState();
  }
  void TearDown() override {
    ResetSoundState();
    audio::Shutdown();
  }

  // Plays what `lay` puts into the queue through the real timers and returns
  // the recording, with the planned note starts in `planned`.
  e2e::Recording Play(const std::function<void()>& lay, std::vector<Planned>& planned,
                      const std::function<void()>& beforeClosing = nullptr, const std::string& instrument = "Piano") {
    std::remove(g_wavPath.c_str());
    if (!audio::Initialise() || audio::CurrentBackend().Name() != "openal") {
      ADD_FAILURE() << "OpenAL Soft's wave writer could not be opened (ALSOFT_DRIVERS=wave, file " << g_wavPath << ")";
      return {};
    }
    LoadInstrument(instrument);
    Playback().SignalOut = 0;
    // In the program the device has been open since start-up when the first
    // note plays; the audio layer learns its timing over the first seconds.
    e2e::RunTimers(3000);
    lay();
    for (const auto& e : Playback().SoundQueue)
      if (e->Ton >= 1 && e->Volume >= 1) planned.push_back({e->Zeit, e->Ton + 12});
    e2e::RunTimers(20000, [] { return SoundTyp::IsBussy() == 0; });
    e2e::RunTimers(2000);  // the last samples ring out
    ResetSoundState();
    if (beforeClosing) beforeClosing();
    audio::Shutdown();  // closes the device, which finishes the file
    // ZELVIO_E2E_KEEP names a folder that keeps each recording for a closer look.
    if (const char* keep = std::getenv("ZELVIO_E2E_KEEP")) {
      const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
      std::filesystem::copy_file(g_wavPath, std::string(keep) + "/" + name + ".wav",
                                 std::filesystem::copy_options::overwrite_existing);
    }
    auto rec = e2e::ReadWav(g_wavPath);
    if (!rec) ADD_FAILURE() << "no readable recording at " << g_wavPath;
    return rec ? *rec : e2e::Recording{};
  }

  // Finds each planned group of notes in the recording: its onset (where
  // its lowest note's sample fits best, within 40 ms of where the plan puts
  // it after the first onset) and the pitch of each of its notes.
  std::vector<Heard> Listen(const e2e::Recording& rec, const std::vector<Planned>& planned) {
    std::vector<Heard> heard;
    const std::vector<Group> groups = GroupNotes(planned);
    const long first = e2e::FirstSound(rec);
    if (first < 0 || groups.empty()) {
      ADD_FAILURE() << "the recording is silent";
      return heard;
    }
    const long window = rec.rate * 40 / 1000, templateLength = rec.rate * 30 / 1000;
    long firstOnset = first;
    for (const Group& g : groups) {
      const long expected = firstOnset + static_cast<long>((g.zeit - groups[0].zeit) * rec.rate / 1000);
      const e2e::Match m = e2e::BestMatch(rec, PianoSample(g.midi.front(), rec.rate), expected - window,
                                          expected + window, templateLength);
      if (heard.empty()) firstOnset = m.at;
      Heard h{static_cast<double>(g.zeit - groups[0].zeit), (m.at - firstOnset) * 1000.0 / rec.rate, m, {}};
      for (int midi : g.midi) {
        const double hz = e2e::MidiHz(midi);
        h.notes.push_back({midi, e2e::PitchNear(rec, m.at, hz), e2e::PitchNear(rec, m.at, hz / 2).prominence});
      }
      heard.push_back(h);
    }
    for (const Heard& h : heard) {
      std::printf("  planned %7.1f ms  heard %7.1f ms  (%+5.1f)  fit %.3f", h.plannedMs, h.heardMs,
                  h.heardMs - h.plannedMs, h.match.score);
      for (const HeardNote& n : h.notes)
        std::printf("  | midi %d %7.2f Hz %+5.1f ct, prominence %.2f, octave below %.2f", n.midi, n.pitch.hz,
                    e2e::Cents(n.pitch.hz, e2e::MidiHz(n.midi)), n.pitch.prominence, n.subOctaveProminence);
      std::printf("\n");
    }
    return heard;
  }

  // Onsets keep their planned spacing within 10 ms; every note sounds at
  // its pitch within 10 cents, and a note heard alone is not an octave lower.
  void ExpectAsPlanned(const std::vector<Heard>& heard, std::size_t groups) {
    ASSERT_EQ(heard.size(), groups);
    for (std::size_t i = 0; i < heard.size(); ++i) {
      EXPECT_FALSE(heard[i].match.atEdge) << "onset " << i << " is not within 40 ms of its planned place";
      EXPECT_GE(heard[i].match.score, 0.5) << "onset " << i << " does not sound like its sample";
      if (i > 0) {
        const double spacingError =
            (heard[i].heardMs - heard[i - 1].heardMs) - (heard[i].plannedMs - heard[i - 1].plannedMs);
        EXPECT_LE(std::abs(spacingError), 10.0) << "between onsets " << i - 1 << " and " << i;
      }
      for (const HeardNote& n : heard[i].notes) {
        EXPECT_LE(std::abs(e2e::Cents(n.pitch.hz, e2e::MidiHz(n.midi))), 10.0)
            << "onset " << i << ": heard " << n.pitch.hz << " Hz for MIDI note " << n.midi;
        EXPECT_GE(n.pitch.prominence, 0.1) << "onset " << i << ": MIDI note " << n.midi << " is hardly there";
        if (heard[i].notes.size() == 1) {
          EXPECT_LT(n.subOctaveProminence, 0.5 * n.pitch.prominence) << "onset " << i << " sounds an octave low";
        }
      }
    }
  }
};

TEST_F(WaveOutputTest, AnIntervalSoundsAsPlanned) {
  std::vector<Planned> planned;
  const e2e::Recording rec = Play(
      [] {
        Question().QuestionNote1 = 12;  // middle C
        Question().QuestionNote2 = 19;  // G above
        Question().NoteGap = 500;
        PlayInterval(100, QueueMessage::None);
      },
      planned);
  ASSERT_EQ(planned.size(), 2u);
  ExpectAsPlanned(Listen(rec, planned), 2);
}

TEST_F(WaveOutputTest, ChoosingTheDeviceInUseOrOneThatIsMissingKeepsTheSoundGoing) {
  std::vector<Planned> planned;
  const e2e::Recording rec = Play(
      [] {
        const audio::Backend* before = &audio::CurrentBackend();
        const std::string device = audio::OutputDeviceName();
        EXPECT_FALSE(device.empty());
        EXPECT_NE(std::find(audio::OutputDevices().begin(), audio::OutputDevices().end(), device),
                  audio::OutputDevices().end())
            << "the device in use is one the settings window lists";
        // Opening the writer again would start its file anew.
        EXPECT_TRUE(audio::SwitchOutputDevice(device));
        EXPECT_FALSE(audio::SwitchOutputDevice("No Such Device 42"));
        EXPECT_EQ(&audio::CurrentBackend(), before);
        EXPECT_EQ(audio::OutputDeviceName(), device);
        Question().QuestionNote1 = 12;
        Question().QuestionNote2 = 16;
        Question().NoteGap = 500;
        PlayInterval(100, QueueMessage::None);
      },
      planned);
  ASSERT_EQ(planned.size(), 2u);
  ExpectAsPlanned(Listen(rec, planned), 2);
}

TEST_F(WaveOutputTest, AChordSoundsAsPlanned) {
  std::vector<Planned> planned;
  const e2e::Recording rec = Play(
      [] {
        Question().QuestionDirection = 0;  // upwards: bass and root, then a note every 250 ms
        PlayChord(14, 17, 21, 0, 100, QueueMessage::None);
      },
      planned);
  ASSERT_EQ(planned.size(), 5u);
  ExpectAsPlanned(Listen(rec, planned), 4);
}

TEST_F(WaveOutputTest, TheTestTuneSoundsAsPlanned) {
  std::vector<Planned> planned;
  const e2e::Recording rec = Play([] { PlayTestTune(); }, planned);
  ASSERT_EQ(planned.size(), 6u);
  ExpectAsPlanned(Listen(rec, planned), 6);
}

// The loudest chords the exercises play, each with its bass note and all
// four notes at once, and the loudest intervals (a unison and an octave
// struck together): the output keeps a decibel of headroom, and is no
// quieter than it has to be.
TEST_F(WaveOutputTest, TheLoudestChordsAndIntervalsPeakAtMostOneDecibelBelowFullScale) {
  struct Chord {
    int c1, c2, c3, c4;
  };
  // C major on C5 (roots as the chord generator keeps them, 12 to 24), and
  // the loudest of the offline mixes of the headroom test (A-flat and G
  // minor).
  const Chord chords[] = {{24, 28, 31, 0}, {20, 23, 27, 0}, {20, 23, 27, 29}, {19, 22, 26, 0}, {22, 26, 29, 32}};
  for (const char* instrument : {"Piano", "Strings"}) {
    std::vector<Planned> planned;
    const e2e::Recording rec = Play(
        [&] {
          Question().QuestionDirection = 2;
          int delay = 100;
          for (const Chord& c : chords) {
            PlayChord(c.c1, c.c2, c.c3, c.c4, delay, QueueMessage::None);
            delay += 2500;
          }
          Question().NoteGap = 0;
          for (int second : {24, 36}) {
            Question().QuestionNote1 = 24;
            Question().QuestionNote2 = second;
            PlayInterval(delay, QueueMessage::None);
            delay += 2500;
          }
        },
        planned, nullptr, instrument);
    ASSERT_EQ(planned.size(), 29u) << instrument;
    const double peakDb = 20.0 * std::log10(std::max(rec.peak, 1e-9));
    std::printf("  %s: loudest sample of the recording %.2f dBFS\n", instrument, peakDb);
    EXPECT_LE(peakDb, -1.0) << instrument;
    EXPECT_GE(peakDb, -14.0) << instrument << ": much quieter than the chords should sound";
  }
}

// More notes than OpenAL has sources, a few dozen sounding at any time: the
// finished ones must be reclaimed or the later notes would stay silent.
TEST_F(WaveOutputTest, ALongSessionDoesNotRunOutOfSources) {
  std::vector<Planned> planned;
  const e2e::Recording rec = Play(
      [] {
        const std::int64_t now = sys::Millis();
        for (int i = 0; i < 300; ++i)
          SoundTyp::AddSound({.Zeit = now + 100 + 20 * i, .Ton = 36 + 12 + i % 7, .Volume = 60, .Lang = 100});
        // The last note stands alone, well after the others have died away.
        SoundTyp::AddSound({.Zeit = now + 100 + 20 * 300 + 2500, .Ton = 36 + 24, .Volume = 100, .Lang = 500});
      },
      planned,
      [] {
        // Before the device closes: every cue had its voice, and only the
        // still-referenced or sounding channels remain.
        EXPECT_EQ(audio::CurrentBackend().FailedCues(), 0);
        EXPECT_LE(audio::CurrentBackend().LiveChannels(), 1);
      });
  ASSERT_EQ(planned.size(), 301u);
  const std::vector<Group> groups = GroupNotes(planned);
  const long expected =
      e2e::FirstSound(rec) + static_cast<long>((groups.back().zeit - groups.front().zeit) * rec.rate / 1000);
  const e2e::Match last = e2e::BestMatch(rec, PianoSample(72, rec.rate), expected - rec.rate / 10,
                                         expected + rec.rate / 10, rec.rate * 30 / 1000);
  EXPECT_FALSE(last.atEdge) << "the last note was not heard near its place";
  EXPECT_GE(last.score, 0.8) << "the last note was not heard";
}

}  // namespace
}  // namespace zelvio

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  // OpenAL Soft reads its drivers and configuration when it is first used.
  // Its mixing period stays at OpenAL's default (1024 frames, 23 ms), which
  // is what the program meets on most machines; ZELVIO_E2E_PERIOD sets
  // another (in frames).
  zelvio::e2e::TempDir dir;
  zelvio::g_wavPath = dir.Path() + "out.wav";
  std::ofstream conf(dir.Path() + "alsoft.conf");
  // No limiter: the recording must show the mix's true peaks.
  conf << "[general]\nfrequency = 44100\noutput-limiter = false\n";
  if (const char* period = std::getenv("ZELVIO_E2E_PERIOD")) conf << "period_size = " << period << "\n";
  conf << "[wave]\nfile = " << zelvio::g_wavPath << "\n";
  conf.close();
  setenv("ALSOFT_DRIVERS", "wave", 1);
  setenv("ALSOFT_CONF", (dir.Path() + "alsoft.conf").c_str(), 1);
  return RUN_ALL_TESTS();
}

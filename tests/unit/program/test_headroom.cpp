// SPDX-License-Identifier: GPL-3.0-or-later
// Headroom of the audio output: every interval and chord the players can lay
// out, mixed offline from the real samples at the channel volumes the queue
// gives them and the output gain, stays below -1 dBFS; a single note is no
// more than 3 dB quieter than at full output gain.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "exercises/players.h"
#include "exercises/practice_state.h"
#include "platform/audio/audio.h"
#include "sound/playback_queue.h"

namespace zelvio {
namespace {

constexpr double kCeilingDbfs = -1.0;
// OpenAL resamples the piano from 22050 Hz; a peak between two samples can
// come out a little higher than the offline mix at the sample's own rate.
constexpr double kResamplingMarginDb = 0.3;
constexpr int kTonOffset = 36;

struct Decoded {
  int rate = 0;
  std::vector<float> left, right;
};

// The 37 samples of an instrument, as the program decodes them.
class Instrument {
 public:
  explicit Instrument(const std::string& name) {
    for (int n = 0; n <= 36; ++n) {
      std::ifstream in(std::string(ZELVIO_SOURCE_DIR) + "/assets/samples/" + name + std::to_string(n) + ".ogg",
                       std::ios::binary);
      const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      const auto pcm = audio::DecodeOggVorbis(bytes);
      Decoded d;
      if (pcm && pcm->channels == 2) {
        d.rate = pcm->rate;
        for (std::size_t f = 0; f < pcm->Frames(); ++f) {
          d.left.push_back(pcm->samples[2 * f] / 32768.0f);
          d.right.push_back(pcm->samples[2 * f + 1] / 32768.0f);
        }
      }
      notes_.push_back(std::move(d));
    }
  }
  const Decoded& Note(int n) const { return notes_[static_cast<std::size_t>(n)]; }

 private:
  std::vector<Decoded> notes_;
};

// The note starts the players just queued: (ms from the first, note, volume).
struct Start {
  std::int64_t at;
  int note;
  int volume;
};
std::vector<Start> QueuedStarts() {
  std::vector<Start> starts;
  std::int64_t first = INT64_MAX;
  for (const auto& e : Playback().SoundQueue)
    if (e->Ton >= 1 && e->Volume >= 1) first = std::min(first, e->Zeit);
  for (const auto& e : Playback().SoundQueue)
    if (e->Ton >= 1 && e->Volume >= 1) starts.push_back({e->Zeit - first, e->Ton - kTonOffset, e->Volume});
  Playback().SoundQueue.clear();
  return starts;
}

// Peak in dBFS of the notes mixed as the output hears them: each at its
// channel volume (velocity / 127) times the output gain, never faded (the
// fade only lowers what follows).
double MixPeakDb(const Instrument& inst, const std::vector<Start>& starts) {
  const int rate = inst.Note(0).rate;
  std::size_t length = 0;
  for (const Start& s : starts)
    length = std::max(length, static_cast<std::size_t>(s.at * rate / 1000) + inst.Note(s.note).left.size());
  std::vector<double> left(length), right(length);
  for (const Start& s : starts) {
    const Decoded& d = inst.Note(s.note);
    const double gain = s.volume / 127.0 * audio::kOutputGain;
    const auto offset = static_cast<std::size_t>(s.at * rate / 1000);
    for (std::size_t i = 0; i < d.left.size(); ++i) {
      left[offset + i] += gain * d.left[i];
      right[offset + i] += gain * d.right[i];
    }
  }
  double peak = 0.0;
  for (std::size_t i = 0; i < length; ++i) peak = std::max({peak, std::abs(left[i]), std::abs(right[i])});
  return 20.0 * std::log10(std::max(peak, 1e-9));
}

const char* const kInstruments[] = {"Piano", "Orgel ", "Strings", "Flute"};

// The chords of the chord buttons (semitones above the root).
const std::vector<std::vector<int>> kChords = {{4, 7}, {4, 7, 9}, {4, 7, 10}, {4, 7, 11}, {2, 4, 7},
                                               {3, 7}, {3, 7, 9}, {3, 7, 10}, {3, 6},     {3, 6, 9},
                                               {4, 8}, {5, 7},    {4, 6, 10}};

TEST(Headroom, NoChordOrIntervalThePlayersLayOutPassesMinusOneDbfs) {
  for (const char* name : kInstruments) {
    const Instrument inst(name);
    ASSERT_GT(inst.Note(0).rate, 0) << name;
    double loudest = -100.0;
    std::string where;
    auto consider = [&](const std::string& what) {
      const double peak = MixPeakDb(inst, QueuedStarts());
      if (peak > loudest) {
        loudest = peak;
        where = what;
      }
    };
    // Chords: roots 12 to 24 as the generator keeps them, every direction.
    for (int root = 12; root <= 24; ++root) {
      for (const auto& chord : kChords) {
        for (int direction : {0, 1, 2}) {
          Question().QuestionDirection = direction;
          const int c4 = chord.size() > 2 ? root + chord[2] : 0;
          if (c4 > 36) continue;
          PlayChord(root, root + chord[0], root + chord[1], c4, 0, QueueMessage::None);
          consider("chord " + std::to_string(root) + " +" + std::to_string(chord[0]) + " direction " +
                   std::to_string(direction));
        }
      }
    }
    // Intervals 0 to 12 played together (the loudest way), anywhere on the keyboard.
    Question().NoteGap = 0;
    for (int first = 0; first <= 36; ++first) {
      for (int v = 0; v <= 12 && first + v <= 36; ++v) {
        Question().QuestionNote1 = first;
        Question().QuestionNote2 = first + v;
        PlayInterval(0, QueueMessage::None);
        consider("interval " + std::to_string(first) + " +" + std::to_string(v));
      }
    }
    RecordProperty(std::string(name) + "_loudest_dbfs", std::to_string(loudest));
    std::printf("%-8s loudest %+.2f dBFS at output gain %.2f: %s\n", name, loudest, audio::kOutputGain, where.c_str());
    EXPECT_LE(loudest, kCeilingDbfs - kResamplingMarginDb) << name << ": " << where;
  }
}

TEST(Headroom, TheOutputGainCostsASingleNoteAtMostThreeDecibels) {
  EXPECT_LE(audio::kOutputGain, 1.0f);
  EXPECT_GE(20.0 * std::log10(audio::kOutputGain), -3.0);
}

}  // namespace
}  // namespace zelvio

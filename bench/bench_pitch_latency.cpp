// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for the pitch detector of sung or played answers:
//  - per kind of input (sine, sawtooth, voice with vibrato, each instrument's
//    37 samples), how long after the end of each note's attack the detector
//    entered it, on the stream's own sample positions (median, 95th
//    percentile and maximum in ms), and how many notes it got right, wrong
//    or not at all, and how many it entered that were never played;
//  - the CPU time the detector takes per second of audio (Google Benchmark).
// ZELVIO_BENCH_VERBOSE=1 lists every note.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/paths.h"
#include "percentile.h"
#include "platform/audio/audio.h"
#include "platform/streams/archive.h"
#include "platform/streams/streams.h"
#include "sound/pitch_detector.h"
#include "test_signals.h"

namespace zelvio {
namespace {

using testing::Stream;
using testing::Tone;
using testing::Wave;

using testing::Percentile;

struct Tally {
  int notes = 0, right = 0, wrong = 0, missed = 0, ghosts = 0;
  std::vector<double> latencyMs;  // entry less the end of the attack
  std::vector<double> onsetMs;    // reported onset less the start of the attack
  void Add(const Tally& t) {
    notes += t.notes;
    right += t.right;
    wrong += t.wrong;
    missed += t.missed;
    ghosts += t.ghosts;
    latencyMs.insert(latencyMs.end(), t.latencyMs.begin(), t.latencyMs.end());
    onsetMs.insert(onsetMs.end(), t.onsetMs.begin(), t.onsetMs.end());
  }
};

// Feeds the stream in blocks of 512 samples, as a capture would hand them
// over, and matches each entry to the note sounding at its entry.
Tally Measure(const std::string& name, const Stream& s, bool verbose) {
  PitchDetector detector({.SampleRate = s.rate});
  std::vector<DetectedNote> got;
  for (std::size_t i = 0; i < s.samples.size(); i += 512) {
    const auto notes = detector.Feed(s.samples.data() + i, std::min<std::size_t>(512, s.samples.size() - i));
    got.insert(got.end(), notes.begin(), notes.end());
  }
  Tally t;
  const double msPerSample = 1000.0 / s.rate;
  std::size_t g = 0;
  // Entries before the first note's attack are ghosts.
  for (; g < got.size() && !s.notes.empty() && got[g].EntrySample < s.notes[0].attackStart; ++g) ++t.ghosts;
  for (std::size_t i = 0; i < s.notes.size(); ++i) {
    const auto& p = s.notes[i];
    const std::int64_t until = i + 1 < s.notes.size() ? s.notes[i + 1].attackStart : INT64_MAX;
    ++t.notes;
    bool first = true;
    for (; g < got.size() && got[g].EntrySample < until; ++g) {
      const DetectedNote& d = got[g];
      if (!first) {
        ++t.ghosts;
        if (verbose) std::printf("  %s: ghost %d after note %d\n", name.c_str(), d.Note, p.note);
        continue;
      }
      first = false;
      const double latency = static_cast<double>(d.EntrySample - p.attackEnd) * msPerSample;
      const double onset = static_cast<double>(d.OnsetSample - p.attackStart) * msPerSample;
      if (d.Note == p.note) {
        ++t.right;
        t.latencyMs.push_back(latency);
        t.onsetMs.push_back(onset);
      } else {
        ++t.wrong;
      }
      if (verbose)
        std::printf("  %s: note %d read %d %+.1f c, onset %+.1f ms, entry %.1f ms after the attack\n", name.c_str(),
                    p.note, d.Note, d.Cents, onset, latency);
    }
    if (first) {
      ++t.missed;
      if (verbose) std::printf("  %s: note %d missed\n", name.c_str(), p.note);
    }
  }
  return t;
}

void PrintRow(const std::string& name, const Tally& t) {
  std::printf("%-22s %5d %5d %5d %6d %6d   %6.1f %6.1f %6.1f   %6.1f\n", name.c_str(), t.notes, t.right, t.wrong,
              t.missed, t.ghosts, Percentile(t.latencyMs, 0.5), Percentile(t.latencyMs, 0.95),
              t.latencyMs.empty() ? 0.0 : *std::max_element(t.latencyMs.begin(), t.latencyMs.end()),
              Percentile(t.onsetMs, 0.5));
}

// Notes from low to high, each between silences.
Stream Synthetic(Wave wave, const std::vector<int>& notes) {
  Stream s;
  s.Silence(0.25);
  for (int n : notes) {
    Tone t{.wave = wave, .note = static_cast<double>(n), .seconds = 0.6};
    if (wave == Wave::Voice) {
      t.seconds = 0.9;
      t.attackMs = 50;
      t.releaseMs = 60;
      t.vibratoCents = 30;
    }
    s.AddNote(t);
    s.Silence(0.25);
  }
  return s;
}

Stream Instrument(const std::string& name) {
  Stream s;
  for (int i = 0; i <= 36; ++i) {
    const auto bytes = streams::ReadBytes(std::string(kResourcePrefix) + name + std::to_string(i) + ".ogg");
    const auto pcm = bytes ? audio::DecodeOggVorbis(*bytes) : std::nullopt;
    if (!pcm) continue;
    if (s.samples.empty()) {
      s.rate = pcm->rate;
      s.Silence(0.25);
    }
    s.AddRecorded(48 + i, testing::MonoOf(*pcm));
    s.Silence(0.1);
  }
  return s;
}

void LatencyFigures() {
  const bool verbose = std::getenv("ZELVIO_BENCH_VERBOSE") != nullptr;
  std::printf("Latency from the end of each note's attack to its entry, on the stream's sample positions\n");
  std::printf("(blocks of 512 samples; onset = reported onset less the attack's start, median)\n\n");
  std::printf("%-22s %5s %5s %5s %6s %6s   %6s %6s %6s   %6s\n", "input", "notes", "right", "wrong", "missed", "ghosts",
              "median", "p95", "max", "onset");
  Tally all;
  const std::vector<int> wide = {36, 40, 43, 48, 52, 55, 60, 64, 67, 72, 76, 79, 84, 88, 91, 96};
  const std::vector<int> voice = {40, 43, 45, 48, 50, 53, 55, 57, 60, 62, 65, 67, 69, 72, 74, 77, 79};
  const struct {
    const char* name;
    Stream stream;
  } synthetic[] = {
      {"sine 36-96", Synthetic(Wave::Sine, wide)},
      {"sawtooth 36-96", Synthetic(Wave::Saw, wide)},
      {"voice, vibrato 40-79", Synthetic(Wave::Voice, voice)},
  };
  for (const auto& c : synthetic) {
    const Tally t = Measure(c.name, c.stream, verbose);
    PrintRow(c.name, t);
    all.Add(t);
  }
  for (const char* name : {"Piano", "Orgel ", "Strings", "Flute"}) {
    const Stream s = Instrument(name);
    const Tally t = Measure(std::string(name) + " samples", s, verbose);
    PrintRow(std::string(name) + " samples 48-84", t);
    all.Add(t);
  }
  PrintRow("all", all);
  std::printf("\naccuracy: %d of %d notes right (%.1f %%), %d ghost notes\n\n", all.right, all.notes,
              all.notes ? 100.0 * all.right / all.notes : 0.0, all.ghosts);
}

// CPU time per second of audio: one second of a sung note, fed in blocks of
// 512 samples into a detector that keeps running.
void BM_PitchDetectorOneSecond(benchmark::State& state) {
  const int rate = static_cast<int>(state.range(0));
  const std::vector<float> second =
      testing::Render({.wave = Wave::Voice, .note = 60, .seconds = 1.0, .attackMs = 50, .vibratoCents = 30}, rate);
  PitchDetector detector({.SampleRate = rate});
  std::size_t entered = 0;
  for (auto _ : state) {
    for (std::size_t i = 0; i < second.size(); i += 512)
      entered += detector.Feed(second.data() + i, std::min<std::size_t>(512, second.size() - i)).size();
  }
  benchmark::DoNotOptimize(entered);
  state.counters["audio_s"] = benchmark::Counter(static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PitchDetectorOneSecond)->Arg(44100)->Arg(22050)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace zelvio

int main(int argc, char** argv) {
  using namespace zelvio;
  streams::RegisterArchive("DATEN.ZIP", streams::EmbeddedArchiveBytes());
  LatencyFigures();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

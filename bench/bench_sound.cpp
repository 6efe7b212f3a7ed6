// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for the sound layer:
//  - the time to load one instrument's 37 samples (median of 5) and the
//    memory they take once loaded;
//  - how closely queued notes follow their plan: a run of 60 notes through
//    the real timers into OpenAL Soft's wave writer, onsets found in the file
//    against the plan (median and 95th percentile of the error), and the
//    queue's own lateness (when it started each note against its due time);
//    onsets are given at the first sound and at the perceived onset (where
//    the note comes within 10 dB of its peak, as sample_analysis.h finds it);
//  - per instrument, where in its sample each note is heard to begin: the
//    spread of these is how uneven a melody's rhythm sounds.
// Environment: ZELVIO_BENCH_PERIOD sets OpenAL's mixing period in frames
// (default: OpenAL's own, 1024).
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../tests/e2e/e2e_support.h"
#include "../tests/e2e/wav_analysis.h"
#include "config/paths.h"
#include "percentile.h"
#include "platform/audio/audio.h"
#include "platform/streams/archive.h"
#include "platform/streams/streams.h"
#include "sound/playback_queue.h"
#include "sound/samples.h"
#include "sound/sound_state.h"

namespace zelvio {
namespace {

using Clock = std::chrono::steady_clock;

// CPU time of the whole process (all threads), in ms.
double CpuMillis() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

using zelvio::testing::Percentile;

// Passes everything to the real backend and notes, to the microsecond, when
// each channel was resumed.
class TimingBackend : public audio::Backend {
 public:
  explicit TimingBackend(audio::Backend& inner) : inner_(inner) {}
  std::string Name() const override { return inner_.Name(); }
  audio::SoundRef CreateSound(const std::string& name, audio::Pcm pcm) override {
    return inner_.CreateSound(name, std::move(pcm));
  }
  audio::ChannelRef Cue(const audio::SoundRef& sound) override {
    return std::make_shared<TimedChannel>(inner_.Cue(sound), resumes_);
  }
  int LiveChannels() override { return inner_.LiveChannels(); }
  int FailedCues() const override { return inner_.FailedCues(); }
  const std::vector<double>& ResumeMillis() const { return resumes_; }

 private:
  class TimedChannel : public audio::Channel {
   public:
    TimedChannel(audio::ChannelRef inner, std::vector<double>& log)
        : Channel(inner->Id()), inner_(std::move(inner)), log_(log) {}
    void SetVolume(float v) override { inner_->SetVolume(v); }
    void Resume() override {
      Log();
      inner_->Resume();
    }
    void ResumeAt(std::int64_t plannedMillis) override {
      Log();
      inner_->ResumeAt(plannedMillis);
    }

   private:
    void Log() { log_.push_back(std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count()); }
    audio::ChannelRef inner_;
    std::vector<double>& log_;
  };
  audio::Backend& inner_;
  std::vector<double> resumes_;
};

void LoadFigures() {
  static const char* const kInstruments[] = {"Piano", "Orgel ", "Strings", "Flute"};
  std::printf("Instrument load (37 samples: archive, decoding on %u threads, %s buffers), median of 5:\n",
              std::min(4u, std::max(1u, std::thread::hardware_concurrency())), audio::CurrentBackend().Name().c_str());
  for (const char* name : kInstruments) {
    std::vector<double> ms, cpu;
    for (int run = 0; run < 5; ++run) {
      Samples() = SampleTable{};
      const auto start = Clock::now();
      const double cpuStart = CpuMillis();
      LoadInstrument(name);
      ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
      cpu.push_back(CpuMillis() - cpuStart);
    }
    std::size_t bytes = 0;
    double seconds = 0;
    for (int i = 0; i <= 36; ++i)
      if (const auto& s = Samples()[static_cast<std::size_t>(i)]) {
        bytes += s->Bytes();
        seconds += static_cast<double>(s->Frames()) / s->Rate();
      }
    std::printf("  %-9s %6.1f ms (min %5.1f, max %5.1f), CPU %6.1f ms   %5.2f MB PCM, %.1f s of sound\n",
                ("\"" + std::string(name) + "\"").c_str(), Percentile(ms, 0.5), *std::min_element(ms.begin(), ms.end()),
                *std::max_element(ms.begin(), ms.end()), Percentile(cpu, 0.5),
                static_cast<double>(bytes) / (1024.0 * 1024.0), seconds);
  }
  Samples() = SampleTable{};
}

// 60 notes 180 to 420 ms apart over two octaves, played through the real
// timers; returns false when the wave writer could not be used.
bool OnsetFigures(const std::string& wavPath, const char* period) {
  if (!audio::Initialise() || audio::CurrentBackend().Name() != "openal") {
    std::printf("OpenAL's wave writer could not be opened: no onset figures\n");
    return false;
  }
  TimingBackend timing(audio::CurrentBackend());
  audio::InstallBackend(&timing);
  LoadInstrument("Piano");
  Playback().SignalOut = 0;
  // In the program the device has been open since start-up when the first
  // note plays; the audio layer learns its timing over the first seconds.
  e2e::RunTimers(3000);

  constexpr int kNotes = 60;
  static const int kSpacing[] = {180, 300, 240, 420, 260, 200, 360, 310};
  struct Plan {
    std::int64_t zeit;
    int note;
  };
  std::vector<Plan> plan;
  std::int64_t at = sys::Millis() + 200;
  for (int i = 0; i < kNotes; ++i) {
    const int note = 12 + (i * 5) % 24;
    SoundTyp::AddSound({.Zeit = at, .Ton = note + 36, .Volume = 80, .Lang = 250});
    plan.push_back({at, note});
    at += kSpacing[i % 8];
  }
  e2e::RunTimers(60000, [] { return SoundTyp::IsBussy() == 0; });
  e2e::RunTimers(2000);
  const std::vector<double> resumes = timing.ResumeMillis();
  ResetSoundState();
  audio::InstallBackend(nullptr);
  audio::Shutdown();

  const auto rec = e2e::ReadWav(wavPath);
  if (!rec || resumes.size() != plan.size()) {
    std::printf("no usable recording (%zu notes started)\n", resumes.size());
    return false;
  }
  // The queue's part: when each note was started against when it was due.
  std::vector<double> lateness;
  for (std::size_t i = 0; i < plan.size(); ++i) lateness.push_back(resumes[i] - static_cast<double>(plan[i].zeit));

  // The heard part: each onset found where the note's sample fits best; the
  // perceived onset lies where that sample comes within 10 dB of its peak.
  std::vector<double> offsets, perceived;
  const long first = e2e::FirstSound(*rec);
  long firstOnset = first;
  const long window = rec->rate * 40 / 1000;
  for (std::size_t i = 0; i < plan.size(); ++i) {
    const auto bytes =
        streams::ReadBytes(std::string(kResourcePrefix) + "Piano" + std::to_string(plan[i].note) + ".ogg");
    const auto pcm = audio::DecodeOggVorbis(*bytes);
    const long expected = firstOnset + static_cast<long>((plan[i].zeit - plan[0].zeit) * rec->rate / 1000);
    const e2e::Match m =
        e2e::BestMatch(*rec, e2e::MonoAt(*pcm, rec->rate), expected - window, expected + window, rec->rate * 30 / 1000);
    if (i == 0) firstOnset = m.at;
    offsets.push_back((m.at - firstOnset) * 1000.0 / rec->rate - static_cast<double>(plan[i].zeit - plan[0].zeit));
    const analysis::Attack attack = analysis::AttackOf(e2e::MonoAt(*pcm, rec->rate), rec->rate);
    perceived.push_back(offsets.back() + attack.perceivedMs);
  }
  const double centre = Percentile(offsets, 0.5);
  if (std::getenv("ZELVIO_BENCH_VERBOSE"))
    for (std::size_t i = 0; i < plan.size(); ++i)
      std::printf("  note %2zu: heard %+6.2f ms, started %5.2f ms late\n", i, offsets[i] - centre, lateness[i]);
  std::vector<double> errors, perceivedErrors;
  for (double o : offsets) errors.push_back(std::abs(o - centre));
  const double perceivedCentre = Percentile(perceived, 0.5);
  for (double o : perceived) perceivedErrors.push_back(std::abs(o - perceivedCentre));

  std::printf("Onsets of %d queued notes against their plan (OpenAL period %s frames at %d Hz = %.1f ms):\n", kNotes,
              period, rec->rate, std::atof(period) * 1000.0 / rec->rate);
  std::printf(
      "  heard in the recording, |error| around the median offset: median %.2f ms, 95th percentile %.2f ms, max %.2f "
      "ms\n",
      Percentile(errors, 0.5), Percentile(errors, 0.95), Percentile(errors, 1.0));
  std::printf(
      "  at the perceived onset (-10 dB), |error| around the median: median %.2f ms, 95th percentile %.2f ms, max %.2f "
      "ms\n",
      Percentile(perceivedErrors, 0.5), Percentile(perceivedErrors, 0.95), Percentile(perceivedErrors, 1.0));
  std::printf(
      "  started by the queue after their due time:                 median %.2f ms, 95th percentile %.2f ms, max %.2f "
      "ms\n",
      Percentile(lateness, 0.5), Percentile(lateness, 0.95), Percentile(lateness, 1.0));
  return true;
}

// Where each instrument's notes are heard to begin within their samples.
void PerceivedOnsetFigures() {
  std::printf("Perceived onsets in the samples (first sound to -10 dB of the peak, ms):\n");
  for (const char* name : {"Piano", "Orgel ", "Strings", "Flute"}) {
    std::vector<double> rise, at;
    for (int n = 0; n <= 36; ++n) {
      const auto bytes = streams::ReadBytes(std::string(kResourcePrefix) + name + std::to_string(n) + ".ogg");
      const auto pcm = bytes ? audio::DecodeOggVorbis(*bytes) : std::nullopt;
      if (!pcm) continue;
      const analysis::Attack a = analysis::AttackOf(e2e::MonoAt(*pcm, pcm->rate), pcm->rate);
      rise.push_back(a.RiseMs());
      at.push_back(a.perceivedMs);
    }
    if (at.empty()) continue;
    std::printf("  %-8s rise median %5.1f, max %5.1f; onset from the file's start %5.1f to %5.1f (spread %5.1f)\n",
                name, Percentile(rise, 0.5), Percentile(rise, 1.0), Percentile(at, 0.0), Percentile(at, 1.0),
                Percentile(at, 1.0) - Percentile(at, 0.0));
  }
}

}  // namespace
}  // namespace zelvio

int main() {
  using namespace zelvio;
  e2e::TempDir dir;
  const std::string wav = dir.Path() + "bench.wav";
  const char* period = std::getenv("ZELVIO_BENCH_PERIOD") ? std::getenv("ZELVIO_BENCH_PERIOD") : "1024";
  std::ofstream(dir.Path() + "alsoft.conf")
      << "[general]\nfrequency = 44100\nperiod_size = " << period << "\n[wave]\nfile = " << wav << "\n";
  setenv("ALSOFT_DRIVERS", "wave", 1);
  setenv("ALSOFT_CONF", (dir.Path() + "alsoft.conf").c_str(), 1);
  streams::RegisterArchive("DATEN.ZIP", streams::EmbeddedArchiveBytes());
  Paths().ResourcePrefix = kResourcePrefix;

  // Loading goes through OpenAL too, so its buffer copies are counted.
  if (audio::Initialise()) LoadFigures();
  audio::Shutdown();
  PerceivedOnsetFigures();
  OnsetFigures(wav, period);
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// note_pitch: measurements of one rendered note for render_samples.sh.
//
//   sox note.wav -t f32 -c 1 - | note_pitch RATE EXPECTED_HZ
//     prints how far the note's fundamental lies from EXPECTED_HZ, in cents,
//     by the strongest spectral peak on the steady part (0.3 to 1.1 s), the
//     same measurement the sample checker makes.
//   sox note.wav -t f32 -c 1 - | note_pitch --all RATE EXPECTED_HZ
//     prints the three estimates of the checker: peak, harmonic and YIN cents.
//   sox note.wav -t f32 -c 1 - | note_pitch --onset RATE
//     prints the seconds of the first sound (40 dB below the peak) and of the
//     perceived onset (10 dB below the peak).
//
// Reads mono 32-bit float samples from standard input. The measurements
// themselves are those of sample_analysis.h.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "sample_analysis.h"

namespace an = zelvio::analysis;

int main(int argc, char** argv) {
  const bool onset = argc == 3 && std::strcmp(argv[1], "--onset") == 0;
  const bool all = argc == 4 && std::strcmp(argv[1], "--all") == 0;
  if (all) {
    --argc;
    ++argv;
  }
  if (!onset && argc != 3) {
    std::fprintf(stderr,
                 "usage: note_pitch [--all] RATE EXPECTED_HZ < mono.f32\n       note_pitch --onset RATE < mono.f32\n");
    return 2;
  }
  const double rate = std::atof(onset ? argv[2] : argv[1]);
  if (rate <= 0.0) {
    std::fprintf(stderr, "note_pitch: bad rate\n");
    return 2;
  }
  std::vector<float> x;
  float buf[4096];
  size_t got;
  while ((got = std::fread(buf, sizeof(float), 4096, stdin)) > 0) x.insert(x.end(), buf, buf + got);

  if (onset) {
    const an::Attack a = an::AttackOf(x, rate);
    if (a.perceivedMs < 0.0) {
      std::fprintf(stderr, "note_pitch: silent\n");
      return 1;
    }
    std::printf("%.3f %.3f\n", a.firstSoundMs / 1000.0, a.perceivedMs / 1000.0);
    return 0;
  }
  const double expected = std::atof(argv[2]);
  const size_t from = size_t(an::kSteadyFrom * rate), to = size_t(an::kSteadyTo * rate);
  if (expected <= 0.0 || x.size() < to) {
    std::fprintf(stderr, "note_pitch: bad frequency or not enough samples\n");
    return 1;
  }
  if (all) {
    const an::PitchReading r = an::MeasurePitch(x, rate, expected);
    std::printf("%.2f %.2f %.2f\n", r.peakCents, r.harmonicCents, r.yinCents);
    return 0;
  }
  const double hz = an::FundamentalPeak(an::SpectrumOf(x, rate, from, to - from), expected);
  if (hz <= 0.0) {
    std::fprintf(stderr, "note_pitch: silent\n");
    return 1;
  }
  std::printf("%.2f\n", an::Cents(hz, expected));
  return 0;
}

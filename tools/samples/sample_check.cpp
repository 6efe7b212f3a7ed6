// SPDX-License-Identifier: GPL-3.0-or-later
// sample_check: measures every instrument sample and prints one table.
//
//   zelvio_sample_check [FOLDER]      (default: the source tree's assets/samples)
//
// For each of the 148 files: the pitch by the three estimators of
// sample_analysis.h, the correlation and balance of left and right, the mono
// level and its step from the note below, the attack (from the first sound
// to the point 10 dB below the peak) and the peak. A row that misses a limit
// is marked with "!" and names what it misses; the exit status is 1 when any
// row does.

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "sample_analysis.h"
#include "sample_file.h"

namespace {

namespace an = zelvio::analysis;

struct Instrument {
  const char* name;  // as in the file names ("Orgel " with its blank)
};
constexpr Instrument kInstruments[] = {{"Piano"}, {"Orgel "}, {"Strings"}, {"Flute"}};
constexpr int kNotes = 37;

}  // namespace

int main(int argc, char** argv) {
  const std::string folder = argc > 1 ? argv[1] : std::string(ZELVIO_SOURCE_DIR) + "/assets/samples";
  int failures = 0;
  std::printf("%-10s %6s %6s %6s %6s %6s %6s %6s %6s %6s\n", "sample", "peak", "harm", "yin", "corr", "bal", "mono",
              "step", "rise", "max");
  std::printf("%-10s %6s %6s %6s %6s %6s %6s %6s %6s %6s\n", "", "cents", "cents", "cents", "", "dB", "dBFS", "dB",
              "ms", "dBFS");
  for (const Instrument& inst : kInstruments) {
    double previousMono = 0.0;
    for (int note = 0; note < kNotes; ++note) {
      const std::string file = std::string(inst.name) + std::to_string(note);
      const an::SampleFile s = an::ReadSampleFile(folder + "/" + file + ".ogg");
      if (!s.ok) {
        std::printf("%-10s cannot be decoded !\n", file.c_str());
        ++failures;
        continue;
      }
      // A mono file is its own right channel.
      const an::NoteReport r =
          an::Examine(s.data[0], s.data[s.channels > 1 ? 1 : 0], double(s.rate), an::MidiHz(48 + note));
      const double step = note > 0 ? r.monoDb - previousMono : 0.0;
      previousMono = r.monoDb;
      std::string misses;
      if (std::abs(r.pitch.peakCents) > an::kMaxPeakCents) misses += " peak";
      if (std::abs(r.pitch.harmonicCents) > an::kMaxOtherCents) misses += " harmonic";
      if (std::abs(r.pitch.yinCents) > an::kMaxOtherCents) misses += " yin";
      if (r.correlation <= an::kMinCorrelation) misses += " correlation";
      if (std::abs(r.balanceDb) > an::kMaxBalanceDb) misses += " balance";
      if (std::abs(step) > an::kMaxNeighbourStepDb) misses += " step";
      if (r.attack.RiseMs() > an::kMaxRiseMs) misses += " attack";
      if (r.peakDb > -0.45) misses += " clipping";
      if (!misses.empty()) ++failures;
      std::printf("%-10s %+6.1f %+6.1f %+6.1f %6.2f %+6.1f %6.1f %+6.1f %6.0f %6.1f%s%s\n", file.c_str(),
                  r.pitch.peakCents, r.pitch.harmonicCents, r.pitch.yinCents, r.correlation, r.balanceDb, r.monoDb,
                  step, r.attack.RiseMs(), r.peakDb, misses.empty() ? "" : " !", misses.c_str());
    }
  }
  std::printf("%d of %d samples miss a limit\n", failures, int(std::size(kInstruments)) * kNotes);
  return failures ? 1 : 0;
}

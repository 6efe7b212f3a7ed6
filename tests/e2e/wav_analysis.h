// SPDX-License-Identifier: GPL-3.0-or-later
// Listening to a recorded WAV file: reading it, finding where a known sample
// begins in it and measuring the pitch of the note that begins there.
//
// Onsets: the piano's attack rises over some 15 ms while earlier notes still
// ring, so an energy threshold cannot place it to the millisecond. Since the
// recording is the mix of known samples, the onset is where the sample's
// first 30 ms correlate best with the recording (normalised
// cross-correlation), searched around where the plan puts it. Pitch: the
// magnitude spectrum after the onset minus the one before it leaves the new
// note's partials; the peak near the expected fundamental is found in that
// difference as sample_analysis.h finds any peak, and must stand out of it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio.h"
#include "sample_analysis.h"

namespace zelvio::e2e {

struct Recording {
  int rate = 0;
  std::vector<float> mono;  // channels averaged
  double peak = 0.0;        // the largest sample of any channel, full scale 1
  double Seconds() const { return rate ? static_cast<double>(mono.size()) / rate : 0.0; }
};

// Reads 16-bit PCM or 32-bit float WAV files (plain or extensible headers).
inline std::optional<Recording> ReadWav(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) return std::nullopt;
  auto u16 = [&](std::size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) |
                                 (static_cast<unsigned char>(bytes[at + 1]) << 8));
  };
  auto u32 = [&](std::size_t at) { return u16(at) | (u16(at + 2) << 16); };
  int channels = 0, bits = 0;
  bool isFloat = false;
  Recording r;
  std::size_t pos = 12;
  while (pos + 8 <= bytes.size()) {
    const std::string id = bytes.substr(pos, 4);
    std::size_t size = u32(pos + 4);
    const std::size_t body = pos + 8;
    if (id == "fmt ") {
      unsigned tag = u16(body);
      channels = static_cast<int>(u16(body + 2));
      r.rate = static_cast<int>(u32(body + 4));
      bits = static_cast<int>(u16(body + 14));
      if (tag == 0xFFFE && size >= 40) tag = u16(body + 24);  // the sub-format GUID starts with the tag
      isFloat = tag == 3;
    } else if (id == "data") {
      // A writer that was not closed leaves the size unset: take what is there.
      if (size == 0 || body + size > bytes.size()) size = bytes.size() - body;
      const int width = bits / 8;
      if (channels < 1 || (bits != 16 && bits != 32)) return std::nullopt;
      const std::size_t frames = size / static_cast<std::size_t>(width * channels);
      r.mono.resize(frames);
      for (std::size_t f = 0; f < frames; ++f) {
        float sum = 0;
        for (int c = 0; c < channels; ++c) {
          float v = 0;
          const std::size_t at = body + (f * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)) *
                                            static_cast<std::size_t>(width);
          if (bits == 16) {
            v = static_cast<float>(static_cast<std::int16_t>(u16(at))) / 32768.0f;
          } else if (isFloat) {
            std::memcpy(&v, bytes.data() + at, 4);
          } else {
            v = static_cast<float>(static_cast<std::int32_t>(u32(at))) / 2147483648.0f;
          }
          sum += v;
          r.peak = std::max(r.peak, static_cast<double>(std::fabs(v)));
        }
        r.mono[f] = sum / static_cast<float>(channels);
      }
      return r;
    }
    pos = body + size + (size & 1);
  }
  return std::nullopt;
}

// Where the recording first rises out of silence, in samples (-1: never).
inline long FirstSound(const Recording& r, float level = 1e-3f) {
  for (std::size_t i = 0; i < r.mono.size(); ++i)
    if (std::fabs(r.mono[i]) >= level) return static_cast<long>(i);
  return -1;
}

// A sample's channels averaged and resampled (linearly) to the given rate.
inline std::vector<float> MonoAt(const audio::Pcm& pcm, int rate) {
  std::vector<float> mono(pcm.Frames());
  for (std::size_t i = 0; i < mono.size(); ++i) {
    float sum = 0;
    for (int c = 0; c < pcm.channels; ++c)
      sum += pcm.samples[i * static_cast<std::size_t>(pcm.channels) + static_cast<std::size_t>(c)] / 32768.0f;
    mono[i] = sum / static_cast<float>(pcm.channels);
  }
  std::vector<float> out(static_cast<std::size_t>(static_cast<double>(mono.size()) * rate / pcm.rate));
  for (std::size_t i = 0; i < out.size(); ++i) {
    const double at = static_cast<double>(i) * pcm.rate / rate;
    const auto k = static_cast<std::size_t>(at);
    const double f = at - static_cast<double>(k);
    out[i] = k + 1 < mono.size() ? static_cast<float>(mono[k] * (1 - f) + mono[k + 1] * f) : 0.0f;
  }
  return out;
}

struct Match {
  long at = -1;        // sample index where the template fits best
  double score = 0.0;  // normalised cross-correlation there, up to 1
  bool atEdge = true;  // the best fit lies on the searched range's border
};

// Where the first `length` samples of `sample` fit the recording best,
// searching start positions from..to.
inline Match BestMatch(const Recording& r, const std::vector<float>& sample, long from, long to, long length) {
  Match best;
  length = std::min<long>(length, static_cast<long>(sample.size()));
  double tt = 0;
  for (long i = 0; i < length; ++i)
    tt += static_cast<double>(sample[static_cast<std::size_t>(i)]) * sample[static_cast<std::size_t>(i)];
  from = std::max(0L, from);
  to = std::min(to, static_cast<long>(r.mono.size()) - length);
  best.score = -2;
  for (long lag = from; lag <= to; ++lag) {
    double xy = 0, xx = 0;
    for (long i = 0; i < length; ++i) {
      const double x = r.mono[static_cast<std::size_t>(lag + i)];
      xy += x * sample[static_cast<std::size_t>(i)];
      xx += x * x;
    }
    const double score = xy / std::sqrt(xx * tt + 1e-30);
    if (score > best.score) {
      best.score = score;
      best.at = lag;
    }
  }
  best.atEdge = best.at <= from || best.at >= to;
  return best;
}

struct Pitch {
  double hz = 0.0;
  double prominence = 0.0;  // the peak against the strongest partial of the new sound
};

// The partial of the note that begins at `onset` (samples) near expectedHz,
// searched within 60 cents either side.
inline Pitch PitchNear(const Recording& r, long onset, double expectedHz) {
  constexpr std::size_t kLength = 8192, kFft = 65536;
  const long after = onset + r.rate / 50;                                 // 20 ms in
  const long before = onset - r.rate / 200 - static_cast<long>(kLength);  // ending 5 ms before
  analysis::Spectral d;
  d.mag = analysis::Spectrum(r.mono, after, kLength, kFft);
  d.binHz = static_cast<double>(r.rate) / kFft;
  const std::vector<double> was = analysis::Spectrum(r.mono, before, kLength, kFft);
  for (std::size_t i = 0; i < d.mag.size(); ++i) d.mag[i] = std::max(0.0, d.mag[i] - was[i]);
  auto bin = [&](double hz) { return static_cast<std::size_t>(hz / d.binHz); };
  double strongest = 0;
  for (std::size_t k = bin(60.0); k < bin(4000.0) && k < d.mag.size(); ++k) strongest = std::max(strongest, d.mag[k]);
  Pitch p;
  double magnitude = 0.0;
  p.hz = d.PeakBetween(bin(expectedHz * std::pow(2.0, -60.0 / 1200)), bin(expectedHz * std::pow(2.0, 60.0 / 1200)),
                       &magnitude);
  p.prominence = strongest > 0 ? magnitude / strongest : 0.0;
  return p;
}

using analysis::Cents;
inline double MidiHz(int midiNote) { return analysis::MidiHz(midiNote); }

}  // namespace zelvio::e2e

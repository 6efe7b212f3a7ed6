// SPDX-License-Identifier: GPL-3.0-or-later
// Listening to instrument samples: the one place where pitch, stereo image,
// level and attack of a note are measured. The render script's helper, the
// sample checker, the unit tests of the samples and the end-to-end tests of
// the audio output all measure with these functions.
//
// Pitch by three independent estimators, on the steady part of a note:
//  - FundamentalPeak: the strongest spectral peak near the note, refined by a
//    parabola through the log magnitudes. A note layered from detuned copies
//    shows its strongest copy here, which is what the ear follows.
//  - HarmonicPitch: every partial up to the eighth, each peak divided by its
//    number, averaged with the partials' magnitudes as weights. A piano's
//    upper partials run sharp, so it reads a piano a few cents high.
//  - Yin: the period, by the cumulative mean normalised difference.
// Header only, so that a shell script can build its helper with one g++ call.
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

namespace zelvio::analysis {

constexpr double kPi = 3.14159265358979323846;

inline double Cents(double hz, double expectedHz) { return 1200.0 * std::log2(hz / expectedHz); }
inline double MidiHz(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }
inline double Db(double ratio) { return 20.0 * std::log10(std::max(ratio, 1e-12)); }

// In-place radix-2 FFT; the size must be a power of two.
inline void Fft(std::vector<std::complex<double>>& a) {
  const std::size_t n = a.size();
  for (std::size_t i = 1, j = 0; i < n; ++i) {
    std::size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (std::size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2.0 * kPi / static_cast<double>(len));
    for (std::size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1.0;
      for (std::size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
}

// Magnitude spectrum of x[from, from + length) under a Hann window,
// zero-padded to fftSize (a power of two); samples outside x count as 0.
inline std::vector<double> Spectrum(const std::vector<float>& x, long from, std::size_t length, std::size_t fftSize) {
  std::vector<std::complex<double>> a(fftSize);
  for (std::size_t i = 0; i < length && i < fftSize; ++i) {
    const long at = from + static_cast<long>(i);
    const double v = at >= 0 && at < static_cast<long>(x.size()) ? x[static_cast<std::size_t>(at)] : 0.0;
    a[i] = v * (0.5 - 0.5 * std::cos(2.0 * kPi * static_cast<double>(i) / static_cast<double>(length - 1)));
  }
  Fft(a);
  std::vector<double> mag(fftSize / 2);
  for (std::size_t i = 0; i < mag.size(); ++i) mag[i] = std::abs(a[i]);
  return mag;
}

// A power of two at least `factor` times length.
inline std::size_t PaddedSize(std::size_t length, std::size_t factor) {
  std::size_t n = 1;
  while (n < factor * length) n <<= 1;
  return n;
}

// A spectrum with the frequency of its lines.
struct Spectral {
  std::vector<double> mag;
  double binHz = 0.0;

  std::size_t Bin(double hz) const {
    return std::clamp<std::size_t>(static_cast<std::size_t>(std::lround(hz / binHz)), 1, mag.size() - 2);
  }
  // The strongest line within `cents` of hz, refined by a parabola through
  // the log magnitudes of it and its neighbours; 0 when there is nothing.
  double PeakNear(double hz, double cents, double* magnitude = nullptr) const {
    const double r = std::pow(2.0, cents / 1200.0);
    return PeakBetween(Bin(hz / r), Bin(hz * r), magnitude);
  }
  // The same among the lines lo to hi, for a caller that sets its own bounds.
  double PeakBetween(std::size_t lo, std::size_t hi, double* magnitude = nullptr) const {
    lo = std::clamp<std::size_t>(lo, 1, mag.size() - 2);
    hi = std::clamp<std::size_t>(hi, lo, mag.size() - 2);
    std::size_t peak = lo;
    for (std::size_t k = lo; k <= hi; ++k)
      if (mag[k] > mag[peak]) peak = k;
    if (magnitude) *magnitude = mag[peak];
    if (mag[peak] <= 0.0) return 0.0;
    const double l = std::log(mag[peak - 1] + 1e-30), c = std::log(mag[peak] + 1e-30),
                 rr = std::log(mag[peak + 1] + 1e-30);
    const double denom = l - 2.0 * c + rr;
    const double offset = denom < 0.0 ? std::clamp(0.5 * (l - rr) / denom, -0.5, 0.5) : 0.0;
    return (static_cast<double>(peak) + offset) * binHz;
  }
};

// The spectrum of x[from, from + length), padded eightfold so that a line
// falls every eighth of a bin and the parabola has little left to do.
inline Spectral SpectrumOf(const std::vector<float>& x, double rate, std::size_t from, std::size_t length) {
  Spectral s;
  const std::size_t n = PaddedSize(length, 8);
  s.mag = Spectrum(x, static_cast<long>(from), length, n);
  s.binHz = rate / static_cast<double>(n);
  return s;
}

// The strongest peak within 60 cents of expectedHz.
inline double FundamentalPeak(const Spectral& s, double expectedHz) { return s.PeakNear(expectedHz, 60.0); }

// The partials 1 to 8 near multiples of f0 (each searched within 40 cents of
// h times the fundamental peak), each divided by h, weighted by magnitude.
inline double HarmonicPitch(const Spectral& s, double expectedHz) {
  const double f0 = FundamentalPeak(s, expectedHz);
  if (f0 <= 0.0) return 0.0;
  const double nyquist = s.binHz * static_cast<double>(s.mag.size());
  double sum = 0.0, weighted = 0.0;
  for (int h = 1; h <= 8 && h * f0 < 0.9 * nyquist; ++h) {
    double m = 0.0;
    const double f = s.PeakNear(h * f0, 40.0, &m);
    if (f <= 0.0) continue;
    sum += m;
    weighted += m * f / h;
  }
  return sum > 0.0 ? weighted / sum : 0.0;
}

// Fundamental frequency of x[start, start + length) by YIN: the first dip of
// the cumulative mean normalised difference below 0.15 (else the deepest)
// among the lags for fmin..fmax, refined by a parabola. The first dip is
// what keeps it from an octave below.
inline double Yin(const std::vector<float>& x, double rate, std::size_t start, std::size_t length, double fmin,
                  double fmax) {
  const std::size_t tauMin = std::max<std::size_t>(2, static_cast<std::size_t>(std::floor(rate / fmax)));
  const std::size_t tauMax = static_cast<std::size_t>(std::ceil(rate / fmin)) + 1;
  if (start + length + tauMax + 1 > x.size()) return 0.0;
  std::vector<double> d(tauMax + 2, 0.0);
  for (std::size_t tau = 1; tau <= tauMax + 1; ++tau) {
    double s = 0.0;
    const float* a = x.data() + start;
    const float* b = a + tau;
    for (std::size_t j = 0; j < length; ++j) {
      const double diff = static_cast<double>(a[j]) - b[j];
      s += diff * diff;
    }
    d[tau] = s;
  }
  std::vector<double> cmnd(tauMax + 2, 1.0);
  double running = 0.0;
  for (std::size_t tau = 1; tau <= tauMax + 1; ++tau) {
    running += d[tau];
    cmnd[tau] = running > 0.0 ? d[tau] * static_cast<double>(tau) / running : 1.0;
  }
  std::size_t best = 0;
  for (std::size_t tau = tauMin; tau <= tauMax; ++tau) {
    if (cmnd[tau] < 0.15) {
      while (tau + 1 <= tauMax && cmnd[tau + 1] < cmnd[tau]) ++tau;
      best = tau;
      break;
    }
  }
  if (best == 0) {
    best = tauMin;
    for (std::size_t tau = tauMin; tau <= tauMax; ++tau)
      if (cmnd[tau] < cmnd[best]) best = tau;
  }
  double shift = 0.0;
  const double y0 = cmnd[best - 1], y1 = cmnd[best], y2 = cmnd[best + 1];
  const double denom = y0 - 2.0 * y1 + y2;
  if (denom > 0.0) shift = std::clamp(0.5 * (y0 - y2) / denom, -0.5, 0.5);
  return rate / (static_cast<double>(best) + shift);
}

// The steady part of a note, where its pitch is measured: after the slowest
// attack, before the release.
constexpr double kSteadyFrom = 0.3, kSteadyTo = 1.1;  // seconds

struct PitchReading {
  double peakCents = 0.0, harmonicCents = 0.0, yinCents = 0.0;
};

// The three estimates of mono's pitch against expectedHz, in cents, on the
// steady part (cut short when the note is shorter). YIN searches more than
// an octave either side, so a note an octave off reads as such.
inline PitchReading MeasurePitch(const std::vector<float>& mono, double rate, double expectedHz) {
  PitchReading r;
  const std::size_t from = static_cast<std::size_t>(kSteadyFrom * rate);
  const std::size_t to = std::min(mono.size(), static_cast<std::size_t>(kSteadyTo * rate));
  if (to < from + static_cast<std::size_t>(0.3 * rate)) return r;
  const Spectral s = SpectrumOf(mono, rate, from, to - from);
  r.peakCents = Cents(FundamentalPeak(s, expectedHz), expectedHz);
  r.harmonicCents = Cents(HarmonicPitch(s, expectedHz), expectedHz);
  // YIN frame by frame over the steady part (frames of about 50 ms, at
  // least two periods of the lowest note searched), the median of them.
  const std::size_t frame = static_cast<std::size_t>(0.05 * rate);
  std::vector<double> frames;
  for (std::size_t at = from; at + 2 * frame <= to; at += frame / 2) {
    const double f = Yin(mono, rate, at, frame, expectedHz / 2.5, expectedHz * 2.5);
    if (f > 0.0) frames.push_back(f);
  }
  double yin = 0.0;
  if (!frames.empty()) {
    std::nth_element(frames.begin(), frames.begin() + static_cast<long>(frames.size() / 2), frames.end());
    yin = frames[frames.size() / 2];
  }
  r.yinCents = yin > 0.0 ? Cents(yin, expectedHz) : -1200.0;
  return r;
}

// The level envelope: RMS over 5 ms windows, one value per millisecond.
inline std::vector<double> Envelope(const std::vector<float>& x, double rate) {
  const std::size_t hop = static_cast<std::size_t>(rate / 1000.0);
  const std::size_t window = 5 * hop;
  std::vector<double> env;
  for (std::size_t at = 0; at + window <= x.size(); at += hop) {
    double s = 0.0;
    for (std::size_t i = at; i < at + window; ++i) s += static_cast<double>(x[i]) * x[i];
    env.push_back(std::sqrt(s / static_cast<double>(window)));
  }
  return env;
}

struct Attack {
  double firstSoundMs = -1.0;  // the envelope first within 40 dB of its peak
  double perceivedMs = -1.0;   // ... first within 10 dB of its peak: where the ear puts the onset
  double RiseMs() const { return perceivedMs - firstSoundMs; }
};

inline Attack AttackOf(const std::vector<float>& x, double rate) {
  const std::vector<double> env = Envelope(x, rate);
  Attack a;
  const double top = env.empty() ? 0.0 : *std::max_element(env.begin(), env.end());
  if (top <= 0.0) return a;
  for (std::size_t i = 0; i < env.size(); ++i) {
    if (a.firstSoundMs < 0.0 && env[i] >= top * 0.01) a.firstSoundMs = static_cast<double>(i);
    if (env[i] >= top * std::pow(10.0, -10.0 / 20.0)) {
      a.perceivedMs = static_cast<double>(i);
      break;
    }
  }
  return a;
}

// What the checker reports about one stereo note.
struct NoteReport {
  PitchReading pitch;
  double correlation = 0.0;  // of left and right, over the whole note
  double balanceDb = 0.0;    // left RMS against right RMS
  double monoDb = 0.0;       // RMS of (left + right) / 2 over the first 0.7 s, dBFS
  double peakDb = 0.0;       // the largest sample, dBFS
  Attack attack;
};

constexpr double kLevelSeconds = 0.7;

inline NoteReport Examine(const std::vector<float>& left, const std::vector<float>& right, double rate,
                          double expectedHz) {
  NoteReport r;
  const std::size_t n = std::min(left.size(), right.size());
  std::vector<float> mono(n);
  double ll = 0.0, rr = 0.0, lr = 0.0, peak = 0.0, head = 0.0;
  const std::size_t headCount = std::min(n, static_cast<std::size_t>(kLevelSeconds * rate));
  for (std::size_t i = 0; i < n; ++i) {
    const double l = left[i], q = right[i];
    mono[i] = static_cast<float>(0.5 * (l + q));
    ll += l * l;
    rr += q * q;
    lr += l * q;
    peak = std::max({peak, std::abs(l), std::abs(q)});
    if (i < headCount) head += static_cast<double>(mono[i]) * mono[i];
  }
  r.correlation = ll > 0.0 && rr > 0.0 ? lr / std::sqrt(ll * rr) : 0.0;
  r.balanceDb = 10.0 * std::log10(std::max(ll, 1e-30) / std::max(rr, 1e-30));
  r.monoDb = 10.0 * std::log10(std::max(head / std::max<double>(static_cast<double>(headCount), 1.0), 1e-30));
  r.peakDb = Db(peak);
  r.pitch = MeasurePitch(mono, rate, expectedHz);
  r.attack = AttackOf(mono, rate);
  return r;
}

// What every sample must meet.
constexpr double kMaxPeakCents = 5.0;        // by the fundamental peak
constexpr double kMaxOtherCents = 10.0;      // by the harmonic estimate and by YIN
constexpr double kMinCorrelation = 0.3;      // left against right: nothing cancels when summed
constexpr double kMaxBalanceDb = 2.0;        // left against right
constexpr double kMaxNeighbourStepDb = 2.0;  // mono level against the neighbouring notes
constexpr double kMaxRiseMs = 30.0;          // from the first sound to the perceived onset

}  // namespace zelvio::analysis

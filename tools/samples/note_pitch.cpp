// note_pitch: how far a rendered note's fundamental lies from where it should.
//
//   sox note.wav -t f32 -c 1 - | note_pitch RATE EXPECTED_HZ [START_S LENGTH_S]
//
// Reads mono 32-bit float samples from standard input and prints, in cents,
// the offset of the note's first partial from EXPECTED_HZ, measured over
// [START_S, START_S + LENGTH_S) (default 0.25 s and 0.6 s: after the attack,
// before the release). The SoundFont's samples are off by up to about 30
// cents; render_samples.sh uses this figure to retune each note.
//
// The figure is the power-weighted mean frequency within 60 cents of the
// strongest spectral peak within 80 cents of EXPECTED_HZ, re-centred until it
// settles. The first partial, not the period: piano partials run sharp, and
// the period would follow them. The mean, not the peak: several notes are
// layered from slightly detuned samples (chorused strings, piano unisons) and
// swing with vibrato, so their peak jumps between the layers.

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Power per spectral line of the Hann-windowed section, zero-padded to at
// least twice its length; line k lies at k * rate / size.
std::vector<double> PowerSpectrum(const std::vector<float>& x, size_t start, size_t length, size_t* size) {
  size_t n = 1;
  while (n < 2 * length) n <<= 1;
  std::vector<std::complex<double>> a(n);
  for (size_t i = 0; i < length; ++i)
    a[i] = x[start + i] * (0.5 - 0.5 * std::cos(2.0 * kPi * double(i) / double(length - 1)));
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2.0 * kPi / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1.0;
      for (size_t k = 0; k < len / 2; ++k) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
        w *= step;
      }
    }
  }
  std::vector<double> power(n / 2);
  for (size_t k = 0; k < n / 2; ++k) power[k] = std::norm(a[k]);
  *size = n;
  return power;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 5) {
    std::fprintf(stderr, "usage: note_pitch RATE EXPECTED_HZ [START_S LENGTH_S] < mono.f32\n");
    return 2;
  }
  const double rate = std::atof(argv[1]);
  const double expected = std::atof(argv[2]);
  const double startS = argc == 5 ? std::atof(argv[3]) : 0.25;
  const double lengthS = argc == 5 ? std::atof(argv[4]) : 0.6;
  if (rate <= 0.0 || expected <= 0.0 || lengthS <= 0.0) {
    std::fprintf(stderr, "note_pitch: bad arguments\n");
    return 2;
  }

  std::vector<float> x;
  float buf[4096];
  size_t got;
  while ((got = std::fread(buf, sizeof(float), 4096, stdin)) > 0) x.insert(x.end(), buf, buf + got);

  const size_t start = size_t(startS * rate);
  const size_t length = size_t(lengthS * rate);
  if (length < 64 || start + length > x.size()) {
    std::fprintf(stderr, "note_pitch: not enough samples\n");
    return 1;
  }

  size_t n = 0;
  const std::vector<double> power = PowerSpectrum(x, start, length, &n);
  const double line = rate / double(n);
  auto index = [&](double f) { return std::clamp<long>(long(std::lround(f / line)), 1, long(power.size()) - 1); };
  const double cent = std::pow(2.0, 1.0 / 1200.0);
  long peak = index(expected / std::pow(cent, 80.0));
  for (long k = peak; k <= index(expected * std::pow(cent, 80.0)); ++k)
    if (power[k] > power[peak]) peak = k;

  const double minHalf = 3.0 * rate / double(length);  // the Hann main lobe
  double centre = double(peak) * line;
  for (int round = 0; round < 4; ++round) {
    const double half = std::max(minHalf, centre * (std::pow(cent, 60.0) - 1.0));
    double sum = 0.0, weighted = 0.0;
    for (long k = index(centre - half); k <= index(centre + half); ++k) {
      sum += power[k];
      weighted += power[k] * double(k) * line;
    }
    if (sum <= 0.0) {
      std::fprintf(stderr, "note_pitch: silent\n");
      return 1;
    }
    centre = weighted / sum;
  }
  std::printf("%.2f\n", 1200.0 * std::log2(centre / expected));
  return 0;
}

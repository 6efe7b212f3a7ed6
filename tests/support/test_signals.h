// SPDX-License-Identifier: GPL-3.0-or-later
// Synthetic input for the pitch detector's tests and benchmark: tones of a
// known pitch, noise and silence, laid end to end into one mono stream that
// remembers where each note's attack began and ended.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/audio.h"

namespace zelvio::testing {

inline constexpr double kTwoPi = 6.28318530717958647692;

inline double NoteHz(double midiNote) { return 440.0 * std::pow(2.0, (midiNote - 69.0) / 12.0); }

enum class Wave { Sine, Saw, Voice };

struct Tone {
  Wave wave = Wave::Sine;
  double note = 69;       // MIDI note, fractional for a detuned tone
  double seconds = 0.5;   // from the start of the attack to the end of the release
  double level = 0.5;     // peak amplitude
  double attackMs = 10;   // linear rise to the peak
  double releaseMs = 20;  // linear fall at the end
  double vibratoCents = 0, vibratoHz = 5.5;
  double legatoNote = 0;  // when not 0: the pitch moves to this note without a break...
  double legatoAt = 0;    // ...this many seconds after the start
};

// The amplitude of harmonic k (1 = fundamental) of a voice-like tone: a
// falling source spectrum shaped by two formants of an open vowel (~700 and
// ~1200 Hz).
inline double VoiceHarmonic(int k, double f0) {
  const double f = k * f0;
  auto bump = [](double f, double centre, double width) {
    const double d = (f - centre) / width;
    return std::exp(-0.5 * d * d);
  };
  return (1.0 / k) * (0.3 + bump(f, 700, 150) + 0.6 * bump(f, 1200, 200));
}

// One tone, sampled at `rate`.
inline std::vector<float> Render(const Tone& t, int rate) {
  const auto n = static_cast<std::size_t>(t.seconds * rate);
  std::vector<float> out(n);
  const double f0 = NoteHz(std::max(t.note, t.legatoNote));
  const double nyquist = rate / 2.0;
  std::vector<double> amps;  // partials below the Nyquist frequency
  for (int k = 1; k * f0 * std::pow(2.0, t.vibratoCents / 1200.0) < nyquist * 0.95; ++k) {
    if (t.wave == Wave::Sine && k > 1) break;
    amps.push_back(t.wave == Wave::Saw ? 1.0 / k : t.wave == Wave::Voice ? VoiceHarmonic(k, f0) : 1.0);
  }
  double norm = 0;
  for (double a : amps) norm += a;
  const double scale = t.level / std::max(norm, 1e-9) * (t.wave == Wave::Sine ? 1.0 : 1.6);
  const double attack = t.attackMs / 1000.0 * rate, release = t.releaseMs / 1000.0 * rate;
  double phase = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double time = static_cast<double>(i) / rate;
    const double cents = t.vibratoCents * std::sin(kTwoPi * t.vibratoHz * time);
    const double note = t.legatoNote != 0 && time >= t.legatoAt ? t.legatoNote : t.note;
    phase += kTwoPi * NoteHz(note) * std::pow(2.0, cents / 1200.0) / rate;
    double v = 0;
    for (std::size_t k = 0; k < amps.size(); ++k) v += amps[k] * std::sin(static_cast<double>(k + 1) * phase);
    if (phase > kTwoPi) phase -= kTwoPi;
    double env = 1;
    const double fromEnd = static_cast<double>(n - i);
    if (static_cast<double>(i) < attack) env = static_cast<double>(i) / attack;
    if (fromEnd < release) env = std::min(env, fromEnd / release);
    out[i] = static_cast<float>(std::clamp(v * scale * env, -1.0, 1.0));
  }
  return out;
}

inline std::vector<float> WhiteNoise(double seconds, double level, int rate, unsigned seed = 7) {
  std::mt19937 gen(seed);
  std::uniform_real_distribution<float> dist(static_cast<float>(-level), static_cast<float>(level));
  std::vector<float> out(static_cast<std::size_t>(seconds * rate));
  for (float& v : out) v = dist(gen);
  return out;
}

// A decoded sample mixed down to mono, -1..1.
inline std::vector<float> MonoOf(const audio::Pcm& pcm) {
  std::vector<float> out(pcm.Frames());
  const auto ch = static_cast<std::size_t>(std::max(pcm.channels, 1));
  for (std::size_t i = 0; i < out.size(); ++i) {
    double sum = 0;
    for (std::size_t c = 0; c < ch; ++c) sum += pcm.samples[i * ch + c];
    out[i] = static_cast<float>(sum / static_cast<double>(ch) / 32768.0);
  }
  return out;
}

// Where a note lies in a stream: the sample where its attack began and
// where it ended (the peak), and the MIDI note it should read as.
struct PlacedNote {
  int note = 0;
  std::int64_t attackStart = 0, attackEnd = 0;
};

// A mono stream built piece by piece.
struct Stream {
  int rate = 44100;
  std::vector<float> samples;
  std::vector<PlacedNote> notes;

  void Silence(double seconds) { samples.resize(samples.size() + static_cast<std::size_t>(seconds * rate), 0.0f); }
  void Add(const std::vector<float>& piece) { samples.insert(samples.end(), piece.begin(), piece.end()); }
  void AddNote(const Tone& t) {
    notes.push_back(
        {static_cast<int>(std::lround(t.note)), static_cast<std::int64_t>(samples.size()),
         static_cast<std::int64_t>(samples.size()) + static_cast<std::int64_t>(t.attackMs / 1000.0 * rate)});
    if (t.legatoNote != 0) {
      const auto at = static_cast<std::int64_t>(samples.size()) + static_cast<std::int64_t>(t.legatoAt * rate);
      notes.push_back({static_cast<int>(std::lround(t.legatoNote)), at, at});
    }
    Add(Render(t, rate));
  }
  // A recorded note. Its level is followed in windows of 5 ms: the attack
  // begins in the first window within 40 dB of the loudest and ends in the
  // first within 3 dB of it (a swelling bow or breath ends it late).
  void AddRecorded(int note, const std::vector<float>& piece) {
    const std::size_t w = static_cast<std::size_t>(rate) / 200;
    std::vector<double> rms;
    for (std::size_t i = 0; i + w <= piece.size(); i += w) {
      double sum = 0;
      for (std::size_t k = i; k < i + w; ++k) sum += static_cast<double>(piece[k]) * piece[k];
      rms.push_back(std::sqrt(sum / static_cast<double>(w)));
    }
    const double peak = rms.empty() ? 0 : *std::max_element(rms.begin(), rms.end());
    std::size_t start = 0, end = 0;
    while (start < rms.size() && rms[start] < peak * 0.01) ++start;
    while (end < rms.size() && rms[end] < peak * 0.708) ++end;
    const auto at = static_cast<std::int64_t>(samples.size());
    notes.push_back({note, at + static_cast<std::int64_t>(start * w), at + static_cast<std::int64_t>((end + 1) * w)});
    Add(piece);
  }
};

}  // namespace zelvio::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// The pitch detector's input: blocks of samples of any length and content
// (NaN, infinities, denormals, silence, clipping), fed to a detector of its
// own and through the audio input as a capture device's worker feeds it,
// while the program takes the notes heard and the settings window's meter
// shows the level. Every note lies within the detector's range with its
// cents within half a semitone and its onset before its entry, and the
// level is a number the meter can show. At exit the target says how many
// notes it found each way.
//
// Input: three bytes of settings, then blocks, each a byte of encoding and
// two of length (little endian, samples) and the samples' bytes; a block
// whose bytes run out repeats what it was given (silence when none).
//   settings[0] bit 0: through the audio input (else a detector alone);
//               bits 1-3: the sample rate of the detector alone;
//               bit 4: refinements of the held note.
//   settings[1]: the noise gate, -70 dB and up.
//   settings[2]: the detector's lowest note and its span.
//   encoding % 4: 16-bit PCM, 32-bit floats as they stand, 8-bit PCM with
//   -128..-123 standing for NaN, +inf, -inf, a denormal, +1.5 and -1.5, or
//   silence; bit 2 holds the input (the program sounds) for the block.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/mdi.h"
#include "config/ini.h"
#include "entry/monochord.h"
#include "fuzz_program.h"
#include "fuzz_support.h"
#include "platform/audio/capture.h"
#include "sound/audio_input.h"
#include "sound/pitch_detector.h"
#include "windows/secondary_window.h"
#include "windows/settings_window.h"

using namespace zelvio;
using fuzzing::Check;

namespace {

// A capture device whose worker is the fuzz target: the consumer is kept and
// called with each block.
audio::CaptureStream::Consumer consumer_;

class FakeStream : public audio::CaptureStream {
 public:
  ~FakeStream() override { consumer_ = nullptr; }
  std::string DeviceName() const override { return "Mic"; }
  int Rate() const override { return 44100; }
};

class FakeCapture : public audio::CaptureSystem {
 public:
  std::vector<std::string> Devices() override { return {"Mic"}; }
  std::unique_ptr<audio::CaptureStream> Open(const std::string&, int, audio::CaptureStream::Consumer c) override {
    consumer_ = std::move(c);
    return std::make_unique<FakeStream>();
  }
};

void Start() {
  fuzzing::StartProgramOnce([] { audio::SetCaptureSystem(std::make_shared<FakeCapture>()); });
  static const bool shown = [] {
    IniClass::Schreiben("", "MIDI", "SignalIn", std::to_string(kSignalInAudio));
    IniClass::Schreiben("", "MIDI", "AudioInDevice", "Mic");
    AudioInput::Apply();
    Check(AudioInput::IsOpen() && consumer_, "the fake microphone listens");
    MDI::MenuAction(MDI::MENU_WIS_INTERVALL);  // the notes heard are answers
    Parameter::FormLoad();                     // the meter shows the level
    return true;
  }();
  (void)shown;
}

float Sample8(std::int8_t v) {
  switch (v) {
    case -128: return std::numeric_limits<float>::quiet_NaN();
    case -127: return std::numeric_limits<float>::infinity();
    case -126: return -std::numeric_limits<float>::infinity();
    case -125: return std::numeric_limits<float>::denorm_min();
    case -124: return 1.5f;
    case -123: return -1.5f;
    default: return static_cast<float>(v) / 128.0f;
  }
}

// The samples of one block from its bytes, repeated to its length.
std::vector<float> Block(int encoding, size_t count, const std::uint8_t* bytes, size_t available) {
  std::vector<float> samples(count, 0.0f);
  const size_t width = encoding == 0 ? 2 : encoding == 1 ? 4 : encoding == 2 ? 1 : 0;
  const size_t given = width == 0 ? 0 : available / width;
  if (given == 0) return samples;
  for (size_t i = 0; i < count; ++i) {
    const std::uint8_t* p = bytes + (i % given) * width;
    switch (encoding) {
      case 0: samples[i] = static_cast<float>(static_cast<std::int16_t>(p[0] | (p[1] << 8))) / 32768.0f; break;
      case 1: std::memcpy(&samples[i], p, 4); break;
      default: samples[i] = Sample8(static_cast<std::int8_t>(p[0])); break;
    }
  }
  return samples;
}

// The detector's range as the audio input makes it.
const PitchDetector::Options kProgram;

// Notes found, said at exit: the detector alone, and through the audio input.
int detectedNotes_ = 0, heardNotes_ = 0;

void SayWhatWasHeard() {
  std::fprintf(stderr, "fuzz_pitch: %d notes from a detector alone, %d heard through the audio input\n", detectedNotes_,
               heardNotes_);
}

void CheckNote(int note, double cents, int lowest, int highest) {
  Check(note >= lowest && note <= highest, "a note lies within the range");
  Check(std::isfinite(cents) && cents >= -50.0 && cents <= 50.0, "its cents lie within half a semitone");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const bool told = (std::atexit(&SayWhatWasHeard), true);
  (void)told;
  if (size < 3) return -1;
  const bool program = data[0] & 1;
  constexpr int kRates[] = {44100, 48000, 22050, 8000, 96000, 16000, 11025, 1};
  PitchDetector::Options o;
  o.SampleRate = kRates[(data[0] >> 1) & 7];
  o.Refinements = (data[0] & 0x10) != 0;
  o.GateDb = -70.0f + static_cast<float>(data[1] % 51);
  o.LowestNote = 20 + data[2] % 40;
  o.HighestNote = o.LowestNote + 12 + data[2] / 4;
  std::unique_ptr<PitchDetector> detector;
  if (program) {
    Start();
    AudioInput::SetGate(o.GateDb);
    while (AudioInput::TakeNote()) {
    }
  } else {
    detector = std::make_unique<PitchDetector>(o);
  }

  std::int64_t fed = 0;
  int blocks = 0;
  size_t at = 3;
  while (at + 3 <= size) {
    const int encoding = data[at] & 3;
    const bool held = (data[at] & 4) != 0;
    const size_t count = data[at + 1] | (data[at + 2] << 8);
    at += 3;
    const size_t width = encoding == 0 ? 2 : encoding == 1 ? 4 : encoding == 2 ? 1 : 0;
    const size_t available = std::min(size - at, count * width);
    const std::vector<float> block = Block(encoding, count, data + at, available);
    at += available;

    if (!program) {
      for (const DetectedNote& n : detector->Feed(block.data(), block.size())) {
        ++detectedNotes_;
        CheckNote(n.Note, n.Cents, o.LowestNote, o.HighestNote);
        Check(n.OnsetSample >= 0 && n.OnsetSample <= n.EntrySample, "a note begins before it is entered");
        Check(n.EntrySample <= fed + static_cast<std::int64_t>(block.size()), "a note is entered where it was fed");
        Check(o.Refinements || !n.Refinement, "refinements only when asked for");
      }
      fed += static_cast<std::int64_t>(block.size());
      Check(!std::isnan(detector->LevelDb()), "the level is a number");
      continue;
    }
    // The program sounds over the block (and the hold runs out with it).
    const std::int64_t blockMs = static_cast<std::int64_t>(block.size()) * 1000 / 44100;
    if (held) AudioInput::HoldUntil(fuzzing::Clock().Millis() + blockMs);
    if (consumer_) consumer_(block.data(), block.size());
    fuzzing::Clock().Advance(blockMs + 1);
    AudioInput::Tick(fuzzing::Clock().Millis());
    const float level = AudioInput::LevelDb();
    Check(!std::isnan(level) && level <= 1000 && level >= -1000, "the level is a number the meter can show");
    // Every other block the notes heard are looked at here; what the tick
    // does with them follows: the meter, and a note entered.
    if (blocks++ % 2 == 0)
      while (const auto heard = AudioInput::TakeNote()) {
        CheckNote(heard->Midi, heard->Cents, kProgram.LowestNote, kProgram.HighestNote);
        ++heardNotes_;
      }
    Parameter::ShowAudioInput();
    MonoChord::CheckFromAudioIn();
  }
  if (program) {
    // Whatever is left must be a note the detector may report.
    while (const auto heard = AudioInput::TakeNote()) {
      CheckNote(heard->Midi, heard->Cents, kProgram.LowestNote, kProgram.HighestNote);
      ++heardNotes_;
    }
  }
  return 0;
}

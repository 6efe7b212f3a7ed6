// SPDX-License-Identifier: GPL-3.0-or-later
// Answers sung or played into a microphone: the capture device chosen in
// the settings, heard by the pitch detector on the capture's worker thread.
// The main thread takes the heard notes one at a time, as it takes MIDI
// messages, and reads the input level for the settings window's meter.
//
// The program must never grade its own notes: while it plays, and after
// that until the input has fallen under the noise gate, nothing is heard.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/audio/audio.h"

namespace zelvio {

struct HeardNote {
  int Midi = 0;      // MIDI note number, rounded to the nearest semitone
  double Cents = 0;  // the sung pitch's deviation from it, -50..+50
  // The note heard last, still held: its cents read over more of it.
  bool Refinement = false;
};

// What the settings file keeps of the audio input (section "MIDI").
struct AudioInSettings {
  float GateDb = -45;       // "AudioInGate": below this level the input is silence
  int ToleranceCents = 35;  // "AudioInTolerance": a note further off its semitone is out of tune
  bool OctaveFree = false;  // "AudioInOctaveFree": a note in another octave is the same answer
};

inline constexpr int kSignalInAudio = 2;  // "SignalIn": answers come from the audio input
inline constexpr int kGateDbMin = -70, kGateDbMax = -20;
inline constexpr int kToleranceMin = 10, kToleranceMax = 50;

class AudioInput {
 public:
  // The settings as stored, clamped to what the program offers.
  static AudioInSettings StoredSettings();
  // Listens when the settings choose the audio input, stops listening
  // otherwise; called at start-up and whenever those settings change. A
  // device that does not open, or a detector that cannot be made, leaves
  // the input closed with the reason in Problem().
  static void Apply();
  // Starts listening on the named device (the system's default one when
  // that name does not open); false when nothing could be opened.
  static bool Open(const std::string& device);
  static void Close();
  static bool IsOpen();
  // The device listened to, as the system names it.
  static std::string DeviceName();
  // Why the input is not open, in the user's words ("" when nothing failed).
  static std::string Problem();
  // Notices a capture device that was lost (the input closes, with the
  // reason in Problem()) and, at most once every audio::kReopenEveryMs while
  // it is lost, opens it again. Called on every tick.
  static audio::DeviceChange CheckDevice(std::int64_t now);

  // The next note heard, oldest first.
  static std::optional<HeardNote> TakeNote();
  // The level of the input's last block, dBFS.
  static float LevelDb();
  static void SetGate(float db);
  static float GateDb();

  // The program sounds until `until` (sys::Millis()): nothing is heard
  // until then and until the input is quiet after it.
  static void HoldUntil(std::int64_t until);
  // Called on every tick: ends a hold that has run out.
  static void Tick(std::int64_t now);
  static bool Held();
};

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// Hearing the notes a student sings or plays into a microphone: fed with
// blocks of mono samples, the detector reports each note once, as a MIDI
// keyboard would, with its pitch, its deviation in cents and where in the
// stream it began. No device and no program state: one detector per input
// stream, used from one thread (the capture's worker).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace zelvio {

struct DetectedNote {
  int Note = 0;                  // MIDI note number, rounded to the nearest semitone
  double Cents = 0;              // deviation from that semitone, -50..+50 (median over the stable stretch)
  std::int64_t OnsetSample = 0;  // where the note's attack began, in samples since the stream start
  std::int64_t EntrySample = 0;  // the sample position at which the detector decided (entry)
  // Not a new note: the note last entered, still held, with its cents read
  // over a longer stretch (a vibrato's swing averages out). Only given when
  // the options ask for it.
  bool Refinement = false;
};

class PitchDetector {
 public:
  struct Options {
    int SampleRate = 44100;
    float GateDb = -45;                     // below this RMS level (dBFS) the input is silence: no note
    int StableMs = 40;                      // a pitch must hold this long (within +-35 cents) before it is entered
    int LowestNote = 36, HighestNote = 96;  // what a voice or an instrument gives; outside is noise
    bool Refinements = false;               // also report the held note's cents as they settle
  };
  explicit PitchDetector(Options o);
  // Whether the analysis library could be loaded; why not, when it could not.
  // A detector made without it hears nothing.
  static bool Available(std::string* why = nullptr);
  ~PitchDetector();
  PitchDetector(const PitchDetector&) = delete;
  PitchDetector& operator=(const PitchDetector&) = delete;

  // Feeds mono samples (-1..1); returns the notes entered within them, in order.
  std::vector<DetectedNote> Feed(const float* samples, std::size_t count);
  float LevelDb() const { return levelDb_; }  // RMS level of the last hop, dBFS (for a level meter)
  void Reset();                               // forget everything (a new stream)
  void SetGate(float db);

  // The analysis window and the hop between analyses at this detector's rate.
  std::size_t WindowSize() const { return window_; }
  std::size_t HopSize() const { return hop_; }

 private:
  struct Analysers;  // the aubio objects, behind this so that aubio's header stays in the .cpp

  void ForgetStream();
  void AnalyseHop(std::vector<DetectedNote>& out);
  void StartRun(double midi, std::int64_t start);
  void EndRun();
  double RunMedian();
  double MedianOf(const std::vector<double>& pitches);

  Options options_;
  std::size_t window_ = 0, hop_ = 0;
  std::unique_ptr<Analysers> aubio_;
  std::vector<float> hopIn_;  // the hop being filled

  std::size_t filled_ = 0;     // samples of the current hop in hopIn_
  std::int64_t hopsDone_ = 0;  // hops analysed since the stream start
  float levelDb_ = -120;       // the last hop's level
  int quietHops_ = 0;          // consecutive hops below the gate
  bool sounding_ = false;      // the level is above the gate (until a few hops fall under it)
  std::vector<float> levels_;  // the last hops' levels (ring), for the rise at an onset
  std::size_t levelPos_ = 0;

  // The run: consecutive frames holding one semitone, the candidate for entry.
  int runNote_ = -1;               // -1 none
  std::int64_t runStart_ = 0;      // where in the stream its pitch began
  std::int64_t runFirstEnd_ = 0;   // the end of its first frame's hop
  std::vector<double> runPitch_;   // its frames' pitches (fractional MIDI), at most kRunFrames
  std::vector<double> scratch_;    // for the median, reserved once
  std::vector<double> heldPitch_;  // the entered note's frames since its entry began, for refinements
  int runMisses_ = 0;              // frames in a row that did not fit it (unvoiced, off pitch)
  int octaveFrames_ = 0;           // frames in a row an octave away from it
  std::int64_t octaveStart_ = 0;   // where they began

  // The note last entered, kept through a short dip under the gate; -1 none.
  int current_ = -1;
  bool armed_ = false;          // an onset or a rise from silence: the next stable pitch is a new note
  std::int64_t armedAt_ = 0;    // where that attack began
  float currentPeakDb_ = -120;  // the loudest hop of the current note
};

}  // namespace zelvio

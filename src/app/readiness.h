// SPDX-License-Identifier: GPL-3.0-or-later
// Trace lines that tell a watcher (the window tests) that the program has
// reached a moment worth waiting for, instead of guessing it with a sleep.
// They are traced at the end of a tick. A line about the screen waits until
// its change has held at the end of two ticks: the frame drawn between them
// shows it, so a screenshot taken after the line sees it.
//
//   ready: frame drawn  the main window is shown and a tick has drawn its canvas (once)
//   ready: question N   the run's N-th question is asked and drawn (its notes are queued by then)
//   ready: queue idle   the playback queue, busy at an earlier tick, is empty: every sound has started and ended
//                       (never before the line of a question whose notes it held)
//   ready: smiley N     the smiley shows face N (0 neutral, 1 laughing, 2 sad, ...) at full strength
//   ready: credits N    the credits readout has stopped counting, at N
//   ready: keys held L  the on-screen keyboard shows the keys of notes L (or "none") held down
//   ready: page NAME    an HTML view has drawn the page it was last given: NAME is the file's name, "text"
//                       for a page the program made (told by the window backend, not at a tick)
//
// The windows of the menus trace their own moments, when they happen:
//
//   ready: settings shown     the settings window is filled and shown (Options, Parameter)
//   ready: statistics shown   the statistics window has read the answer log and is shown (Options, Statistics)
//   ready: answer shown       the right answer is played and shown (show-answer button or key A)
//   ready: resumed C, lesson L  the start reopened the theme of menu command C and its lesson L
//   ready: lesson N loaded    the lesson browser has loaded lesson N the student picked
//   ready: traffic light N    its input test shows light N (0 red, 1 yellow, 2 green)
//   ready: language N, menu "T"  the program speaks language N; the File menu reads T
//
// A question is told by its notes: one alike in every note to the one
// before, with no right answer between, is not told again.
#pragma once

#include <array>
#include <cstdint>

namespace zelvio {

// What the lines tell of one moment.
struct ReadinessView {
  bool Shown = false;  // the main window is visible and has its canvas
  bool QueueBusy = false;
  // 1 and the notes of the question open for credits; all 0 while none is.
  std::array<int, 25> Question{};
  // The face shown at full strength and the end of its showing; -1 while
  // it fades in or out or the smiley is hidden.
  int Face = 0;
  std::int64_t FaceUntil = 0;
  int Credits = 0;  // -1 while the readout counts
  // A bit for each note whose key is drawn held down; -1 while the keyboard is hidden.
  std::int64_t Held = 0;
};

// Kept between ticks.
struct ReadinessState {
  ReadinessView Seen;  // at the end of the last tick
  // What the lines last told (or passed over in silence).
  bool FrameTold = false;
  int QuestionsTold = 0;
  std::array<int, 25> Question{};
  int Face = 0;
  std::int64_t FaceUntil = 0;
  int Credits = 0;
  std::int64_t Held = 0;
};
ReadinessState& Readiness();

// Traces the lines whose moment has come; once per tick, after its frame.
void TraceReadiness();

}  // namespace zelvio

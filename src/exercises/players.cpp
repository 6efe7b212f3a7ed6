// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercises/players.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "entry/entry_state.h"
#include "exercises/practice_state.h"
#include "lessons/lesson_state.h"
#include "platform/system/system.h"
#include "sound/playback_queue.h"

namespace zelvio {
namespace {

constexpr int kChannel = 1;
constexpr int kScaleStepMs = 250;
constexpr int kScaleRunVelocity = 60;
constexpr int kScaleRunLength = 800;

// Adds one note of a player, `at` ms after `start`.
void AddNote(std::int64_t start, int note, std::int64_t at, int velocity, int length,
             QueueMessage message = QueueMessage::None) {
  SoundTyp::AddSound({.Zeit = start + at,
                      .Ton = note + kTonOffset,
                      .Kanal = kChannel,
                      .Volume = velocity,
                      .Lang = length,
                      .Message = message});
}

int PitchClass(int n) { return ((n % 12) + 12) % 12; }

// The sizes of the steps s[0..8] from the first note through the lesson's
// scale (the notes of Scala2 and Scala3), upwards or downwards from its place
// in it; s[0] is always 0. A whole tone is preferred to a semitone, so that a
// chromatic scale walks in whole tones; a wider gap (a pentatonic scale's
// minor third, a triad's thirds) is crossed in one step to the next scale note.
std::array<int, 9> ScaleSteps(int first, int direction) {
  const LessonState& q = Lesson();
  std::array<int, 9> s{};
  if (q.Scale3Text.size() >= 20) {
    // A long "Scala3" (such as the chromatic list) names no steps: walk the
    // major scale from the first note, down as from its octave above.
    s = direction > 0 ? std::array<int, 9>{0, 2, 2, 1, 2, 2, 2, 1, 0} : std::array<int, 9>{0, 1, 2, 2, 2, 1, 2, 2, 0};
    return s;
  }
  auto onScale = [&q](int p) {
    const auto pc = static_cast<std::size_t>(PitchClass(p));
    return q.ScaleTable[2][pc] != 0 || q.ScaleTable[3][pc] != 0;
  };
  int p = first - q.KeyNote;
  for (int k = 1; k <= 7; ++k) {
    if (onScale(p + 2 * direction)) {
      s[k] = 2;
    } else if (onScale(p + direction)) {
      s[k] = 1;
    } else {
      for (int d = 3; d < 12 && s[k] == 0; ++d)
        if (onScale(p + d * direction)) s[k] = d;
    }
    p += s[k] * direction;
  }
  return s;
}

}  // namespace

int ScheduleMessage(QueueMessage message, int delay) {
  SoundTyp::AddSound({.Zeit = sys::Millis() + delay, .Kanal = 0, .Message = message});
  return 0;
}

int PlayInterval(int delay, QueueMessage message) {
  const QuestionState& q = Question();
  const std::int64_t now = sys::Millis();
  AddNote(now, q.QuestionNote1, delay, 80, 500, message);
  AddNote(now, q.QuestionNote2, delay + q.NoteGap, 80, 500);
  return 0;
}

int PlayChord(int c1, int c2, int c3, int c4, int delay, QueueMessage message) {
  QuestionState& q = Question();
  const std::int64_t now = sys::Millis();
  AddNote(now, c1 - 12, delay, 80, 1000, message);
  int offset = 0;
  int extra = 0;
  switch (q.QuestionDirection) {
    case 0: q.NoteGap = 250; break;
    case 1:
      offset = 750;
      q.NoteGap = -250;
      break;
    case 2:
      q.NoteGap = 0;
      extra = 1000;
      break;
    default: break;
  }
  const int gap = q.NoteGap;
  const int length = extra + std::abs(gap);
  const int top = c4 > 0 ? c4 : c1 + 12;
  AddNote(now, c1, delay + offset, 50, length);
  AddNote(now, c2, delay + offset + gap, 80, length);
  AddNote(now, c3, delay + offset + 2 * gap, 80, length);
  AddNote(now, top, delay + offset + 3 * gap, 80, length);
  return 0;
}

int PlayChordSteps(int c1, int c2, int c3, int c4, int delay) {
  const std::int64_t now = sys::Millis();
  AddNote(now, c1, delay, 50, 500);
  AddNote(now, c2, delay + 500, 80, 500);
  AddNote(now, c2, delay + 1500, 80, 500);
  AddNote(now, c3, delay + 2000, 80, 500);
  if (c4 > 0) {
    AddNote(now, c3, delay + 3000, 80, 500);
    AddNote(now, c4, delay + 3500, 80, 500);
  }
  // The whole chord comes after the pairs, from the question itself.
  const QuestionState& q = Question();
  PlayChord(q.QuestionNote1, q.QuestionNote2, q.QuestionNote3, q.QuestionNote4, c4 > 0 ? 4500 : 3000,
            QueueMessage::None);
  ScheduleMessage(QueueMessage::ControlsOn, 6000);
  return 0;
}

int PlayScaleRun(int first, int second) {
  const QuestionState& q = Question();
  const std::int64_t now = sys::Millis();
  // Equal notes walk as a falling run, which ends at once: the note twice.
  const int direction = second > first ? 1 : -1;
  const std::array<int, 9> s = ScaleSteps(first, direction);
  int stoppedAt = 8;
  int x = first;
  for (int k = 0; k <= 7; ++k) {
    x += direction * s[k];
    // k = 0 is the first note itself; a falling run sounds it before testing.
    const bool reached = direction > 0 ? x >= second : k > 0 && x <= second;
    if (reached) {
      stoppedAt = k;
      break;
    }
    AddNote(now, x, k * kScaleStepMs, kScaleRunVelocity, kScaleRunLength);
  }
  AddNote(now, second, stoppedAt * kScaleStepMs, kScaleRunVelocity, kScaleRunLength);
  const int t = stoppedAt * kScaleStepMs + 500;
  AddNote(now, q.QuestionNote1, t, 80, kScaleRunLength);
  AddNote(now, second, t + q.NoteGap, 80, kScaleRunLength);
  return 0;
}

int PlayMelody() {
  const QuestionState& q = Question();
  const LessonState& lesson = Lesson();
  const std::int64_t now = sys::Millis();
  // A lesson always sets the speed to 1 or 2; 0 would divide by zero.
  const int speed = std::max(lesson.SpeedFactor, 1);
  const double beat = q.NoteGap / speed;
  const int count = std::clamp(lesson.MelodyLength, 0, static_cast<int>(q.MelodyNotes.size()));
  const int length = static_cast<int>(std::trunc(beat * 3 / 4));
  double t = 0;
  for (int i = 0; i < count; ++i) {
    const double f = 1.0 + (i % 2) * lesson.Shuffle * 0.33;
    const auto at = static_cast<std::int64_t>(std::trunc(t + beat * f + 100));
    AddNote(now, q.MelodyNotes[static_cast<std::size_t>(i)], at, 80, length);
    t = std::trunc(t + beat);
  }
  Entry().CurrentNote = 0;
  return 0;
}

int PlayTestTune() {
  static constexpr int kSteps[] = {0, 2, 4, 7, 9, 12};
  const std::int64_t now = sys::Millis();
  for (int i = 0; i < 6; ++i) AddNote(now, 12 + kSteps[i], 100 + 300 * i, 80, 250);
  return 0;
}

}  // namespace zelvio

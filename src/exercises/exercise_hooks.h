// Where the three exercises join the shared exercise controls. The controls
// (scoring.h) and the playback queue's follow-up messages call the current
// theme's actions through these; the exercises fill them in when they are
// set up. An empty hook does nothing (returns 0).
#pragma once

#include <functional>

namespace zelvio {

struct ExerciseHooks {
  // Answer-button clicks: themes 1 and 3 (intervals, melody steps), theme 2.
  std::function<void(int id)> IntervalButtonClick;
  std::function<void(int id)> ChordButtonClick;
  // Question players; neu = 1 makes a new question, 0 repeats it.
  std::function<void(int neu, int delay)> PresentInterval;
  std::function<void(int neu, int delay)> PresentChord;
  std::function<void(int neu)> PresentMelody;
  // Checks of an answer played on the instrument or written on the staff.
  std::function<void(int note)> CheckIntervalEntry;
  std::function<void()> CheckChordEntry;
  std::function<void()> CheckMelodyEntry;
  // Marks the wrong notes of the written melody; 1 when all are right.
  std::function<int()> CompareMelody;
};

ExerciseHooks& Exercises();
void ResetExerciseHooks();

}  // namespace zelvio

/*
 * Fills every exercise hook with the matching function of the interval, chord and melody
 * exercises, so the shared controls and queued messages reach them through one table.
 */
#include "exercises/exercise_setup.h"

#include "exercises/chord_exercise.h"
#include "exercises/exercise_hooks.h"
#include "exercises/interval_exercise.h"
#include "exercises/melody_exercise.h"

namespace zelvio {

void InstallExercises() {
  ExerciseHooks& h = Exercises();
  h.IntervalButtonClick = IntervalButtonClick;
  h.ChordButtonClick = ChordButtonClick;
  h.PresentInterval = PresentInterval;
  h.PresentChord = PresentChord;
  h.PresentMelody = PresentMelody;
  h.CheckIntervalEntry = CheckIntervalEntry;
  h.CheckChordEntry = CheckChordEntry;
  h.CheckMelodyEntry = CheckMelodyEntry;
  h.CompareMelody = CompareMelody;
}

}  // namespace zelvio

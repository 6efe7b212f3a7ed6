/*
 * Holds the one shared set of hooks, created on first use; resetting empties every hook.
 */
#include "exercises/exercise_hooks.h"

namespace zelvio {

ExerciseHooks& Exercises() {
  static ExerciseHooks hooks;
  return hooks;
}

void ResetExerciseHooks() { Exercises() = ExerciseHooks{}; }

}  // namespace zelvio

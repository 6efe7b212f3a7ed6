/*
 * Returns the program to the state start-up finds, for tests, by calling each module's reset in
 * one fixed sequence, from shared settings and cached INI files through screen, exercises and
 * sound to readiness tracking.
 */
#include "app/reset.h"

#include "app/display.h"
#include "app/readiness.h"
#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "config/shared_state.h"
#include "exercises/answer_buttons.h"
#include "exercises/exercise_hooks.h"
#include "exercises/interval_exercise.h"
#include "exercises/scoring.h"
#include "exercises/staff.h"
#include "exercises/task_generation.h"
#include "instruments/monochord.h"
#include "instruments/piano_keyboard.h"
#include "lessons/lesson_file.h"
#include "platform/gui/gui.h"
#include "sound/sound_state.h"

namespace zelvio {

void ResetProgramState() {
  ResetSharedState();
  // Dropping the cached INI objects makes the next read load each file from disk again.
  IniCache().clear();
  ResetLocalisation();
  ResetPaths();
  gui::Reset();
  ResetButtonState();
  ResetGeneratorState();
  ResetScoringState();
  ResetExerciseHooks();
  ResetIntervalExercise();
  ResetReadoutState();
  ResetLessonFileState();
  ResetStaffState();
  ResetPianoState();
  ResetMonoChordState();
  ResetSoundState();
  ResetReadinessState();
}

}  // namespace zelvio

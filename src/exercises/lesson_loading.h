// SPDX-License-Identifier: GPL-3.0-or-later
// Loading a lesson of the lesson file into the exercises: the lesson state,
// the answer buttons, the key note and the statistics.
#pragma once

#include "lessons/lesson_file.h"

namespace zelvio {

// Load lesson n of a kind into the lesson state, switch its answer buttons
// on, draw the key note and restart the statistics. A lesson whose scales
// and answers leave nothing to ask is refused: the message box says so, the
// result is false, and the lesson loaded before stays (when it was of another
// kind there is none, and nothing is asked).
bool LoadIntervalLesson(int n);
bool LoadChordLesson(int n);
bool LoadMelodyLesson(int n);

// Whether the loaders would accept the lesson the wizard has composed, as
// the writer would store it.
bool ComposedLessonPlayable(LessonKind kind);

// The kind of lesson loaded last (Theme numbering: 1 intervals, 2 chords,
// 3 melody), or 0 while none is loaded.
int LoadedLessonKind();

}  // namespace zelvio

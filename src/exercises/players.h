// SPDX-License-Identifier: GPL-3.0-or-later
// The players: each turns a question (an interval, a chord, a scale run, a
// melody, the test tune) into timed events of the playback queue at once and
// returns; the queue sounds them later. They read the question and lesson
// values of the question and the lesson (`Question()`, `Lesson()`), write `NoteGap`
// (PlayChord) and the staff's `CurrentNote` (PlayMelody).
#pragma once

#include "sound/playback_queue.h"

namespace zelvio {

// Each returns 0; times are measured from the call.
int PlayInterval(int delay, QueueMessage message);
int PlayChord(int c1, int c2, int c3, int c4, int delay, QueueMessage message);
int PlayChordSteps(int c1, int c2, int c3, int c4, int delay);
int PlayScaleRun(int first, int second);
int PlayMelody();
int PlayTestTune();
int ScheduleMessage(QueueMessage message, int delay);

}  // namespace zelvio

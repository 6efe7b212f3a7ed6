// SPDX-License-Identifier: GPL-3.0-or-later
// The loaded lesson: what the lesson loaders read from the lesson file,
// changed by the exercise controls while practising.
#pragma once

#include <array>
#include <string>

namespace zelvio {

struct LessonState {
  int LoadedKind = 0;  // the kind loaded last (1 intervals, 2 chords, 3 melody), 0 none
  int CurrentLesson = 0;
  std::string LessonButtons;                        // "Taster" as read, "|"-separated answer-button ids
  std::array<std::array<int, 12>, 5> ScaleTable{};  // rows 1-3: Scala1-3 pitch-class flags
  std::string Scale3Text;
  int PlayDirection = 0;  // 0 up, 1 down, 2 simultaneous, 3 up-and-down, 4 random
  int MelodyLength = 3;
  int SpeedFactor = 1;
  int Shuffle = 0;
  int KeyNote = 0;                    // pitch class 0-11 added to every generated note
  std::array<int, 20> AllowedMask{};  // interval 0-12 or chord slot 0-16 allowed
};
LessonState& Lesson();

}  // namespace zelvio

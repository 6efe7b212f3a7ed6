// The lesson file: named presets of the three exercises, one INI section per
// lesson ("Intervall 3", "Akkord 1", "Melodie 12"), loaded into the exercise
// state and written by the exercise creation wizard.
#pragma once

#include <string>

namespace zelvio {

// DataFolder + "Lektionen.ini".
std::string LessonFilePath();

// Load lesson n of a kind into the lesson state, switch its answer buttons
// on, draw the key note and restart the statistics. A lesson whose scales
// and answers leave nothing to ask is refused: the message box says so, the
// result is false, and the lesson loaded before stays (when it was of another
// kind there is none, and nothing is asked).
bool LoadIntervalLesson(int n);
bool LoadChordLesson(int n);
bool LoadMelodyLesson(int n);

// The first number 1-99 whose section of the kind ("Intervall", "Akkord")
// has no "Name"; 99 when all are taken.
int FreeLessonNumber(const std::string& kind);

// The lesson the wizard has composed.
struct ComposedLesson {
  std::string NewName, NewDescription;
  std::string NewButtons;            // "Taster"
  std::string NewScale1, NewScale2;  // "Scala1", "Scala2"; "Scala3" is the lesson state's Scale3Text
  int NewDirection = 0;              // "Richtung"
  int NewDifficulty = 0;             // "Schwer"
};
ComposedLesson& Composed();

// Write the composed lesson as section "Intervall " / "Akkord " + n. An
// existing lesson is never replaced: when section n already has a name (all
// numbers are taken) the writer refuses, says so in the message box and
// returns false.
bool WriteIntervalLesson(int n);
bool WriteChordLesson(int n);

// The kind of lesson loaded last (Theme numbering: 1 intervals, 2 chords,
// 3 melody), or 0 while none is loaded.
int LoadedLessonKind();
void ResetLessonFileState();

}  // namespace zelvio

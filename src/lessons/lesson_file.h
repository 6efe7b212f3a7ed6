// The lesson file: named presets of the three exercises, one INI section per
// lesson ("Intervall 3", "Akkord 1", "Melodie 12"), read by the exercises'
// lesson loaders and written by the exercise creation wizard.
#pragma once

#include <string>

namespace zelvio {

// DataFolder + "Lektionen.ini".
std::string LessonFilePath();

// The kinds of lesson, with the numbers the menu gives the themes.
enum class LessonKind { Interval = 1, Chord = 2, Melody = 3 };

// The section of lesson n of a kind: "Intervall 3", "Akkord 1", "Melodie 12".
std::string LessonSection(LessonKind kind, int n);
// A value of the lesson file; empty when missing.
std::string ReadLessonValue(const std::string& section, const std::string& key);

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

}  // namespace zelvio

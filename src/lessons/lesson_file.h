// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson file: named presets of the three exercises, one INI section per
// lesson ("Intervall 3", "Akkord 1", "Melodie 12"), read by the exercises'
// lesson loaders and written by the exercise creation wizard.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace zelvio {

// DataFolder + "Lektionen.ini": the shipped lessons of the current
// language, replaced by a language switch.
std::string LessonFilePath();
// DataFolder + "EigeneLektionen.ini": the lessons the student or teacher
// made with the wizard, which no language switch or refresh touches. They
// are numbered from kFirstOwnLesson up, above every shipped lesson.
std::string OwnLessonFilePath();
inline constexpr int kFirstOwnLesson = 50;
inline constexpr int kLastLessonNumber = 99;

// The kinds of lesson, with the numbers the menu gives the themes.
enum class LessonKind { Interval = 1, Chord = 2, Melody = 3 };

// The section of lesson n of a kind: "Intervall 3", "Akkord 1", "Melodie 12".
std::string LessonSection(LessonKind kind, int n);
// A value of a lesson: from the shipped file, or from the own lessons for
// a section the shipped file does not name; empty when missing. A title
// ("Name") or description ("Beschreibung") comes back as typed (see
// LessonText).
std::string ReadLessonValue(const std::string& section, const std::string& key);

// The first number from kFirstOwnLesson to 99 whose section of the kind
// ("Intervall", "Akkord", "Melodie") has no "Name" in either file; 99 when
// all are taken (the writers then refuse).
int FreeLessonNumber(const std::string& kind);

// A title or description as the lesson file holds it: one line, which
// ReadLessonValue gives back exactly as typed. A backslash is stored as
// "\\", a line break as "\n" (CR LF and a lone CR alike) and a tab as
// "\t"; everything else, brackets
// and "=" included, stays as typed: the value follows its key on that one
// line, so it can never start a section or a key.
std::string LessonText(const std::string& text);
// The text a stored title or description stands for (LessonText undone). A
// backslash before any other character stays as it is, so the values of
// older files, which stored a "[" as "(" and had no escapes, read unchanged.
std::string LessonTextAsTyped(const std::string& stored);
// How many characters (not bytes) a title and a description may have: the
// wizard's fields take no more.
inline constexpr int kMaxLessonName = 120;
inline constexpr int kMaxLessonDescription = 1000;

// The lesson the wizard has composed.
struct ComposedLesson {
  std::string NewName, NewDescription;
  std::string NewButtons;  // "Taster"
  // "Scala1" to "Scala3". The wizard keeps its own third scale: the loaded
  // lesson's Scale3Text is what the running exercise plays from.
  std::string NewScale1, NewScale2, NewScale3;
  int NewDirection = 0;   // "Richtung"
  int NewDifficulty = 0;  // "Schwer"
  int NewLevel = 0;       // "Level", 1-5: what the browser's filter reads
  int NewLength = 0;      // "Anzahl": notes of a melody
};
ComposedLesson& Composed();

// The keys and values the writer stores for the composed lesson of a kind,
// in the order it writes them (the name last); loaders read exactly these.
std::vector<std::pair<std::string, std::string>> ComposedLessonValues(LessonKind kind);

// What writing a composed lesson gave: the number it was stored under, or
// what went wrong (a localisation template ready for the message box).
struct WrittenLesson {
  std::string Problem;  // "" when the lesson was written
  int Number = 0;
};

// Writes the composed lesson into the own lessons as section "Intervall ",
// "Akkord " or "Melodie " + a number, n when it is free. An existing lesson
// is never replaced: when another copy of the program took n meanwhile, the
// lesson goes to the next free number (after n, then from kFirstOwnLesson),
// and the writer refuses when none is free or n is no own lesson's number.
// The file is read again and written under the data folder's lock. A lesson
// without a name is called defaultName(number).
WrittenLesson WriteComposedLesson(LessonKind kind, int n, const std::function<std::string(int)>& defaultName);

// WriteComposedLesson of a kind, with the composed name as it is; only what
// went wrong ("" when the lesson was written).
std::string WriteIntervalLesson(int n);
std::string WriteChordLesson(int n);
std::string WriteMelodyLesson(int n);

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// Task generation: every question is drawn at random from the loaded
// lesson's three scales (Scala1 the key notes, Scala2 the first note, Scala3
// every following note) and its allowed intervals or chords, then transposed
// by the key note.
//
// The pickers and generators are rejection samplers. Where the lesson leaves
// nothing to draw they return at once instead of drawing forever.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "lessons/lesson_state.h"

namespace zelvio {

using ScaleRow = std::array<int, 12>;
using AllowedMaskArray = std::array<int, 20>;

// The generators' working notes and their memory of the previous question.
struct GeneratorState {
  int NewNote1 = 0, NewNote2 = 0, NewNote3 = 0, NewNote4 = 0;
  int PickedValue = 0;  // interval (semitones) or chord slot of the last question
  // Stored before the key note is added.
  int LastIntervalBase = 0, LastInterval = 0;
  int LastChordBase = 0, LastChord = 0;
  int LastMelodyStart = 0;
};
GeneratorState& Generator();

// Non-negative remainder modulo 12.
int PitchClass(int note);

// A pitch-class row from a list; values outside 0-11 are ignored.
ScaleRow ScaleRowOf(const std::string& list);
// Allowed intervals (0-12) from a solution list; other values are ignored.
AllowedMaskArray IntervalMaskOf(const std::string& solutions);
// Allowed chord slots (Id - 1) from a list of chord-button Ids 1-13.
AllowedMaskArray ChordMaskOf(const std::string& buttonIds);

// Fills ScaleTable row 1-3 from a list.
void SetScaleRow(int row, const std::string& list);
void SetAllowedIntervals(const std::string& solutions);
// The solutions of the listed single answer buttons, each followed by "|".
std::string SolutionsOfButtons(const std::string& buttonIds);
void SetAllowedChords(const std::string& buttonIds);

// A random pitch class flagged in a ScaleTable row; 0 when the row flags none.
int PickNote(int row);
// A random allowed entry 0-12 of AllowedMask; 0 when none is allowed.
int PickAllowed();
// Allowed entries 0-16.
int CountAllowed();

// The semitone distances above the root of chord slot c (answer button c + 1).
std::vector<int> ChordDistances(int slot);

// Whether the lesson's scales and allowed answers admit a question at all:
// intervals in the directions its PlayDirection plays, chords from chord
// buttons with two or three distances, melodies of MelodyLength notes with
// the given key note.
bool IntervalTaskPossible(const LessonState& lesson);
bool ChordTaskPossible(const LessonState& lesson);
bool MelodyTaskPossible(const LessonState& lesson, int keyNote);

// The three generators. Each fills NewNote1-4 (the melody MelodyNotes and
// QuestionNote1), PickedValue, QuestionDirection, NoteGap and QuestionValue,
// and returns true; false (no question, nothing changed) when the loaded
// lesson admits none.
bool NewIntervalQuestion();
bool NewChordQuestion();
bool NewMelodyQuestion();

}  // namespace zelvio

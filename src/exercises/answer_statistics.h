// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the answer log for one theme's lesson: how many answers were
// right this run, today, in the last seven days and in all, how well each
// answer item went, what was answered for what was asked, and how each of
// the last days went.
//
// The items: for intervals the asked interval in semitones, for chords the
// chord slot (the answer button with id slot + 1 names it). A melody counts
// every step between two neighbouring notes as one item: the signed interval
// in semitones (+2 a major second up, -3 a minor third down, 0 the note
// again), so a step sung the wrong way counts as wrong. A melody's step is
// right when the student's melody has the same step at the same place.
//
// A shown answer never counts as right; in the confusion matrix it stands in
// the "none" column together with answers that gave nothing usable.
#pragma once

#include <optional>
#include <vector>

#include "exercises/answer_log.h"
#include "platform/system/system.h"

namespace zelvio {

struct AnswerTally {
  int Right = 0, Wrong = 0;
  int Total() const { return Right + Wrong; }
  // The rounded percentage of right answers; -1 without answers.
  int Percent() const;
  void Add(bool right) { ++(right ? Right : Wrong); }
};

struct ItemTally {
  int Item = 0;
  AnswerTally Count;
};

struct DayTally {
  int Year = 0, Month = 0, Day = 0;
  AnswerTally Count;  // no answers that day: Total() is 0
};

struct AnswerSummary {
  AnswerTally ThisRun, Today, LastWeek, AllTime;
  // Every item asked, ascending.
  std::vector<ItemTally> PerItem;
  // The confusion matrix: a row per asked item (as PerItem), a column per
  // answered item (ascending) and a last column for no answer or shown;
  // Cells[row][column] counts the answers.
  std::vector<int> AskedItems, AnsweredItems;
  std::vector<std::vector<int>> Cells;
  // The last days, oldest first, today last.
  std::vector<DayTally> Days;
};

struct SummaryRequest {
  int Theme = 0, Lesson = 0;
  sys::LocalTime Today;                    // only its date counts
  std::optional<sys::LocalTime> RunStart;  // none: nothing counts as this run
  int DayCount = 14;
};

AnswerSummary Summarise(const std::vector<AnswerRecord>& answers, const SummaryRequest& request);

// The steps of a melody written as space-separated note numbers; nothing
// for a text that is no such melody.
std::optional<std::vector<int>> MelodySteps(const std::string& notes);

// Days since 1970-01-01 of a calendar date (proleptic Gregorian).
long DayNumber(int year, int month, int day);
// The calendar date of such a day number.
sys::LocalTime DateOfDayNumber(long days);

}  // namespace zelvio

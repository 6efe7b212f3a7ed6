// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercises/answer_statistics.h"

#include <algorithm>
#include <charconv>
#include <map>
#include <set>

namespace zelvio {
namespace {

// Summarise clamps the day chart to this many days, so a request for 1000 days gives 366 entries
// and a negative one gives none.
constexpr int kMaxDays = 366;

// Accepts only a whole decimal int with nothing around it: "7" and "-3" parse, while "", " 7",
// "+7", "7a" and a value out of int's range give nothing.
std::optional<int> ParseItem(const std::string& s) {
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

// Seconds on one local timeline, the day number times 86400 plus the time of day, used only to
// compare an answer's time with the run start; 1970-01-01 00:00:01 gives 1.
long long SecondsOf(const sys::LocalTime& t) {
  return static_cast<long long>(DayNumber(t.year, t.month, t.day)) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

// One asked item and what was answered for it (none: no answer or shown).
struct ItemAnswer {
  int asked = 0;
  std::optional<int> given;
  bool right = false;
};

// The items an answer holds.
std::vector<ItemAnswer> ItemsOf(const AnswerRecord& r) {
  std::vector<ItemAnswer> items;
  if (r.Theme == 3) {
    const auto asked = MelodySteps(r.Asked);
    if (!asked) return items;
    // A shown melody keeps its asked steps but gives none of them an answer, so each lands in the
    // none column.
    const auto given = r.Shown ? std::nullopt : MelodySteps(r.Given);
    for (size_t i = 0; i < asked->size(); ++i) {
      ItemAnswer a{(*asked)[i], std::nullopt, false};
      // Steps past the end of a shorter given melody stay unanswered and wrong, and extra given
      // steps are ignored: asked "60 64 67" (steps 4, 3) against given "60 64 65" (4, 1) gives 4
      // right and 3 answered as 1.
      if (given && i < given->size()) {
        a.given = (*given)[i];
        a.right = *a.given == a.asked;
      }
      items.push_back(a);
    }
    return items;
  }
  // An Asked that is not one integer yields no item, so the answer still counts in the tallies but
  // not per item or in the matrix.
  const auto asked = ParseItem(r.Asked);
  if (!asked) return items;
  // The exercise decides: a button standing for two intervals is right for both.
  items.push_back(ItemAnswer{*asked, r.Shown ? std::nullopt : ParseItem(r.Given), r.Right && !r.Shown});
  return items;
}

}  // namespace

int AnswerTally::Percent() const {
  if (Total() == 0) return -1;
  // Rounds half up in integers: 2 of 3 right gives (400 + 3) / 6 = 67, and 1 of 8 gives (200 + 8)
  // / 16 = 13.
  return (Right * 200 + Total()) / (2 * Total());
}

long DayNumber(int year, int month, int day) {
  // Howard Hinnant's days_from_civil.
  const long y = static_cast<long>(year) - (month <= 2 ? 1 : 0);
  const long era = (y >= 0 ? y : y - 399) / 400;
  const long yoe = y - era * 400;
  const long mp = (month + 9) % 12;
  const long doy = (153 * mp + 2) / 5 + day - 1;
  const long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // The offset makes 1970-01-01 day 0, so DayNumber(1970, 1, 2) is 1.
  return era * 146097 + doe - 719468;
}

// Inverts DayNumber, so day 0 gives 1970-01-01; only the date fields are set.
sys::LocalTime DateOfDayNumber(long days) {
  const long z = days + 719468;
  const long era = (z >= 0 ? z : z - 146096) / 146097;
  const long doe = z - era * 146097;
  const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const long mp = (5 * doy + 2) / 153;
  const long d = doy - (153 * mp + 2) / 5 + 1;
  const long m = mp < 10 ? mp + 3 : mp - 9;
  const long y = yoe + era * 400 + (m <= 2 ? 1 : 0);
  sys::LocalTime t;
  t.year = static_cast<int>(y);
  t.month = static_cast<int>(m);
  t.day = static_cast<int>(d);
  return t;
}

std::optional<std::vector<int>> MelodySteps(const std::string& notes) {
  std::vector<int> pitches;
  size_t at = 0;
  while (at < notes.size()) {
    if (notes[at] == ' ') {
      ++at;
      continue;
    }
    size_t end = notes.find(' ', at);
    if (end == std::string::npos) end = notes.size();
    const auto pitch = ParseItem(notes.substr(at, end - at));
    // Any token that is not a note number from 0 to 127 makes the whole text no melody.
    if (!pitch || *pitch < 0 || *pitch > 127) return std::nullopt;
    pitches.push_back(*pitch);
    at = end;
  }
  // A single note is a melody without steps: "60" gives an empty list, while "" or only spaces
  // give nothing; "60 62 59" gives 2, -3.
  if (pitches.empty()) return std::nullopt;
  std::vector<int> steps;
  for (size_t i = 1; i < pitches.size(); ++i) steps.push_back(pitches[i] - pitches[i - 1]);
  return steps;
}

AnswerSummary Summarise(const std::vector<AnswerRecord>& answers, const SummaryRequest& request) {
  AnswerSummary s;
  const long today = DayNumber(request.Today.year, request.Today.month, request.Today.day);
  const int dayCount = std::clamp(request.DayCount, 0, kMaxDays);
  // Entries are pushed oldest first: with DayCount 3 and today D they are D-2, D-1, D.
  for (int i = dayCount - 1; i >= 0; --i) {
    const sys::LocalTime date = DateOfDayNumber(today - i);
    s.Days.push_back(DayTally{date.year, date.month, date.day, {}});
  }
  std::map<int, AnswerTally> perItem;
  std::map<int, std::map<int, int>> cells;  // asked -> given -> count
  std::map<int, int> none;                  // asked -> count without an answer
  std::set<int> answered;
  const std::optional<long long> runStart =
      request.RunStart ? std::optional<long long>(SecondsOf(*request.RunStart)) : std::nullopt;

  for (const AnswerRecord& r : answers) {
    if (r.Theme != request.Theme || r.Lesson != request.Lesson) continue;
    const bool right = r.Right && !r.Shown;
    s.AllTime.Add(right);
    const long day = DayNumber(r.When.year, r.When.month, r.When.day);
    if (day == today) s.Today.Add(right);
    // Answers dated after today count only in AllTime and, when after the run start, in ThisRun.
    if (day <= today && day > today - 7) s.LastWeek.Add(right);
    if (day <= today && day > today - dayCount)
      s.Days[static_cast<size_t>(dayCount - 1 - (today - day))].Count.Add(right);
    if (runStart && SecondsOf(r.When) >= *runStart) s.ThisRun.Add(right);
    for (const ItemAnswer& item : ItemsOf(r)) {
      perItem[item.asked].Add(item.right);
      if (item.given) {
        ++cells[item.asked][*item.given];
        answered.insert(*item.given);
      } else {
        ++none[item.asked];
      }
    }
  }

  // std::map iterates in ascending order, so PerItem and AskedItems share one order and row r of
  // Cells belongs to AskedItems[r].
  for (const auto& [item, tally] : perItem) {
    s.PerItem.push_back(ItemTally{item, tally});
    s.AskedItems.push_back(item);
  }
  s.AnsweredItems.assign(answered.begin(), answered.end());
  for (int asked : s.AskedItems) {
    std::vector<int> row;
    // operator[] fills in zeros, so every row has AnsweredItems.size() + 1 counts, the last for no
    // answer or shown.
    for (int given : s.AnsweredItems) row.push_back(cells[asked][given]);
    row.push_back(none[asked]);
    s.Cells.push_back(std::move(row));
  }
  return s;
}

}  // namespace zelvio

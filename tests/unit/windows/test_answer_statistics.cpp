// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "exercises/answer_log.h"
#include "exercises/answer_statistics.h"
#include "platform/system/system.h"

namespace zelvio {
namespace {

// Times in 2024, with the month given.
sys::LocalTime At(int month, int day, int hour, int minute = 0, int second = 0) {
  return {2024, month, day, hour, minute, second};
}

// Sets only the fields the summary reads; theme 1 lesson 3 by default, matching Request().
AnswerRecord Answer(sys::LocalTime when, const std::string& asked, const std::string& given, bool right, int theme = 1,
                    int lesson = 3) {
  AnswerRecord r;
  r.When = when;
  r.Theme = theme;
  r.Lesson = lesson;
  r.Asked = asked;
  r.Given = given;
  r.Right = right;
  return r;
}

// A tally's right and wrong counts as a pair, for comparison.
std::pair<int, int> Counts(const AnswerTally& t) { return {t.Right, t.Wrong}; }

// Per-item tallies as (item, right, wrong), in the summary's order.
std::vector<std::tuple<int, int, int>> Items(const AnswerSummary& s) {
  std::vector<std::tuple<int, int, int>> items;
  for (const ItemTally& i : s.PerItem) items.emplace_back(i.Item, i.Count.Right, i.Count.Wrong);
  return items;
}

// Intervals of lesson 3 over three weeks, seen on 10 May 2024 in a run
// started at nine; answers of other lessons and themes beside them.
class AnswerSummaryTest : public ::testing::Test {
 protected:
  // With Request(), the 9:30 answer and the shown one fall in this run. 8:59:59 is today but
  // before the run, 9 May is inside the week, and 3 May and 20 April count only for all time.
  std::vector<AnswerRecord> Fixture() const {
    AnswerRecord shown = Answer(At(5, 10, 10), "5", "", true);
    shown.Shown = true;  // the answer shown never counts as right
    return {
        Answer(At(5, 10, 9, 30), "7", "7", true),
        Answer(At(5, 10, 8, 59, 59), "7", "5", false),
        shown,
        Answer(At(5, 9, 23, 59, 59), "4", "4", true),
        Answer(At(5, 4, 12), "5", "", false),
        Answer(At(5, 3, 12), "7", "7", true),
        Answer(At(4, 20, 12), "4", "7", false),
        Answer(At(5, 10, 9, 40), "7", "7", true, 1, 4),
        Answer(At(5, 10, 9, 41), "3", "3", true, 2, 3),
    };
  }
  // Today is 10 May at noon, and the run started at nine.
  SummaryRequest Request(int theme = 1, int lesson = 3) const {
    SummaryRequest r;
    r.Theme = theme;
    r.Lesson = lesson;
    r.Today = At(5, 10, 12);
    r.RunStart = At(5, 10, 9);
    return r;
  }
};

TEST_F(AnswerSummaryTest, CountsThisRunTodayTheLastWeekAndAll) {
  const AnswerSummary s = Summarise(Fixture(), Request());
  // This run: 9:30 is right and the shown answer is wrong. Today adds the wrong answer at 8:59:59.
  EXPECT_EQ(Counts(s.ThisRun), std::make_pair(1, 1));
  EXPECT_EQ(Counts(s.Today), std::make_pair(1, 2));
  // The week is today and the six days before it, so the 4 May wrong counts and the 3 May right
  // does not. Right: 9:30 and 9 May. Wrong: 8:59:59, the shown one and 4 May.
  EXPECT_EQ(Counts(s.LastWeek), std::make_pair(2, 3));
  // All time adds 3 May's right and 20 April's wrong; the lesson 4 and theme 2 answers count
  // nowhere.
  EXPECT_EQ(Counts(s.AllTime), std::make_pair(3, 4));

  SummaryRequest noRun = Request();
  noRun.RunStart.reset();
  // Without a run start, this run is empty.
  EXPECT_EQ(Summarise(Fixture(), noRun).ThisRun.Total(), 0);
  EXPECT_EQ(Counts(Summarise(Fixture(), Request(1, 4)).AllTime), std::make_pair(1, 0));
  EXPECT_EQ(Summarise(Fixture(), Request(3, 3)).AllTime.Total(), 0);
}

TEST_F(AnswerSummaryTest, PercentagesRound) {
  // No answers gives -1, and halves round up: 2/3 is 66.7, giving 67, and 1/8 is 12.5, giving 13.
  const std::vector<std::tuple<int, int, int>> cases = {{0, 0, -1}, {1, 0, 100}, {0, 3, 0},
                                                        {2, 1, 67}, {1, 2, 33},  {1, 7, 13}};
  for (const auto& [right, wrong, percent] : cases)
    EXPECT_EQ((AnswerTally{right, wrong}.Percent()), percent) << right << "/" << wrong;
}

TEST_F(AnswerSummaryTest, EachAskedIntervalHasItsAccuracyAndItsAnswers) {
  const AnswerSummary s = Summarise(Fixture(), Request());
  // Item 5 has the shown answer and the empty one from 4 May, both wrong; item 7 has two rights
  // and the wrong answer at 8:59:59.
  EXPECT_EQ(Items(s), (std::vector<std::tuple<int, int, int>>{{4, 1, 1}, {5, 0, 2}, {7, 2, 1}}));
  EXPECT_EQ(s.AskedItems, (std::vector<int>{4, 5, 7}));
  // Answered items come from the given texts, empty ones left out. In Cells, row 4 holds the 4
  // given on 9 May and the 7 given on 20 April, and row 5 puts both its empty answers in the last
  // column.
  EXPECT_EQ(s.AnsweredItems, (std::vector<int>{4, 5, 7}));
  // Columns 4, 5, 7 and none.
  EXPECT_EQ(s.Cells, (std::vector<std::vector<int>>{{1, 0, 1, 0}, {0, 0, 0, 2}, {0, 1, 2, 0}}));
}

TEST_F(AnswerSummaryTest, ChordSlotsAreTheirItems) {
  const std::vector<AnswerRecord> chords = {Answer(At(5, 10, 9), "0", "0", true, 2, 1),
                                            Answer(At(5, 10, 9), "0", "2", false, 2, 1),
                                            Answer(At(5, 10, 9), "12", "0", false, 2, 1)};
  const AnswerSummary s = Summarise(chords, Request(2, 1));
  // The 0 given for an asked 12 counts wrong under item 12 only. The 2 given for 0 makes a column
  // but no item, since nothing asked 2.
  EXPECT_EQ(Items(s), (std::vector<std::tuple<int, int, int>>{{0, 1, 1}, {12, 0, 1}}));
  EXPECT_EQ(s.AnsweredItems, (std::vector<int>{0, 2}));
  EXPECT_EQ(s.Cells, (std::vector<std::vector<int>>{{1, 1, 0}, {1, 0, 0}}));
}

TEST_F(AnswerSummaryTest, EveryDayOfTheLastTwoWeeksHasItsOwnFigures) {
  const AnswerSummary s = Summarise(Fixture(), Request());
  // Fourteen days ending on Today, oldest first: 27 April is index 0 and 1 May is index 4.
  ASSERT_EQ(s.Days.size(), 14u);
  // Oldest first, across the end of April.
  EXPECT_EQ(std::make_tuple(s.Days.front().Year, s.Days.front().Month, s.Days.front().Day),
            std::make_tuple(2024, 4, 27));
  EXPECT_EQ(std::make_tuple(s.Days[4].Month, s.Days[4].Day), std::make_tuple(5, 1));
  EXPECT_EQ(std::make_tuple(s.Days.back().Month, s.Days.back().Day), std::make_tuple(5, 10));
  std::vector<std::pair<int, int>> perDay;
  for (const DayTally& d : s.Days) perDay.push_back(Counts(d.Count));
  // Index 6 is 3 May, 7 is 4 May, 12 is 9 May and 13 is today; 20 April falls before the window.
  const std::vector<std::pair<int, int>> want = {{0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0},
                                                 {0, 1}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {1, 0}, {1, 2}};
  EXPECT_EQ(perDay, want);

  // One second later the answer of the 9th belongs to the 10th.
  std::vector<AnswerRecord> later = Fixture();
  // An answer at exactly midnight belongs to the new day.
  later[3].When = At(5, 10, 0, 0, 0);
  const AnswerSummary moved = Summarise(later, Request());
  EXPECT_EQ(Counts(moved.Days[12].Count), std::make_pair(0, 0));
  EXPECT_EQ(Counts(moved.Days[13].Count), std::make_pair(2, 2));
  EXPECT_EQ(Counts(moved.Today), std::make_pair(2, 2));
}

TEST_F(AnswerSummaryTest, AMelodysStepsAreItsItems) {
  // The asked and given steps are compared position by position.
  AnswerRecord shown = Answer(At(5, 10, 10), "60 62", "", false, 3, 2);
  shown.Shown = true;
  const std::vector<AnswerRecord> melodies = {
      Answer(At(5, 10, 10), "60 62 64 60", "60 62 65 60", false, 3, 2),
      Answer(At(5, 10, 10), "60 67", "60 67", true, 3, 2),
      Answer(At(5, 10, 10), "60 55 57", "60 55", false, 3, 2),
      shown,
      Answer(At(5, 10, 10), "no melody", "60 62", false, 3, 2),
  };
  const AnswerSummary s = Summarise(melodies, Request(3, 2));
  EXPECT_EQ(Counts(s.AllTime), std::make_pair(1, 4));
  // "60 62 64 60" against "60 62 65 60" gives steps 2, 2, -4 against 2, 3, -5: one right 2, one 2
  // answered 3 and a -4 answered -5. The short answer leaves its second step, 2, unanswered, as
  // does the shown melody, and "no melody" adds to the totals only.
  EXPECT_EQ(Items(s), (std::vector<std::tuple<int, int, int>>{{-5, 1, 0}, {-4, 0, 1}, {2, 1, 3}, {7, 1, 0}}));
  EXPECT_EQ(s.AnsweredItems, (std::vector<int>{-5, 2, 3, 7}));
  EXPECT_EQ(s.Cells,
            (std::vector<std::vector<int>>{{1, 0, 0, 0, 0}, {1, 0, 0, 0, 0}, {0, 1, 1, 0, 2}, {0, 0, 0, 1, 0}}));
}

TEST_F(AnswerSummaryTest, MelodiesSplitIntoSteps) {
  const std::vector<std::pair<std::string, std::optional<std::vector<int>>>> cases = {
      {"60 62 64", std::vector<int>{2, 2}},
      {"72 60 61 61", std::vector<int>{-12, 1, 0}},
      {"60  62 ", std::vector<int>{2}},
      {"60", std::vector<int>{}},
      {"", std::nullopt},
      {"60 x", std::nullopt},
      {"60 128", std::nullopt},
      {"-1 60", std::nullopt},
      {"60,62", std::nullopt},
  };
  // Notes are split on spaces, runs of spaces allowed, and one note gives no steps. Empty text, a
  // non-number, 128, -1 and commas give no value.
  for (const auto& [notes, steps] : cases) EXPECT_EQ(MelodySteps(notes), steps) << notes;
}

TEST_F(AnswerSummaryTest, CalendarDaysCountFrom1970) {
  // 1 January 1970 is day 0 and earlier days are negative; 29 February and 1 March 2024 are one
  // day apart.
  const std::vector<std::tuple<int, int, int, long>> cases = {
      {1970, 1, 1, 0}, {1969, 12, 31, -1}, {2000, 3, 1, 11017}, {2024, 2, 29, 19782}, {2024, 3, 1, 19783}};
  for (const auto& [y, m, d, n] : cases) {
    EXPECT_EQ(DayNumber(y, m, d), n) << y << "-" << m << "-" << d;
    // For each case, DateOfDayNumber gives back the date DayNumber started from.
    const sys::LocalTime date = DateOfDayNumber(n);
    EXPECT_EQ(std::make_tuple(date.year, date.month, date.day), std::make_tuple(y, m, d)) << n;
  }
}

}  // namespace
}  // namespace zelvio

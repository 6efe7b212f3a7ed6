// SPDX-License-Identifier: GPL-3.0-or-later
// The help button's scale run over every interval question the shipped
// lessons can ask: it walks from the first note to the second through the
// lesson's scale, upwards and downwards alike.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "config/ini.h"
#include "exercises/lesson_loading.h"
#include "exercises/players.h"
#include "exercises/practice_state.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "test_exercise_support.h"

namespace zelvio::testing {
namespace {

struct IntervalQuestion {
  int first, second;
};

// Every question the interval generator can make from the loaded lesson with
// its key note: first notes from Scala2, second notes on Scala3, in the
// directions the lesson plays, moved into the playing range as it moves them.
std::vector<IntervalQuestion> AllQuestions() {
  const LessonState& lesson = Lesson();
  std::set<int> signs;
  switch (lesson.PlayDirection) {
    case 1: signs = {-1}; break;
    case 3:
    case 4: signs = {1, -1}; break;
    default: signs = {1}; break;
  }
  std::vector<IntervalQuestion> out;
  for (int b = 0; b < 12; ++b) {
    if (lesson.ScaleTable[2][static_cast<size_t>(b)] != 1) continue;
    for (int v = 0; v <= 12; ++v) {
      if (lesson.AllowedMask[static_cast<size_t>(v)] != 1) continue;
      for (int sign : signs) {
        int first = b + 12, second = b + 12 + sign * v;
        if (lesson.ScaleTable[3][static_cast<size_t>(PitchClass(second))] != 1) continue;
        first += lesson.KeyNote;
        second += lesson.KeyNote;
        if (second > 36) first -= 12, second -= 12;
        if (second < 9) first += 12, second += 12;
        out.push_back({first, second});
      }
    }
  }
  return out;
}

// The run's notes (the softer ones before the interval itself), in time order.
std::vector<int> RunOf(const IntervalQuestion& q) {
  Playback().SoundQueue.clear();
  Question().QuestionNote1 = q.first;
  Question().QuestionNote2 = q.second;
  Question().NoteGap = 500;
  PlayScaleRun(q.first, q.second);
  std::vector<std::pair<long long, int>> timed;
  for (const auto& e : Playback().SoundQueue)
    if (e->Volume == 60) timed.emplace_back(e->Zeit, e->Ton - 36);
  std::stable_sort(timed.begin(), timed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<int> notes;
  for (const auto& t : timed) notes.push_back(t.second);
  return notes;
}

std::string RunText(const std::vector<int>& notes) {
  std::string s;
  for (int n : notes) s += (s.empty() ? "" : " ") + std::to_string(n);
  return s;
}

class ScaleRunLessonTest : public ExerciseTest {
 protected:
  void SetUp() override {
    ExerciseTest::SetUp();
    Choose(MDI::MENU_INTERVALL);
  }
  static bool OnScale(int note) {
    const LessonState& lesson = Lesson();
    const auto pc = static_cast<size_t>(PitchClass(note - lesson.KeyNote));
    return lesson.ScaleTable[2][pc] == 1 || lesson.ScaleTable[3][pc] == 1;
  }
};

TEST_F(ScaleRunLessonTest, RisingAndFallingRunsOfTheFirstLessons) {
  // Note numbers: 12 = C4, so 16 E4, 17 F4, 19 G4, 21 A4.
  struct Case {
    int lesson, first, second;
    const char* run;
  };
  const Case cases[] = {
      {1, 19, 16, "19 17 16"},  // G F E, not G then E eight times
      {1, 16, 14, "16 14"},     // E D, not E D-sharp D
      {1, 14, 17, "14 16 17"},  // D E F
      {1, 17, 14, "17 16 14"},  // F E D
      {1, 12, 16, "12 14 16"},  // C D E
      {2, 21, 17, "21 19 17"},  // A G F, not A G-sharp G F
      {2, 23, 19, "23 21 19"},  // B A G
      {2, 17, 21, "17 19 21"},  // F G A
      {2, 24, 21, "24 23 21"},  // C B A
      {2, 16, 16, "16 16"},     // a unison: the note twice
      {2, 19, 12, "19 17 16 14 12"},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(LoadIntervalLesson(c.lesson));
    EXPECT_EQ(RunText(RunOf({c.first, c.second})), c.run)
        << "lesson " << c.lesson << ": " << c.first << " to " << c.second;
  }
}

TEST_F(ScaleRunLessonTest, EveryShippedQuestionWalksTheScaleTowardsTheSecondNote) {
  int lessons = 0, questions = 0;
  for (int n = 1; n < 100; ++n) {
    if (IniClass::Lesen(LessonFilePath(), "Intervall " + std::to_string(n), "Name").empty()) continue;
    if (!LoadIntervalLesson(n)) continue;
    ++lessons;
    // Every key note the lesson may draw.
    const auto scala1 = Lesson().ScaleTable[1];
    const bool longScala3 = Lesson().Scale3Text.size() >= 20;
    for (int key = 0; key < 12; ++key) {
      if (scala1[static_cast<size_t>(key)] != 1) continue;
      Lesson().KeyNote = key;
      for (const IntervalQuestion& q : AllQuestions()) {
        ++questions;
        const std::vector<int> run = RunOf(q);
        const std::string where = "lesson " + std::to_string(n) + " key " + std::to_string(key) + ": " +
                                  std::to_string(q.first) + " to " + std::to_string(q.second) + " plays " +
                                  RunText(run);
        ASSERT_GE(run.size(), 2u) << where;
        EXPECT_EQ(run.front(), q.first) << where;
        EXPECT_EQ(run.back(), q.second) << where;
        const int direction = q.second >= q.first ? 1 : -1;
        for (size_t i = 1; i + 1 < run.size(); ++i) {
          // Each inner note moves towards the second note by a scale step.
          const int step = (run[i] - run[i - 1]) * direction;
          EXPECT_TRUE(step >= 1 && step <= 3) << where;
          EXPECT_TRUE(longScala3 || OnScale(run[i])) << where << " leaves the scale at " << run[i];
          EXPECT_LT((q.second - run[i]) * direction, (q.second - run[i - 1]) * direction) << where;
        }
      }
    }
  }
  EXPECT_GE(lessons, 10);
  EXPECT_GE(questions, 100);
}

}  // namespace
}  // namespace zelvio::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "config/lists.h"
#include "counting_random.h"
#include "exercises/lesson_loading.h"
#include "exercises/practice_state.h"
#include "exercises/task_generation.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "screen/answer_buttons.h"
#include "test_exercise_double.h"
#include "test_screen_support.h"

namespace zelvio {
namespace {

std::vector<std::string> SectionsOf(const std::string& text, const std::string& kind) {
  std::vector<std::string> out;
  size_t pos = 0;
  while ((pos = text.find("\n[" + kind + " ", pos)) != std::string::npos) {
    const size_t end = text.find(']', pos);
    out.push_back(text.substr(pos + 2, end - pos - 2));
    pos = end;
  }
  return out;
}

int NumberOf(const std::string& section) { return ReadInteger(section.substr(section.find(' ') + 1)); }

bool On(const ScaleRow& row, int note) { return row[static_cast<size_t>(PitchClass(note))] == 1; }

class TaskGenerationTest : public testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    sys::InstallRandom(&random_);
  }
  void UseShippedSet(const std::string& entry) {
    text_ = ArchiveEntry(entry);
    ASSERT_FALSE(text_.empty());
    InstallLessonFile(text_);
  }
  // A lesson state made by hand: lists as in a lesson file.
  static void SetLesson(const std::string& scale2, const std::string& scale3, const AllowedMaskArray& mask,
                        int direction = 0, int key = 0) {
    LessonState& l = Lesson();
    l.ScaleTable[1] = ScaleRowOf("0");
    l.ScaleTable[2] = ScaleRowOf(scale2);
    l.ScaleTable[3] = ScaleRowOf(scale3);
    l.AllowedMask = mask;
    l.PlayDirection = direction;
    l.KeyNote = key;
  }
  static AllowedMaskArray Mask(std::initializer_list<int> allowed) {
    AllowedMaskArray m{};
    for (int v : allowed) m[static_cast<size_t>(v)] = 1;
    return m;
  }
  testing::CountingRandom random_{777};
  std::string text_;
};

constexpr int kQuestionsPerLesson = 400;

TEST_F(TaskGenerationTest, IntervalQuestionsOfEveryShippedLessonKeepTheirRules) {
  UseShippedSet("LektionenVoll.ini.de");
  testing::SetTheme(1);
  LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
  const auto sections = SectionsOf(text_, "Intervall");
  ASSERT_EQ(sections.size(), 22u);
  for (const std::string& section : sections) {
    SCOPED_TRACE(section);
    ASSERT_TRUE(LoadIntervalLesson(NumberOf(section)));
    const LessonState& l = Lesson();
    std::set<std::pair<int, int>> shapes;  // (QuestionDirection, NoteGap)
    for (int i = 0; i < kQuestionsPerLesson; ++i) {
      ASSERT_TRUE(NewIntervalQuestion());
      const GeneratorState& g = Generator();
      const QuestionState& q = Question();
      const int v = g.PickedValue;
      ASSERT_EQ(l.AllowedMask[static_cast<size_t>(v)], 1);
      // The untransposed first note is a note of Scala2 an octave up ...
      const int base = g.LastIntervalBase;
      ASSERT_TRUE(base >= 12 && base <= 23 && On(l.ScaleTable[2], base));
      // ... the second one lies on Scala3, and the octave rules place both.
      int n1 = base + l.KeyNote;
      int n2 = base + (q.QuestionDirection == 1 ? -v : v) + l.KeyNote;
      ASSERT_TRUE(On(l.ScaleTable[3], n2 - l.KeyNote));
      if (n2 > 36) n1 -= 12, n2 -= 12;
      if (n2 < 9) n1 += 12, n2 += 12;
      ASSERT_EQ(g.NewNote1, n1);
      ASSERT_EQ(g.NewNote2, n2);
      ASSERT_TRUE(g.NewNote2 >= 9 && g.NewNote2 <= 36);
      ASSERT_EQ(Practice().QuestionValue, 10);
      shapes.insert({q.QuestionDirection, q.NoteGap});
    }
    // The direction rules: 0 up, 1 down, 2 together (up, no gap), 3 up or
    // down, 4 up, down or together.
    const std::map<int, std::set<std::pair<int, int>>> expected = {
        {0, {{0, 500}}}, {1, {{1, 500}}}, {2, {{0, 0}}}, {3, {{0, 500}, {1, 500}}}, {4, {{0, 500}, {1, 500}, {0, 0}}},
    };
    EXPECT_EQ(shapes, expected.at(l.PlayDirection));
  }
}

TEST_F(TaskGenerationTest, ChordQuestionsOfEveryShippedLessonKeepTheirRules) {
  UseShippedSet("LektionenVoll.ini.de");
  testing::SetTheme(2);
  LoadAnswerCaptions(kChordButtonSection, kChordSolutionSection);
  const auto sections = SectionsOf(text_, "Akkord");
  ASSERT_EQ(sections.size(), 14u);
  for (const std::string& section : sections) {
    SCOPED_TRACE(section);
    ASSERT_TRUE(LoadChordLesson(NumberOf(section)));
    const LessonState& l = Lesson();
    std::set<int> directions;
    for (int i = 0; i < kQuestionsPerLesson; ++i) {
      ASSERT_TRUE(NewChordQuestion());
      const GeneratorState& g = Generator();
      const int c = g.PickedValue;
      ASSERT_EQ(l.AllowedMask[static_cast<size_t>(c)], 1);
      const std::vector<int> d = ReadIntList(ButtonTyp::FindeId(c + 1)->Loesung);
      const int base = g.LastChordBase;
      ASSERT_TRUE(On(l.ScaleTable[2], base));
      for (int x : d) ASSERT_TRUE(On(l.ScaleTable[3], base + x));
      const int shift = base + l.KeyNote > 24 ? -12 : 0;
      ASSERT_EQ(g.NewNote1, base + l.KeyNote + shift);
      ASSERT_EQ(g.NewNote2, g.NewNote1 + d[0]);
      ASSERT_EQ(g.NewNote3, g.NewNote1 + d[1]);
      // A triad is completed by the root's octave.
      ASSERT_EQ(g.NewNote4, g.NewNote1 + (d.size() == 3 ? d[2] : 12));
      ASSERT_TRUE(g.NewNote1 >= 12 && g.NewNote1 <= 24);
      ASSERT_EQ(Question().NoteGap, 250);
      directions.insert(Question().QuestionDirection);
    }
    const std::map<int, std::set<int>> expected = {{0, {0}}, {1, {1}}, {2, {2}}, {3, {0, 1}}, {4, {0, 1, 2}}};
    EXPECT_EQ(directions, expected.at(l.PlayDirection));
  }
}

TEST_F(TaskGenerationTest, MelodiesOfEveryShippedLessonKeepTheirRules) {
  for (const char* set : {"LektionenVoll.ini.de", "Lektionen.ini.de", "Lektionen.ini.en"}) {
    UseShippedSet(set);
    testing::SetTheme(3);
    LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
    for (const std::string& section : SectionsOf(text_, "Melodie")) {
      SCOPED_TRACE(std::string(set) + " " + section);
      ASSERT_TRUE(LoadMelodyLesson(NumberOf(section)));
      const LessonState& l = Lesson();
      for (int i = 0; i < kQuestionsPerLesson / 2; ++i) {
        ASSERT_TRUE(NewMelodyQuestion());
        const QuestionState& q = Question();
        const auto& m = q.MelodyNotes;
        ASSERT_EQ(q.QuestionNote1, m[0]);
        ASSERT_TRUE(On(l.ScaleTable[2], m[0] - l.KeyNote));
        ASSERT_TRUE(m[0] - l.KeyNote >= 12 && m[0] - l.KeyNote <= 23);
        ASSERT_TRUE(m[0] >= 12 && m[0] <= 34);
        for (int k = 1; k < l.MelodyLength; ++k) {
          const int step = std::abs(m[static_cast<size_t>(k)] - m[static_cast<size_t>(k - 1)]);
          ASSERT_LE(step, 12);
          ASSERT_EQ(l.AllowedMask[static_cast<size_t>(step)], 1);
          ASSERT_TRUE(On(l.ScaleTable[3], m[static_cast<size_t>(k)] - l.KeyNote));
          ASSERT_TRUE(m[static_cast<size_t>(k)] > 8 && m[static_cast<size_t>(k)] < 36);
        }
        ASSERT_EQ(Generator().LastMelodyStart, m[0] - l.KeyNote);
        ASSERT_EQ(q.NoteGap, 500);
      }
    }
  }
}

TEST_F(TaskGenerationTest, TheSmallShippedSetsGiveQuestionsToo) {
  for (const char* set : {"Lektionen.ini.de", "Lektionen.ini.en"}) {
    UseShippedSet(set);
    testing::SetTheme(1);
    LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
    for (const std::string& section : SectionsOf(text_, "Intervall")) {
      ASSERT_TRUE(LoadIntervalLesson(NumberOf(section))) << set << " " << section;
      for (int i = 0; i < 50; ++i) ASSERT_TRUE(NewIntervalQuestion());
    }
    testing::SetTheme(2);
    LoadAnswerCaptions(kChordButtonSection, kChordSolutionSection);
    for (const std::string& section : SectionsOf(text_, "Akkord")) {
      ASSERT_TRUE(LoadChordLesson(NumberOf(section))) << set << " " << section;
      for (int i = 0; i < 50; ++i) ASSERT_TRUE(NewChordQuestion());
    }
  }
}

// Counts questions that repeat the previous one's interval.
int Repeats(int questions) {
  int repeats = 0, last = -1;
  for (int i = 0; i < questions; ++i) {
    EXPECT_TRUE(NewIntervalQuestion());
    if (Generator().PickedValue == last) ++repeats;
    last = Generator().PickedValue;
  }
  return repeats;
}

TEST_F(TaskGenerationTest, NoRepeatRuleWithFourAllowedButNotWithThree) {
  const std::string chromatic = "0|1|2|3|4|5|6|7|8|9|10|11";
  SetLesson(chromatic, chromatic, Mask({2, 3, 4, 5}));
  // Only eleven draws of the same interval in a row let it repeat.
  EXPECT_EQ(Repeats(3000), 0);
  EXPECT_EQ(Generator().LastInterval, Generator().PickedValue);
  SetLesson(chromatic, chromatic, Mask({2, 3, 4}));
  const int repeats = Repeats(3000);
  EXPECT_GT(repeats, 3000 / 5);
  EXPECT_LT(repeats, 3000 / 2);
  EXPECT_EQ(Generator().LastInterval, -1);
  // A single allowed interval is asked every time.
  SetLesson(chromatic, chromatic, Mask({7}));
  for (int i = 0; i < 50; ++i) {
    ASSERT_TRUE(NewIntervalQuestion());
    ASSERT_EQ(Generator().PickedValue, 7);
  }
}

TEST_F(TaskGenerationTest, FirstNotesAvoidThePreviousFirstNote) {
  SetLesson("0|2|4", "0|1|2|3|4|5|6|7|8|9|10|11", Mask({1, 2}));
  int repeats = 0, last = -1;
  for (int i = 0; i < 2000; ++i) {
    ASSERT_TRUE(NewIntervalQuestion());
    if (Generator().LastIntervalBase == last) ++repeats;
    last = Generator().LastIntervalBase;
  }
  // A first note repeats only when eleven draws in a row give it.
  EXPECT_EQ(repeats, 0);
}

TEST_F(TaskGenerationTest, EdgeCasesOfTheGenerators) {
  // Key note 11 and the highest first note: the second note would be 46.
  SetLesson("11", "0|1|2|3|4|5|6|7|8|9|10|11", Mask({12}), 0, 11);
  ASSERT_TRUE(NewIntervalQuestion());
  EXPECT_EQ(Generator().NewNote1, 22);
  EXPECT_EQ(Generator().NewNote2, 34);
  // Downwards from the lowest first note with a small key stays at 9 or more.
  SetLesson("0", "0|1|2|3|4|5|6|7|8|9|10|11", Mask({12}), 1, 0);
  ASSERT_TRUE(NewIntervalQuestion());
  EXPECT_EQ(Generator().NewNote1, 24);
  EXPECT_EQ(Generator().NewNote2, 12);
  // Simultaneous intervals: no gap, direction 0; chords keep direction 2.
  SetLesson("0", "0|1|2|3|4|5|6|7|8|9|10|11", Mask({4}), 2, 0);
  ASSERT_TRUE(NewIntervalQuestion());
  EXPECT_EQ(Question().NoteGap, 0);
  EXPECT_EQ(Question().QuestionDirection, 0);
  LoadAnswerCaptions(kChordButtonSection, kChordSolutionSection);
  SetLesson("0", "0|1|2|3|4|5|6|7|8|9|10|11", Mask({0}), 2, 5);
  ASSERT_TRUE(NewChordQuestion());
  EXPECT_EQ(Question().QuestionDirection, 2);
  EXPECT_EQ(Question().NoteGap, 250);
  // A major triad on 17 (key 5): the fourth note is the root's octave.
  EXPECT_EQ(Generator().NewNote1, 17);
  EXPECT_EQ(Generator().NewNote2, 21);
  EXPECT_EQ(Generator().NewNote3, 24);
  EXPECT_EQ(Generator().NewNote4, 29);
  // A root above 24 after the key drops an octave with all its notes.
  SetLesson("11", "0|1|2|3|4|5|6|7|8|9|10|11", Mask({2}), 0, 11);
  ASSERT_TRUE(NewChordQuestion());
  EXPECT_EQ(Generator().NewNote1, 22);
  EXPECT_EQ(Generator().NewNote4, 22 + 10);
  // A melody of three notes has exactly three.
  LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
  SetLesson("0", "0|2|4|5|7|9|11", Mask({1, 2}), 0, 0);
  Lesson().MelodyLength = 3;
  Question().MelodyNotes.fill(-1);
  ASSERT_TRUE(NewMelodyQuestion());
  EXPECT_NE(Question().MelodyNotes[2], -1);
  EXPECT_EQ(Question().MelodyNotes[3], -1);
}

TEST_F(TaskGenerationTest, PickersDrawOnlyFlaggedEntriesAndStopWhenThereAreNone) {
  Lesson().ScaleTable[1] = ScaleRowOf("2|5|7|10");
  std::set<int> seen;
  for (int i = 0; i < 400; ++i) seen.insert(PickNote(1));
  EXPECT_EQ(seen, (std::set<int>{2, 5, 7, 10}));
  Lesson().AllowedMask = Mask({0, 12});
  seen.clear();
  for (int i = 0; i < 400; ++i) seen.insert(PickAllowed());
  EXPECT_EQ(seen, (std::set<int>{0, 12}));
  // Slots 13-16 are counted but never drawn.
  Lesson().AllowedMask = Mask({3, 13, 14, 15, 16});
  EXPECT_EQ(CountAllowed(), 5);
  for (int i = 0; i < 100; ++i) ASSERT_EQ(PickAllowed(), 3);
  // Nothing flagged: no draw at all, and 0.
  Lesson().ScaleTable[2] = {};
  Lesson().AllowedMask = {};
  random_.draws = 0;
  EXPECT_EQ(PickNote(2), 0);
  EXPECT_EQ(PickAllowed(), 0);
  EXPECT_EQ(random_.draws, 0);
}

TEST_F(TaskGenerationTest, SettersIgnoreValuesOutOfRange) {
  SetScaleRow(2, " 0|2||12|-1|99|11|x");
  EXPECT_EQ(Lesson().ScaleTable[2], (ScaleRow{1, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1}));
  SetScaleRow(7, "1");  // no such row: nothing happens
  Lesson().AllowedMask.fill(1);
  SetAllowedIntervals("03|13|-2|12|400|");
  AllowedMaskArray expected{};
  expected[3] = expected[12] = 1;
  for (size_t i = 13; i < 20; ++i) expected[i] = 1;  // entries above 12 are not touched
  EXPECT_EQ(Lesson().AllowedMask, expected);
  Lesson().AllowedMask = {};
  SetAllowedChords("|1|13|14|17|0|");
  EXPECT_EQ(Lesson().AllowedMask, Mask({0, 12}));
  LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
  EXPECT_EQ(SolutionsOfButtons("|2|3|4|7|17|30|99|"), "01|02|12|");
}

// A lesson state that leaves nothing to draw must not hang a generator.
TEST_F(TaskGenerationTest, ImpossibleStatesReturnAtOnceWithoutDrawing) {
  LoadAnswerCaptions(kChordButtonSection, kChordSolutionSection);
  struct Case {
    const char* name;
    const char* scale2;
    const char* scale3;
    AllowedMaskArray mask;
    int direction;
  };
  const Case cases[] = {
      {"empty Scala2", "", "0|1|2", Mask({1}), 0},
      {"empty Scala3", "0", "", Mask({1}), 0},
      {"nothing allowed", "0", "0|1|2", Mask({}), 0},
      {"only slots that are never drawn", "0", "0|1|2", Mask({14}), 0},
      {"no allowed interval fits upwards", "0", "10", Mask({2}), 0},
  };
  for (const Case& c : cases) {
    SetLesson(c.scale2, c.scale3, c.mask, c.direction);
    Generator().NewNote1 = -77;
    random_.draws = 0;
    EXPECT_FALSE(NewIntervalQuestion()) << c.name;
    EXPECT_FALSE(NewChordQuestion()) << c.name;
    Lesson().MelodyLength = 5;
    EXPECT_FALSE(NewMelodyQuestion()) << c.name;
    EXPECT_EQ(random_.draws, 0) << c.name;
    EXPECT_EQ(Generator().NewNote1, -77) << c.name;
  }
  // Downwards the same lesson works: 0 - 2 is pitch class 10.
  SetLesson("0", "10", Mask({2}), 1);
  EXPECT_TRUE(NewIntervalQuestion());
  // Chords need every note above the root on Scala3.
  SetLesson("0", "4", Mask({0}));
  EXPECT_FALSE(NewChordQuestion());
  // A melody longer than MelodyNotes holds is refused, not written past its end.
  SetLesson("0", "0|1|2|3|4|5|6|7|8|9|10|11", Mask({1}));
  Lesson().MelodyLength = 20;
  EXPECT_FALSE(NewMelodyQuestion());
}

TEST_F(TaskGenerationTest, MelodiesStartAgainFromANoteWithNoWayOn) {
  // From pitch class 1 no allowed step (7 up or down) reaches Scala3, so the
  // first note 13 is a dead end; from 12 the melody goes on.
  SetLesson("0|1", "0|7", Mask({7}));
  Lesson().MelodyLength = 5;
  for (int i = 0; i < 300; ++i) {
    ASSERT_TRUE(NewMelodyQuestion());
    const auto& m = Question().MelodyNotes;
    ASSERT_EQ(m[0], 12);
    for (int k = 1; k < 5; ++k) ASSERT_EQ(std::abs(m[static_cast<size_t>(k)] - m[static_cast<size_t>(k - 1)]), 7);
  }
  SetLesson("0", "0|7", Mask({7}), 0, 11);
  Lesson().MelodyLength = 5;
  EXPECT_TRUE(MelodyTaskPossible(Lesson(), 11));
  EXPECT_TRUE(NewMelodyQuestion());
  // From 19 the only steps lead to 26 and 12, neither on Scala3.
  SetLesson("0", "7", Mask({7}), 0, 11);
  Lesson().MelodyLength = 3;
  EXPECT_FALSE(MelodyTaskPossible(Lesson(), 11));
  EXPECT_FALSE(NewMelodyQuestion());
}

// Always the lowest value: the random passes always take the same path.
class LowestRandom : public sys::Random {
 public:
  void Seed(std::uint64_t) override {}
  int Between(int lo, int) override { return lo; }
};

TEST_F(TaskGenerationTest, AMelodyThatExistsIsFoundWhereverTheRandomDrawsLead) {
  // The draws always start on C, which only repeats into C, off Scala3;
  // only D, repeated, makes a melody. The random passes never find it.
  LowestRandom lowest;
  sys::InstallRandom(&lowest);
  SetLesson("0|2", "2", Mask({0}));
  Lesson().MelodyLength = 3;
  ASSERT_TRUE(MelodyTaskPossible(Lesson(), 0));
  ASSERT_TRUE(NewMelodyQuestion());
  const auto& m = Question().MelodyNotes;
  EXPECT_EQ((std::vector<int>{m[0], m[1], m[2]}), (std::vector<int>{14, 14, 14}));
  sys::InstallRandom(&random_);
}

}  // namespace
}  // namespace zelvio

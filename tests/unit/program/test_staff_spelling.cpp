// SPDX-License-Identifier: GPL-3.0-or-later
// How the staff writes the intervals and chords of the exercises: every note
// as the interval it forms with the question's first note, so that a minor
// second takes the next letter (D to E-flat) and a chord stacks its letters
// (F, A-flat, C-flat would be right for F diminished). The first note keeps
// the form its own key gives it, so the staff shows nothing of the answer
// before it is given. Where the right letter would need a form the table of
// written notes does not have, the note stays as its key writes it; those
// cases are listed here.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "config/ini.h"
#include "exercises/practice_state.h"
#include "exercises/task_generation.h"
#include "lessons/lesson_state.h"
#include "test_exercise_double.h"
#include "test_instrument_support.h"

namespace zelvio {
namespace {

constexpr int kIntervalTheme = 1, kChordTheme = 2;
const char* const kLetters = "CDEFGAB";

class SpellingTest : public testing::InstrumentTest {
 protected:
  static const ChromaTyp& RowOf(int chroma) {
    return Staff().ChromaTable[static_cast<size_t>(((chroma % kChromaRows) + kChromaRows) % kChromaRows)];
  }
  // "Eb", "F#", "C": the written form of note n in the current question.
  static std::string Written(int n) {
    const int chroma = Noten::ChromaVonMidi(n);
    EXPECT_EQ(Noten::NoteOfChroma(chroma), n) << "a written form of another pitch";
    const ChromaTyp& row = RowOf(chroma);
    return std::string(1, kLetters[row.NotenPos]) + (row.VorZeichen == 1 ? "#" : row.VorZeichen == 2 ? "b" : "");
  }
  // Letter steps from the first note to n, counted in the interval's direction.
  static int LetterSteps(int first, int n) {
    const int a = RowOf(Noten::ChromaVonMidi(first)).NotenPos, b = RowOf(Noten::ChromaVonMidi(n)).NotenPos;
    return ((n >= first ? b - a : a - b) % 7 + 7) % 7;
  }
  static void AskInterval(int first, int second) {
    testing::SetTheme(kIntervalTheme);
    zelvio::Question().QuestionNote1 = first;
    zelvio::Question().QuestionNote2 = second;
  }
  // A chord on root as the chord generator leaves it: a triad completed by the octave.
  static std::vector<int> AskChord(int root, const std::vector<int>& distances) {
    testing::SetTheme(kChordTheme);
    QuestionState& q = zelvio::Question();
    q.QuestionNote1 = root;
    q.QuestionNote2 = root + distances[0];
    q.QuestionNote3 = root + distances[1];
    q.QuestionNote4 = distances.size() > 2 ? root + distances[2] : root + 12;
    std::vector<int> notes{root};
    for (int d : distances) notes.push_back(root + d);
    return notes;
  }
  static std::string WrittenChord(const std::vector<int>& notes) {
    std::string s;
    for (int n : notes) s += (s.empty() ? "" : " ") + Written(n);
    return s;
  }
};

// Letter steps an interval of d semitones spans (the tritone either way).
std::set<int> IntervalNumbers(int d) {
  static const std::set<int> kSteps[12] = {{0}, {1}, {1}, {2}, {2}, {3}, {3, 4}, {4}, {5}, {5}, {6}, {6}};
  return kSteps[d % 12];
}

TEST_F(SpellingTest, IntervalsAreWrittenWithTheLettersOfTheirNumber) {
  struct Case {
    int first, semitones;  // negative: downwards
    const char* written;
  };
  // Note numbers: 12 C, 13 Db, 14 D, 15 Eb, 16 E, 17 F, 18 F#, 19 G, 20 Ab, 21 A, 22 Bb, 23 B.
  const Case cases[] = {
      {14, 1, "D Eb"},  {19, 1, "G Ab"},  {21, 1, "A Bb"},  {12, 1, "C Db"}, {16, -1, "E D#"},   {17, -1, "F E"},
      {12, 8, "C Ab"},  {14, 8, "D Bb"},  {16, 8, "E C"},   {12, 6, "C Gb"}, {14, 6, "D Ab"},    {17, 6, "F B"},
      {23, -6, "B F"},  {13, 4, "Db F"},  {13, 2, "Db Eb"}, {21, -4, "A F"}, {19, 4, "G B"},     {16, 3, "E G"},
      {16, 4, "E G#"},  {18, 4, "F# A#"}, {22, -1, "Bb A"}, {20, 9, "Ab F"}, {15, 7, "Eb Bb"},   {18, -3, "F# D#"},
      {20, -3, "Ab F"}, {12, 10, "C Bb"}, {14, 11, "D C#"}, {12, 12, "C C"}, {13, -12, "Db Db"}, {22, 3, "Bb Db"},
      {18, 1, "F# G"},  {18, 3, "F# A"},  {21, 3, "A C"},   {23, 1, "B C"},  {14, -2, "D C"},
  };
  for (const Case& c : cases) {
    AskInterval(c.first, c.first + c.semitones);
    EXPECT_EQ(Written(c.first) + " " + Written(c.first + c.semitones), c.written)
        << c.first << " by " << c.semitones << " semitones";
  }
}

TEST_F(SpellingTest, ChordsStackTheirLetters) {
  struct Case {
    int root;
    std::vector<int> distances;
    const char* written;
  };
  const Case cases[] = {
      {12, {4, 7}, "C E G"},           {13, {4, 7}, "Db F Ab"},     {14, {4, 7, 10}, "D F# A C"},
      {15, {3, 7, 10}, "Eb Gb Bb Db"}, {12, {4, 8}, "C E G#"},      {18, {4, 6, 10}, "F# A# C E"},
      {16, {3, 6, 9}, "E G Bb Db"},    {23, {3, 6, 9}, "B D F Ab"}, {21, {3, 7, 9}, "A C E F#"},
      {22, {4, 7, 11}, "Bb D F A"},    {19, {5, 7}, "G C D"},       {20, {2, 4, 7}, "Ab Bb C Eb"},
      {17, {3, 7}, "F Ab C"},          {14, {3, 6}, "D F Ab"},      {24, {4, 7, 9}, "C E G A"},
      {18, {4, 7, 10}, "F# A# C# E"},
  };
  for (const Case& c : cases) {
    const std::vector<int> notes = AskChord(c.root, c.distances);
    EXPECT_EQ(WrittenChord(notes), c.written) << "root " << c.root;
  }
}

// The interval and chord questions whose right letters the table of written
// forms cannot give, with what the staff writes instead: the note as the
// first note's key writes it.
const std::set<std::string> kUnwritableIntervals = {
    "Db +1: Db D (needs Ebb)", "Db -2: Db B (needs Cb)",  "Db +3: Db E (needs Fb)",  "Db -4: Db A (needs Bbb)",
    "Db +8: Db A (needs Bbb)", "Db -9: Db E (needs Fb)",  "Db +10: Db B (needs Cb)", "Db -11: Db D (needs Ebb)",
    "Eb +1: Eb E (needs Fb)",  "Eb -4: Eb B (needs Cb)",  "Eb +8: Eb B (needs Cb)",  "Eb -11: Eb E (needs Fb)",
    "F# -1: F# F (needs E#)",  "F# +11: F# F (needs E#)", "Ab +1: Ab A (needs Bbb)", "Ab +3: Ab B (needs Cb)",
    "Ab -4: Ab E (needs Fb)",  "Ab +8: Ab E (needs Fb)",  "Ab -9: Ab B (needs Cb)",  "Ab -11: Ab A (needs Bbb)",
    "Bb +1: Bb B (needs Cb)",  "Bb -11: Bb B (needs Cb)",
};

TEST_F(SpellingTest, EveryIntervalOfTheExercisesTakesTheLettersOfItsNumberWhereTheTableAllows) {
  static const char* const kNeeded[12][7] = {
      // The form a letter steps away would need, by pitch class and letter: for the list only.
      {"C", "Dbb", "", "", "", "", "B#"},  {"C#", "Db", "", "", "", "", "B##"}, {"C##", "D", "Ebb", "", "", "", ""},
      {"", "D#", "Eb", "Fbb", "", "", ""}, {"", "D##", "E", "Fb", "", "", ""},  {"", "", "E#", "F", "Gbb", "", ""},
      {"", "", "E##", "F#", "Gb", "", ""}, {"", "", "", "F##", "G", "Abb", ""}, {"", "", "", "", "G#", "Ab", ""},
      {"", "", "", "", "G##", "A", "Bbb"}, {"Cbb", "", "", "", "", "A#", "Bb"}, {"Cb", "", "", "", "", "A##", "B"},
  };
  std::set<std::string> unwritable;
  for (int first = 12; first < 24; ++first) {
    for (int semitones = -12; semitones <= 12; ++semitones) {
      const int second = first + semitones;
      AskInterval(first, second);
      const int steps = LetterSteps(first, second);
      const std::set<int> numbers = IntervalNumbers(std::abs(semitones));
      if (numbers.count(steps)) continue;
      // The letter the interval's number asks for, and the form it would need there.
      const int firstLetter = RowOf(Noten::ChromaVonMidi(first)).NotenPos;
      const int want = *numbers.begin();
      const int letter = ((semitones >= 0 ? firstLetter + want : firstLetter - want) % 7 + 7) % 7;
      unwritable.insert(Written(first) + " " + (semitones >= 0 ? "+" : "-") + std::to_string(std::abs(semitones)) +
                        ": " + Written(first) + " " + Written(second) + " (needs " +
                        kNeeded[PitchClass(second)][letter] + ")");
    }
  }
  EXPECT_EQ(unwritable, kUnwritableIntervals);
}

const std::set<std::string> kUnwritableChords = {
    "C 3|6|9: C Eb Gb A",    "Db 3|6: Db E G",       "Db 3|6|9: Db E G Bb",   "Db 3|7: Db E Ab",
    "Db 3|7|10: Db E Ab B",  "Db 3|7|9: Db E Ab Bb", "Db 4|6|10: Db F G B",   "Db 4|7|10: Db F Ab B",
    "D 3|6|9: D F Ab B",     "Eb 3|6: Eb Gb A",      "Eb 3|6|9: Eb Gb A C",   "Eb 4|6|10: Eb G A Db",
    "E 4|8: E G# C",         "F 3|6: F Ab B",        "F 3|6|9: F Ab B D",     "F 4|6|10: F A B Eb",
    "F# 4|7|11: F# A# C# F", "F# 4|8: F# A# D",      "G 3|6|9: G Bb Db E",    "Ab 3|6: Ab B D",
    "Ab 3|6|9: Ab B D F",    "Ab 3|7: Ab B Eb",      "Ab 3|7|10: Ab B Eb Gb", "Ab 3|7|9: Ab B Eb F",
    "Ab 4|6|10: Ab C D Gb",  "A 4|8: A C# F",        "Bb 3|6: Bb Db E",       "Bb 3|6|9: Bb Db E G",
    "Bb 4|6|10: Bb D E Ab",  "B 4|8: B D# G",
};

TEST_F(SpellingTest, EveryChordOfTheExercisesStacksItsLettersWhereTheTableAllows) {
  std::set<std::string> unwritable;
  for (int slot = 0; slot < 13; ++slot) {
    // The chord of answer button slot + 1, as the table file lists its distances.
    std::vector<int> distances;
    std::istringstream list(
        IniClass::Lesen(Paths().ResourcePrefix + "Listen.ini", "AkkordLoesung", std::to_string(slot)));
    for (std::string item; std::getline(list, item, '|');) distances.push_back(IniClass::ParseInt(item));
    ASSERT_GE(distances.size(), 2u) << "chord button " << slot + 1;
    const std::set<int> held(distances.begin(), distances.end());
    const bool diminishedSeventh = held.count(3) && held.count(6) && held.count(9);
    for (int root = 12; root < 24; ++root) {
      const std::vector<int> notes = AskChord(root, distances);
      bool right = true;
      for (int d : distances) {
        // Thirds and fifths by the chord: a diminished or augmented fifth is a fifth.
        int want = *IntervalNumbers(d).begin();
        if (d == 6 || d == 8) want = 4;
        if (d == 9 && diminishedSeventh) want = 6;
        right = right && LetterSteps(root, root + d) == want;
      }
      if (right) continue;
      std::string name = Written(root) + " ";
      for (size_t i = 0; i < distances.size(); ++i) name += (i ? "|" : "") + std::to_string(distances[i]);
      unwritable.insert(name + ": " + WrittenChord(notes));
    }
  }
  EXPECT_EQ(unwritable, kUnwritableChords);
}

TEST_F(SpellingTest, TheFirstNoteIsWrittenInItsOwnKeyWhateverTheQuestion) {
  // The staff shows the first note before the answer: its form must not
  // depend on the interval or chord asked.
  const char* const expected[12] = {"C", "Db", "D", "Eb", "E", "F", "F#", "G", "Ab", "A", "Bb", "B"};
  for (int first = 12; first < 24; ++first) {
    for (int semitones : {-7, -1, 1, 3, 8}) {
      AskInterval(first, first + semitones);
      EXPECT_EQ(Written(first), expected[first - 12]) << first << " by " << semitones;
    }
    for (const std::vector<int>& chord : {std::vector<int>{3, 7}, {4, 8}, {3, 6, 9}}) {
      AskChord(first, chord);
      EXPECT_EQ(Written(first), expected[first - 12]) << first << " chord";
    }
  }
}

TEST_F(SpellingTest, TheMelodyExerciseKeepsWritingInItsKey) {
  // Key D writes pitch class 8 as A-flat whatever the melody's first note.
  testing::SetTheme(3);
  Lesson().KeyNote = 2;
  zelvio::Question().QuestionNote1 = 14;
  EXPECT_EQ(Written(20), "Ab");
  EXPECT_EQ(Written(18), "F#");
  Lesson().KeyNote = 5;
  EXPECT_EQ(Written(13), "C#");
  EXPECT_EQ(Written(15), "Eb");
}

}  // namespace
}  // namespace zelvio

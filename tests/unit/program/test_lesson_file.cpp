// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <filesystem>

#include <set>
#include <string>
#include <vector>

#include "config/localisation.h"
#include "exercises/lesson_loading.h"
#include "exercises/practice_state.h"
#include "exercises/task_generation.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "screen/answer_buttons.h"
#include "screen/display.h"
#include "screen/screen_state.h"
#include "test_exercise_double.h"
#include "test_screen_support.h"

namespace zelvio {
namespace {

using testing::ReadFile;

using testing::Crlf;

const char* const kFixture = R"([Intervall 1]
Name=Terzen
Taster=|5|6|
Scala1=7
Scala2= 0|2|4|5|7|9|11|
Scala3=0|2|4|5|7|9|11
Richtung=4
Schwer=3
Oktave=1
[Intervall 10]
Name=Zehn
Taster=4|2|3|5|6
Scala1=2|5|7|10
Scala2=0|2|4|5|7|9|11
Scala3=0|2|4|5|7|9|11
[Intervall 2]
Name=Ohne Richtung
Taster=2|3|
Scala1=0
Scala2=0|2|4|5|7|9|11
Scala3=0|2|4|5|7|9|11
[Intervall 3]
Level=2
Taster=1
[Akkord 1]
Name=Dur oder Moll
Taster=|1|6|
Scala1=0
Scala2=0|2|4|5|7|9|11
Scala3=0|2|4|5|7|9|11
Richtung= 1x
[Akkord 2]
Name=Dur oder Moll, ohne Striche
Taster=1|6
Scala1=0
Scala2=0|2|4|5|7|9|11|
Scala3=0|2|4|5|7|9|11
Richtung=1
[Melodie 1]
Name=Kurz
Taster=1|2|3|
Scala1=0
Scala2=0|2|4|5|7|
Scala3=0|2|4|5|7|
Anzahl=4
[Melodie 2]
Name=Schnell und geswingt
Taster=1|2|3|5|
Scala1=0
Scala2=0|3|5|7|10
Scala3=0|3|5|7|10
Anzahl=+7
Schnell=1
Shuffle=1
)";

class LessonFileTest : public testing::ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    InstallLessonFile(Crlf(kFixture));
  }
  // What an exercise start does before its lesson is loaded.
  static void StartTheme(int theme) {
    testing::SetTheme(theme);
    if (theme == 2)
      LoadAnswerCaptions(kChordButtonSection, kChordSolutionSection);
    else
      LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
  }
  static AllowedMaskArray Mask(std::initializer_list<int> allowed) {
    AllowedMaskArray m{};
    for (int v : allowed) m[static_cast<size_t>(v)] = 1;
    return m;
  }
};

TEST_F(LessonFileTest, AnIntervalLessonFillsTheLessonState) {
  StartTheme(1);
  Practice().PendingCredits = 7;
  Practice().Credits = 30;
  clock_.Set(500000);
  ASSERT_TRUE(LoadIntervalLesson(1));
  const LessonState& l = Lesson();
  EXPECT_EQ(l.CurrentLesson, 1);
  EXPECT_EQ(l.LessonButtons, "|5|6|");
  EXPECT_EQ(ActiveAnswerIds(), (std::vector<int>{5, 6}));
  EXPECT_EQ(l.AllowedMask, Mask({3, 4}));
  // A leading blank and a trailing "|" do not change the list.
  EXPECT_EQ(l.ScaleTable[2], ScaleRowOf("0|2|4|5|7|9|11"));
  EXPECT_EQ(l.ScaleTable[2], l.ScaleTable[3]);
  EXPECT_EQ(l.ScaleTable[1], ScaleRowOf("7"));
  EXPECT_EQ(l.Scale3Text, "0|2|4|5|7|9|11");
  EXPECT_EQ(l.PlayDirection, 4);
  EXPECT_EQ(l.KeyNote, 7);
  // Button 31 shows the direction; the statistics start again.
  EXPECT_EQ(ButtonTyp::FindeId(kDirectionButton)->Text, "Random");
  EXPECT_EQ(ButtonTyp::FindeId(kDirectionButton)->State, 4);
  EXPECT_EQ(Practice().PracticeEnd, 500000 + 306000);
  EXPECT_EQ(Practice().Credits, 0);
  EXPECT_EQ(Practice().PendingCredits, 7);
  EXPECT_EQ(LoadedLessonKind(), 1);
}

TEST_F(LessonFileTest, EdgeCasesOfTheLoaders) {
  StartTheme(1);
  // "Intervall 1" does not find "[Intervall 10]", nor the reverse.
  ASSERT_TRUE(LoadIntervalLesson(10));
  EXPECT_EQ(Lesson().LessonButtons, "4|2|3|5|6");
  EXPECT_EQ(Lesson().PlayDirection, 0);
  // "4" at the start of the list has no "|" before it, so 2 and 3 stay on.
  EXPECT_EQ(ActiveAnswerIds(), (std::vector<int>{2, 3, 4, 5, 6}));
  // Multi-buttons add no interval of their own.
  EXPECT_EQ(Lesson().AllowedMask, Mask({1, 2, 3, 4}));
  // "Scala1=2|5|7|10" yields one of D, F, G, B flat.
  std::set<int> keys;
  for (int i = 0; i < 200; ++i) {
    ASSERT_TRUE(LoadIntervalLesson(10));
    keys.insert(Lesson().KeyNote);
  }
  EXPECT_EQ(keys, (std::set<int>{2, 5, 7, 10}));
  // Without "Richtung" an interval lesson plays upwards.
  Lesson().PlayDirection = 3;
  ASSERT_TRUE(LoadIntervalLesson(2));
  EXPECT_EQ(Lesson().PlayDirection, 0);
  EXPECT_EQ(ButtonTyp::FindeId(kDirectionButton)->Text, "Upwards");
  // "Scala1=7" always gives G.
  for (int i = 0; i < 30; ++i) {
    ASSERT_TRUE(LoadIntervalLesson(1));
    ASSERT_EQ(Lesson().KeyNote, 7);
  }

  StartTheme(2);
  ASSERT_TRUE(LoadChordLesson(1));
  const std::vector<int> withBars = ActiveAnswerIds();
  const LessonState first = Lesson();
  ASSERT_TRUE(LoadChordLesson(2));
  // "|1|6|" and "1|6" switch on the same chord buttons (Maj and Min).
  EXPECT_EQ(withBars, (std::vector<int>{1, 6}));
  EXPECT_EQ(ActiveAnswerIds(), withBars);
  EXPECT_EQ(Lesson().AllowedMask, first.AllowedMask);
  EXPECT_EQ(Lesson().AllowedMask, Mask({0, 5}));
  EXPECT_EQ(Lesson().ScaleTable, first.ScaleTable);
  // "Richtung= 1x" reads as 1, the platform's way.
  EXPECT_EQ(first.PlayDirection, 1);
  EXPECT_EQ(ButtonTyp::FindeId(kDirectionButton)->Text, "Downwards");

  StartTheme(3);
  Lesson().SpeedFactor = 5;
  Lesson().Shuffle = 1;
  Lesson().PlayDirection = 2;
  ASSERT_TRUE(LoadMelodyLesson(1));
  // Without "Schnell" and "Shuffle": normal speed, straight; "Richtung" is not read.
  EXPECT_EQ(Lesson().MelodyLength, 4);
  EXPECT_EQ(Lesson().SpeedFactor, 1);
  EXPECT_EQ(Lesson().Shuffle, 0);
  EXPECT_EQ(Lesson().PlayDirection, 2);
  EXPECT_EQ(ButtonTyp::FindeId(kDirectionButton)->Text, "4 Notes");
  ASSERT_TRUE(LoadMelodyLesson(2));
  EXPECT_EQ(Lesson().MelodyLength, 7);
  EXPECT_EQ(Lesson().SpeedFactor, 2);
  EXPECT_EQ(Lesson().Shuffle, 1);
  EXPECT_EQ(LoadedLessonKind(), 3);
}

TEST_F(LessonFileTest, NumbersOutOfTheirRangeReadAsMissing) {
  // Each value of a lesson means something only within its range; beyond it
  // the key reads as if it were missing, never as a huge count or factor.
  struct Case {
    const char* lines;
    int speedFactor, shuffle, length;
  };
  const Case melodies[] = {
      {"Anzahl=4\nSchnell=2147483647\n", 1, 0, 4},
      {"Anzahl=4\nSchnell=99999999999999\nShuffle=2147483647\n", 1, 0, 4},
      {"Anzahl=4\nSchnell=-2147483647\nShuffle=-1\n", 1, 0, 4},
      {"Anzahl=4\nSchnell=1\nShuffle=1\n", 2, 1, 4},
      {"Anzahl=19\nSchnell=2\nShuffle=3\n", 1, 0, 19},
  };
  StartTheme(3);
  for (const Case& c : melodies) {
    InstallLessonFile(Crlf(std::string("[Melodie 1]\nName=M\nTaster=1|2|3|\nScala1=0\nScala2=0|2|4|5|7|\n"
                                       "Scala3=0|2|4|5|7|\n") +
                           c.lines));
    ASSERT_TRUE(LoadMelodyLesson(1)) << c.lines;
    EXPECT_EQ(Lesson().SpeedFactor, c.speedFactor) << c.lines;
    EXPECT_EQ(Lesson().Shuffle, c.shuffle) << c.lines;
    EXPECT_EQ(Lesson().MelodyLength, c.length) << c.lines;
  }
  // A length beyond what a melody holds reads as none: the lesson is refused.
  for (const char* length : {"Anzahl=20\n", "Anzahl=2147483647\n", "Anzahl=-5\n"}) {
    InstallLessonFile(Crlf(std::string("[Melodie 2]\nName=M\nTaster=1|2|3|\nScala1=0\nScala2=0|2|4|5|7|\n"
                                       "Scala3=0|2|4|5|7|\n") +
                           length));
    EXPECT_FALSE(LoadMelodyLesson(2)) << length;
  }

  StartTheme(1);
  const std::pair<const char*, int> directions[] = {
      {"Richtung=4", 4}, {"Richtung=5", 0}, {"Richtung=-1", 0}, {"Richtung=2147483647", 0}};
  for (auto& [line, want] : directions) {
    InstallLessonFile(Crlf(std::string("[Intervall 1]\nName=I\nTaster=2|3|\nScala1=0\nScala2=0|2|4|5|7\n"
                                       "Scala3=0|2|4|5|7\n") +
                           line + "\n"));
    ASSERT_TRUE(LoadIntervalLesson(1)) << line;
    EXPECT_EQ(Lesson().PlayDirection, want) << line;
  }
}

TEST_F(LessonFileTest, EveryShippedLessonLoads) {
  for (const char* set : {"LektionenVoll.ini.de", "Lektionen.ini.de", "Lektionen.ini.en"}) {
    const std::string text = ArchiveEntry(set);
    InstallLessonFile(text);
    int loaded = 0;
    for (int theme = 1; theme <= 3; ++theme) {
      StartTheme(theme);
      const char* word = theme == 1 ? "Intervall" : theme == 2 ? "Akkord" : "Melodie";
      for (int n = 0; n <= 99; ++n) {
        if (IniClass::Lesen(LessonFilePath(), std::string(word) + " " + std::to_string(n), "Name").empty()) continue;
        const bool ok = theme == 1 ? LoadIntervalLesson(n) : theme == 2 ? LoadChordLesson(n) : LoadMelodyLesson(n);
        EXPECT_TRUE(ok) << set << " " << word << " " << n;
        EXPECT_EQ(Lesson().CurrentLesson, n);
        ++loaded;
      }
    }
    EXPECT_EQ(loaded, std::string(set) == "LektionenVoll.ini.de" ? 60 : 25) << set;
  }
  // The full set's "Intervall 1" as the Part lists it.
  InstallLessonFile(ArchiveEntry("LektionenVoll.ini.de"));
  StartTheme(1);
  ASSERT_TRUE(LoadIntervalLesson(1));
  EXPECT_EQ(Lesson().LessonButtons, "2|3|4|5|6|7|");
  EXPECT_EQ(Lesson().PlayDirection, 3);
  EXPECT_EQ(ActiveAnswerIds(), (std::vector<int>{4, 7}));
  EXPECT_EQ(Lesson().AllowedMask, Mask({1, 2, 3, 4}));
  EXPECT_EQ(Lesson().ScaleTable[3], ScaleRowOf("0|2|4|5|7"));
}

struct Refusal {
  const char* name;
  int theme;
  const char* body;  // the lesson's keys
};

// Lessons whose lists leave nothing to ask.
const Refusal kRefusals[] = {
    {"empty Scala1", 1, "Taster=2|3|\nScala1=\nScala2=0|2|4\nScala3=0|2|4\n"},
    {"empty Scala2", 1, "Taster=2|3|\nScala1=0\nScala2=|\nScala3=0|2|4\n"},
    {"empty Scala3", 2, "Taster=1|6|\nScala1=0\nScala2=0|2|4\nScala3= \n"},
    {"no allowed answer", 1, "Taster=\nScala1=0\nScala2=0|2|4\nScala3=0|2|4\n"},
    {"only multi-buttons", 1, "Taster=|4|7|\nScala1=0\nScala2=0|2|4\nScala3=0|2|4\n"},
    {"only unknown ids", 2, "Taster=|14|17|0|\nScala1=0\nScala2=0|2|4\nScala3=0|2|4\n"},
    {"pitch classes out of range", 1, "Taster=2|\nScala1=12|-1\nScala2=0\nScala3=0|1\n"},
    {"no interval fits upwards", 1, "Taster=3|\nScala1=0\nScala2=0\nScala3=10\nRichtung=0\n"},
    {"no chord fits", 2, "Taster=1|\nScala1=0\nScala2=0\nScala3=0|3|7\n"},
    {"no melody of its length", 3, "Taster=2|\nScala1=0\nScala2=0\nScala3=1\nAnzahl=5\n"},
    // 23 + 3 = 26 lies above the range with key note 11, and 20 is not on Scala3.
    {"one key note leaves no room", 3, "Taster=5|\nScala1=0|11\nScala2=11\nScala3=2\nAnzahl=2\n"},
    {"melody without Anzahl", 3, "Taster=2|\nScala1=0\nScala2=0|1\nScala3=0|1\n"},
    {"melody too long", 3, "Taster=2|\nScala1=0\nScala2=0|1\nScala3=0|1\nAnzahl=20\n"},
    {"no section", 1, nullptr},
};

bool Load(int theme, int n) {
  return theme == 1 ? LoadIntervalLesson(n) : theme == 2 ? LoadChordLesson(n) : LoadMelodyLesson(n);
}

std::string Word(int theme) { return theme == 1 ? "Intervall" : theme == 2 ? "Akkord" : "Melodie"; }

TEST_F(LessonFileTest, AnImpossibleLessonIsRefusedAndTheLoadedOneStays) {
  std::string file = kFixture;
  for (size_t i = 0; i < std::size(kRefusals); ++i)
    if (kRefusals[i].body)
      file += "[" + Word(kRefusals[i].theme) + " " + std::to_string(50 + i) + "]\nName=x\n" + kRefusals[i].body;
  InstallLessonFile(Crlf(file));
  const std::string refusal = LocalizeString("{{LessonNotPlayable}}");
  EXPECT_NE(refusal, "LessonNotPlayable");
  for (size_t i = 0; i < std::size(kRefusals); ++i) {
    const Refusal& r = kRefusals[i];
    SCOPED_TRACE(r.name);
    StartTheme(r.theme);
    ASSERT_TRUE(Load(r.theme, r.theme == 1 ? 1 : r.theme == 2 ? 1 : 2));
    const LessonState before = Lesson();
    const std::vector<int> activeBefore = ActiveAnswerIds();
    clock_.Advance(1000);
    const std::int64_t practiceEnd = Practice().PracticeEnd;
    Screen().MessageText.clear();
    EXPECT_FALSE(Load(r.theme, static_cast<int>(50 + i)));
    EXPECT_EQ(Screen().MessageText, refusal);
    EXPECT_EQ(Lesson().CurrentLesson, before.CurrentLesson);
    EXPECT_EQ(Lesson().LessonButtons, before.LessonButtons);
    EXPECT_EQ(Lesson().ScaleTable, before.ScaleTable);
    EXPECT_EQ(Lesson().AllowedMask, before.AllowedMask);
    EXPECT_EQ(Lesson().KeyNote, before.KeyNote);
    EXPECT_EQ(Lesson().MelodyLength, before.MelodyLength);
    EXPECT_EQ(Practice().PracticeEnd, practiceEnd);
    EXPECT_EQ(ActiveAnswerIds(), activeBefore);
    EXPECT_EQ(LoadedLessonKind(), r.theme);
  }
}

TEST_F(LessonFileTest, AThemeWhoseFirstLessonIsImpossibleAsksNothing) {
  InstallLessonFile(Crlf(std::string(kFixture) + "[Akkord 3]\nName=leer\nTaster=1|6|\nScala1=0\nScala2=\nScala3=0\n"));
  // An interval lesson is loaded; the chord theme then starts with a lesson
  // that cannot be played. The interval lesson cannot stand in for it.
  StartTheme(1);
  ASSERT_TRUE(LoadIntervalLesson(1));
  StartTheme(2);
  EXPECT_FALSE(LoadChordLesson(3));
  EXPECT_EQ(LoadedLessonKind(), 0);
  EXPECT_TRUE(ActiveAnswerIds().empty());
  EXPECT_EQ(Lesson().LessonButtons, "");
  EXPECT_FALSE(NewChordQuestion());
  EXPECT_FALSE(NewIntervalQuestion());
  EXPECT_EQ(Screen().MessageText, LocalizeString("{{LessonNotPlayable}}"));
  // The next playable lesson of the theme is taken as usual.
  ASSERT_TRUE(LoadChordLesson(1));
  EXPECT_TRUE(NewChordQuestion());
}

TEST_F(LessonFileTest, TheRefusalsAreShownInEveryLanguageAndFitTheMessageBox) {
  Painter().SetFont(Resources().MessageFont);
  // The box is 198 pixels high and its text starts 30 pixels down.
  const size_t maxLines = static_cast<size_t>((198 - 30) / Painter().TextHeight("T"));
  for (int language : {0, 1, 2}) {
    SetCurrentLanguage(language);
    for (const char* token : {"LessonNotPlayable", "LessonFileFull"}) {
      const std::string text = LocalizeString(std::string("{{") + token + "}}");
      EXPECT_NE(text, token) << language;
      EXPECT_EQ(text.find("{{"), std::string::npos);
      const std::vector<std::string> lines = WrapLines(text, 300);
      EXPECT_LE(lines.size(), maxLines) << language << " " << token;
      for (const std::string& line : lines) EXPECT_LE(Painter().TextWidth(line), 300) << line;
    }
  }
}

TEST_F(LessonFileTest, OwnLessonsTakeNumbersAboveEveryShippedOne) {
  EXPECT_EQ(FreeLessonNumber("Intervall"), kFirstOwnLesson);
  testing::WriteFile(OwnLessonFilePath(), Crlf("[Intervall 50]\nName=Mine\n[Intervall 51]\nTaster=1\n"));
  IniClass::UpdateIniFile(OwnLessonFilePath());
  // 51 has keys but no name: it counts as free.
  EXPECT_EQ(FreeLessonNumber("Intervall"), 51);
  EXPECT_EQ(FreeLessonNumber("Akkord"), kFirstOwnLesson);
  // A number the shipped set names is taken too.
  std::string file;
  for (int n = 0; n <= 99; ++n) file += "[Akkord " + std::to_string(n) + "]\nName=A" + std::to_string(n) + "\n";
  InstallLessonFile(Crlf(file));
  EXPECT_EQ(FreeLessonNumber("Akkord"), 99) << "all taken: the writer refuses 99";
}

TEST_F(LessonFileTest, TheWritersAddTheLessonToTheOwnLessonsOnly) {
  const std::string shipped = ReadFile(LessonFilePath());
  ComposedLesson& c = Composed();
  c.NewName = "Meine Terzen";
  c.NewButtons = "|5|6|";
  c.NewScale1 = " 0|4|7|";
  c.NewScale2 = "0|2|4|5|7|9|11";
  c.NewScale3 = "0|1|2|3|4|5|6|7|8|9|10|11";
  Lesson().Scale3Text = "0|3|7";  // the running exercise's: not what is written
  c.NewDifficulty = 2;
  c.NewLevel = 2;
  c.NewDirection = 3;
  c.NewDescription = "Zum Üben";
  const int n = FreeLessonNumber("Intervall");
  ASSERT_EQ(WriteIntervalLesson(n), "");
  // The name comes last: a section cut short without it is no lesson.
  EXPECT_EQ(IniClass::Lade(OwnLessonFilePath()).Text,
            Crlf("[Intervall 50]\nTaster=|5|6|\nScala1= 0|4|7|\nScala2=0|2|4|5|7|9|11\n"
                 "Scala3=0|1|2|3|4|5|6|7|8|9|10|11\nSchwer=2\nLevel=2\nRichtung=3\nBeschreibung=Zum Üben\n"
                 "Name=Meine Terzen\n"));
  EXPECT_EQ(ReadFile(LessonFilePath()), shipped) << "the shipped lessons are not touched";
  EXPECT_EQ(ReadLessonValue("Intervall 50", "Name"), "Meine Terzen");
  StartTheme(1);
  EXPECT_TRUE(LoadIntervalLesson(50));
  // Language switches both ways give the shipped file another set; the own
  // lesson stays, under its number.
  for (int language : {1, 0, 1}) {
    InstallLessonSet(language);
    EXPECT_EQ(ReadLessonValue("Intervall 50", "Name"), "Meine Terzen") << language;
  }

  // A melody keeps every key its loader reads, with the length chosen.
  c.NewName = "Lied";
  c.NewButtons = "1|2|3|";
  c.NewLength = 5;
  ASSERT_EQ(WriteMelodyLesson(FreeLessonNumber("Melodie")), "");
  for (const auto& [key, value] :
       std::vector<std::pair<const char*, const char*>>{{"Anzahl", "5"}, {"Schnell", "0"}, {"Shuffle", "0"}})
    EXPECT_EQ(ReadLessonValue("Melodie 50", key), value) << key;
  StartTheme(3);
  EXPECT_TRUE(LoadMelodyLesson(50));
  EXPECT_EQ(Lesson().MelodyLength, 5);
}

TEST_F(LessonFileTest, TitlesAndDescriptionsAreStoredSafelyAndReadBackAsTyped) {
  const char* const typed[] = {
      "[Dur]",
      "[Intervall 1]\nName=evil\n[Akkord 1]",
      "two\nlines, = and == too",
      "\\n is not a line break, \\\\ two backslashes, a last \\",
      "a\ttab and trailing blanks  ",
      "Čeština: žluťoučký kůň",
      "=starts with equals",
  };
  int n = kFirstOwnLesson;
  for (const char* text : typed) {
    Composed().NewName = text;
    Composed().NewDescription = text;
    ASSERT_EQ(WriteChordLesson(n), "") << text;
    const std::string section = "Akkord " + std::to_string(n);
    EXPECT_EQ(ReadLessonValue(section, "Name"), text);
    EXPECT_EQ(ReadLessonValue(section, "Beschreibung"), text);
    EXPECT_EQ(ReadLessonValue(section, "Scala1"), Composed().NewScale1) << "no key was injected: " << text;
    ++n;
  }
  // Every lesson stays one section whose keys are its own.
  const std::string file = ReadFile(OwnLessonFilePath());
  EXPECT_EQ(file.find("\n["), file.find("\n[Akkord 51]")) << file;
  EXPECT_EQ(file.find("\nName=evil"), std::string::npos) << file;
  // A CR LF from the text area is one line break.
  EXPECT_EQ(LessonTextAsTyped(LessonText("a\r\nb\rc")), "a\nb\nc");
}

TEST_F(LessonFileTest, OlderOwnLessonsAndTheShippedOnesReadAsBefore) {
  // Written before there were escapes: a "[" stored as "(", a backslash as
  // it was typed.
  testing::WriteFile(OwnLessonFilePath(), Crlf("[Intervall 50]\nName=(Dur] C:\\Musik\\x\nBeschreibung=a = b\n"));
  IniClass::UpdateIniFile(OwnLessonFilePath());
  EXPECT_EQ(ReadLessonValue("Intervall 50", "Name"), "(Dur] C:\\Musik\\x");
  EXPECT_EQ(ReadLessonValue("Intervall 50", "Beschreibung"), "a = b");
  for (const char* set : {"Lektionen.ini.de", "Lektionen.ini.en", "LektionenVoll.ini.de"}) {
    InstallLessonFile(ArchiveEntry(set));
    const std::string text = IniClass::Lade(LessonFilePath()).Text;
    size_t names = 0;
    for (size_t at = text.find("\nName="); at != std::string::npos; at = text.find("\nName=", at + 1)) {
      const size_t start = at + 6, end = text.find_first_of("\r\n", start);
      const std::string stored = text.substr(start, end - start);
      const size_t before = text.rfind("\n[", at);
      const size_t header = before == std::string::npos ? 0 : before + 1;  // the "[" of the lesson's section
      const std::string section = text.substr(header + 1, text.find(']', header) - header - 1);
      EXPECT_EQ(ReadLessonValue(section, "Name"), stored) << set << " [" << section << "]";
      ++names;
    }
    EXPECT_GT(names, 5u) << set;
  }
}

TEST_F(LessonFileTest, ALessonIsNeverOverwrittenAndAFailedWriteIsTold) {
  std::string file;
  for (int n = kFirstOwnLesson; n <= 99; ++n)
    file += "[Intervall " + std::to_string(n) + "]\nName=L" + std::to_string(n) + "\n";
  testing::WriteFile(OwnLessonFilePath(), Crlf(file));
  IniClass::UpdateIniFile(OwnLessonFilePath());
  Composed().NewName = "Neu";
  const int n = FreeLessonNumber("Intervall");
  ASSERT_EQ(n, 99);
  EXPECT_EQ(WriteIntervalLesson(n), "{{LessonFileFull}}");
  EXPECT_EQ(ReadFile(OwnLessonFilePath()), Crlf(file));
  // Numbers outside the own range are not written either.
  for (int bad : {0, 1, kFirstOwnLesson - 1, 100}) EXPECT_EQ(WriteChordLesson(bad), "{{LessonFileFull}}") << bad;
  EXPECT_EQ(ReadFile(OwnLessonFilePath()), Crlf(file));

  // A data folder that cannot be written, not even by root: a plain file
  // stands where the folder should be.
  testing::WriteFile(Paths().DataFolder + "not-a-folder", "x");
  Paths().DataFolder += "not-a-folder/";
  EXPECT_EQ(WriteChordLesson(kFirstOwnLesson), "{{LessonNotWritten}}");
}

}  // namespace
}  // namespace zelvio

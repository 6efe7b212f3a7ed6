// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "platform/gui/gui.h"
#include "screen/answer_buttons.h"
#include "screen/display.h"
#include "screen/screen_state.h"
#include "test_support.h"
#include "windows/lesson_wizard.h"
#include "windows/secondary_window.h"

namespace zelvio {
namespace {

using LA = LektionenAssistent;

// The wizard over a main window, in English, with the real font and pictures.
class WizardTest : public testing::ProgramTest {
 protected:
  // The wizard wraps and draws with the real font and pictures, and answer cells need captions, so
  // all of them are loaded before FormLoad.
  void SetUp() override {
    ProgramTest::SetUp();
    SetUpPaths();
    Paths().ResourcePrefix = kResourcePrefix;
    std::filesystem::create_directories(DataFolder());
    LoadLanguageSlot(0, "english");
    LoadLanguageSlot(1, "deutsch");
    LoadLanguageSlot(2, "czech");
    SetCurrentLanguage(0);
    Resources().LabelFont = LoadArchiveFont("arial.ttf", 18, true);
    Resources().PianoChoiceImage = LoadArchiveImage("WahlKlavier.png");
    Resources().ScaleChoiceImage = LoadArchiveImage("WahlScala.png");
    Resources().SmallButtonImage = LoadArchiveImage("20Button.png");
    Windows().MainWindow = gui::CreateWindow("main", gui::Rect{100, 100, 990, 700}, gui::kNone, 0);
    // The answer buttons the loaders take the intervals from.
    CreateButtonSet(30, 30);
    Captions(1);
    LA::FormLoad();
  }
  // The answer captions of a theme, as practising it loads them.
  static void Captions(int kind) {
    // Only kind 2 takes the chord captions; kinds 1 and 3 both take the interval ones.
    if (kind == 2)
      LoadAnswerCaptions(kChordButtonSection, kChordSolutionSection);
    else
      LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
  }

  static WizardState& W() { return Wizard(); }
  static void Press(int button) { LA::Event(W().Buttons[static_cast<size_t>(button)]); }
  static void Continue() { Press(LA::BUT_OK); }
  static void Back() { Press(LA::BUT_BACK); }
  // MausEvent reads the coordinates from Mouse, so they are written first.
  static void ClickAt(int x, int y) {
    W().Mouse.MouseX = x;
    W().Mouse.MouseY = y;
    LA::MausEvent();
  }
  static int LineHeight() { return W().WizardText.FontHeight; }
  // A click in the middle of a text line.
  static void ClickLine(int line) { ClickAt(200, 20 + line * LineHeight() + LineHeight() / 2); }
  // Clicks the centre of the key's rectangle, offset by the picture's origin; a key missing from
  // Keys gets no click.
  static void ClickKey(int key) {
    for (const KeyRect& k : LA::Keys())
      if (k.key == key) ClickAt(LA::kPictureX + k.x + k.w / 2, LA::kPictureY + k.y + k.h / 2);
  }
  // Cells run down columns of five: cell 7 is column 1, row 2, clicked 70 pixels across and 20
  // down inside it.
  static void ClickCell(int cell) {
    ClickAt(LA::kGridX + (cell / 5) * LA::kCellW + 70, LA::kGridY + (cell % 5) * LA::kCellH + 20);
  }
  // The wizard at a state as Continue or Back would show it.
  static void ShowAt(int step, int kind = 1) {
    LA::ShowAs(kind, "");
    W().WizardStep = step;
    LA::ShowAssiForWas();
  }
  static std::string Shown() { return W().WizardText.PText; }
  // The own lessons as text, whatever encoding the file was saved in.
  static std::string OwnLessons() {
    IniClass::UpdateIniFile(OwnLessonFilePath());
    std::string text = IniClass::Lade(OwnLessonFilePath()).Text;
    std::erase(text, '\r');
    return text;
  }
};

TEST_F(WizardTest, ContinueFollowsTheChosenOption) {
  struct Case {
    int step, choice, next;
    const char* scale1;  // NewScale1 afterwards, or null when not set
  };
  const std::vector<Case> cases = {
      {0, -1, 1, nullptr},   {1, 4, 10, "0|1|2|3|4|5|6|7|8|9|10|11"},
      {1, 6, 2, nullptr},    {1, 8, 3, nullptr},
      {1, 5, 1, nullptr},    {2, 7, 10, "7"},
      {10, 13, 11, nullptr}, {10, 6, 10, nullptr},
      {20, 6, 21, nullptr},  {20, 5, 20, nullptr},
      {30, 8, 31, nullptr},  {30, 7, 30, nullptr},
      {40, -1, 50, nullptr}, {51, 12, 60, nullptr},
  };
  for (const Case& c : cases) {
    // Reset before each case, so the check tells whether that step wrote NewScale1.
    Composed().NewScale1 = "unset";
    ShowAt(c.step);
    W().WizardChoice = c.choice;
    Continue();
    EXPECT_EQ(W().WizardStep, c.next) << c.step << " line " << c.choice;
    EXPECT_EQ(Composed().NewScale1, c.scale1 ? c.scale1 : "unset") << c.step;
  }
}

TEST_F(WizardTest, StepTwoPresetsAndStepFourScales) {
  const std::vector<std::pair<int, std::string>> presets = {{4, "0"},
                                                            {5, "0|1|2|3|4|5|6|7|8|9|10|11"},
                                                            {7, "0|2|4|5|7|9|11"},
                                                            {8, "0|2|3|5|7|8|10"},
                                                            {9, "0|2|4|7|9"},
                                                            {10, "0|2|4|6|8|10"},
                                                            {11, "0|3|5|6|7|10"}};
  for (const auto& [line, scale] : presets) {
    ShowAt(10);
    ClickLine(line);
    Continue();
    EXPECT_EQ(W().WizardStep, 20) << line;
    EXPECT_EQ(Composed().NewScale2, scale) << line;
  }
  Composed().NewScale2 = "0|2|4";
  for (const auto& [line, scale] :
       std::vector<std::pair<int, std::string>>{{4, "0|1|2|3|4|5|6|7|8|9|10|11"}, {6, "0|2|4"}}) {
    ShowAt(30);
    ClickLine(line);
    Continue();
    EXPECT_EQ(W().WizardStep, 40) << line;
    EXPECT_EQ(Composed().NewScale3, scale) << line;
  }
}

// Each case gives a step, where Back leads from it, and the line chosen on arrival. Step 70 leads
// nowhere.
TEST_F(WizardTest, BackAndDefaultsOfEveryState) {
  struct Case {
    int step, back, defaultLine;
  };
  const std::vector<Case> cases = {{0, 0, -1},   {1, 0, 4},   {2, 1, -1},   {3, 1, -1},   {10, 1, 4},
                                   {11, 10, -1}, {20, 10, 4}, {21, 20, -1}, {30, 20, 4},  {31, 30, -1},
                                   {40, 30, -1}, {50, 40, 6}, {51, 50, 6},  {60, 50, -1}, {70, 70, -1}};
  for (const Case& c : cases) {
    ShowAt(c.step);
    EXPECT_EQ(W().WizardChoice, c.defaultLine) << c.step;
    Back();
    EXPECT_EQ(W().WizardStep, c.back) << c.step;
    // ShowAt jumps in with nothing chosen, so the step Back lands on shows its default.
    EXPECT_EQ(W().WizardChoice, LA::DefaultLine(c.back)) << "shown afresh: " << c.step;
  }
}

// Every line from -1 to 16 is clicked with a marker value of 99 in place; only the step's option
// lines replace it.
TEST_F(WizardTest, OnlyTheOptionLinesOfAStepAreChosen) {
  for (int step : {1, 10, 20, 30, 50, 51}) {
    const std::vector<int> accepted = LA::OptionLines(step);
    for (int line = -1; line <= 16; ++line) {
      ShowAt(step);
      W().WizardChoice = 99;
      ClickLine(line);
      const bool ok = std::find(accepted.begin(), accepted.end(), line) != accepted.end();
      EXPECT_EQ(W().WizardChoice, ok ? line : 99) << step << " line " << line;
    }
  }
  // The lines the text shows its options on, in every language, at the
  // real font and width: a wrapped line would shift them.
  for (int language : {0, 1, 2}) {
    SetCurrentLanguage(language);
    Painter().SetFont(Resources().LabelFont);
    for (int step : {0, 1, 2, 3, 10, 11, 20, 21, 30, 31, 40, 50, 51, 60, 70})
      for (int kind : {1, 2, 3}) {
        const std::string text = LocalizeString(LA::StepText(step, kind));
        std::vector<int> bullets;
        // Wrapped at 500 pixels in the real font; the indexes of the lines that start with the
        // bullet must be the option lines, or clicks would hit the wrong option.
        const auto lines = WrapLines(text, 500);
        for (size_t i = 0; i < lines.size(); ++i)
          if (lines[i].rfind("•", 0) == 0) bullets.push_back(static_cast<int>(i));
        EXPECT_EQ(bullets, LA::OptionLines(step)) << language << " step " << step << " kind " << kind;
      }
  }
}

// PickKey writes the point it reports into cx and cy; here that is the key's centre. A key is hit
// only strictly inside its rectangle.
TEST_F(WizardTest, KeysAreHitStrictlyInsideTheirRectangles) {
  for (const KeyRect& k : LA::Keys()) {
    const int x = LA::kPictureX + k.x, y = LA::kPictureY + k.y;
    int cx = 0, cy = 0;
    EXPECT_EQ(LA::PickKey(x + k.w / 2, y + k.h / 2, &cx, &cy), k.key);
    EXPECT_EQ(cx, x + k.w / 2);
    EXPECT_EQ(cy, y + k.h / 2);
    EXPECT_EQ(LA::PickKey(x + 1, y + 1), k.key);
    EXPECT_EQ(LA::PickKey(x + k.w - 1, y + k.h - 1), k.key);
    // The borders belong to no key (neighbours lie a pixel or more away).
    for (auto [px, py] : std::vector<std::pair<int, int>>{
             {x, y + k.h / 2}, {x + k.w, y + k.h / 2}, {x + k.w / 2, y}, {x + k.w / 2, y + k.h}})
      EXPECT_NE(LA::PickKey(px, py), k.key) << k.key << " at " << px << "," << py;
  }
  // The gap between keys, the picture's left edge and the area below the keys hit nothing, which
  // is -1.
  EXPECT_EQ(LA::PickKey(LA::kPictureX + 53, LA::kPictureY + 120), -1) << "between C and D";
  EXPECT_EQ(LA::PickKey(LA::kPictureX + 5, LA::kPictureY + 100), -1);
  EXPECT_EQ(LA::PickKey(LA::kPictureX + 100, LA::kPictureY + 150), -1) << "below the keys";
}

// Cell = column * 5 + row, with columns 144 wide and rows 45 high; 21 means no cell. A row of 5
// does not wrap into the next column, and intervals have cells 0 to 16 and chords 0 to 12. For
// example 3 * 144, 90 gives 3 * 5 + 2 = 17, past the intervals, so 21.
TEST_F(WizardTest, GridCellsAreHitAtThePitchTheyAreDrawnAt) {
  struct Case {
    int dx, dy, kind, cell;
  };
  const std::vector<Case> cases = {
      {0, 0, 1, 0},
      {143, 44, 1, 0},
      {0, 45, 1, 1},
      {0, 44, 1, 0},
      {0, 4 * 45, 1, 4},
      {0, 5 * 45, 1, 21},
      {144, 0, 1, 5},
      {3 * 144, 45, 1, 16},
      {3 * 144, 90, 1, 21},
      {4 * 144, 0, 1, 21},
      {-1, 0, 1, 21},
      {0, -1, 1, 21},
      {-30, 10, 1, 21},
      {10, -40, 1, 21},
      {2 * 144, 2 * 45, 2, 12},
      {2 * 144, 3 * 45, 2, 21},
      {3 * 144, 0, 2, 21},
  };
  for (const Case& c : cases)
    EXPECT_EQ(LA::PickAnswerCell(LA::kGridX + c.dx, LA::kGridY + c.dy, c.kind), c.cell)
        << c.dx << "," << c.dy << " kind " << c.kind;
}

// A key clicked an odd number of times stays on: 4 three times is kept, 4 twice drops out. The
// list starts with a space and ends with a bar.
TEST_F(WizardTest, TogglesMakeTheListsAndASecondClickTakesBack) {
  ShowAt(3);
  for (int key : {0, 4, 7, 4, 4}) ClickKey(key);
  EXPECT_EQ(W().WizardMarkX[4], LA::kPictureX + 96 + 20);
  Continue();
  EXPECT_EQ(W().WizardStep, 10);
  EXPECT_EQ(Composed().NewScale1, " 0|4|7|");
  ShowAt(3);
  for (int key : {0, 4, 7, 4}) ClickKey(key);
  Continue();
  EXPECT_EQ(Composed().NewScale1, " 0|7|");

  ShowAt(21);
  ClickCell(0);
  ClickCell(5);
  ClickAt(5, 5);  // beside the grid: nothing for the lesson
  Continue();
  EXPECT_EQ(W().WizardStep, 30);
  // Button numbers are the cell number plus one.
  EXPECT_EQ(Composed().NewButtons, "|1|6|");
}

// The bar spans 71 steps, starts at 1 on the intro and is full on the last page; Continue there
// closes the wizard and gives the main window back.
TEST_F(WizardTest, TheProgressRunsFromTheIntroToReady) {
  LA::ShowAs(1, "");
  const gui::Record* bar = gui::Find(W().ProgressBar);
  EXPECT_EQ(bar->rangeMax - bar->rangeMin, 71);
  EXPECT_EQ(bar->value, 1);
  ShowAt(70);
  EXPECT_EQ(bar->value, bar->rangeMax);
  EXPECT_EQ(Shown().rfind("Ready", 0), 0u) << Shown();
  Continue();
  EXPECT_FALSE(gui::Visible(W().Window));
  EXPECT_TRUE(gui::Enabled(Windows().MainWindow));
}

// The title and description fields show only at step 40, and what was typed survives going on and
// coming back.
TEST_F(WizardTest, BackFromStepSixShowsTheTypedTitleAndDescription) {
  ShowAt(30);
  Continue();
  ASSERT_EQ(W().WizardStep, 40);
  EXPECT_TRUE(gui::Visible(W().TitleField));
  EXPECT_TRUE(gui::Visible(W().DescriptionArea));
  gui::SetText(W().TitleField, "Terzen");
  gui::SetText(W().DescriptionArea, "große und kleine");
  Continue();
  EXPECT_FALSE(gui::Visible(W().TitleField));
  EXPECT_FALSE(gui::Visible(W().DescriptionArea));
  Back();
  EXPECT_EQ(W().WizardStep, 40);
  EXPECT_TRUE(gui::Visible(W().TitleField));
  EXPECT_EQ(gui::Text(W().TitleField), "Terzen");
  EXPECT_EQ(gui::Text(W().DescriptionArea), "große und kleine");
  Back();
  EXPECT_FALSE(gui::Visible(W().TitleField));
}

// Enter, = and [ pass the key filter, so a lesson file's special characters are handled when
// saving, not refused when typing.
TEST_F(WizardTest, TheFieldsTakeLineBreaksAndEqualsUpToWhatIsKept) {
  for (gui::Gadget field : {W().TitleField, W().DescriptionArea})
    for (auto [code, ch] : std::vector<std::pair<int, int>>{{13, 13}, {61, '='}, {65, 'a'}, {91, '['}})
      EXPECT_TRUE(gui::KeyPasses(field, code, ch)) << ch;
  EXPECT_EQ(gui::Find(W().TitleField)->maxChars, kMaxLessonName);
  EXPECT_EQ(gui::Find(W().DescriptionArea)->maxChars, kMaxLessonDescription);
  // What is left is counted in characters, not bytes, and drawn beside the
  // fields.
  ShowAt(40);
  gui::SetText(W().TitleField, "čeština");
  gui::SetText(W().DescriptionArea, std::string(990, 'x'));
  // "čeština" is 7 characters but more bytes; 990 characters leave 10.
  EXPECT_EQ(LA::TitleCharsLeft(), kMaxLessonName - 7);
  EXPECT_EQ(LA::DescriptionCharsLeft(), 10);
  // A title typed as a language token stays the teacher's text.
  gui::SetText(W().TitleField, "{{Back}}");
  EXPECT_EQ(gui::Text(W().TitleField), "{{Back}}");
}

TEST_F(WizardTest, SavedLessonsHoldWhatWasChosen) {
  struct Case {
    int kind;
    std::vector<int> cells;  // step 3b, empty for "all"
    int directionLine, levelLine;
    const char* expected;
  };
  const std::vector<Case> cases = {
      {1,
       {},
       8,
       4,
       "[Intervall 50]\nTaster=|1|2|3|5|6|8|9|10|11|12|14|15|17|\nScala1=0|1|2|3|4|5|6|7|8|9|10|11\n"
       "Scala2=0|2|4|5|7|9|11\nScala3=0|2|4|5|7|9|11\nSchwer=1\nLevel=1\nRichtung=3\n"
       "Beschreibung=Dur\\nund = Moll\nName=Terzen [neu] – čeština\n"},
      {2,
       {},
       10,
       12,
       "[Akkord 50]\nTaster=|1|2|3|4|5|6|7|8|9|10|11|12|13|\nScala1=0|1|2|3|4|5|6|7|8|9|10|11\n"
       "Scala2=0|2|4|5|7|9|11\nScala3=0|2|4|5|7|9|11\nSchwer=5\nLevel=5\nRichtung=2\n"
       "Beschreibung=Dur\\nund = Moll\nName=Terzen [neu] – čeština\n"},
      {3,
       {1, 2},
       6,
       8,
       "[Melodie 50]\nTaster=|2|3|\nScala1=0|1|2|3|4|5|6|7|8|9|10|11\n"
       "Scala2=0|2|4|5|7|9|11\nScala3=0|2|4|5|7|9|11\nSchwer=3\nLevel=3\nRichtung=0\n"
       "Beschreibung=Dur\\nund = Moll\nAnzahl=4\nSchnell=0\nShuffle=0\nName=Terzen [neu] – čeština\n"},
  };
  for (const Case& c : cases) {
    // Each case starts without that file, so the lesson takes number 50.
    std::filesystem::remove(DataFolder() + "EigeneLektionen.ini");
    IniClass::UpdateIniFile(OwnLessonFilePath());
    Captions(c.kind);
    LA::ShowAs(c.kind, "");
    Continue();  // intro
    ClickLine(4);
    Continue();  // any key note
    ClickLine(7);
    Continue();  // the major scale
    if (c.cells.empty()) {
      ClickLine(4);
      Continue();
    } else {
      ClickLine(6);
      Continue();
      for (int cell : c.cells) ClickCell(cell);
      Continue();
    }
    ClickLine(6);
    Continue();  // the same scale
    gui::SetText(W().TitleField, "Terzen [neu] – čeština");
    gui::SetText(W().DescriptionArea, "Dur\nund = Moll");
    Continue();
    ClickLine(c.directionLine);
    Continue();
    ClickLine(c.levelLine);
    Continue();
    ASSERT_EQ(W().WizardStep, 60) << c.kind;
    Continue();
    EXPECT_EQ(W().WizardStep, 70) << c.kind << ": " << Shown();
    EXPECT_EQ(OwnLessons(), c.expected) << c.kind;
    const std::string section = LessonSection(static_cast<LessonKind>(c.kind), 50);
    EXPECT_EQ(ReadLessonValue(section, "Name"), "Terzen [neu] – čeština");
    EXPECT_EQ(ReadLessonValue(section, "Beschreibung"), "Dur\nund = Moll");
  }
}

// The file is not cleared between cases, so each save takes the next number: 50, 51, then 52. A
// title of spaces counts as empty.
TEST_F(WizardTest, AnEmptyTitleNamesTheLessonByItsNumberInTheLanguage) {
  const std::vector<std::pair<int, const char*>> cases = {{0, "Lesson 50"}, {1, "Lektion 51"}, {2, "Lekce 52"}};
  for (const auto& [language, name] : cases) {
    SetCurrentLanguage(language);
    Composed() = ComposedLesson{"", "", "|3|", "0", "0|2|4|5|7|9|11", "0|2|4|5|7|9|11", 0, 1, 2, 0};
    ShowAt(60);
    gui::SetText(W().TitleField, "   ");
    Continue();
    ASSERT_EQ(W().WizardStep, 70);
    EXPECT_EQ(ReadLessonValue("Intervall " + std::to_string(W().SavedLesson), "Name"), name);
  }
}

TEST_F(WizardTest, TheLastPageNamesTheLessonAndWhereTheBrowserListsIt) {
  struct Case {
    int kind, levelLine;
    const char* text;
  };
  const std::vector<Case> cases = {
      {1, 6,
       "Ready||The new lesson is saved as number 50:|Intervals, for intermediate learners||The lesson browser "
       "('Change exercise...')|lists it for this theme under:|'All', 'Beginners', 'Moderates'"},
      {2, 12,
       "Ready||The new lesson is saved as number 50:|Chords, for experts||The lesson browser ('Change "
       "exercise...')|lists it for this theme under:|'All', 'Experts'"},
  };
  for (const Case& c : cases) {
    Captions(c.kind);
    Composed() = ComposedLesson{"Neu", "", "|3|", "0", "0|2|4|5|7|9|11", "0|2|4|5|7|9|11", 0, 1, 1, 0};
    ShowAt(51, c.kind);
    ClickLine(c.levelLine);
    Continue();
    Continue();
    ASSERT_EQ(W().WizardStep, 70) << Shown();
    EXPECT_EQ(W().SavedLesson, 50);
    EXPECT_EQ(Shown(), c.text);
  }
}

// Each entry gives the step Back reaches, the choice and the keys or cells still on. Going forward
// again, the first two entries are skipped because two Continues from step 0 are needed to reach
// step 2.
TEST_F(WizardTest, BackAndContinueShowEveryChoiceAsMade) {
  // Up to step 8 over a key note of its own, a scale of its own, chosen
  // answers and a scale of their own, then back to the start and on again.
  LA::ShowAs(1, "");
  Continue();
  ClickLine(6);
  Continue();  // a certain key note
  ClickKey(9);
  Continue();
  ClickLine(13);
  Continue();  // a scale of its own
  for (int key : {0, 3, 7}) ClickKey(key);
  Continue();
  ClickLine(6);
  Continue();  // chosen answers
  for (int cell : {2, 4, 11}) ClickCell(cell);
  Continue();
  ClickLine(8);
  Continue();  // a scale of their own
  for (int key : {0, 5}) ClickKey(key);
  Continue();
  Continue();  // title and description
  ClickLine(10);
  Continue();  // simultaneously
  ClickLine(4);
  Continue();  // for absolute beginners
  ASSERT_EQ(W().WizardStep, 60);

  struct Marked {
    int step, choice;
    std::vector<int> toggled;
  };
  const std::vector<Marked> back = {{51, 4, {}},  {50, 10, {}},         {40, -1, {}}, {31, 5, {0, 5}},
                                    {30, 8, {}},  {21, 11, {2, 4, 11}}, {20, 6, {}},  {11, 7, {0, 3, 7}},
                                    {10, 13, {}}, {2, 9, {}},           {1, 6, {}},   {0, -1, {}}};
  auto toggled = [] {
    std::vector<int> on;
    for (int i = 0; i < 21; ++i)
      if (W().WizardSelected[static_cast<size_t>(i)] > 0) on.push_back(i);
    return on;
  };
  for (const Marked& b : back) {
    Back();
    EXPECT_EQ(W().WizardStep, b.step);
    EXPECT_EQ(W().WizardChoice, b.choice) << b.step;
    EXPECT_EQ(toggled(), b.toggled) << b.step;
  }
  // -99 is the key marker's x when no key is marked, as after Back to step 0.
  EXPECT_EQ(W().WizardHitX, -99);
  Continue();
  Continue();
  EXPECT_EQ(W().WizardStep, 2);
  EXPECT_NE(W().WizardHitX, -99) << "the key's marker is back";
  for (auto it = back.rbegin() + 2; it != back.rend(); ++it) {
    EXPECT_EQ(W().WizardStep, it->step);
    EXPECT_EQ(W().WizardChoice, it->choice) << it->step;
    EXPECT_EQ(toggled(), it->toggled) << it->step;
    Continue();
  }
  ASSERT_EQ(W().WizardStep, 60);
  Continue();
  ASSERT_EQ(W().WizardStep, 70) << Shown();
  EXPECT_EQ(ReadLessonValue("Intervall 50", "Scala1"), "9");
  EXPECT_EQ(ReadLessonValue("Intervall 50", "Scala2"), " 0|3|7|");
  EXPECT_EQ(ReadLessonValue("Intervall 50", "Taster"), "|3|5|12|");
  EXPECT_EQ(ReadLessonValue("Intervall 50", "Scala3"), " 0|5|");
  EXPECT_EQ(ReadLessonValue("Intervall 50", "Richtung"), "2");
  EXPECT_EQ(ReadLessonValue("Intervall 50", "Level"), "1");
  // The saved lesson stays saved: Back on the last page goes nowhere.
  Back();
  EXPECT_EQ(W().WizardStep, 70);
  // The next run chooses afresh.
  LA::ShowAs(1, "");
  Continue();
  EXPECT_EQ(W().WizardChoice, LA::DefaultLine(1));
}

// Each kind keeps its own title and description while the wizard is hidden and shown again; saving
// clears only those of the saved kind.
TEST_F(WizardTest, TitleAndDescriptionStayWithTheirKindUntilSaved) {
  ShowAt(40, 1);
  gui::SetText(W().TitleField, "Terzen");
  gui::SetText(W().DescriptionArea, "groß\nund klein");
  HideAndReturn(W().Window);  // closed with Escape
  ShowAt(40, 2);
  EXPECT_EQ(gui::Text(W().TitleField), "") << "a chord lesson has its own";
  gui::SetText(W().TitleField, "Dreiklänge");
  ShowAt(40, 1);
  EXPECT_EQ(gui::Text(W().TitleField), "Terzen");
  EXPECT_EQ(gui::Text(W().DescriptionArea), "groß\nund klein");
  Composed() = ComposedLesson{"", "", "|3|", "0", "0|2|4|5|7|9|11", "0|2|4|5|7|9|11", 0, 1, 1, 0};
  W().WizardStep = 60;
  LA::ShowAssiForWas();
  Continue();
  ASSERT_EQ(W().WizardStep, 70);
  EXPECT_EQ(ReadLessonValue("Intervall 50", "Name"), "Terzen");
  ShowAt(40, 1);
  EXPECT_EQ(gui::Text(W().TitleField), "") << "saved: the next lesson starts untitled";
  EXPECT_EQ(gui::Text(W().DescriptionArea), "");
  ShowAt(40, 2);
  EXPECT_EQ(gui::Text(W().TitleField), "Dreiklänge");
}

// Without a key, step 2 keeps the step and shows a notice in place of the step's text; a key click
// restores the text and makes the key the choice.
TEST_F(WizardTest, StepOneBWithoutAKeyAsksForOne) {
  ShowAt(2);
  Continue();
  EXPECT_EQ(W().WizardStep, 2);
  EXPECT_EQ(Shown(), LocalizeString("{{WizardPickKey}}"));
  ClickKey(9);  // brings the step back and counts
  EXPECT_EQ(Shown(), LocalizeString(LA::StepText(2, 1)));
  EXPECT_EQ(W().WizardChoice, 9);
  Continue();
  EXPECT_EQ(W().WizardStep, 10);
  EXPECT_EQ(Composed().NewScale1, "9");
}

// A click at 2,2 toggles nothing, so each step has an empty selection. Chords have no cell 15, so
// that click adds nothing either.
TEST_F(WizardTest, EmptySelectionsDoNotGoOn) {
  for (const auto& [step, notice] : std::vector<std::pair<int, const char*>>{{3, "{{WizardPickKeys}}"},
                                                                             {11, "{{WizardPickKeys}}"},
                                                                             {31, "{{WizardPickKeys}}"},
                                                                             {21, "{{WizardPickAnswers}}"}}) {
    ShowAt(step);
    ClickAt(2, 2);  // beside every key and cell
    Continue();
    EXPECT_EQ(W().WizardStep, step);
    EXPECT_EQ(Shown(), LocalizeString(notice)) << step;
  }
  ShowAt(21, 2);
  ClickCell(15);  // no chord button 16
  Continue();
  EXPECT_EQ(W().WizardStep, 21) << "nothing a chord lesson can ask";
}

// Both cases stop at step 60 with a notice and leave the own-lesson file empty.
TEST_F(WizardTest, ALessonWithNothingToAskIsNotSaved) {
  struct Case {
    const char* what;
    const char* buttons;
    const char* scale2;
    const char* scale3;
    const char* notice;
  };
  for (const Case& c : std::vector<Case>{{"only multi-buttons", "|4|7|", "0|2|4", "0|2|4", "{{WizardOnlyEitherSize}}"},
                                         {"no answer fits the notes", "|3|", "0", "0", "{{WizardNotPlayable}}"}}) {
    Composed() = ComposedLesson{"Neu", "", c.buttons, "0", c.scale2, c.scale3, 0, 1, 1, 0};
    ShowAt(60);
    Continue();
    EXPECT_EQ(W().WizardStep, 60) << c.what;
    EXPECT_EQ(Shown(), LocalizeString(c.notice)) << c.what;
    EXPECT_EQ(OwnLessons(), "") << c.what;
  }
  // Going back and on again shows the step once more.
  Back();
  EXPECT_EQ(Shown(), LocalizeString(LA::StepText(50, 1)));
}

// Cell 4 is clicked last but the buttons come out in number order, with the major third's 5 among
// them.
TEST_F(WizardTest, TheEitherSizeButtonsAloneAreRefusedWhereTheyAreChosen) {
  // Cells 3, 6, 12 and 15 are Second, Third, Sixth and Seventh.
  ShowAt(21);
  for (int cell : {3, 6, 12, 15}) ClickCell(cell);
  Continue();
  EXPECT_EQ(W().WizardStep, 21);
  EXPECT_EQ(Shown(), LocalizeString("{{WizardOnlyEitherSize}}"));
  EXPECT_NE(Shown().find("Second, Third, Sixth and Seventh"), std::string::npos) << Shown();
  ClickCell(4);  // the major third, which the Third stands for too
  Continue();
  EXPECT_EQ(W().WizardStep, 30);
  EXPECT_EQ(Composed().NewButtons, "|4|5|7|13|16|");
}

// inkBox gives the bounding box of dark pixels in a cell and the cell's centre; cellPixel samples
// one point on the cell's face.
TEST_F(WizardTest, TheGridShowsOnlyAnswersWithTheirCaptionsCentred) {
  // The ink of a caption and the face of cell i.
  auto inkBox = [](int cell) {
    const int x0 = LA::kGridX + (cell / 5) * LA::kCellW + 7, y0 = LA::kGridY + (cell % 5) * LA::kCellH + 4;
    int left = 9999, right = -1, top = 9999, bottom = -1;
    const draw::Framebuffer& fb = gui::FrameOf(W().Canvas);
    for (int y = y0; y < y0 + 38; ++y)
      for (int x = x0; x < x0 + 137; ++x)
        if (const draw::Rgba c = fb.Pixel(x, y); c.r < 90 && c.g < 90 && c.b < 90) {
          left = std::min(left, x), right = std::max(right, x);
          top = std::min(top, y), bottom = std::max(bottom, y);
        }
    return std::array<int, 6>{left, right, top, bottom, x0 + 137 / 2, y0 + 38 / 2};
  };
  auto cellPixel = [](int cell) {
    return gui::FrameOf(W().Canvas)
        .Pixel(LA::kGridX + (cell / 5) * LA::kCellW + 70, LA::kGridY + (cell % 5) * LA::kCellH + 8);
  };
  const draw::Rgba background{255, 245, 235, 255};
  for (int kind : {1, 2}) {
    Captions(kind);
    ShowAt(21, kind);
    // The step text is cleared so that no text overlaps the grid.
    W().WizardText.PText = W().WizardText.AktText = "";
    LA::PaintCanvas();
    // Cells past the kind's count stay the background colour; each drawn caption must sit within 3
    // pixels of its cell's centre.
    const int cells = kind == 2 ? 13 : 17;
    for (int cell = 0; cell < 17; ++cell) {
      EXPECT_EQ(cellPixel(cell) == background, cell >= cells) << "kind " << kind << " cell " << cell;
      if (cell >= cells) continue;
      const auto [left, right, top, bottom, cx, cy] = inkBox(cell);
      ASSERT_GE(right, left) << "no caption in cell " << cell;
      EXPECT_NEAR((left + right) / 2, cx, 3) << "kind " << kind << " cell " << cell;
      EXPECT_NEAR((top + bottom) / 2, cy, 3) << "kind " << kind << " cell " << cell;
    }
  }
}

// Every own-lesson number is taken, so no number is free for the new lesson.
TEST_F(WizardTest, AWriterProblemIsShownAndTheStepStays) {
  std::string full;
  for (int n = kFirstOwnLesson; n <= kLastLessonNumber; ++n)
    full += "[Intervall " + std::to_string(n) + "]\r\nName=L" + std::to_string(n) + "\r\n";
  testing::WriteFile(OwnLessonFilePath(), full);
  IniClass::UpdateIniFile(OwnLessonFilePath());
  Composed() = ComposedLesson{"Neu", "", "|3|", "0", "0|2|4", "0|2|4", 0, 1, 1, 0};
  ShowAt(60);
  Continue();
  EXPECT_EQ(W().WizardStep, 60);
  EXPECT_EQ(Shown(), LocalizeString("{{LessonFileFull}}"));
}

// The wizard writes only into Composed, so the running lesson's scale text and table must stay as
// they were.
TEST_F(WizardTest, TheRunningExerciseKeepsItsScale) {
  Lesson().Scale3Text = "0|4|7";
  Lesson().ScaleTable[3] = {1, 0, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0};
  const LessonState before = Lesson();
  ShowAt(31);
  ClickKey(2);
  Continue();
  EXPECT_EQ(Composed().NewScale3, " 2|");
  ShowAt(30);
  ClickLine(4);
  Continue();
  EXPECT_EQ(Composed().NewScale3, "0|1|2|3|4|5|6|7|8|9|10|11");
  EXPECT_EQ(Lesson().Scale3Text, before.Scale3Text);
  EXPECT_EQ(Lesson().ScaleTable, before.ScaleTable);
}

TEST_F(WizardTest, HelpShowsAndHidesTheStepsHelp) {
  ShowAt(10);
  ClickLine(8);
  Press(LA::BUT_HELP);
  EXPECT_EQ(Shown(), LocalizeString("{{WizardHelpLines}}"));
  ClickLine(9);  // only takes the help away
  EXPECT_EQ(Shown(), LocalizeString(LA::StepText(10, 1)));
  EXPECT_EQ(W().WizardChoice, 8);
  Press(LA::BUT_HELP);
  Press(LA::BUT_HELP);
  EXPECT_EQ(Shown(), LocalizeString(LA::StepText(10, 1)));
  Continue();
  EXPECT_EQ(Composed().NewScale2, "0|2|3|5|7|8|10");
}

}  // namespace
}  // namespace zelvio

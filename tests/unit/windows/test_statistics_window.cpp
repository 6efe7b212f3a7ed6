// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/ini.h"
#include "exercises/answer_log.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "platform/gui/gui.h"
#include "screen/answer_buttons.h"
#include "test_exercise_double.h"
#include "test_support.h"
#include "test_window_support.h"
#include "windows/secondary_window.h"
#include "windows/statistics_window.h"

namespace zelvio {
namespace {

using SW = StatisticsWindow;

sys::LocalTime At(int day, int hour) { return {2024, 5, day, hour, 0, 0}; }

AnswerRecord Answer(int day, int asked, int given, bool right, int lesson = 3) {
  AnswerRecord r;
  r.When = At(day, 10);
  r.Theme = 1;
  r.Lesson = lesson;
  r.LessonName = "Fifths\tand fourths";
  r.ListeningMode = 1;
  r.Asked = std::to_string(asked);
  r.Given = given < 0 ? "" : std::to_string(given);
  r.Right = right;
  return r;
}

// The window over a main window, the interval theme current at lesson 3 on
// 10 May 2024, with a log of that lesson's answers: fourths (5) half right,
// fifths (7) never, octaves (12) always; one answer to lesson 4.
class StatisticsWindowTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    // The clock is fixed at noon on day 10, so "today" is day 10 in the summaries and the reset
    // line written later carries the time 12:00:00.
    sys::InstallLocalTime([] { return At(10, 12); });
    CreateButtonSet(30, 30);
    LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
    testing::SetTheme(1);
    Lesson().CurrentLesson = 3;
    // Lesson 3 gets five answers: two on day 10 (5→5 right, 5→7 wrong), two on day 9 (7→5 wrong, 7
    // left unanswered), one on day 5 (12→12 right). The sixth belongs to lesson 4 and must never
    // count in lesson 3's figures.
    for (const AnswerRecord& r : {Answer(10, 5, 5, true), Answer(10, 5, 7, false), Answer(9, 7, 5, false),
                                  Answer(9, 7, -1, false), Answer(5, 12, 12, true), Answer(10, 7, 7, true, 4)})
      ASSERT_TRUE(AppendAnswer(r));
    // The window is built once per test and starts hidden; each test shows it through
    // ShowAndPaint.
    SW::FormLoad();
  }
  static StatisticsState& S() { return Statistics(); }
  static void ShowAndPaint() {
    SW::Show();
    SecondaryWindowOf(S().Window)->Paint();
  }
  // Pixels are read from the statistics canvas's own framebuffer, so the colours seen are the ones
  // the window drew.
  static draw::Rgba Pixel(int x, int y) { return gui::FrameOf(S().Canvas).Pixel(x, y); }
  static draw::Rgba Middle(const draw::PixelRect& r) { return Pixel(r.x + r.w / 2, r.y + r.h / 2); }
  // Counts the canvas pixels of a colour.
  static int PixelsOf(draw::Rgba colour) {
    const draw::Framebuffer& fb = gui::FrameOf(S().Canvas);
    int n = 0;
    for (int y = 0; y < fb.Height(); ++y)
      for (int x = 0; x < fb.Width(); ++x) n += fb.Pixel(x, y) == colour ? 1 : 0;
    return n;
  }
  // Text counts as present when any pixel in the half-open area [x0,x1)×[y0,y1) has all three
  // channels below 100. The test colours for bars, tracks and background must stay lighter than
  // that.
  static bool InkIn(int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x)
        if (const draw::Rgba c = Pixel(x, y); c.r < 100 && c.g < 100 && c.b < 100) return true;
    return false;
  }
};

TEST_F(StatisticsWindowTest, ShownOverTheMainWindowAndFitsASmallScreen) {
  const gui::Rect client = gui::Shape(S().Window);
  EXPECT_LE(client.w, 940);
  EXPECT_LE(client.h, 660);
  for (gui::Gadget g : gui::Children(S().Window)) {
    const gui::Rect r = gui::Shape(g);
    EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.x + r.w <= client.w && r.y + r.h <= client.h) << gui::Text(g);
  }
  EXPECT_FALSE(gui::Visible(S().Window));
  ShowAndPaint();
  EXPECT_TRUE(gui::Visible(S().Window));
  EXPECT_FALSE(gui::Enabled(Windows().MainWindow));
  EXPECT_EQ(S().LessonName, ReadLessonValue("Intervall 3", "Name")) << "the lesson's name as the lesson file has it";
  // Today counts only the two day-10 answers of lesson 3. All time counts its five; lesson 4's
  // answer is in neither.
  EXPECT_EQ(S().Summary.Today.Total(), 2);
  EXPECT_EQ(S().Summary.AllTime.Total(), 5);

  SW::Event(S().OkButton);
  EXPECT_FALSE(gui::Visible(S().Window));
  EXPECT_TRUE(gui::Enabled(Windows().MainWindow));
}

TEST_F(StatisticsWindowTest, BarsCellsAndDaysShowTheAnswers) {
  ShowAndPaint();
  ASSERT_EQ(S().Summary.PerItem.size(), 3u);
  // Fourths half right, fifths never, octaves always.
  const draw::PixelRect fourth = SW::ItemTrack(0, 3), fifth = SW::ItemTrack(1, 3), octave = SW::ItemTrack(2, 3);
  // The fourth item, one right of two, is sampled 2 and 3 pixels inside the track's ends. The left
  // end shows bar and the right end still shows track.
  EXPECT_EQ(Pixel(fourth.x + 2, fourth.y + fourth.h / 2), SW::kBarColour);
  EXPECT_EQ(Pixel(fourth.x + fourth.w - 3, fourth.y + fourth.h / 2), SW::kTrackColour);
  EXPECT_EQ(Pixel(fifth.x + 2, fifth.y + fifth.h / 2), SW::kTrackColour);
  EXPECT_EQ(Pixel(octave.x + octave.w - 3, octave.y + octave.h / 2), SW::kBarColour);
  EXPECT_TRUE(InkIn(12, fourth.y, SW::kItemNameW, fourth.y + fourth.h)) << "the item's name";
  EXPECT_TRUE(InkIn(fourth.x + fourth.w + 4, fourth.y, fourth.x + fourth.w + 80, fourth.y + fourth.h))
      << "right/total beside the bar";

  // Rows asked 5, 7, 12; columns answered 5, 7, 12 and none.
  const auto cell = [](int row, int column) {
    // The grid has 3 rows for asked values and 4 columns: given 5, 7, 12 and one for no answer.
    const draw::PixelRect r = SW::GridCell(row, column, 3, 4);
    return Pixel(r.x + 1, r.y + 1);
  };
  // In each case here, the second argument to CellColour equals the row's number of answers. Rows
  // 5 and 7 hold two each and row 12 holds one, so the octave cell uses (1, 1, …).
  EXPECT_EQ(cell(0, 0), SW::CellColour(1, 2, true, false));
  EXPECT_EQ(cell(0, 1), SW::CellColour(1, 2, false, false));
  // Asked 5 was never left unanswered, so its "none" cell has a count of 0. Asked 7 has one
  // unanswered record, made by given -1 in Answer.
  EXPECT_EQ(cell(0, 3), SW::CellColour(0, 2, false, true));
  EXPECT_EQ(cell(1, 0), SW::CellColour(1, 2, false, false));
  EXPECT_EQ(cell(1, 3), SW::CellColour(1, 2, false, true));
  EXPECT_EQ(cell(2, 2), SW::CellColour(1, 1, true, false));
  EXPECT_NE(SW::CellColour(1, 2, true, false), SW::CellColour(1, 2, false, false));
  EXPECT_NE(SW::CellColour(1, 2, false, false), SW::CellColour(2, 2, false, false)) << "more answers, deeper shade";
  const draw::PixelRect counted = SW::GridCell(0, 0, 3, 4);
  EXPECT_TRUE(InkIn(counted.x, counted.y, counted.x + counted.w, counted.y + counted.h)) << "the count in the cell";

  // Today (the last day) half right, yesterday none right, the 6th without answers.
  const draw::PixelRect today = SW::DayColumn(13), yesterday = SW::DayColumn(12), quiet = SW::DayColumn(9);
  // Today is half right, so the bar fills the lower part of the column and the track shows above
  // it.
  EXPECT_EQ(Pixel(today.x + today.w / 2, today.y + today.h - 5), SW::kBarColour);
  EXPECT_EQ(Pixel(today.x + today.w / 2, today.y + 5), SW::kTrackColour);
  EXPECT_EQ(Middle(yesterday), SW::kTrackColour);
  // A day without answers draws no track at all, only background.
  EXPECT_EQ(Middle(quiet), SW::kBackground);
  EXPECT_NE(Pixel(quiet.x + quiet.w / 2, quiet.y + quiet.h - 1), SW::kBarColour);
  EXPECT_TRUE(InkIn(today.x - 4, today.y - 20, today.x + today.w + 4, today.y)) << "the % above the bar";
}

TEST_F(StatisticsWindowTest, OtherAnswersDrawOtherPictures) {
  ShowAndPaint();
  const int barsBefore = PixelsOf(SW::kBarColour);
  SW::Event(S().OkButton);
  // The window is hidden first, so the next Show reads the log again with the three new right
  // answers to the fifth. That raises Today.Right from 1 to 4.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(AppendAnswer(Answer(10, 7, 7, true)));
  ShowAndPaint();
  const draw::PixelRect fifth = SW::ItemTrack(1, 3);
  EXPECT_EQ(Pixel(fifth.x + 2, fifth.y + fifth.h / 2), SW::kBarColour);
  EXPECT_GT(PixelsOf(SW::kBarColour), barsBefore);
  EXPECT_EQ(S().Summary.Today.Right, 4);

  // Another lesson of the theme has figures of its own.
  SW::Event(S().OkButton);
  // Lesson 4 has one right answer, so it has a single item whose bar fills the whole track.
  Lesson().CurrentLesson = 4;
  ShowAndPaint();
  EXPECT_EQ(S().Summary.AllTime.Total(), 1);
  ASSERT_EQ(S().Summary.PerItem.size(), 1u);
  EXPECT_EQ(Middle(SW::ItemTrack(0, 1)), SW::kBarColour);
}

TEST_F(StatisticsWindowTest, WithoutAThemeItSaysSoInsteadOfPictures) {
  // With theme 0 no bars or tracks are drawn and Reset is disabled. Two clicks on it leave all six
  // logged answers.
  testing::SetTheme(0);
  ShowAndPaint();
  EXPECT_EQ(PixelsOf(SW::kBarColour), 0);
  EXPECT_EQ(PixelsOf(SW::kTrackColour), 0);
  EXPECT_TRUE(InkIn(0, 0, SW::kCanvasW, SW::kCanvasH)) << "the message";
  EXPECT_FALSE(gui::Enabled(S().ResetButton));
  SW::Event(S().ResetButton);
  SW::Event(S().ResetButton);
  EXPECT_EQ(ReadAnswers().size(), 6u);
}

TEST_F(StatisticsWindowTest, ResetAsksOnceMoreThenTakesBackTheLessonsAnswers) {
  ShowAndPaint();
  const std::string before = testing::ReadFile(AnswerLogPath());
  SW::Event(S().ResetButton);
  EXPECT_EQ(gui::Text(S().ResetButton), "Really reset?");
  EXPECT_EQ(testing::ReadFile(AnswerLogPath()), before) << "one click only asks";
  EXPECT_EQ(S().Summary.AllTime.Total(), 5);

  SW::Event(S().ResetButton);
  EXPECT_EQ(gui::Text(S().ResetButton), "Reset");
  // The reset rewrites nothing. It appends one line of "R", the time, the theme and the lesson,
  // and reading the log then leaves out lesson 3's earlier answers.
  EXPECT_EQ(testing::ReadFile(AnswerLogPath()), before + "R\t2024-05-10 12:00:00\t1\t3\n");
  SecondaryWindowOf(S().Window)->Paint();
  EXPECT_EQ(S().Summary.AllTime.Total(), 0);
  EXPECT_TRUE(S().Summary.PerItem.empty());
  EXPECT_EQ(PixelsOf(SW::kBarColour), 0);
  // With no items left, the fifth's track position is no longer drawn in track colour.
  EXPECT_NE(Middle(SW::ItemTrack(1, 3)), SW::kTrackColour);
  // The other lesson keeps its answer.
  ASSERT_EQ(ReadAnswers().size(), 1u);
  EXPECT_EQ(ReadAnswers()[0].Lesson, 4);
}

TEST_F(StatisticsWindowTest, TheHeadingKeepsTheLessonsNameAfterAReset) {
  struct Case {
    const char* lessonFile;  // the shipped lessons, or null for none naming lesson 3
    const char* name;
  };
  // The name the answers were logged under first: the reset takes those.
  for (const Case& c : {Case{nullptr, "Fifths\tand fourths"},
                        Case{"[Intervall 3]\r\nName=Quinten [und] Quarten\r\n", "Quinten [und] Quarten"}}) {
    // An empty file means the lesson file names no lesson 3. UpdateIniFile makes the next read see
    // the rewritten file. The second case checks that brackets and CRLF line ends leave the name
    // intact.
    testing::WriteFile(LessonFilePath(), c.lessonFile ? c.lessonFile : "");
    IniClass::UpdateIniFile(LessonFilePath());
    ShowAndPaint();
    EXPECT_EQ(S().LessonName, c.name);
    SW::Event(S().ResetButton);
    SW::Event(S().ResetButton);
    ASSERT_EQ(S().Summary.AllTime.Total(), 0);
    EXPECT_EQ(S().LessonName, c.name) << "after the reset";
    SW::Event(S().OkButton);
  }
}

TEST_F(StatisticsWindowTest, LeavingTheWindowForgetsAHalfDoneReset) {
  ShowAndPaint();
  SW::Event(S().ResetButton);
  // The close box hides the window, then tells it.
  HideAndReturn(S().Window);
  SecondaryWindowOf(S().Window)->Closed();
  ShowAndPaint();
  EXPECT_EQ(gui::Text(S().ResetButton), "Reset");
  SW::Event(S().ResetButton);
  // The pending "Really reset?" state was dropped on close, so the first click after reopening
  // only asks again.
  EXPECT_EQ(S().Summary.AllTime.Total(), 5) << "the first click after reopening only asks";

  // Closing with OK also drops a half-done reset: one click after reopening leaves all six answers
  // logged.
  SW::Event(S().OkButton);
  ShowAndPaint();
  SW::Event(S().ResetButton);
  EXPECT_EQ(ReadAnswers().size(), 6u);
}

TEST_F(StatisticsWindowTest, ItemsAreNamedAsOnTheAnswerButtons) {
  const std::string fifth = ButtonTyp::FindeNameZuIntervall(7);
  ASSERT_FALSE(fifth.empty());
  // Mode 1 shows the plain number, and mode 3 a signed one. The name comes from the interval of
  // the value without its sign, after two spaces.
  EXPECT_EQ(SW::ItemLabel(1, 7), "7  " + fifth);
  EXPECT_EQ(SW::ItemLabel(3, 7), "+7  " + fifth);
  EXPECT_EQ(SW::ItemLabel(3, -7), "-7  " + fifth);
  LoadAnswerCaptions(kChordButtonSection, kChordSolutionSection);
  const ButtonTyp* third = ButtonTyp::FindeId(3);
  ASSERT_TRUE(third);
  ASSERT_FALSE(third->Text.empty());
  // With chord captions loaded, value 2 in mode 2 is labelled "3" and takes the text of the button
  // with id 3.
  EXPECT_EQ(SW::ItemLabel(2, 2), "3  " + third->Text);
}

}  // namespace
}  // namespace zelvio

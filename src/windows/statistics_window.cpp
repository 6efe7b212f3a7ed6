// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/statistics_window.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "config/localisation.h"
#include "exercises/answer_log.h"
#include "exercises/exercise.h"
#include "exercises/scoring.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/answer_buttons.h"
#include "screen/screen_state.h"
#include "windows/secondary_window.h"

namespace zelvio {
namespace {

using SW = StatisticsWindow;

// The client area holds the 890 by 590 canvas at 5,5 and, below it at y 606, the Reset and OK
// buttons.
constexpr int kClientW = 900, kClientH = 640;
constexpr int kMargin = 12;
// Bounds for a grid cell's side: CellSize never makes it larger than 30 or smaller than 6 pixels.
constexpr int kLargestCell = 30, kSmallestCell = 6;
// Bounds for an item row's height in ItemRowHeight. DrawItems also uses the smallest one to cap
// how many items it lists.
constexpr int kLargestRow = 22, kSmallestRow = 10;
constexpr draw::Rgba kInk{20, 20, 20, 255};
constexpr draw::Rgba kGridLines{170, 170, 170, 255};
constexpr draw::Rgba kNoDay{190, 190, 190, 255};

// Hands the main loop's routing the window's buttons and its paint.
class StatisticsRouting : public SecondaryWindow {
 public:
  gui::Gadget Window() const override { return Statistics().Window; }
  void Event(const gui::Event& e) override { SW::Event(e.source); }
  void Paint() override { SW::PaintCanvas(); }
  // Closing the window disarms Reset, so a first click after reopening never deletes anything.
  void Closed() override { Statistics().ResetArmed = false; }
};

// Only red, green and blue are passed on; the colour's alpha is ignored.
void SetColour(draw::Canvas2D& p, draw::Rgba c) { p.SetColor(c.r, c.g, c.b); }

void FillRect(draw::Canvas2D& p, const draw::PixelRect& r, draw::Rgba c) {
  SetColour(p, c);
  p.DrawRect(r.x, r.y, r.w, r.h);
}

void Text(draw::Canvas2D& p, const std::string& text, int x, int y, draw::Rgba c = kInk) {
  SetColour(p, c);
  p.DrawText(text, x, y);
}

void CentredText(draw::Canvas2D& p, const std::string& text, int centreX, int y) {
  Text(p, text, centreX - p.TextWidth(text) / 2, y);
}

// A text cut to a width, an ellipsis marking the cut.
std::string Fit(const draw::Canvas2D& p, std::string text, int width) {
  // Text that already fits comes back unchanged. Otherwise bytes are dropped from the end until
  // the text plus the ellipsis fits. An empty result gives the ellipsis alone.
  if (p.TextWidth(text) <= width) return text;
  const std::string ellipsis = "\xE2\x80\xA6";
  while (!text.empty() && p.TextWidth(text + ellipsis) > width) {
    text.pop_back();
    // Never half a character.
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0x80) text.pop_back();
    // After the trailing continuation bytes (10xxxxxx) are gone, this drops their lead byte
    // (11xxxxxx). For example, the two-byte C3 A9 loses A9 in the loop's pop, then C3 here.
    if (!text.empty() && (static_cast<unsigned char>(text.back()) & 0xC0) == 0xC0) text.pop_back();
  }
  return text + ellipsis;
}

// A lesson title on one line.
std::string OneLine(std::string text) {
  // Tabs and line breaks become spaces, so a multi-line name cannot break the title row.
  for (char& c : text)
    if (c == '\t' || c == '\n' || c == '\r') c = ' ';
  return text;
}

std::string PercentText(const AnswerTally& t) {
  // A negative Percent() is shown as a placeholder mark instead of a figure.
  return t.Percent() < 0 ? "\xE2\x80\x93" : std::to_string(t.Percent()) + " %";
}

// How an item is labelled in the grid's header: semitones (signed for the
// steps of a melody) or the chord's answer button.
std::string ShortLabel(int theme, int item) {
  // Chord items count from 0 but are shown from 1. Melody steps above 0 get a plus; negative steps
  // already carry their minus, so 5 gives "+5" and -3 gives "-3".
  if (theme == 2) return std::to_string(item + 1);
  if (theme == 3 && item > 0) return "+" + std::to_string(item);
  return std::to_string(item);
}

// An item named as on its answer button.
std::string ItemName(int theme, int item) {
  std::string name;
  if (theme == 2) {
    // Chords are found by button id item+1. Intervals and melody steps are found by their distance
    // in semitones with the sign dropped. A name that is not found falls back to the short label.
    if (const ButtonTyp* b = ButtonTyp::FindeId(item + 1)) name = b->Text;
  } else {
    name = ButtonTyp::FindeNameZuIntervall(std::abs(item));
  }
  return name.empty() ? ShortLabel(theme, item) : name;
}

// Theme 1 is intervals, 2 chords, and any other value melody.
const char* ThemeToken(int theme) {
  switch (theme) {
    case 1: return "{{Intervalls}}";
    case 2: return "{{Chords}}";
    default: return "{{Melody}}";
  }
}

int ItemRowHeight(int count) {
  // The 428 pixels between kItemTop and kItemBottom are shared among the rows, then clamped. 10
  // items give 42, clamped to 22; 30 give 14; 50 give 8, raised to 10.
  return std::clamp((SW::kItemBottom - SW::kItemTop) / std::max(count, 1), kSmallestRow, kLargestRow);
}

int CellSize(int rows, int columns) {
  const int gridX = SW::kGridLeft + SW::kGridLabelW;
  // The grid has 318 by 278 pixels. With 12 rows and 13 columns, 318/13 is 24 and 278/12 is 23, so
  // cells are 23. The floor of 6 can push a very large grid past its area.
  const int size = std::min({kLargestCell, (SW::kGridRight - gridX) / std::max(columns, 1),
                             (SW::kGridBottom - SW::kGridTop) / std::max(rows, 1)});
  return std::max(size, kSmallestCell);
}

// Adds 0.5 before truncating, which rounds to the nearest integer for the non-negative results
// CellColour asks for.
int Blend(int from, int to, double amount) { return static_cast<int>(from + (to - from) * amount + 0.5); }

void DrawCounts(draw::Canvas2D& p, const AnswerSummary& s) {
  const std::pair<const char*, const AnswerTally*> rows[] = {{"{{StatThisRun}}", &s.ThisRun},
                                                             {"{{StatToday}}", &s.Today},
                                                             {"{{StatLastWeek}}", &s.LastWeek},
                                                             {"{{StatTotal}}", &s.AllTime}};
  // There are four rows, 20 pixels apart. The bar is the right answers' share of the 130-pixel
  // track, so 7 of 10 gives 91 pixels. The share is drawn only when there are answers, which
  // avoids dividing by zero.
  int y = 38;
  for (const auto& [label, tally] : rows) {
    Text(p, Fit(p, LocalizeString(label), 140), kMargin, y);
    Text(p, std::to_string(tally->Right) + " / " + std::to_string(tally->Total()), 160, y);
    Text(p, PercentText(*tally), 240, y);
    const draw::PixelRect track{300, y + 3, 130, 11};
    FillRect(p, track, SW::kTrackColour);
    if (tally->Total() > 0)
      FillRect(p, {track.x, track.y, track.w * tally->Right / tally->Total(), track.h}, SW::kBarColour);
    y += 20;
  }
}

void DrawItems(draw::Canvas2D& p, const StatisticsState& st) {
  const auto& items = st.Summary.PerItem;
  Text(p, LocalizeString("{{StatPerItem}}"), kMargin, SW::kItemTop - 24);
  // At most 428/10, that is 42, items are listed, so the rows fit in their area at the smallest
  // row height.
  const int count = std::min<int>(static_cast<int>(items.size()), (SW::kItemBottom - SW::kItemTop) / kSmallestRow);
  for (int i = 0; i < count; ++i) {
    const ItemTally& item = items[static_cast<size_t>(i)];
    const draw::PixelRect track = SW::ItemTrack(i, count);
    // The text is centred vertically on the track, measured with a letter that has both an
    // ascender and a descender.
    const int textY = track.y + track.h / 2 - p.TextHeight("Tg") / 2;
    Text(p, Fit(p, SW::ItemLabel(st.Theme, item.Item), SW::kItemNameW - 4), kMargin, textY);
    FillRect(p, track, SW::kTrackColour);
    if (item.Count.Total() > 0)
      FillRect(p, {track.x, track.y, track.w * item.Count.Right / item.Count.Total(), track.h}, SW::kBarColour);
    Text(p,
         std::to_string(item.Count.Right) + "/" + std::to_string(item.Count.Total()) + "  " + PercentText(item.Count),
         track.x + track.w + 8, textY);
  }
}

void DrawGrid(draw::Canvas2D& p, const StatisticsState& st) {
  const AnswerSummary& s = st.Summary;
  Text(p, LocalizeString("{{StatConfusion}}"), SW::kGridLeft, 38);
  const int rows = static_cast<int>(s.AskedItems.size());
  // The extra last column counts the asked items that got no answer.
  const int columns = static_cast<int>(s.AnsweredItems.size()) + 1;
  // Without asked items, only the heading is drawn.
  if (rows == 0) return;
  const draw::PixelRect first = SW::GridCell(0, 0, rows, columns);
  const draw::PixelRect last = SW::GridCell(rows - 1, columns - 1, rows, columns);
  // A rectangle one pixel larger than the grid is filled with the line colour. The cells are one
  // pixel smaller than their spacing, so the gaps show as grid lines.
  FillRect(p, {first.x - 1, first.y - 1, last.x + last.w - first.x + 2, last.y + last.h - first.y + 2}, kGridLines);
  const int textH = p.TextHeight("0");
  for (int c = 0; c < columns; ++c) {
    const draw::PixelRect cell = SW::GridCell(0, c, rows, columns);
    const bool none = c == columns - 1;
    const std::string label =
        none ? std::string("\xE2\x80\x93") : ShortLabel(st.Theme, s.AnsweredItems[static_cast<size_t>(c)]);
    // A header label wider than its cell plus 4 pixels is drawn only in even columns, so
    // neighbouring labels do not overlap.
    if (p.TextWidth(label) <= cell.w + 4 || c % 2 == 0) CentredText(p, label, cell.x + cell.w / 2, cell.y - textH - 3);
  }
  for (int r = 0; r < rows; ++r) {
    const auto& row = s.Cells[static_cast<size_t>(r)];
    int total = 0;
    for (int n : row) total += n;
    const int asked = s.AskedItems[static_cast<size_t>(r)];
    const draw::PixelRect head = SW::GridCell(r, 0, rows, columns);
    // In the same way, row labels are drawn on every row only when the rows are tall enough for
    // the text, and otherwise on even rows only.
    if (head.h + 2 >= textH || r % 2 == 0)
      Text(p, Fit(p, SW::ItemLabel(st.Theme, asked), SW::kGridLabelW - 6), SW::kGridLeft,
           head.y + head.h / 2 - textH / 2);
    for (int c = 0; c < columns; ++c) {
      const bool none = c == columns - 1;
      // A diagonal cell is one whose answer was the item that was asked; the none column never is.
      const bool diagonal = !none && s.AnsweredItems[static_cast<size_t>(c)] == asked;
      const int n = row[static_cast<size_t>(c)];
      const draw::PixelRect cell = SW::GridCell(r, c, rows, columns);
      FillRect(p, cell, SW::CellColour(n, total, diagonal, none));
      const std::string figure = std::to_string(n);
      // The count is written only when it fits inside its cell.
      if (n > 0 && p.TextWidth(figure) <= cell.w && textH <= cell.h + 2)
        CentredText(p, figure, cell.x + cell.w / 2, cell.y + cell.h / 2 - textH / 2);
    }
  }
  const draw::PixelRect bottom = SW::GridCell(rows - 1, 0, rows, columns);
  Text(p, Fit(p, LocalizeString("{{StatGridLegend}}"), SW::kGridRight - SW::kGridLeft), SW::kGridLeft,
       bottom.y + bottom.h + 6);
}

void DrawDays(draw::Canvas2D& p, const AnswerSummary& s) {
  Text(p, LocalizeString("{{StatPerDay}}"), SW::kGridLeft, SW::kDayTop - 44);
  const int textH = p.TextHeight("0");
  // At most kDays columns are drawn; column 0 is the oldest day.
  for (int i = 0; i < static_cast<int>(s.Days.size()) && i < SW::kDays; ++i) {
    const DayTally& day = s.Days[static_cast<size_t>(i)];
    const draw::PixelRect column = SW::DayColumn(i);
    const int centre = column.x + column.w / 2;
    CentredText(p, std::to_string(day.Day) + ".", centre, column.y + column.h + 4);
    if (day.Count.Total() == 0) {
      // No answers that day: a grey line on the base.
      FillRect(p, {column.x, column.y + column.h - 3, column.w, 3}, kNoDay);
      continue;
    }
    FillRect(p, column, SW::kTrackColour);
    // The green part is the share of right answers, so 3 of 4 on the 110-pixel column gives 82
    // pixels.
    const int height = column.h * day.Count.Right / day.Count.Total();
    FillRect(p, {column.x, column.y + column.h - height, column.w, height}, SW::kBarColour);
    CentredText(p, std::to_string(day.Count.Percent()), centre, column.y - textH - 3);
  }
}

void UpdateResetButton() {
  const StatisticsState& s = Statistics();
  gui::SetText(s.ResetButton, s.ResetArmed ? "{{StatReallyReset}}" : "{{StatReset}}");
  // Reset asks for confirmation while armed, and is disabled when no theme is chosen.
  gui::SetEnabled(s.ResetButton, s.Theme != 0);
}

}  // namespace

// The window's state lives in the program context, so every function here shares the same
// StatisticsState.
StatisticsState& Statistics() { return sys::Context().Get<StatisticsState>(); }

void StatisticsWindow::FormLoad() {
  StatisticsState& s = Statistics();
  // The window is built only once; later calls do nothing.
  if (s.Window != gui::kNone) return;
  s.Window = gui::CreateWindow("{{Statistics}}", gui::Rect{0, 0, kClientW, kClientH}, Windows().MainWindow,
                               gui::kTitleBar | gui::kClientCoords | gui::kHidden | gui::kTool);
  gui::SetBackground(s.Window, draw::Rgba{155, 155, 155, 255});
  s.Canvas = gui::CreateCanvas(gui::Rect{5, 5, kCanvasW, kCanvasH}, s.Window);
  s.ResetButton = gui::CreateGadget(gui::Kind::Button, "{{StatReset}}", gui::Rect{20, 606, 170, 26}, s.Window);
  s.OkButton =
      gui::CreateGadget(gui::Kind::Button, "{{OK}}", gui::Rect{770, 606, 110, 26}, s.Window, gui::kDefaultButton);
  s.TextFont = LoadArchiveFont("arial.ttf", 13, true);
  s.TitleFont = LoadArchiveFont("arial.ttf", 17, true);
  // Registers the routing, so the main loop hands this window's events and paints to the functions
  // below.
  AddSecondaryWindow(std::make_unique<StatisticsRouting>());
}

void StatisticsWindow::Refresh() {
  StatisticsState& s = Statistics();
  const int theme = static_cast<int>(CurrentTheme()), lesson = Lesson().CurrentLesson;
  // This is taken before the fields are overwritten. The old name is kept only if the theme and
  // lesson are still the ones shown.
  const bool same = theme == s.Theme && lesson == s.Lesson;
  const std::string shownName = s.LessonName;
  s.Theme = theme;
  s.Lesson = lesson;
  s.LessonName.clear();
  s.Summary = AnswerSummary{};
  // With no theme chosen, the summary stays empty and the log is not read.
  if (s.Theme == 0) return;
  const std::vector<AnswerRecord> answers = ReadAnswers();
  // The lesson's name as the lesson file has it now; a lesson no longer in
  // it (a language switch replaced the shipped ones) by the name its
  // answers were logged under. A reset keeps the heading: it forgets the
  // answers, not the lesson.
  if (s.Lesson > 0) s.LessonName = ReadLessonValue(LessonSection(static_cast<LessonKind>(s.Theme), s.Lesson), "Name");
  if (s.LessonName.empty())
    for (const AnswerRecord& r : answers)
      if (r.Theme == s.Theme && r.Lesson == s.Lesson) s.LessonName = r.LessonName;
  if (s.LessonName.empty() && same) s.LessonName = shownName;
  SummaryRequest request;
  request.Theme = s.Theme;
  request.Lesson = s.Lesson;
  request.Today = sys::Now();
  // The run start comes from the answer log, so ThisRun counts the answers given since that point.
  request.RunStart = AnswerLog().RunStart;
  request.DayCount = kDays;
  s.Summary = Summarise(answers, request);
}

void StatisticsWindow::Show() {
  StatisticsState& s = Statistics();
  // Does nothing until FormLoad has built the window.
  if (s.Window == gui::kNone) return;
  s.ResetArmed = false;
  s.Notice.clear();
  Refresh();
  UpdateResetButton();
  ShowOverMainWindow(s.Window);
  gui::RequestPaint(s.Canvas);
  sys::Trace("ready: statistics shown");
}

void StatisticsWindow::Event(gui::Gadget source) {
  StatisticsState& s = Statistics();
  if (source == s.OkButton) {
    s.ResetArmed = false;
    UpdateResetButton();
    HideAndReturn(s.Window);
  } else if (source == s.ResetButton && s.Theme != 0) {
    if (!s.ResetArmed) {
      s.ResetArmed = true;
    } else {
      s.ResetArmed = false;
      // When the log cannot be written, the notice template is set, and PaintCanvas shows it in
      // red.
      s.Notice = ResetAnswers(s.Theme, s.Lesson, sys::Now()) ? "" : "{{StatNotWritten}}";
      // The student asked: the exercise screen's scores start again too.
      ResetStatistics();
      Refresh();
    }
    UpdateResetButton();
    gui::RequestPaint(s.Canvas);
  }
}

void StatisticsWindow::PaintCanvas() {
  const StatisticsState& s = Statistics();
  // Nothing is drawn until the canvas exists.
  if (s.Canvas == gui::kNone) return;
  draw::Canvas2D& p = Painter();
  p.BeginFrame(&gui::FrameOf(s.Canvas));
  p.ResetState();
  p.SetBlend(draw::Blend::Solid);
  p.SetClsColor(kBackground.r, kBackground.g, kBackground.b);
  p.Cls();
  p.SetFont(s.TitleFont);
  if (s.Theme == 0) {
    Text(p, Fit(p, LocalizeString("{{StatNoTheme}}"), kCanvasW - 2 * kMargin), kMargin, kCanvasH / 2 - 20);
  } else {
    std::string title =
        LocalizeString(std::string(ThemeToken(s.Theme)) + ", {{StatLesson}} ") + std::to_string(s.Lesson);
    if (!s.LessonName.empty()) title += ": " + OneLine(s.LessonName);
    Text(p, Fit(p, title, kCanvasW - 2 * kMargin), kMargin, 8);
    p.SetFont(s.TextFont);
    DrawCounts(p, s.Summary);
    // With no answers at all, a single message replaces the items, grid and days.
    if (s.Summary.AllTime.Total() == 0) {
      Text(p, LocalizeString("{{StatNoAnswers}}"), kMargin, SW::kItemTop);
    } else {
      DrawItems(p, s);
      DrawGrid(p, s);
      DrawDays(p, s.Summary);
    }
    // A notice from a failed reset takes precedence over the log's write failure. Without either,
    // nothing extra is drawn.
    const std::string notice = !s.Notice.empty() ? s.Notice : AnswerLog().WriteFailed ? "{{StatRunNotKept}}" : "";
    if (!notice.empty()) Text(p, LocalizeString(notice), kGridLeft, 8, draw::Rgba{200, 0, 0, 255});
  }
  p.EndFrame();
  gui::Flip(s.Canvas);
}

draw::PixelRect StatisticsWindow::ItemTrack(int index, int count) {
  const int rowH = ItemRowHeight(count);
  // The track is 4 pixels shorter than its row, leaving a gap, and never shorter than 6 pixels.
  return {kItemBarX, kItemTop + index * rowH, kItemBarW, std::max(rowH - 4, 6)};
}

draw::PixelRect StatisticsWindow::GridCell(int row, int column, int rows, int columns) {
  const int size = CellSize(rows, columns);
  // The cell is one pixel smaller than its spacing, which leaves the line between cells visible.
  return {kGridLeft + kGridLabelW + column * size, kGridTop + row * size, size - 1, size - 1};
}

draw::PixelRect StatisticsWindow::DayColumn(int index) {
  // Each 22-pixel bar sits centred in its 30-pixel slot, 4 pixels in. Index 2 starts at 456 + 60 +
  // 4 = 520.
  return {kDayX + index * kDaySlotW + (kDaySlotW - kDayBarW) / 2, kDayTop, kDayBarW, kDayH};
}

std::string StatisticsWindow::ItemLabel(int theme, int item) {
  return ShortLabel(theme, item) + "  " + ItemName(theme, item);
}

draw::Rgba StatisticsWindow::CellColour(int count, int rowTotal, bool diagonal, bool noneColumn) {
  // Empty cells, and rows without answers, are white.
  if (count <= 0 || rowTotal <= 0) return draw::Rgba{255, 255, 255, 255};
  // From a pale tint for a few answers to the full colour for all of the row's.
  const double amount = 0.2 + 0.8 * std::min(1.0, static_cast<double>(count) / rowTotal);
  // Right answers are green, no answer grey, and wrong answers red.
  const draw::Rgba full = diagonal     ? draw::Rgba{60, 160, 70, 255}
                          : noneColumn ? draw::Rgba{120, 120, 120, 255}
                                       : draw::Rgba{210, 60, 50, 255};
  return draw::Rgba{static_cast<std::uint8_t>(Blend(255, full.r, amount)),
                    static_cast<std::uint8_t>(Blend(255, full.g, amount)),
                    static_cast<std::uint8_t>(Blend(255, full.b, amount)), 255};
}

}  // namespace zelvio

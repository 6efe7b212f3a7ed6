// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window: how the student's answers to the current theme's
// lesson went, from the answer log. The program draws it on a canvas: the
// right answers this run, today, in the last seven days and in all; a bar
// per answer item; what was answered for what was asked, as a grid of
// shaded cells; and a bar per day of the last fourteen days. Reset (clicked
// twice, the second time to confirm) makes the lesson's answers so far no
// longer count.
#pragma once

#include <memory>
#include <string>

#include "exercises/answer_statistics.h"
#include "platform/draw/draw.h"
#include "platform/gui/gui.h"

namespace zelvio {

struct StatisticsState {
  gui::Gadget Window = gui::kNone;
  gui::Gadget Canvas = gui::kNone;
  gui::Gadget OkButton = gui::kNone;
  gui::Gadget ResetButton = gui::kNone;
  std::shared_ptr<draw::ImageFont> TextFont, TitleFont;
  // What is shown: the theme (0 none chosen) and lesson, and their figures.
  int Theme = 0, Lesson = 0;
  std::string LessonName;
  AnswerSummary Summary;
  bool ResetArmed = false;  // Reset was clicked once and asks to be clicked again
  std::string Notice;       // a localisation template shown over the figures, or ""
};
StatisticsState& Statistics();

class StatisticsWindow {
 public:
  // The canvas and where the pictures stand on it.
  static constexpr int kCanvasW = 890, kCanvasH = 590;
  static constexpr int kDays = 14;
  static constexpr int kItemTop = 152, kItemBottom = 580, kItemNameW = 150, kItemBarX = 164, kItemBarW = 180;
  static constexpr int kGridLeft = 450, kGridLabelW = 112, kGridTop = 82, kGridRight = 880, kGridBottom = 360;
  static constexpr int kDayX = 456, kDayTop = 440, kDayH = 110, kDaySlotW = 30, kDayBarW = 22;
  static constexpr draw::Rgba kBackground{255, 245, 235, 255};
  static constexpr draw::Rgba kBarColour{60, 160, 70, 255};
  static constexpr draw::Rgba kTrackColour{222, 222, 222, 255};

  // Builds the window, hidden, and hands it to the main loop's routing.
  static void FormLoad();
  // Reads the answer log and shows the figures of the current theme and
  // lesson over the main window.
  static void Show();
  // An action of one of the window's buttons.
  static void Event(gui::Gadget source);
  // Draws the canvas.
  static void PaintCanvas();
  // Reads the log again and summarises it for the theme and lesson now current.
  static void Refresh();

  // Where the pictures stand, in canvas pixels: the full track of an item's
  // bar (row index of count rows), a cell of the grid (rows asked,
  // columns answered plus the "none" column) and a day's column of the chart
  // (0 the oldest day).
  static draw::PixelRect ItemTrack(int index, int count);
  static draw::PixelRect GridCell(int row, int column, int rows, int columns);
  static draw::PixelRect DayColumn(int index);
  // An item as its row is labelled: the grid header's short label (the
  // semitones, signed for a melody's steps, or the chord's button number)
  // and the item's name on the answer buttons.
  static std::string ItemLabel(int theme, int item);
  // The colour of a grid cell holding count of a row's total answers.
  static draw::Rgba CellColour(int count, int rowTotal, bool diagonal, bool noneColumn);
};

}  // namespace zelvio

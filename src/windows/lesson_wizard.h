// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise creation wizard: composes a new lesson for the current theme
// in eight short steps, answered by clicking option lines, keys of a keyboard
// or scale picture and cells of an answer grid, and by typing a title and a
// description; at the end it writes the lesson into the own lessons.
#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "platform/gui/gui.h"
#include "screen/display.h"
#include "screen/screen_state.h"

namespace zelvio {

struct WizardState {
  gui::Gadget Window = gui::kNone;
  gui::Gadget Canvas = gui::kNone;
  std::array<gui::Gadget, 3> Buttons{};  // by LektionenAssistent::BUT_OK, BUT_BACK, BUT_HELP
  gui::Gadget ProgressBar = gui::kNone;
  gui::Gadget TitleField = gui::kNone;
  gui::Gadget DescriptionArea = gui::kNone;
  int Kind = 1;  // 1 intervals, 2 chords, 3 melody

  int WizardStep = 0;
  TextTyp WizardText;
  int WizardChoice = -1;  // option line, key or grid cell; -1 none
  int WizardHitX = -99, WizardHitY = -99;
  InputState Mouse;  // the mouse on the wizard's canvas
  // Toggles of keys or degrees 0-11 or grid cells 0-16; 21 takes clicks beside the grid.
  std::array<int, 22> WizardSelected{};
  std::array<int, 22> WizardMarkX{}, WizardMarkY{};
  // Shown instead of the step text until the next click: the help of the
  // step or what keeps the wizard from going on (a localisation template).
  std::string Notice;

  // The marks a step was left with, shown again as made when Back or
  // Continue comes back to it in the same run.
  struct Marks {
    int Choice = -1;
    int HitX = -99, HitY = -99;
    std::array<int, 22> Selected{}, MarkX{}, MarkY{};
  };
  std::map<int, Marks> Made;
  std::vector<int> CameFrom;  // the steps Continue left, the last one last: where Back leads
  // The title and description typed for each kind (intervals, chords,
  // melody), kept over closing and reopening until that lesson is saved.
  std::array<std::string, 3> KeptTitle, KeptDescription;
  int SavedLesson = 0;  // the number the last saved lesson was written under
};
WizardState& Wizard();

// A key of the keyboard and scale pictures, relative to the picture's corner.
struct KeyRect {
  int key, x, y, w, h;
};

class LektionenAssistent {
 public:
  static constexpr int BUT_OK = 0;
  static constexpr int BUT_BACK = 1;
  static constexpr int BUT_HELP = 2;
  static constexpr int WizardLastStep = 70;
  // Where the pictures and the grid stand on the canvas.
  static constexpr int kPictureX = 50, kPictureY = 200;
  static constexpr int kGridX = 30, kGridY = 150, kCellW = 144, kCellH = 45;
  static constexpr int kBesideGrid = 21;

  // Builds the window and its gadgets, hidden.
  static void FormLoad();
  // Opens the wizard at its intro for a kind (1-3); the text is not used.
  static void ShowAs(int kind, const std::string& text);
  // Shows the current step's text and default and sets the progress bar.
  static void ShowAssiForWas();
  // An action of one of the window's buttons.
  static void Event(gui::Gadget source);
  // A mouse press on the canvas, at the input state's mouse position.
  static void MausEvent();
  // Clears the canvas and draws the step text and the pictures and markers.
  static void PaintCanvas();
  // The pictures and markers of the current step over its text.
  static void DrawWizardOverlay();
  // What the last page says: the saved lesson's number, theme and level,
  // and where the lesson browser lists it (a localisation template).
  static std::string ReadyText(int kind, int number, int level);
  // How many more characters the title field and description area take.
  static int TitleCharsLeft();
  static int DescriptionCharsLeft();

  // The step text of a state for a kind (a localisation template).
  static std::string StepText(int step, int kind);
  // The option line a state starts with; -1 for none.
  static int DefaultLine(int step);
  // The option lines a click may choose in a state.
  static std::vector<int> OptionLines(int step);
  // The state Back leads to.
  static int BackOf(int step);
  // The key under a canvas point on the pictures, or -1; centre gets the
  // canvas centre of its rectangle.
  static int PickKey(int x, int y, int* centreX = nullptr, int* centreY = nullptr);
  // The grid cell under a canvas point for a kind, or kBesideGrid.
  static int PickAnswerCell(int x, int y, int kind);
  // The keys of the pictures, white keys first (the order they are tested in).
  static const std::array<KeyRect, 12>& Keys();
};

}  // namespace zelvio

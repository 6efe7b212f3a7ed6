// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise screen's own drawing: the text routines, the message box, the
// animated text item, the smiley and the seven-segment readouts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/draw.h"

namespace zelvio {

// Breaks a text into the lines DrawWrapped draws: at blanks to fit width
// pixels in the current font, and at every "|".
std::vector<std::string> WrapLines(std::string_view text, int width);
// Draws a text word-wrapped to a width, line by line downwards from x, y.
void DrawWrapped(std::string_view text, int x, int y, int width);
// Draws a one-line text centred on the point x, y.
void DrawCentered(std::string_view text, int x, int y);
// The pale message panel with its shadow and cross-fading text.
void DrawMessageBox();

// An animated, word-wrapped text item: a new text cross-fades with the old
// one for 500 ms.
class TextTyp {
 public:
  std::string AltText;  // fading out
  std::string AktText;  // shown
  int X = 0, Y = 0;     // top-left corner
  int B = 0;            // wrapping width
  int H = 0;            // reserved
  std::shared_ptr<draw::ImageFont> Font;
  std::string PText;       // what the owner wants shown
  std::int64_t Timer = 0;  // end of the running cross-fade
  int FontHeight = 1;      // height of "T", measured at every draw

  static TextTyp CreateOne(int x, int y, int width, std::shared_ptr<draw::ImageFont> font);
  void Draw();
  // The text line at height y of its canvas, where the mouse is (0 the
  // first; negative above the item).
  int IsLine(int y) const;
  // The vertical centre of a line.
  int GiveY(int line) const;
};

// A readout value that leaves every digit dark.
inline constexpr int ReadoutBlank = -999;

// The text a readout lights: the value right-aligned in its last `digits`
// characters; empty for ReadoutBlank.
std::string ReadoutText(int value, int digits);
// A seven-segment readout of 2 or 3 digits with its caption above it.
void DrawReadout(int x, int y, int value, int digits, const std::string& caption);
}  // namespace zelvio

// Text drawing routines of the exercise screen and the message box.
#pragma once

#include <string>
#include <string_view>
#include <vector>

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

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// How well text stands out from what it is drawn on, by the relative
// luminance of the sRGB colours (as the WCAG define it).
#pragma once

#include <initializer_list>

#include "platform/draw/draw.h"

namespace zelvio::draw {

// Text this contrast ratio or more apart from its background is readable.
inline constexpr double kReadableContrast = 4.5;

// The relative luminance of a colour, 0 (black) to 1 (white); alpha ignored.
double RelativeLuminance(Rgba c);
// (lighter + 0.05) / (darker + 0.05): 1 for equal colours, 21 for black on white.
double ContrastRatio(Rgba a, Rgba b);
// The first of the choices readable on the background; when none is, black
// or white, whichever stands out more (on any colour one of them is readable).
Rgba ReadableOn(Rgba background, std::initializer_list<Rgba> choices);

}  // namespace zelvio::draw

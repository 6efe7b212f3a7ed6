// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/draw/contrast.h"

#include <algorithm>
#include <cmath>

namespace zelvio::draw {
namespace {

// Undoes the sRGB transfer curve: channel 128 gives c about 0.502 and ((0.502 + 0.055) /
// 1.055)^2.4, about 0.216.
double Linear(std::uint8_t channel) {
  const double c = channel / 255.0;
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

}  // namespace

double RelativeLuminance(Rgba c) { return 0.2126 * Linear(c.r) + 0.7152 * Linear(c.g) + 0.0722 * Linear(c.b); }

double ContrastRatio(Rgba a, Rgba b) {
  const double la = RelativeLuminance(a), lb = RelativeLuminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// Choices are tried in order; an empty list goes straight to black or white, and a tie picks
// black.
Rgba ReadableOn(Rgba background, std::initializer_list<Rgba> choices) {
  for (const Rgba& c : choices)
    if (ContrastRatio(c, background) >= kReadableContrast) return c;
  const Rgba black{0, 0, 0, 255}, white{255, 255, 255, 255};
  return ContrastRatio(black, background) >= ContrastRatio(white, background) ? black : white;
}

}  // namespace zelvio::draw

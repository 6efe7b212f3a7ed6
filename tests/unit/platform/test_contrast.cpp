// SPDX-License-Identifier: GPL-3.0-or-later
// The contrast of text against its background, and the choice of a readable
// text colour on the desktop's light and dark surfaces.
#include <gtest/gtest.h>

#include "platform/draw/contrast.h"

namespace zelvio::draw {
namespace {

constexpr Rgba kBlack{0, 0, 0, 255}, kWhite{255, 255, 255, 255};

TEST(Contrast, RatiosOfKnownPairs) {
  struct Case {
    Rgba a, b;
    double ratio;
  };
  const Case cases[] = {
      {kBlack, kWhite, 21.0},
      {kWhite, kBlack, 21.0},                                     // either order
      {{119, 119, 119, 255}, kWhite, 4.48},                       // #777 on white: just too light
      {{0x2c, 0x2f, 0x39, 255}, {0x35, 0x35, 0x35, 255}, 1.1},    // a dark caption on a dark toolbar
      {{0xee, 0xee, 0xec, 255}, {0x35, 0x35, 0x35, 255}, 10.56},  // a dark theme's text on it
      {{10, 20, 30, 0}, {10, 20, 30, 255}, 1.0},                  // alpha plays no part
  };
  for (const Case& c : cases) EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, 0.05) << +c.a.r << " on " << +c.b.r;
}

TEST(Contrast, ReadableOnTakesTheFirstReadableChoiceElseBlackOrWhite) {
  const Rgba lightText{0xee, 0xee, 0xec, 255}, darkText{0x2e, 0x34, 0x36, 255};
  const Rgba darkSurface{0x35, 0x35, 0x35, 255}, lightSurface{0xf6, 0xf5, 0xf4, 255}, grey{155, 155, 155, 255};
  EXPECT_EQ(ReadableOn(darkSurface, {darkText, lightText}), lightText);
  EXPECT_EQ(ReadableOn(lightSurface, {darkText, lightText}), darkText);
  EXPECT_EQ(ReadableOn(lightSurface, {lightText, darkText}), darkText) << "the first readable one, not the first";
  // On a middle grey neither theme's text is readable: black is.
  EXPECT_LT(ContrastRatio(lightText, grey), kReadableContrast);
  EXPECT_EQ(ReadableOn(grey, {lightText}), kBlack);
  EXPECT_EQ(ReadableOn({40, 40, 40, 255}, {}), kWhite);
}

}  // namespace
}  // namespace zelvio::draw

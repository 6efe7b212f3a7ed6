// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "platform/draw/draw.h"

namespace zelvio::draw {

namespace {

// Fixed system font paths. If a file is missing, ReadFile returns an empty string, so the font
// tests fail at their load assertions rather than crashing.
constexpr const char* kSansPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kDigitPath = "/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf";

// Reads the whole file as raw bytes through stream iterators. A file that cannot be opened gives
// an empty string, not an error.
std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes every pixel directly with SetPixel. The canvas's blend, alpha and viewport take no part,
// which gives each test a known background.
void Fill(Framebuffer& fb, Rgba c) {
  for (int y = 0; y < fb.Height(); ++y)
    for (int x = 0; x < fb.Width(); ++x) fb.SetPixel(x, y, c);
}

// The pixel count is computed in std::size_t, so w * h is not formed in int first. For example, 60
// x 60 gives 3600 copies of c.
std::shared_ptr<Image> Uniform(int w, int h, Rgba c) {
  return Image::FromPixels(w, h, std::vector<Rgba>(static_cast<std::size_t>(w) * h, c));
}

// Every pixel different, so a misplaced copy cannot go unnoticed.
std::shared_ptr<Image> Distinct(int w, int h) {
  // Channels grow with x and y, so every pixel differs. For example, (0,0) is {10,30,0} and (1,0)
  // is {30,30,7}. The sizes used here, at most 6 x 4, stay below 255 in every channel, so the byte
  // casts never wrap.
  std::vector<Rgba> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px.push_back(Rgba{static_cast<std::uint8_t>(10 + 20 * x), static_cast<std::uint8_t>(30 + 40 * y),
                        static_cast<std::uint8_t>(7 * x + 11 * y), 255});
  return Image::FromPixels(w, h, std::move(px));
}

struct Bounds {
  // The minimums start huge and the maximums at -1, so the first changed pixel sets all four
  // edges. A buffer with no change keeps these values and reports Empty through count.
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // x1, y1 exclusive
  int count = 0;
  bool Empty() const { return count == 0; }
};

// The pixels that differ from the background colour.
Bounds Changed(const Framebuffer& fb, Rgba background) {
  // Scans every pixel and widens the box to each one that differs from the background. Adding 1 to
  // the maximums makes x1 and y1 exclusive, so x1 - x0 is the width.
  Bounds b;
  for (int y = 0; y < fb.Height(); ++y)
    for (int x = 0; x < fb.Width(); ++x)
      if (!(fb.Pixel(x, y) == background)) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x + 1);
        b.y1 = std::max(b.y1, y + 1);
        ++b.count;
      }
  return b;
}

class DrawCanvasTest : public ::testing::Test {
 protected:
  // A background unlike black or white, so white default drawings and black fills both show up as
  // changes.
  static constexpr Rgba kBack{20, 40, 60, 255};
  // Resizes, fills and only then targets the buffer. Targeting resets the viewport to the whole
  // buffer, as the Target test shows, so the viewport always matches the new size.
  void SetUpBuffer(int w, int h) {
    fb.Resize(w, h);
    Fill(fb, kBack);
    canvas.Target(&fb);
  }
  void SetUp() override { SetUpBuffer(32, 24); }
  Framebuffer fb;
  Canvas2D canvas;
};

// ---------------------------------------------------------------------------
// Framebuffer and Image basics

TEST(DrawFramebufferTest, ResizeGivesOpaqueBlackAndOutOfRangeIsHarmless) {
  Framebuffer fb(3, 2);
  // The pixel set before Resize does not survive. After resizing to 4 x 3, all twelve pixels must
  // be opaque black.
  fb.SetPixel(1, 1, Rgba{1, 2, 3, 4});
  fb.Resize(4, 3);
  EXPECT_EQ(fb.Width(), 4);
  EXPECT_EQ(fb.Height(), 3);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(fb.Pixel(x, y), (Rgba{0, 0, 0, 255}));
  // Writes outside the buffer on each side are ignored, and reads outside return transparent
  // black, so no pixel may change.
  fb.SetPixel(-1, 0, Rgba{9, 9, 9, 9});
  fb.SetPixel(4, 0, Rgba{9, 9, 9, 9});
  fb.SetPixel(0, 3, Rgba{9, 9, 9, 9});
  EXPECT_EQ(fb.Pixel(-1, 0), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(fb.Pixel(0, 3), (Rgba{0, 0, 0, 0}));
  EXPECT_EQ(Changed(fb, Rgba{0, 0, 0, 255}).count, 0);
  fb.SetPixel(3, 2, Rgba{9, 8, 7, 6});
  // Data is row-major RGBA, four bytes per pixel. Pixel (3,2) in a 4-wide buffer starts at
  // (2*4+3)*4 = 44.
  const std::uint8_t* last = fb.Data() + (2 * 4 + 3) * 4;
  EXPECT_EQ(std::vector<int>(last, last + 4), (std::vector<int>{9, 8, 7, 6}));
  // A negative width is clamped to zero rather than refused.
  fb.Resize(-5, 2);
  EXPECT_EQ(fb.Width(), 0);
}

TEST(DrawImageTest, FramesAreCutLeftToRightThenDownAndBadSizesFallBackToWhole) {
  auto img = Distinct(6, 4);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->FrameCount(), 1);
  // A 6 x 4 image cut into 2 x 2 frames gives 3 columns by 2 rows, which is 6 frames.
  img->SetFrames(2, 2);
  EXPECT_EQ(img->FrameCount(), 6);
  // With 4 x 3 frames, 6/4 and 4/3 each allow one whole frame, so the partial remainder is dropped
  // and the count is 1.
  img->SetFrames(4, 3);  // only whole frames count
  EXPECT_EQ(img->FrameCount(), 1);
  // A zero frame width falls back to the whole picture, so the frame size is 6 x 4 again.
  img->SetFrames(0, 2);
  EXPECT_EQ(img->FrameWidth(), 6);
  EXPECT_EQ(img->FrameHeight(), 4);
  img->SetFrames(7, 1);
  EXPECT_EQ(img->FrameCount(), 1);
  // FromPixels refuses a pixel vector whose length does not equal w*h, and it refuses zero or
  // negative sizes.
  EXPECT_FALSE(Image::FromPixels(2, 2, std::vector<Rgba>(3)));
  EXPECT_FALSE(Image::FromPixels(0, 0, {}));
  EXPECT_FALSE(Image::FromPixels(-1, -1, std::vector<Rgba>(1)));
}

// ---------------------------------------------------------------------------
// Blending formulas

struct BlendCase {
  // Test name, used for the generated parameter name.
  const char* name;
  Blend blend;
  Rgba dst, src;
  // Canvas alpha from SetAlpha. Values above 1 behave as 1.
  double alpha;
  Rgba colour;  // alpha ignored
  Rgba expected;
};

// Each BlendCase draws a one-pixel image onto a single target pixel.
class DrawBlendTest : public ::testing::TestWithParam<BlendCase> {};

TEST_P(DrawBlendTest, OnePixelImage) {
  const BlendCase& c = GetParam();
  // Three pixels wide, with the image drawn on the middle one. The two neighbours must keep dst,
  // which shows that nothing spills sideways.
  Framebuffer fb(3, 1);
  Fill(fb, c.dst);
  Canvas2D canvas;
  canvas.Target(&fb);
  canvas.SetBlend(c.blend);
  canvas.SetAlpha(c.alpha);
  canvas.SetColor(c.colour.r, c.colour.g, c.colour.b);
  canvas.DrawImage(*Uniform(1, 1, c.src), 1, 0);
  EXPECT_EQ(fb.Pixel(1, 0), c.expected);
  EXPECT_EQ(fb.Pixel(0, 0), c.dst);
  EXPECT_EQ(fb.Pixel(2, 0), c.dst);
}

// A white tint leaves image colours unchanged, so most cases test only the alphas.
const Rgba kWhite{255, 255, 255, 255};

INSTANTIATE_TEST_SUITE_P(
    Table, DrawBlendTest,
    ::testing::Values(
        BlendCase{"HalfAlphaWhiteOnBlack",
                  Blend::Alpha,
                  {0, 0, 0, 255},
                  {255, 255, 255, 255},
                  0.5,
                  kWhite,
                  {128, 128, 128, 255}},
        BlendCase{
            "PixelAlphaHalf", Blend::Alpha, {100, 50, 200, 255}, {200, 100, 0, 128}, 1.0, kWhite, {150, 75, 100, 255}},
        BlendCase{"PixelAlphaTimesAlpha", Blend::Alpha, {0, 0, 0, 255}, {255, 0, 0, 128}, 0.5, kWhite, {64, 0, 0, 255}},
        BlendCase{"TransparentPixelLeavesTarget",
                  Blend::Alpha,
                  {1, 2, 3, 255},
                  {255, 255, 255, 0},
                  1.0,
                  kWhite,
                  {1, 2, 3, 255}},
        BlendCase{
            "ZeroAlphaLeavesTarget", Blend::Alpha, {1, 2, 3, 255}, {255, 255, 255, 255}, 0.0, kWhite, {1, 2, 3, 255}},
        BlendCase{
            "AlphaAboveOneIsOne", Blend::Alpha, {1, 2, 3, 255}, {90, 80, 70, 255}, 3.5, kWhite, {90, 80, 70, 255}},
        BlendCase{"TintMultipliesChannels",
                  Blend::Alpha,
                  {0, 0, 0, 255},
                  {200, 100, 50, 255},
                  1.0,
                  {128, 255, 0, 255},
                  {100, 100, 0, 255}},
        BlendCase{"TintOneMakesNearlyBlack",
                  Blend::Alpha,
                  {90, 90, 90, 255},
                  {255, 255, 255, 255},
                  1.0,
                  {1, 1, 1, 255},
                  {1, 1, 1, 255}},
        BlendCase{"GreyTintOfButton",
                  Blend::Alpha,
                  {0, 0, 0, 255},
                  {255, 200, 100, 255},
                  1.0,
                  {177, 177, 177, 255},
                  {177, 139, 69, 255}},
        BlendCase{"OntoTransparentTarget",
                  Blend::Alpha,
                  {0, 0, 0, 0},
                  {255, 255, 255, 128},
                  1.0,
                  kWhite,
                  {128, 128, 128, 128}},
        BlendCase{"SolidIgnoresAlphas", Blend::Solid, {9, 9, 9, 255}, {10, 20, 30, 40}, 0.3, kWhite, {10, 20, 30, 40}},
        BlendCase{
            "SolidIsTinted", Blend::Solid, {9, 9, 9, 255}, {10, 20, 30, 40}, 1.0, {255, 0, 255, 255}, {10, 0, 30, 40}},
        BlendCase{"MaskSkipsBelowHalf", Blend::Mask, {9, 9, 9, 255}, {10, 20, 30, 127}, 1.0, kWhite, {9, 9, 9, 255}},
        BlendCase{
            "MaskCopiesFromHalf", Blend::Mask, {9, 9, 9, 255}, {10, 20, 30, 128}, 0.1, kWhite, {10, 20, 30, 128}}),
    [](const ::testing::TestParamInfo<BlendCase>& info) { return std::string(info.param.name); });

// Rectangles and ovals mix their colour by the canvas alpha. At 0.4, a = 102, so red is
// 64+(222-64)*0.4 = 127.2, which gives 127, and blue is 108-108*0.4 = 64.8, which gives 65. Solid
// and Mask ignore alpha and write the full colour.
TEST_F(DrawCanvasTest, RectanglesBlendTheirColourByAlphaAndReplaceInSolidAndMask) {
  struct Case {
    Blend blend;
    double alpha;
    Rgba expected;
  } cases[] = {
      // The keyboard's mark on the panel colour: a = 102.
      {Blend::Alpha, 0.4, {127, 67, 65, 255}}, {Blend::Alpha, 1.0, {222, 55, 0, 255}},
      {Blend::Alpha, 0.0, {64, 75, 108, 255}}, {Blend::Solid, 0.4, {222, 55, 0, 255}},
      {Blend::Mask, 0.1, {222, 55, 0, 255}},
  };
  for (const Case& c : cases) {
    Fill(fb, Rgba{64, 75, 108, 255});
    canvas.SetBlend(c.blend);
    canvas.SetAlpha(c.alpha);
    canvas.SetColor(222, 55, 0);
    // Pixel (3,3) lies inside the rectangle at 2,2 and pixel (11,3) at the centre of the oval at
    // 10,2, so both must take the same colour.
    canvas.DrawRect(2, 2, 3, 3);
    canvas.DrawOval(10, 2, 3, 3);
    EXPECT_EQ(fb.Pixel(3, 3), c.expected) << "rect, alpha " << c.alpha;
    EXPECT_EQ(fb.Pixel(11, 3), c.expected) << "oval, alpha " << c.alpha;
  }
}

TEST_F(DrawCanvasTest, ColourIsClampedToByteRange) {
  // Components are clamped, not wrapped: 300 becomes 255 and -4 becomes 0. Alpha stays at its
  // default opaque value.
  canvas.SetColor(300, -4, 128);
  canvas.DrawRect(0, 0, 1, 1);
  EXPECT_EQ(fb.Pixel(0, 0), (Rgba{255, 0, 128, 255}));
}

// ---------------------------------------------------------------------------
// Geometry: rounding, images, sub-rectangles, ovals

TEST_F(DrawCanvasTest, OneToOneImageLandsPixelForPixel) {
  // At scale 1 every pixel must match the source exactly, with no filtering. For example, 2.5 and
  // 1.5 round up to 3 and 2, and 3.49 and 2.2 round down to 3 and 2.
  auto img = Distinct(5, 4);
  // Integer positions are exact; others round half up to the same spot.
  for (auto [x, y] : {std::pair{3.0, 2.0}, {2.5, 1.5}, {3.49, 2.2}}) {
    Fill(fb, kBack);
    canvas.DrawImage(*img, x, y);
    for (int py = 0; py < fb.Height(); ++py)
      for (int px = 0; px < fb.Width(); ++px) {
        const bool inside = px >= 3 && px < 8 && py >= 2 && py < 6;
        ASSERT_EQ(fb.Pixel(px, py), inside ? img->Pixel(px - 3, py - 2) : kBack)
            << "drawn at " << x << "," << y << " pixel " << px << "," << py;
      }
  }
}

// Each rectangle covers round(x) to round(x + w*sx). For example, 1.5,2.4 with size 3 x 2 covers x
// 2..5 and y 2..4, which is 6 pixels. The scaled case covers 1+2*2 = 5 by 1+2*3 = 7, so 4*6 = 24.
// Off-buffer parts are cut: -3..2 becomes 0..2, and 30..40 becomes 30..32.
TEST_F(DrawCanvasTest, RectanglesCoverRoundedStartToRoundedEnd) {
  struct Case {
    double x, y, w, h, sx, sy;
    Bounds expected;  // only x0..y1 used; count = area
  } cases[] = {
      {1, 2, 3, 4, 1, 1, {1, 2, 4, 6, 12}},
      {1.5, 2.4, 3, 2, 1, 1, {2, 2, 5, 4, 6}},
      {0.3, 0.3, 0.4, 0.4, 1, 1, {0, 0, 1, 1, 1}},
      {1, 1, 2, 2, 2, 3, {1, 1, 5, 7, 24}},   // the size scales, the position does not
      {-3, -3, 5, 5, 1, 1, {0, 0, 2, 2, 4}},  // partly off the buffer
      {30, 20, 10, 10, 1, 1, {30, 20, 32, 24, 8}},
  };
  for (const Case& c : cases) {
    Fill(fb, kBack);
    canvas.SetScale(c.sx, c.sy);
    canvas.DrawRect(c.x, c.y, c.w, c.h);
    const Bounds b = Changed(fb, kBack);
    EXPECT_EQ(b.x0, c.expected.x0) << c.x << "," << c.y;
    EXPECT_EQ(b.y0, c.expected.y0) << c.x << "," << c.y;
    EXPECT_EQ(b.x1, c.expected.x1) << c.x << "," << c.y;
    EXPECT_EQ(b.y1, c.expected.y1) << c.x << "," << c.y;
    EXPECT_EQ(b.count, c.expected.count) << c.x << "," << c.y;
  }
}

TEST_F(DrawCanvasTest, TouchingRectanglesNeitherOverlapNorLeaveGaps) {
  canvas.SetBlend(Blend::Alpha);
  canvas.SetAlpha(0.5);
  canvas.SetColor(255, 255, 255);
  Fill(fb, Rgba{0, 0, 0, 255});
  // Rectangle i spans round(0.7+2.5i) to round(3.2+2.5i). For example, 1..3 then 3..6. Each shared
  // edge goes to exactly one side, so a pixel covered twice would read 191 and a gap would read 0.
  for (int i = 0; i < 10; ++i) canvas.DrawRect(0.7 + i * 2.5, 1, 2.5, 1);
  // Every pixel from round(0.7) to round(25.7) got exactly one half-white layer.
  for (int x = 0; x < fb.Width(); ++x) EXPECT_EQ(fb.Pixel(x, 1).r, (x >= 1 && x < 26) ? 128 : 0) << x;
}

TEST_F(DrawCanvasTest, StripFramesAreDrawnFromTheirOwnCells) {
  // 2 x 2 frames of 2 x 2 pixels, one colour each: frame 2 is bottom-left.
  const Rgba colours[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {9, 9, 9, 255}};
  // Frame index is (y/2)*2 + x/2, so frames run left to right and then down. Each 2 x 2 cell holds
  // one colour.
  std::vector<Rgba> px(16);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) px[y * 4 + x] = colours[(y / 2) * 2 + x / 2];
  auto img = Image::FromPixels(4, 4, px);
  img->SetFrames(2, 2);
  ASSERT_EQ(img->FrameCount(), 4);
  for (int frame = 0; frame < 4; ++frame) {
    Fill(fb, kBack);
    canvas.DrawImage(*img, 5, 6, frame);
    const Bounds b = Changed(fb, kBack);
    EXPECT_EQ(b.count, 4);
    EXPECT_EQ(b.x0, 5);
    EXPECT_EQ(b.y0, 6);
    // Pixel (6,7) lies inside the 2 x 2 frame drawn at 5,6, so it must show that frame's colour.
    EXPECT_EQ(fb.Pixel(6, 7), colours[frame]);
  }
  Fill(fb, kBack);
  // Frame 4 is past the last frame and -1 is negative. Frame 7 is out of range for the
  // sub-rectangle too. All three must draw nothing.
  canvas.DrawImage(*img, 5, 6, 4);
  canvas.DrawImage(*img, 5, 6, -1);
  canvas.DrawSubImageRect(*img, 5, 6, 2, 2, 0, 0, 2, 2, 7);
  EXPECT_TRUE(Changed(fb, kBack).Empty());
}

TEST_F(DrawCanvasTest, ScaledImageCoversScaledSizeFromItsDrawingPoint) {
  const Rgba c{200, 100, 50, 255};
  struct Case {
    int w, h;
    double sx, sy;
    int x1, y1;
  } cases[] = {{4, 3, 2.5, 2, 11, 7}, {8, 8, 0.5, 0.5, 5, 5}, {3, 3, 1.0, 3.0, 4, 10}};
  for (const Case& k : cases) {
    Fill(fb, kBack);
    canvas.SetScale(k.sx, k.sy);
    canvas.DrawImage(*Uniform(k.w, k.h, c), 1, 1);
    const Bounds b = Changed(fb, kBack);
    EXPECT_EQ(b.x0, 1);
    EXPECT_EQ(b.y0, 1);
    EXPECT_EQ(b.x1, k.x1) << k.sx;
    EXPECT_EQ(b.y1, k.y1) << k.sy;
    EXPECT_EQ(b.count, (k.x1 - 1) * (k.y1 - 1));
    for (int y = b.y0; y < b.y1; ++y)
      for (int x = b.x0; x < b.x1; ++x) ASSERT_EQ(fb.Pixel(x, y), c) << "filtering must keep a flat colour";
  }
}

// Two source pixels, black and white, stretched to 8. Each target centre maps back to source x =
// (x+0.5)/4 - 0.5, clamped to the edge pixels. For example, x=2 maps to 0.125, giving 255*0.125 =
// 31.9, which becomes 32. x=4 maps to 0.625, giving 159. x=0, 1, 6 and 7 fall outside the two
// centres and stay flat.
TEST_F(DrawCanvasTest, UpscalingFiltersBilinearlyBetweenPixelCentres) {
  auto img = Image::FromPixels(2, 1, {Rgba{0, 0, 0, 255}, Rgba{255, 255, 255, 255}});
  canvas.SetScale(4, 1);
  canvas.DrawImage(*img, 0, 0);
  const int expected[8] = {0, 0, 32, 96, 159, 223, 255, 255};
  for (int x = 0; x < 8; ++x) EXPECT_EQ(fb.Pixel(x, 0).r, expected[x]) << x;
  EXPECT_EQ(fb.Pixel(8, 0), kBack);
}

// The transparent neighbour must add no green at any pixel. Red must still fade somewhere between
// its full left edge and zero at the right end.
TEST_F(DrawCanvasTest, FilteringDoesNotBleedColourOfTransparentPixels) {
  // The transparent neighbour is pure green; straight interpolation would tint
  // the edge green, premultiplied interpolation only fades the red.
  auto img = Image::FromPixels(2, 1, {Rgba{255, 0, 0, 255}, Rgba{0, 255, 0, 0}});
  Fill(fb, Rgba{0, 0, 0, 255});
  canvas.SetScale(8, 2);
  canvas.DrawImage(*img, 0, 0);
  bool sawFade = false;
  for (int x = 0; x < 16; ++x) {
    const Rgba p = fb.Pixel(x, 0);
    EXPECT_EQ(p.g, 0) << x;
    sawFade |= p.r > 0 && p.r < 255;
  }
  EXPECT_TRUE(sawFade);
  EXPECT_EQ(fb.Pixel(0, 0).r, 255);
  EXPECT_EQ(fb.Pixel(15, 0).r, 0);
}

TEST_F(DrawCanvasTest, SubImageRectMapsItsSourceOntoTheTarget) {
  // Quadrants of 2 x 2 pixels: red, green / blue, grey.
  const Rgba q[4] = {{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {90, 90, 90, 255}};
  std::vector<Rgba> px(16);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) px[y * 4 + x] = q[(y / 2) * 2 + x / 2];
  auto img = Image::FromPixels(4, 4, px);

  // Each quadrant stretched threefold: flat, no bleeding from its neighbours.
  Bounds b;
  for (int k = 0; k < 4; ++k) {
    Fill(fb, kBack);
    // Quadrant k starts at source (2*(k%2), 2*(k/2)) and is stretched from 2 x 2 to 6 x 6.
    // Sampling stays inside the requested source, so every target pixel keeps exactly that
    // quadrant's colour.
    canvas.DrawSubImageRect(*img, 10, 10, 6, 6, 2 * (k % 2), 2 * (k / 2), 2, 2);
    b = Changed(fb, kBack);
    EXPECT_EQ(b.x0, 10);
    EXPECT_EQ(b.y0, 10);
    EXPECT_EQ(b.x1, 16);
    EXPECT_EQ(b.y1, 16);
    for (int y = 10; y < 16; ++y)
      for (int x = 10; x < 16; ++x) ASSERT_EQ(fb.Pixel(x, y), q[k]) << "quadrant " << k;
  }

  // 1:1 from the middle of the picture: an exact copy.
  Fill(fb, kBack);
  // A source at (1,1) of size 2 x 2 straddles all four quadrants. At 1:1, each target pixel must
  // be one of them, in place.
  canvas.DrawSubImageRect(*img, 0, 0, 2, 2, 1, 1, 2, 2);
  EXPECT_EQ(fb.Pixel(0, 0), q[0]);
  EXPECT_EQ(fb.Pixel(1, 0), q[1]);
  EXPECT_EQ(fb.Pixel(0, 1), q[2]);
  EXPECT_EQ(fb.Pixel(1, 1), q[3]);
  EXPECT_EQ(Changed(fb, kBack).count, 4);

  // A source reaching left of the picture: only the part inside is drawn, in place.
  Fill(fb, kBack);
  // Source x -2..2 is half outside the picture. Its inside half, source 0..2, maps to target 20+2
  // = 22 up to 24, still at 1:1, so pixel 22 shows red.
  canvas.DrawSubImageRect(*img, 20, 5, 4, 2, -2, 0, 4, 2);
  b = Changed(fb, kBack);
  EXPECT_EQ(b.x0, 22);
  EXPECT_EQ(b.x1, 24);
  EXPECT_EQ(fb.Pixel(22, 5), q[0]);

  // The scale sizes the target rectangle.
  Fill(fb, kBack);
  canvas.SetScale(2, 1);
  // The canvas scale multiplies the target size: 3 x 2 becomes 6 x 2. The source is the bottom row
  // of quadrants, so the left end shows blue and the right end grey.
  canvas.DrawSubImageRect(*img, 3, 3, 3, 2, 0, 2, 4, 2);
  b = Changed(fb, kBack);
  EXPECT_EQ(b.x1 - b.x0, 6);
  EXPECT_EQ(b.y1 - b.y0, 2);
  EXPECT_EQ(fb.Pixel(3, 3), q[2]);
  EXPECT_EQ(fb.Pixel(8, 4), q[3]);
}

TEST_F(DrawCanvasTest, SubImageRectNeverSamplesTheNeighbouringFrame) {
  std::vector<Rgba> px(8);
  // Columns 0 and 1 are red and columns 2 and 3 are blue. With 2 x 2 frames, frame 0 is entirely
  // red.
  for (int i = 0; i < 8; ++i) px[i] = (i % 4) < 2 ? Rgba{255, 0, 0, 255} : Rgba{0, 0, 255, 255};
  auto img = Image::FromPixels(4, 2, px);
  img->SetFrames(2, 2);
  // The source asks for 3 columns but frame 0 has only 2. The third column is not read from frame
  // 1. Instead, the 2 existing columns take 2/3 of the 9-pixel width, which is 6.
  canvas.DrawSubImageRect(*img, 0, 0, 9, 5, 0, 0, 3, 2, 0);  // asks for a column beyond frame 0
  const Bounds b = Changed(fb, kBack);
  EXPECT_EQ(b.x1, 6);  // the 2 existing columns of 3 take 2/3 of the width
  for (int y = b.y0; y < b.y1; ++y)
    for (int x = b.x0; x < b.x1; ++x) ASSERT_EQ(fb.Pixel(x, y), (Rgba{255, 0, 0, 255}));
}

TEST_F(DrawCanvasTest, OvalIsTheFilledEllipseInscribedInItsRectangle) {
  SetUpBuffer(40, 30);
  // A 20 x 10 oval centred at (20,15). The middle row reaches x 10 and 29, the middle column
  // reaches y 10 and 19, and the corners stay background. The area must be near pi*10*5, about
  // 157.
  canvas.DrawOval(10, 10, 20, 10);
  const Rgba in{255, 255, 255, 255};
  EXPECT_EQ(fb.Pixel(20, 15), in);
  EXPECT_EQ(fb.Pixel(10, 15), in);  // the middle rows reach both sides
  EXPECT_EQ(fb.Pixel(29, 14), in);
  EXPECT_EQ(fb.Pixel(20, 10), in);  // and the middle columns top and bottom
  EXPECT_EQ(fb.Pixel(19, 19), in);
  for (auto [x, y] : {std::pair{10, 10}, {29, 10}, {10, 19}, {29, 19}, {12, 11}, {9, 15}, {30, 15}, {20, 9}, {20, 20}})
    EXPECT_EQ(fb.Pixel(x, y), kBack) << x << "," << y;
  const Bounds b = Changed(fb, kBack);
  EXPECT_NEAR(b.count, std::numbers::pi * 10 * 5, 10);
  // Mirror-symmetric about both axes of the rectangle.
  for (int y = 10; y < 20; ++y)
    for (int x = 10; x < 30; ++x) {
      // Column 39-x mirrors x about x = 20, and row 29-y mirrors y about y = 15, for every pixel
      // of the rectangle.
      ASSERT_EQ(fb.Pixel(x, y), fb.Pixel(39 - x, y)) << x << "," << y;
      ASSERT_EQ(fb.Pixel(x, y), fb.Pixel(x, 29 - y)) << x << "," << y;
    }

  Fill(fb, kBack);
  canvas.SetScale(2, 2);
  // At scale 2, a 5 x 5 oval at (1,1) spans 10 x 10, so its bounds end at 11.
  canvas.DrawOval(1, 1, 5, 5);
  const Bounds s = Changed(fb, kBack);
  EXPECT_EQ(s.x0, 1);
  EXPECT_EQ(s.y0, 1);
  EXPECT_EQ(s.x1, 11);
  EXPECT_EQ(s.y1, 11);
}

// ---------------------------------------------------------------------------
// Viewport, Cls and state

TEST_F(DrawCanvasTest, EveryDrawingIsClippedToTheViewport) {
  SetUpBuffer(40, 40);
  auto font = ImageFont::Load(ReadFile(kSansPath), 40, true);
  ASSERT_TRUE(font);
  auto img = Uniform(60, 60, Rgba{200, 10, 10, 255});
  const std::vector<std::pair<const char*, std::function<void()>>> ops = {
      {"Cls", [&] { canvas.Cls(); }},
      {"DrawRect", [&] { canvas.DrawRect(-5, -5, 60, 60); }},
      {"DrawOval", [&] { canvas.DrawOval(-20, -20, 80, 80); }},
      {"DrawImage", [&] { canvas.DrawImage(*img, -10, -10); }},
      {"DrawImage scaled",
       [&] {
         canvas.SetScale(1.7, 1.3);
         canvas.DrawImage(*img, -10, -10);
       }},
      {"DrawSubImageRect", [&] { canvas.DrawSubImageRect(*img, -3, -3, 50, 50, 5, 5, 20, 20); }},
      {"DrawText", [&] { canvas.DrawText("WWWWWWWW", -7, 0); }},
      {"DrawText scaled",
       [&] {
         canvas.SetScale(3, 3);
         canvas.DrawText("MM", -7, -30);
       }},
  };
  // For each operation, the state is reset and the font and Cls colour are set again before the
  // viewport. The Cls colour 1,2,3 differs from kBack, so Cls counts as a change. Each operation
  // must change something and stay within 11..24 by 7..16.
  const int vx = 11, vy = 7, vw = 13, vh = 9;
  for (const auto& [name, op] : ops) {
    Fill(fb, kBack);
    canvas.ResetState();
    canvas.SetFont(font);
    canvas.SetClsColor(1, 2, 3);
    canvas.SetViewport(vx, vy, vw, vh);
    op();
    const Bounds b = Changed(fb, kBack);
    EXPECT_FALSE(b.Empty()) << name;
    EXPECT_GE(b.x0, vx) << name;
    EXPECT_GE(b.y0, vy) << name;
    EXPECT_LE(b.x1, vx + vw) << name;
    EXPECT_LE(b.y1, vy + vh) << name;
  }
}

TEST_F(DrawCanvasTest, ViewportReachingPastTheBufferIsCutToIt) {
  // The viewport is cut to the buffer: x -100..900 becomes 0..32 and y 20..1020 becomes 20..24.
  canvas.SetViewport(-100, 20, 1000, 1000);
  canvas.DrawRect(-50, -50, 500, 500);
  const Bounds b = Changed(fb, kBack);
  EXPECT_EQ(b.x0, 0);
  EXPECT_EQ(b.y0, 20);
  EXPECT_EQ(b.x1, 32);
  EXPECT_EQ(b.y1, 24);
  // A viewport with negative width covers nothing, and even Cls must leave the buffer unchanged.
  canvas.SetViewport(5, 5, -3, 4);  // negative size: nothing
  Fill(fb, kBack);
  canvas.DrawRect(0, 0, 50, 50);
  canvas.Cls();
  EXPECT_TRUE(Changed(fb, kBack).Empty());
}

TEST_F(DrawCanvasTest, ClsFillsTheViewportOpaqueWhateverTheBlend) {
  canvas.SetBlend(Blend::Alpha);
  canvas.SetAlpha(0.2);
  canvas.SetColor(9, 9, 9);
  canvas.SetClsColor(44, 55, 88);
  canvas.SetViewport(2, 3, 4, 5);
  // Cls ignores blend, alpha and drawing colour. It fills the 4 x 5 viewport, 20 pixels, with the
  // opaque Cls colour.
  canvas.Cls();
  const Bounds b = Changed(fb, kBack);
  EXPECT_EQ(b.count, 20);
  EXPECT_EQ(b.x0, 2);
  EXPECT_EQ(b.y0, 3);
  EXPECT_EQ(fb.Pixel(4, 5), (Rgba{44, 55, 88, 255}));
}

TEST_F(DrawCanvasTest, ResetStateRestoresColourAlphaScaleViewportButKeepsBlendAndFont) {
  auto font = ImageFont::Load(ReadFile(kSansPath), 12, true);
  ASSERT_TRUE(font);
  canvas.SetFont(font);
  canvas.SetBlend(Blend::Mask);
  canvas.SetColor(1, 2, 3);
  canvas.SetAlpha(0.1);
  canvas.SetScale(3, 4);
  canvas.SetViewport(0, 0, 1, 1);
  // ResetState sets scale to 1, colour to white, alpha to 1 and the viewport to the whole buffer.
  // It keeps the font and the Mask blend.
  canvas.ResetState();
  EXPECT_EQ(canvas.ScaleX(), 1.0);
  EXPECT_EQ(canvas.ScaleY(), 1.0);
  EXPECT_EQ(canvas.Font(), font);
  // Mask is still on, so an image of alpha 127 (below half) is skipped. The full-size white
  // rectangle then shows the colour, alpha and viewport were reset.
  canvas.DrawImage(*Uniform(32, 24, Rgba{255, 255, 255, 127}), 0, 0);  // Mask still on: skipped
  EXPECT_TRUE(Changed(fb, kBack).Empty());
  canvas.DrawRect(0, 0, 32, 24);
  const Bounds b = Changed(fb, kBack);
  EXPECT_EQ(b.count, 32 * 24);
  EXPECT_EQ(fb.Pixel(31, 23), (Rgba{255, 255, 255, 255}));
}

TEST_F(DrawCanvasTest, TargetResetsTheViewportToTheNewBuffer) {
  canvas.SetViewport(0, 0, 2, 2);
  Framebuffer other(10, 10);
  // A new target replaces the old 2 x 2 viewport with the whole 10 x 10 buffer. Framebuffer starts
  // opaque black, so all 100 pixels change.
  canvas.Target(&other);
  canvas.DrawRect(0, 0, 10, 10);
  EXPECT_EQ(Changed(other, Rgba{0, 0, 0, 255}).count, 100);
  EXPECT_EQ(canvas.CurrentTarget(), &other);
}

// ---------------------------------------------------------------------------
// Robustness

TEST_F(DrawCanvasTest, InvalidArgumentsDrawNothing) {
  // Every operation below must leave the buffer untouched. Each one runs after ResetState and
  // SetFont, so only its own arguments can be at fault: NaN or infinite coordinates, negative or
  // zero sizes, a source outside the frame, zero, negative or NaN scale, NaN alpha, or no font.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  auto img = Distinct(4, 4);
  auto font = ImageFont::Load(ReadFile(kSansPath), 12, true);
  ASSERT_TRUE(font);
  canvas.SetFont(font);
  const std::vector<std::pair<const char*, std::function<void()>>> ops = {
      {"rect NaN", [&] { canvas.DrawRect(nan, 1, 5, 5); }},
      {"rect inf size", [&] { canvas.DrawRect(1, 1, inf, 5); }},
      {"rect negative size", [&] { canvas.DrawRect(10, 10, -5, 5); }},
      {"oval negative size", [&] { canvas.DrawOval(10, 10, 5, -5); }},
      {"oval NaN", [&] { canvas.DrawOval(1, 1, nan, 5); }},
      {"image NaN", [&] { canvas.DrawImage(*img, 1, nan); }},
      {"image far away", [&] { canvas.DrawImage(*img, 1e12, -1e15); }},
      {"image empty", [&] { canvas.DrawImage(Image(), 1, 1); }},
      {"sub negative source", [&] { canvas.DrawSubImageRect(*img, 1, 1, 4, 4, 0, 0, -2, 2); }},
      {"sub zero target", [&] { canvas.DrawSubImageRect(*img, 1, 1, 0, 4, 0, 0, 2, 2); }},
      {"sub outside frame", [&] { canvas.DrawSubImageRect(*img, 1, 1, 4, 4, 10, 10, 2, 2); }},
      {"sub NaN", [&] { canvas.DrawSubImageRect(*img, 1, 1, 4, 4, nan, 0, 2, 2); }},
      {"image zero scale",
       [&] {
         canvas.SetScale(0, 1);
         canvas.DrawImage(*img, 1, 1);
       }},
      {"image negative scale",
       [&] {
         canvas.SetScale(-1, -1);
         canvas.DrawImage(*img, 10, 10);
         canvas.DrawRect(10, 10, 4, 4);
       }},
      {"image NaN scale",
       [&] {
         canvas.SetScale(nan, 1);
         canvas.DrawImage(*img, 1, 1);
         canvas.DrawText("Hello", 1, 1);
         canvas.DrawOval(1, 1, 5, 5);
       }},
      {"text NaN", [&] { canvas.DrawText("Hello", nan, 1); }},
      {"text no font",
       [&] {
         canvas.SetFont(nullptr);
         canvas.DrawText("Hello", 1, 1);
         // Without a font, text measures as zero in both directions.
         EXPECT_EQ(canvas.TextWidth("Hello"), 0);
         EXPECT_EQ(canvas.TextHeight("Hello"), 0);
       }},
      {"NaN alpha",
       [&] {
         canvas.SetAlpha(nan);
         canvas.DrawRect(1, 1, 5, 5);
       }},
  };
  for (const auto& [name, op] : ops) {
    Fill(fb, kBack);
    canvas.ResetState();
    canvas.SetFont(font);
    op();
    EXPECT_TRUE(Changed(fb, kBack).Empty()) << name;
  }
}

TEST_F(DrawCanvasTest, HugeShapesAndScalesAreClippedNotOverflowed) {
  auto img = Distinct(3, 3);
  // The rectangle is clipped to the buffer and covers each of its 32*24 pixels once.
  canvas.DrawRect(-1e300, -1e300, 1e301, 1e301);
  EXPECT_EQ(Changed(fb, kBack).count, 32 * 24);
  Fill(fb, kBack);
  // The oval's rectangle is centred on pixel (16,12), so that pixel lies inside the oval and turns
  // white.
  canvas.DrawOval(-1e9, -1e9, 2e9 + 32, 2e9 + 24);
  EXPECT_EQ(fb.Pixel(16, 12), (Rgba{255, 255, 255, 255}));
  Fill(fb, kBack);
  // At scale 1e9, source pixel (0,0) alone covers the whole buffer, so even the far corner shows
  // it. The calls that follow have no expectation and must simply return.
  canvas.SetScale(1e9, 1e9);
  canvas.DrawImage(*img, 0, 0);
  EXPECT_EQ(fb.Pixel(31, 23), img->Pixel(0, 0));
  canvas.DrawSubImageRect(*img, -1e20, -1e20, 1e20, 1e20, 0, 0, 3, 3);
  canvas.SetScale(1e-9, 1e-9);
  canvas.DrawImage(*img, 5, 5);
}

TEST(DrawNoTargetTest, DrawsNothingAndDoesNotCrash) {
  Canvas2D canvas;
  auto img = Distinct(2, 2);
  // With no target, every call returns without drawing. A zero-sized buffer as target also draws
  // nothing and keeps width 0.
  canvas.Cls();
  canvas.DrawRect(0, 0, 10, 10);
  canvas.DrawOval(0, 0, 10, 10);
  canvas.DrawImage(*img, 0, 0);
  canvas.DrawSubImageRect(*img, 0, 0, 5, 5, 0, 0, 1, 1);
  canvas.DrawText("x", 0, 0);
  EXPECT_EQ(canvas.CurrentTarget(), nullptr);
  Framebuffer empty;
  canvas.Target(&empty);
  canvas.Cls();
  canvas.DrawRect(0, 0, 10, 10);
  EXPECT_EQ(empty.Width(), 0);
}

TEST_F(DrawCanvasTest, ShrinkingTheBufferUnderAViewportStaysInBounds) {
  canvas.SetViewport(0, 0, 32, 24);
  // The viewport still says 32 x 24 but the buffer is now 4 x 3. Drawing must be cut to the
  // buffer's 12 pixels.
  fb.Resize(4, 3);
  Fill(fb, kBack);
  canvas.DrawRect(0, 0, 100, 100);
  EXPECT_EQ(Changed(fb, kBack).count, 12);
}

// ---------------------------------------------------------------------------
// PNG decoding

std::string EncodePng(int w, int h, std::uint32_t format, const std::vector<std::uint8_t>& pixels) {
  // The simplified libpng writer needs a zeroed png_image with its version set. The first call,
  // with a null buffer, only reports the size needed, and the second writes into it. A row stride
  // of 0 means packed rows. Either failure gives an empty string.
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(w);
  png.height = static_cast<png_uint_32>(h);
  png.format = format;
  png_alloc_size_t size = 0;
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr)) return {};
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, pixels.data(), 0, nullptr)) return {};
  out.resize(size);
  return out;
}

// Includes half and fully transparent pixels, for example {0,0,255,0}. Decoding must return even a
// zero-alpha pixel's colour unchanged.
const std::vector<std::uint8_t> kRgbaPixels = {255, 0, 0, 255, 0,   255, 0,   128, 0,  0,  255, 0,  // row 0
                                               1,   2, 3, 4,   250, 251, 252, 253, 77, 88, 99,  255};

TEST(DrawPngTest, DecodesRgbaPixelsExactly) {
  const std::string bytes = EncodePng(3, 2, PNG_FORMAT_RGBA, kRgbaPixels);
  ASSERT_FALSE(bytes.empty());
  auto img = Image::DecodePng(bytes);
  ASSERT_TRUE(img);
  EXPECT_EQ(img->Width(), 3);
  EXPECT_EQ(img->Height(), 2);
  EXPECT_EQ(img->FrameCount(), 1);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) {
      const std::uint8_t* p = &kRgbaPixels[(y * 3 + x) * 4];
      EXPECT_EQ(img->Pixel(x, y), (Rgba{p[0], p[1], p[2], p[3]})) << x << "," << y;
    }
}

TEST(DrawPngTest, GreyAndRgbPicturesBecomeOpaqueRgba) {
  // A grey value of 200 expands to equal RGB with opaque alpha.
  auto grey = Image::DecodePng(EncodePng(2, 1, PNG_FORMAT_GRAY, {0, 200}));
  ASSERT_TRUE(grey);
  EXPECT_EQ(grey->Pixel(1, 0), (Rgba{200, 200, 200, 255}));
  auto rgb = Image::DecodePng(EncodePng(1, 1, PNG_FORMAT_RGB, {10, 20, 30}));
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->Pixel(0, 0), (Rgba{10, 20, 30, 255}));
}

TEST(DrawPngTest, CorruptBytesGiveNullNeverACrash) {
  EXPECT_FALSE(Image::DecodePng(""));
  EXPECT_FALSE(Image::DecodePng("not a picture at all"));
  // The PNG signature alone, with no chunks, is refused.
  EXPECT_FALSE(Image::DecodePng(std::string("\x89PNG\r\n\x1a\n", 8)));
  const std::string good = EncodePng(3, 2, PNG_FORMAT_RGBA, kRgbaPixels);
  ASSERT_TRUE(Image::DecodePng(good));
  // Cut anywhere before the closing 12-byte IEND chunk, the pixels are incomplete.
  // Without IEND alone they are all there, and may be taken as they are.
  const std::size_t iend = good.size() - 12;
  ASSERT_EQ(good.substr(iend + 4, 4), "IEND");
  for (std::size_t n = 0; n < good.size(); ++n) {
    auto img = Image::DecodePng(std::string_view(good).substr(0, n));
    // Every prefix shorter than iend lacks pixel data and must give null. From iend on, a decoded
    // result must hold the last pixel intact.
    if (n < iend) {
      EXPECT_FALSE(img) << "cut at " << n;
    } else if (img) {
      EXPECT_EQ(img->Pixel(2, 1), (Rgba{77, 88, 99, 255}));
    }
  }

  // Garbled copies may decode (a flipped byte in an ancillary chunk is only a
  // warning) but must never yield an inconsistent picture.
  std::mt19937 rng(12345);
  int rejected = 0;
  for (int round = 0; round < 300; ++round) {
    std::string bad = good;
    const int flips = 1 + static_cast<int>(rng() % 4);
    for (int k = 0; k < flips; ++k) bad[rng() % bad.size()] = static_cast<char>(rng());
    auto img = Image::DecodePng(bad);
    if (!img) {
      ++rejected;
      continue;
    }
    EXPECT_GT(img->Width(), 0);
    EXPECT_GT(img->Height(), 0);
    EXPECT_LE(img->Width(), 16384);
    EXPECT_LE(img->Height(), 16384);
  }
  EXPECT_GT(rejected, 200);
}

std::uint32_t Crc32(const std::string& s) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : s) {
    crc ^= c;
    // 0u - (crc & 1) is all ones when the low bit is set and zero otherwise, so the reflected
    // polynomial 0xEDB88320 is XORed only on odd bits, without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void PutBigEndian(std::string& s, std::size_t at, std::uint32_t v) {
  // Writes v most significant byte first, as PNG stores integers: bits 24..31 go into s[at].
  for (int k = 0; k < 4; ++k) s[at + k] = static_cast<char>(v >> (24 - 8 * k));
}

TEST(DrawPngTest, HeaderClaimingAHugePictureIsRefused) {
  std::string bytes = EncodePng(3, 2, PNG_FORMAT_RGBA, kRgbaPixels);
  // IHDR data starts after the signature (8), length (4) and type (4).
  PutBigEndian(bytes, 16, 60000);
  PutBigEndian(bytes, 20, 60000);
  PutBigEndian(bytes, 29, Crc32(bytes.substr(12, 17)));
  EXPECT_FALSE(Image::DecodePng(bytes));
}

// ---------------------------------------------------------------------------
// Fonts

class DrawFontTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The font files are read once for the whole suite, and each test loads its own fonts from
    // these bytes.
    sansBytes = ReadFile(kSansPath);
    digitBytes = ReadFile(kDigitPath);
  }
  static inline std::string sansBytes, digitBytes;
};

TEST_F(DrawFontTest, LoadsFromBytesAndRefusesBadInput) {
  ASSERT_FALSE(sansBytes.empty()) << kSansPath;
  ASSERT_FALSE(digitBytes.empty()) << kDigitPath;
  auto font = ImageFont::Load(sansBytes, 24, true);
  ASSERT_TRUE(font);
  EXPECT_EQ(font->PixelSize(), 24);
  EXPECT_FALSE(ImageFont::Load("", 24, true));
  EXPECT_FALSE(ImageFont::Load("garbage, not a font", 24, true));
  // A file cut to its first 100 bytes, a zero size and a negative size are all refused.
  EXPECT_FALSE(ImageFont::Load(sansBytes.substr(0, 100), 24, true));
  EXPECT_FALSE(ImageFont::Load(sansBytes, 0, true));
  EXPECT_FALSE(ImageFont::Load(sansBytes, -3, false));
}

TEST_F(DrawFontTest, DamagedFontBytesNeverCrash) {
  // A damaged font either fails to load or loads and measures and draws
  // without touching memory outside its glyphs.
  std::mt19937 rng(777);
  Framebuffer fb(120, 90);
  Canvas2D canvas;
  canvas.Target(&fb);
  int loaded = 0;
  for (int round = 0; round < 40; ++round) {
    // Every fourth round the font is cut to a random length. Then 8 random bytes are overwritten,
    // and smoothing alternates between rounds.
    std::string bad = digitBytes.substr(0, round % 4 == 0 ? rng() % digitBytes.size() : digitBytes.size());
    for (int k = 0; k < 8; ++k) bad[rng() % bad.size()] = static_cast<char>(rng());
    auto font = ImageFont::Load(bad, 40, round % 2 == 0);
    if (!font) continue;
    ++loaded;
    canvas.SetFont(font);
    EXPECT_GE(canvas.TextWidth("0123456789"), 0);
    canvas.DrawText("0123456789 -.", 3, 3);
    canvas.SetScale(1.5, 0.5);
    canvas.DrawText("8.8:", 3, 3);
    canvas.ResetState();
  }
  EXPECT_GT(loaded, 10);  // most damage leaves a loadable font, so the drawing above really ran
}

TEST_F(DrawFontTest, FontKeepsItsOwnCopyOfTheBytes) {
  std::string bytes = sansBytes;
  auto font = ImageFont::Load(bytes, 24, true);
  ASSERT_TRUE(font);
  const int before = font->TextWidth("Keep");
  // The caller's bytes are wiped and freed. Widths must still add up, and glyphs never measured
  // before, such as Z and q, must still come from the font's own copy.
  std::fill(bytes.begin(), bytes.end(), '\0');
  bytes.clear();
  bytes.shrink_to_fit();
  EXPECT_EQ(font->TextWidth("Keep going"), before + font->TextWidth(" going"));
  EXPECT_GT(font->TextWidth("Zq"), 0);  // glyphs not yet rendered still come from the font
}

TEST_F(DrawFontTest, WidthGrowsWithTheTextAndAddsUpAdvances) {
  for (bool smooth : {true, false}) {
    auto font = ImageFont::Load(sansBytes, 24, smooth);
    ASSERT_TRUE(font);
    EXPECT_EQ(font->TextWidth(""), 0);
    const int a = font->TextWidth("A"), ab = font->TextWidth("AB"), abc = font->TextWidth("ABC");
    EXPECT_GT(a, 5);
    EXPECT_LT(a, 24);
    EXPECT_LT(a, ab);
    EXPECT_LT(ab, abc);
    // Widths are the sum of each glyph's advance. Four As are exactly four times one A, and two
    // pieces measured apart add up to the whole.
    EXPECT_EQ(font->TextWidth("AAAA"), 4 * a);
    EXPECT_EQ(font->TextWidth("Hello World"), font->TextWidth("Hello") + font->TextWidth(" World"));
    EXPECT_LT(font->TextWidth("iiii"), font->TextWidth("WWWW"));
  }
  auto big = ImageFont::Load(sansBytes, 48, true);
  auto small = ImageFont::Load(sansBytes, 12, true);
  // A 48-pixel font must measure more than three times the width of a 12-pixel one.
  EXPECT_GT(big->TextWidth("Interval"), 3 * small->TextWidth("Interval"));
}

TEST_F(DrawFontTest, HeightIsTheLineHeightForEveryText) {
  for (auto [bytes, size] : {std::pair{&sansBytes, 24}, {&sansBytes, 18}, {&digitBytes, 70}}) {
    // The digit font is loaded unsmoothed at 70. Height is the font's line height, between 0.9 and
    // 1.5 times the pixel size, and it is the same for the empty string, descenders and accents.
    auto font = ImageFont::Load(*bytes, size, size != 70);
    ASSERT_TRUE(font);
    const int h = font->TextHeight("T");
    EXPECT_GE(h, size * 9 / 10) << size;
    EXPECT_LE(h, size * 3 / 2) << size;
    for (const char* text : {"", "g", "Ä", "Hello, World", "888"}) EXPECT_EQ(font->TextHeight(text), h) << text;
  }
}

TEST_F(DrawFontTest, MalformedUtf8StandsInAsReplacementCharacters) {
  auto font = ImageFont::Load(sansBytes, 24, true);
  ASSERT_TRUE(font);
  // Width of one U+FFFD. The cases expect one replacement per byte of an ill-formed sequence. For
  // example, a surrogate's three bytes count 3, while a lone lead byte counts 1.
  const int repl = font->TextWidth("\xEF\xBF\xBD");
  ASSERT_GT(repl, 0);
  struct Case {
    std::string text;
    int replacements;
  } cases[] = {
      {"\xFF", 1},
      {"\xFF\xFE", 2},
      {"\xC3", 1},              // cut two-byte form
      {"\xE2\x82", 2},          // cut three-byte form
      {"\xC0\xAF", 2},          // overlong
      {"\xED\xA0\x80", 3},      // surrogate
      {"\xF4\x90\x80\x80", 4},  // above U+10FFFF
      {"\x80", 1},              // stray continuation
  };
  for (const Case& c : cases) EXPECT_EQ(font->TextWidth(c.text), c.replacements * repl) << c.replacements;
  // A well-formed two-byte letter is one glyph, not two replacements.
  const int umlaut = font->TextWidth("\xC3\xA4");
  EXPECT_GT(umlaut, 0);
  EXPECT_NE(umlaut, 2 * repl);
  EXPECT_EQ(font->TextWidth("a\xC3\xA4"), font->TextWidth("a") + umlaut);
  // Control characters take no room.
  EXPECT_EQ(font->TextWidth("A\nB\tC\r"), font->TextWidth("ABC"));

  Framebuffer fb(50, 30);
  Canvas2D canvas;
  canvas.Target(&fb);
  canvas.SetFont(font);
  // A four-byte form cut after two bytes, and text with an embedded NUL, are drawn only to show
  // they do not crash.
  canvas.DrawText("\xF0\x9F", 0, 0);
  canvas.DrawText(std::string("\0\xE2\x82\xAC", 4), 0, 0);
}

struct TextCase {
  const char* name;
  const char* path;
  int size;
  bool smooth;
  const char* text;
};

class DrawTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(DrawTextTest, DrawnTextLiesWithinItsWidthAndHeight) {
  const TextCase& c = GetParam();
  auto font = ImageFont::Load(ReadFile(c.path), c.size, c.smooth);
  ASSERT_TRUE(font);
  Framebuffer fb(700, 200);
  Canvas2D canvas;
  canvas.Target(&fb);
  canvas.SetFont(font);
  canvas.SetClsColor(0, 0, 0);
  canvas.Cls();
  canvas.SetColor(255, 0, 0);
  // Text drawn at (40,30) must fit in the box given by TextWidth and TextHeight from that point.
  // It must also span more than 3/4 of the width and half of the height.
  const int x = 40, y = 30, w = canvas.TextWidth(c.text), h = canvas.TextHeight(c.text);
  canvas.DrawText(c.text, x, y);
  const Bounds b = Changed(fb, Rgba{0, 0, 0, 255});
  ASSERT_FALSE(b.Empty());
  EXPECT_GE(b.x0, x);
  EXPECT_GE(b.y0, y);
  EXPECT_LE(b.x1, x + w);
  EXPECT_LE(b.y1, y + h);
  EXPECT_GT(b.x1 - b.x0, w * 3 / 4);  // the text really spans its width
  EXPECT_GT(b.y1 - b.y0, h / 2);

  // Unsmoothed text has only fully lit or untouched pixels; smoothed text has edges between.
  int partial = 0;
  for (int py = b.y0; py < b.y1; ++py)
    for (int px = b.x0; px < b.x1; ++px) {
      const Rgba p = fb.Pixel(px, py);
      // Red text on black leaves green at 0 everywhere.
      EXPECT_EQ(p.g, 0);
      if (p.r != 0 && p.r != 255) ++partial;
    }
  if (c.smooth) {
    EXPECT_GT(partial, 0);
  } else {
    EXPECT_EQ(partial, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Fonts, DrawTextTest,
                         ::testing::Values(TextCase{"SansSmooth", kSansPath, 24, true, "Hello, World (17)"},
                                           TextCase{"SansSmall", kSansPath, 18, true, "Which interval was played?"},
                                           TextCase{"SansMono", kSansPath, 24, false, "Hello, World (17)"},
                                           TextCase{"DigitsMono", kDigitPath, 70, false, "888"},
                                           TextCase{"DigitsSmooth", kDigitPath, 70, true, "305"}),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

TEST_F(DrawFontTest, BaselineSitsAtTheSameHeightForEveryGlyph) {
  auto font = ImageFont::Load(sansBytes, 24, true);
  Framebuffer fb(200, 60);
  Canvas2D canvas;
  canvas.Target(&fb);
  canvas.SetFont(font);
  const auto bottomOf = [&](const char* text, int y) {
    Fill(fb, Rgba{0, 0, 0, 255});
    canvas.DrawText(text, 10, y);
    return Changed(fb, Rgba{0, 0, 0, 255});
  };
  // The y argument is the top of the line box, so moving y by 7 moves the glyph by exactly 7
  // pixels with the same pixel count.
  const Bounds h = bottomOf("H", 10), x = bottomOf("x", 10), g = bottomOf("g", 10), h2 = bottomOf("H", 17);
  EXPECT_EQ(h.y1, x.y1);  // letters without descenders end on the baseline
  EXPECT_GT(g.y1, h.y1);  // descenders go below it
  EXPECT_LT(x.y0, h.y1);
  EXPECT_GT(x.y0, h.y0);  // lower case is shorter than capitals
  EXPECT_EQ(h2.y0, h.y0 + 7);
  EXPECT_EQ(h2.count, h.count);
}

TEST_F(DrawFontTest, TextObeysAlphaBlendAndScale) {
  auto font = ImageFont::Load(sansBytes, 24, true);
  Framebuffer fb(300, 120);
  Canvas2D canvas;
  canvas.Target(&fb);
  canvas.SetFont(font);
  const Rgba black{0, 0, 0, 255};
  Fill(fb, black);

  // At alpha 0 no pixel changes. At alpha 0.5, full coverage gives at most 255*0.5, which rounds
  // to 128.
  canvas.SetAlpha(0.0);
  canvas.DrawText("Hidden", 5, 5);
  EXPECT_TRUE(Changed(fb, black).Empty());

  // Half alpha: no pixel brighter than half white.
  canvas.SetAlpha(0.5);
  canvas.DrawText("Half", 5, 5);
  const Bounds half = Changed(fb, black);
  ASSERT_FALSE(half.Empty());
  for (int y = half.y0; y < half.y1; ++y)
    for (int x = half.x0; x < half.x1; ++x) ASSERT_LE(fb.Pixel(x, y).r, 128);

  // Solid (and Mask) write the colour where the glyph covers at least half.
  Fill(fb, black);
  canvas.SetAlpha(0.3);
  // Solid ignores alpha 0.3, so each pixel is either left black or set to the full colour.
  canvas.SetBlend(Blend::Solid);
  canvas.SetColor(10, 200, 30);
  canvas.DrawText("Solid", 5, 5);
  const Bounds solid = Changed(fb, black);
  ASSERT_FALSE(solid.Empty());
  for (int y = solid.y0; y < solid.y1; ++y)
    for (int x = solid.x0; x < solid.x1; ++x) {
      const Rgba p = fb.Pixel(x, y);
      ASSERT_TRUE(p == black || p == (Rgba{10, 200, 30, 255}));
    }

  // Scale 2: twice the size, still growing from the drawing point.
  canvas.SetBlend(Blend::Alpha);
  canvas.SetAlpha(1.0);
  canvas.SetColor(255, 255, 255);
  Fill(fb, black);
  canvas.DrawText("Big", 10, 10);
  const Bounds one = Changed(fb, black);
  Fill(fb, black);
  canvas.SetScale(2, 2);
  canvas.DrawText("Big", 10, 10);
  const Bounds two = Changed(fb, black);
  // Measurements are taken at scale 2. The scaled text must fit within twice those from (10,10),
  // and its drawn extent must be about twice the unscaled one, within 3 pixels.
  const int w = canvas.TextWidth("Big"), h = canvas.TextHeight("Big");
  EXPECT_GE(two.x0, 10);
  EXPECT_GE(two.y0, 10);
  EXPECT_LE(two.x1, 10 + 2 * w);
  EXPECT_LE(two.y1, 10 + 2 * h);
  EXPECT_NEAR(two.x1 - two.x0, 2 * (one.x1 - one.x0), 3);
  EXPECT_NEAR(two.y1 - two.y0, 2 * (one.y1 - one.y0), 3);
}

}  // namespace
}  // namespace zelvio::draw

// SPDX-License-Identifier: GPL-3.0-or-later
// The seven-segment font of the statistics readouts, loaded and drawn the way
// the exercise screen does: 70 pixels, one-bit glyphs, text at (10, 1) in a
// box of digits x 32 + 23 by 64 pixels, the dark "888" under the value.
//
// Set ZELVIO_READOUT_PNG to a file name to get a picture of a lit readout.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/draw/draw.h"

namespace zelvio::draw {

namespace {

constexpr const char* kFontPath = ZELVIO_READOUT_FONT;
constexpr int kPixelSize = 70;
constexpr int kPitch = 32;  // box width per digit
constexpr int kBoxExtra = 23;
constexpr int kBoxHeight = 64;
constexpr int kTextX = 10, kTextY = 1;  // text position inside the box
// Room around the box, so ink that leaves it is still seen.
constexpr int kMargin = 20;

std::shared_ptr<ImageFont> LoadReadoutFont() {
  std::ifstream in(kFontPath, std::ios::binary);
  const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  return ImageFont::Load(bytes, kPixelSize, false);
}

// Which pixels a text lights when drawn as the value of a three-digit readout
// whose box has its top-left corner at (kMargin, kMargin).
class LitPixels {
 public:
  LitPixels(const std::shared_ptr<ImageFont>& font, const std::string& text)
      : fb_(3 * kPitch + kBoxExtra + 2 * kMargin, kBoxHeight + 2 * kMargin) {
    Canvas2D canvas;
    canvas.Target(&fb_);
    canvas.SetFont(font);
    canvas.SetColor(255, 255, 255);
    canvas.DrawText(text, kMargin + kTextX, kMargin + kTextY);
  }
  int Width() const { return fb_.Width(); }
  int Height() const { return fb_.Height(); }
  bool At(int x, int y) const { return fb_.Pixel(x, y).r >= 128; }
  int Count() const {
    int n = 0;
    for (int y = 0; y < Height(); ++y)
      for (int x = 0; x < Width(); ++x) n += At(x, y);
    return n;
  }

 private:
  Framebuffer fb_;
};

struct Box {
  int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;  // x1, y1 exclusive
};

Box InkBox(const LitPixels& lit) {
  Box b;
  for (int y = 0; y < lit.Height(); ++y)
    for (int x = 0; x < lit.Width(); ++x)
      if (lit.At(x, y)) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x + 1), b.y1 = std::max(b.y1, y + 1);
      }
  return b;
}

// Labels the 4-connected groups of lit pixels (1, 2, ...; 0 = dark) and
// returns how many there are. Segments must not touch, so each is one group.
int LabelGroups(const LitPixels& lit, std::vector<int>& labels) {
  const int w = lit.Width(), h = lit.Height();
  labels.assign(static_cast<std::size_t>(w) * h, 0);
  int groups = 0;
  std::vector<int> stack;
  for (int start = 0; start < w * h; ++start) {
    if (labels[start] != 0 || !lit.At(start % w, start / w)) continue;
    labels[start] = ++groups;
    stack.push_back(start);
    while (!stack.empty()) {
      const int p = stack.back();
      stack.pop_back();
      const int x = p % w, y = p / w;
      const int next[4][2] = {{x - 1, y}, {x + 1, y}, {x, y - 1}, {x, y + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[0] >= w || n[1] < 0 || n[1] >= h) continue;
        const int q = n[1] * w + n[0];
        if (labels[q] == 0 && lit.At(n[0], n[1])) {
          labels[q] = groups;
          stack.push_back(q);
        }
      }
    }
  }
  return groups;
}

struct Point {
  int x, y;
};

// The middle of each segment a..g (top, upper right, lower right, bottom,
// lower left, upper left, middle), found from the outline of a lit "8".
std::vector<Point> SegmentProbes(const Box& eight) {
  const int inset = (eight.x1 - eight.x0) / 9;  // about half a segment's thickness
  const int left = eight.x0 + inset, right = eight.x1 - 1 - inset;
  const int top = eight.y0 + inset, bottom = eight.y1 - 1 - inset;
  const int cx = (eight.x0 + eight.x1) / 2, cy = (eight.y0 + eight.y1) / 2;
  const int upper = (eight.y0 + cy) / 2, lower = (cy + eight.y1) / 2;
  return {{cx, top}, {right, upper}, {right, lower}, {cx, bottom}, {left, lower}, {left, upper}, {cx, cy}};
}

std::string LitSegments(const LitPixels& lit, const std::vector<Point>& probes) {
  std::string segments;
  for (std::size_t i = 0; i < probes.size(); ++i)
    if (lit.At(probes[i].x, probes[i].y)) segments += static_cast<char>('a' + i);
  return segments;
}

struct DigitCase {
  const char* text;
  const char* segments;
};

// The classic seven-segment forms.
const DigitCase kDigits[] = {
    {"0", "abcdef"}, {"1", "bc"},  {"2", "abdeg"},   {"3", "abcdg"},  {"4", "bcfg"}, {"5", "acdfg"},
    {"6", "acdefg"}, {"7", "abc"}, {"8", "abcdefg"}, {"9", "abcdfg"}, {"-", "g"},
};

class ReadoutFont : public ::testing::Test {
 protected:
  void SetUp() override {
    font_ = LoadReadoutFont();
    ASSERT_NE(font_, nullptr) << kFontPath;
  }
  std::shared_ptr<ImageFont> font_;
};

TEST_F(ReadoutFont, DigitsAndBlanksShareOneAdvanceThatFitsTheBoxPitch) {
  const int advance = font_->TextWidth("8");
  EXPECT_LE(advance, kPitch);
  EXPECT_GT(advance, 24);
  for (const char* text : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", " ", "!", "-"})
    EXPECT_EQ(font_->TextWidth(text), advance) << '"' << text << '"';
  EXPECT_EQ(font_->TextWidth("888"), 3 * advance);
  EXPECT_EQ(font_->TextWidth("      7"), 7 * advance);
  // The point and colon are narrow extras.
  EXPECT_GT(font_->TextWidth("."), 0);
  EXPECT_LT(font_->TextWidth("."), advance / 2);
  EXPECT_EQ(font_->TextWidth(":"), font_->TextWidth("."));

  EXPECT_GE(font_->TextHeight("8"), 56);
  EXPECT_LE(font_->TextHeight("8"), 66);
}

TEST_F(ReadoutFont, EightLightsSevenSeparateSegments) {
  const LitPixels eight(font_, "8");
  const Box ink = InkBox(eight);
  ASSERT_LT(ink.x0, ink.x1);
  EXPECT_GE(ink.y1 - ink.y0, 56);
  EXPECT_LE(ink.y1 - ink.y0, 60);

  std::vector<int> labels;
  EXPECT_EQ(LabelGroups(eight, labels), 7);
  std::set<int> probed;
  for (const Point& p : SegmentProbes(ink)) {
    EXPECT_TRUE(eight.At(p.x, p.y)) << p.x << "," << p.y;
    probed.insert(labels[static_cast<std::size_t>(p.y) * eight.Width() + p.x]);
  }
  // Each probe sits in a segment of its own.
  probed.erase(0);
  EXPECT_EQ(probed.size(), 7u);
}

TEST_F(ReadoutFont, EachDigitLightsItsSegmentsAndNothingOutsideTheEight) {
  const LitPixels eight(font_, "8");
  const std::vector<Point> probes = SegmentProbes(InkBox(eight));
  for (const DigitCase& c : kDigits) {
    SCOPED_TRACE(c.text);
    const LitPixels digit(font_, c.text);
    EXPECT_EQ(LitSegments(digit, probes), c.segments);
    std::vector<int> labels;
    EXPECT_EQ(LabelGroups(digit, labels), static_cast<int>(std::string(c.segments).size()));
    // The dark "8" behind must cover every lit pixel, or a lit digit would
    // show light where no segment is.
    int outside = 0;
    for (int y = 0; y < digit.Height(); ++y)
      for (int x = 0; x < digit.Width(); ++x) outside += digit.At(x, y) && !eight.At(x, y);
    EXPECT_EQ(outside, 0);
  }
}

TEST_F(ReadoutFont, BlanksLightNothing) {
  for (const char* text : {" ", "!", "   "}) EXPECT_EQ(LitPixels(font_, text).Count(), 0) << '"' << text << '"';
}

TEST_F(ReadoutFont, DarkDigitsStayInsideTheReadoutBox) {
  for (int digits : {2, 3}) {
    SCOPED_TRACE(digits);
    const LitPixels all(font_, std::string(digits, '8'));
    const Box ink = InkBox(all);
    EXPECT_GE(ink.x0, kMargin);
    EXPECT_LE(ink.x1, kMargin + digits * kPitch + kBoxExtra);
    EXPECT_GE(ink.y0, kMargin);
    EXPECT_LE(ink.y1, kMargin + kBoxHeight);
    // Roughly centred: the face shows about as much on the left as on the right.
    const int leftFace = ink.x0 - kMargin, rightFace = kMargin + digits * kPitch + kBoxExtra - ink.x1;
    EXPECT_LE(std::abs(leftFace - rightFace), 4) << leftFace << " vs " << rightFace;
  }
}

// A right-aligned value is blanks and digits; each digit must land exactly on
// its own place of the "888", as if drawn there alone.
TEST_F(ReadoutFont, RightAlignedValuesLineUpUnderTheDarkDigits) {
  const int advance = font_->TextWidth("8");
  for (const std::string value : {"  7", " 42", "234", "1 0", "  -"}) {
    SCOPED_TRACE(value);
    const LitPixels drawn(font_, value);
    Framebuffer expected(drawn.Width(), drawn.Height());
    Canvas2D canvas;
    canvas.Target(&expected);
    canvas.SetFont(font_);
    canvas.SetColor(255, 255, 255);
    for (std::size_t i = 0; i < value.size(); ++i)
      canvas.DrawText(value.substr(i, 1), kMargin + kTextX + static_cast<int>(i) * advance, kMargin + kTextY);
    int differ = 0;
    for (int y = 0; y < drawn.Height(); ++y)
      for (int x = 0; x < drawn.Width(); ++x) differ += drawn.At(x, y) != (expected.Pixel(x, y).r >= 128);
    EXPECT_EQ(differ, 0);
  }
}

// The whole readout as the screen paints it: dark red face, dim "888", bright
// value. One-bit glyphs leave only the three colours, and the bright pixels are
// exactly those of the value.
TEST_F(ReadoutFont, LitReadoutShowsOnlyFaceDimAndBrightSegments) {
  const Rgba face{66, 1, 1, 255}, dim{105, 0, 0, 255}, bright{255, 0, 0, 255};
  const int w = 3 * kPitch;
  Framebuffer fb(w + 25, 66);
  Canvas2D canvas;
  canvas.Target(&fb);
  canvas.SetColor(222, 222, 222);
  canvas.DrawRect(0, 0, w + 25, 66);
  canvas.SetColor(face.r, face.g, face.b);
  canvas.DrawRect(0, 0, w + kBoxExtra, kBoxHeight);
  canvas.SetFont(font_);
  canvas.SetColor(dim.r, dim.g, dim.b);
  canvas.DrawText("888", kTextX, kTextY);
  canvas.SetColor(bright.r, bright.g, bright.b);
  canvas.DrawText("234", kTextX, kTextY);

  if (const char* out = std::getenv("ZELVIO_READOUT_PNG")) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(fb.Width());
    image.height = static_cast<png_uint_32>(fb.Height());
    image.format = PNG_FORMAT_RGBA;
    EXPECT_TRUE(png_image_write_to_file(&image, out, 0, fb.Data(), 0, nullptr)) << out;
  }

  const LitPixels value(font_, "234");
  int brightCount = 0, dimCount = 0, misplaced = 0, strange = 0;
  for (int y = 0; y < kBoxHeight; ++y)
    for (int x = 0; x < w + kBoxExtra; ++x) {
      const Rgba p = fb.Pixel(x, y);
      const bool isBright = p == bright;
      brightCount += isBright;
      dimCount += p == dim;
      misplaced += isBright != value.At(x + kMargin, y + kMargin);
      strange += !(p == face || p == dim || isBright);
    }
  EXPECT_GT(brightCount, 0);
  EXPECT_GT(dimCount, 0);  // the segments 234 leaves unlit
  EXPECT_EQ(misplaced, 0);
  EXPECT_EQ(strange, 0);
}

}  // namespace

}  // namespace zelvio::draw

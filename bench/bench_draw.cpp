// SPDX-License-Identifier: GPL-3.0-or-later
// Figures for the drawing layer. The exercise screen redraws everything 20 times
// a second, so a whole frame should stay well below 3 ms of CPU.
#include <benchmark/benchmark.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/draw/draw.h"

namespace {

using zelvio::draw::Blend;
using zelvio::draw::Canvas2D;
using zelvio::draw::Framebuffer;
using zelvio::draw::Image;
using zelvio::draw::ImageFont;
using zelvio::draw::Rgba;

// Both fonts are read from fixed system paths, so these benchmarks only measure real text drawing
// when those font files are installed.
constexpr const char* kSansPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
constexpr const char* kDigitPath = "/usr/share/fonts/truetype/dseg/DSEG7Classic-Regular.ttf";

// Reads the whole file in binary mode; if the file cannot be opened, the iterator range is empty
// and the result is an empty string.
std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A picture like the keyboard: mostly opaque, with soft transparent edges and
// a band of half-transparent pixels, so all three per-pixel cases occur.
std::shared_ptr<Image> MakePicture(int w, int h) {
  // Pixels are stored row by row, and the size is computed in size_t so that w * h is not an int
  // product.
  std::vector<Rgba> px(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      // Distance to the nearest border. For example, x = 3 in a 616-wide picture with y = 100
      // gives edge 3 and alpha 96; edge 0 gives alpha 0, and edge 8 or more gives full opacity.
      const int edge = std::min({x, y, w - 1 - x, h - 1 - y});
      const std::uint8_t a = edge >= 8 ? 255 : static_cast<std::uint8_t>(edge * 32);
      // The colour channels wrap through the uint8_t cast (x = 40 gives red 280 - 256 = 24), and
      // the first four rows of every 40 get alpha 128 whatever their edge distance.
      px[static_cast<std::size_t>(y) * w + x] = Rgba{static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 3),
                                                     200, (y % 40 < 4) ? std::uint8_t{128} : a};
    }
  return Image::FromPixels(w, h, std::move(px));
}

// The members are built in declaration order, so the framebuffer exists before the constructor
// points the canvas at it; every benchmark starts with alpha blending into this 990 x 700 target.
struct Scene {
  Framebuffer fb{990, 700};
  Canvas2D canvas;
  std::shared_ptr<Image> keyboard = MakePicture(616, 198);
  std::shared_ptr<Image> shadow = MakePicture(700, 250);
  std::shared_ptr<Image> button = MakePicture(137, 38);
  std::shared_ptr<Image> smiley = MakePicture(128, 128);
  // The message and label fonts load the same file at 24 and 18 pixels.
  std::shared_ptr<ImageFont> message = ImageFont::Load(ReadFile(kSansPath), 24, true);
  std::shared_ptr<ImageFont> label = ImageFont::Load(ReadFile(kSansPath), 18, true);
  std::shared_ptr<ImageFont> digits = ImageFont::Load(ReadFile(kDigitPath), 70, false);
  Scene() {
    canvas.Target(&fb);
    canvas.SetBlend(Blend::Alpha);
  }
};

// Items are the framebuffer's pixels, so the rate reads as pixels cleared per second.
void BM_Cls990x700(benchmark::State& state) {
  Scene s;
  s.canvas.SetClsColor(44, 55, 88);
  for (auto _ : state) {
    s.canvas.Cls();
    benchmark::DoNotOptimize(s.fb.Data());
  }
  state.SetItemsProcessed(state.iterations() * 990 * 700);
}
BENCHMARK(BM_Cls990x700);

void BM_DrawImage616x198Alpha(benchmark::State& state) {
  Scene s;
  s.canvas.SetColor(255, 255, 255);
  for (auto _ : state) {
    s.canvas.DrawImage(*s.keyboard, 100, 450);
    benchmark::DoNotOptimize(s.fb.Data());
  }
  state.SetItemsProcessed(state.iterations() * 616 * 198);
}
BENCHMARK(BM_DrawImage616x198Alpha);

void BM_DrawImage700x250TintedShadow(benchmark::State& state) {
  Scene s;
  s.canvas.SetColor(1, 1, 1);
  for (auto _ : state) {
    // At 141, 449 the 700 x 250 image ends at column 840 and row 698, inside the 990 x 700
    // framebuffer.
    s.canvas.DrawImage(*s.shadow, 141, 449);
    benchmark::DoNotOptimize(s.fb.Data());
  }
  state.SetItemsProcessed(state.iterations() * 700 * 250);
}
BENCHMARK(BM_DrawImage700x250TintedShadow);

void BM_DrawTextSentence24px(benchmark::State& state) {
  Scene s;
  s.canvas.SetFont(s.message);
  s.canvas.SetColor(55, 55, 55);
  const char* sentence = "Which interval was played? Click the answer button.";
  s.canvas.DrawText(sentence, 80, 310);  // glyphs are rendered once, then cached
  for (auto _ : state) {
    s.canvas.DrawText(sentence, 80, 310);
    benchmark::DoNotOptimize(s.fb.Data());
  }
}
BENCHMARK(BM_DrawTextSentence24px);

void BM_DrawSubImageRectScaled(benchmark::State& state) {
  Scene s;
  s.canvas.SetColor(1, 1, 1);
  for (auto _ : state) {
    // The message box's two shadow parts: 80 x 250 to 100 x 250 and 300 x 50 to 366 x 50.
    s.canvas.DrawSubImageRect(*s.shadow, 417, 281, 100, 250, 620, 0, 80, 250);
    s.canvas.DrawSubImageRect(*s.shadow, 51, 481, 366, 50, 0, 200, 300, 50);
    benchmark::DoNotOptimize(s.fb.Data());
  }
  // Items are destination pixels: 25,000 + 18,300 = 43,300 per iteration.
  state.SetItemsProcessed(state.iterations() * (100 * 250 + 366 * 50));
}
BENCHMARK(BM_DrawSubImageRectScaled);

void BM_DrawReadoutDigits70px(benchmark::State& state) {
  Scene s;
  s.canvas.SetFont(s.digits);
  for (auto _ : state) {
    // The colour is set inside the loop because the second text call leaves it bright red; "888"
    // draws every segment dimly, then the value is drawn over it.
    s.canvas.SetColor(105, 0, 0);
    s.canvas.DrawText("888", 100, 151);
    s.canvas.SetColor(255, 0, 0);
    s.canvas.DrawText("305", 100, 151);
    benchmark::DoNotOptimize(s.fb.Data());
  }
}
BENCHMARK(BM_DrawReadoutDigits70px);

// Roughly what one tick draws: clear, panel, 17 answer and 5 control buttons with
// captions, smiley, keyboard with shadow, message box with shadow and text,
// four readouts, a staff window.
void BM_FullFrame(benchmark::State& state) {
  Scene s;
  Canvas2D& c = s.canvas;
  for (auto _ : state) {
    // Each iteration starts from the canvas's reset state rather than from what the previous frame
    // left set.
    c.ResetState();
    c.SetClsColor(44, 55, 88);
    c.Cls();
    c.SetColor(64, 75, 108);
    c.DrawRect(640, 0, 300, 1200);
    c.SetFont(s.label);
    for (int i = 0; i < 22; ++i) {
      // The first 17 buttons form the answer column at x 790 with y from 10 to 650; the last 5
      // form the control column at x 650 with y 300, 345 and so on up to 480.
      const double x = i < 17 ? 790 : 650, y = i < 17 ? 10 + i * 40 : 300 + (i - 17) * 45;
      c.SetColor(233, 233, 233);
      c.DrawImage(*s.button, x, y);
      c.SetColor(177, 177, 177);
      // Each caption is drawn twice, one pixel apart, grey then white.
      c.DrawText("Minor third", x + 20, y + 7);
      c.SetColor(255, 255, 255);
      c.DrawText("Minor third", x + 20, y + 8);
    }
    c.DrawImage(*s.smiley, 660, 140);
    c.SetColor(1, 1, 1);
    c.DrawImage(*s.shadow, 141, 449);
    c.SetColor(255, 255, 255);
    c.DrawImage(*s.keyboard, 100, 450);
    c.SetColor(1, 1, 1);
    c.DrawSubImageRect(*s.shadow, 417, 281, 100, 250, 620, 0, 80, 250);
    c.DrawSubImageRect(*s.shadow, 51, 481, 366, 50, 0, 200, 300, 50);
    c.SetColor(255, 235, 215);
    c.DrawRect(50, 280, 366, 198);
    c.SetColor(55, 55, 55);
    c.SetFont(s.message);
    for (int line = 0; line < 4; ++line) c.DrawText("Which interval was played? Listen", 80, 310 + 28 * line);
    for (int r = 0; r < 4; ++r) {
      c.SetFont(s.label);
      c.SetColor(222, 222, 222);
      c.DrawText("Credits", 90 + 100 * r, 127);
      c.DrawRect(90 + 100 * r, 150, 121, 66);
      c.SetColor(66, 1, 1);
      c.DrawRect(90 + 100 * r, 150, 119, 64);
      c.SetFont(s.digits);
      c.SetColor(105, 0, 0);
      c.DrawText("888", 100 + 100 * r, 151);
      c.SetColor(255, 0, 0);
      c.DrawText(" 42", 100 + 100 * r, 151);
    }
    c.SetColor(255, 245, 235);
    c.DrawRect(450, 280, 330, 200);
    // The viewport sits 2 pixels inside the window drawn just before (450 + 2, 330 - 4), so the
    // staff lines stay within it.
    c.SetViewport(452, 282, 326, 196);
    c.SetColor(55, 55, 55);
    for (int i = 0; i < 5; ++i) c.DrawRect(470, 330 + 20 * i, 300, 1);
    // The viewport is set back to the whole framebuffer before the frame ends.
    c.SetViewport(0, 0, 990, 700);
    benchmark::DoNotOptimize(s.fb.Data());
  }
}
BENCHMARK(BM_FullFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

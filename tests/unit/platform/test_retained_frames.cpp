// SPDX-License-Identifier: GPL-3.0-or-later
// Retained frames against immediate drawing: whatever a frame changes, the
// pixels must be those that painting every call at once leaves, and the
// damage must cover every pixel that changed.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "platform/draw/draw.h"

namespace zelvio::draw {

namespace {

constexpr const char* kSansPath = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";

std::shared_ptr<ImageFont> Sans(int size) {
  std::ifstream in(kSansPath, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return ImageFont::Load(bytes, size, true);
}

std::shared_ptr<Image> Noise(std::mt19937& rng, int w, int h, bool translucent) {
  std::vector<Rgba> px;
  for (int i = 0; i < w * h; ++i)
    px.push_back(Rgba{static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(rng()),
                      static_cast<std::uint8_t>(rng()), static_cast<std::uint8_t>(translucent ? rng() : 255)});
  return Image::FromPixels(w, h, std::move(px));
}

// One drawing call with the state it sets first.
struct Call {
  int kind = 0;  // 0 rect, 1 oval, 2 picture, 3 part of a picture, 4 text
  int r = 255, g = 255, b = 255;
  double alpha = 1, sx = 1, sy = 1;
  Blend blend = Blend::Alpha;
  bool viewport = false;
  int vx = 0, vy = 0, vw = 0, vh = 0;
  double x = 0, y = 0, w = 0, h = 0;
  int picture = 0, frame = 0;
  std::string text;
};

struct Scene {
  std::vector<std::shared_ptr<Image>> pictures;
  std::shared_ptr<ImageFont> font;
  std::vector<Call> calls;
  int clsR = 44, clsG = 55, clsB = 88;
};

Call RandomCall(std::mt19937& rng) {
  std::uniform_int_distribution<int> pos(-20, 110), size(0, 60), byte(0, 255), kind(0, 4), pick(0, 2);
  const Blend blends[] = {Blend::Alpha, Blend::Alpha, Blend::Solid, Blend::Mask};
  const double scales[] = {1, 1, 1, 0.5, 1.5, 2.25};
  const double alphas[] = {1, 1, 0.5, 0.2, 0};
  Call c;
  c.kind = kind(rng);
  c.r = byte(rng);
  c.g = byte(rng);
  c.b = byte(rng);
  c.alpha = alphas[rng() % 5];
  c.blend = blends[rng() % 4];
  c.sx = scales[rng() % 6];
  c.sy = rng() % 2 ? c.sx : scales[rng() % 6];
  c.viewport = rng() % 4 == 0;
  c.vx = pos(rng);
  c.vy = pos(rng);
  c.vw = size(rng);
  c.vh = size(rng);
  c.x = pos(rng) + (rng() % 3 == 0 ? 0.5 : 0.0);
  c.y = pos(rng);
  c.w = size(rng);
  c.h = size(rng);
  c.picture = pick(rng);
  c.frame = static_cast<int>(rng() % 4);
  const char* texts[] = {"Quinte", "M3", "Wg", "Intervall 7"};
  c.text = texts[rng() % 4];
  return c;
}

void Draw(Canvas2D& p, const Scene& s, const Call& c) {
  p.SetColor(c.r, c.g, c.b);
  p.SetAlpha(c.alpha);
  p.SetBlend(c.blend);
  p.SetScale(c.sx, c.sy);
  if (c.viewport) p.SetViewport(c.vx, c.vy, c.vw, c.vh);
  const Image& img = *s.pictures[static_cast<std::size_t>(c.picture)];
  switch (c.kind) {
    case 0: p.DrawRect(c.x, c.y, c.w, c.h); break;
    case 1: p.DrawOval(c.x, c.y, c.w, c.h); break;
    case 2: p.DrawImage(img, c.x, c.y, c.frame); break;
    case 3: p.DrawSubImageRect(img, c.x, c.y, c.w, c.h, 2, 3, 9, 7, c.frame); break;
    default: p.DrawText(c.text, c.x, c.y); break;
  }
  if (c.viewport) p.SetViewport(0, 0, 1 << 20, 1 << 20);
}

// A frame as the exercise screen draws one: clear, then every call.
void DrawScene(Canvas2D& p, const Scene& s) {
  p.ResetState();
  p.SetFont(s.font);
  p.SetClsColor(s.clsR, s.clsG, s.clsB);
  p.Cls();
  for (const Call& c : s.calls) Draw(p, s, c);
}

// Whether every pixel that differs between the two buffers lies in a rectangle.
::testing::AssertionResult Covered(const Framebuffer& before, const Framebuffer& after,
                                   const std::vector<PixelRect>& rects) {
  for (int y = 0; y < after.Height(); ++y)
    for (int x = 0; x < after.Width(); ++x) {
      if (before.Pixel(x, y) == after.Pixel(x, y)) continue;
      bool inside = false;
      for (const PixelRect& r : rects) inside |= x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
      if (!inside) return ::testing::AssertionFailure() << "pixel " << x << "," << y << " changed outside the damage";
    }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult SamePixels(const Framebuffer& a, const Framebuffer& b) {
  for (int y = 0; y < a.Height(); ++y)
    for (int x = 0; x < a.Width(); ++x)
      if (!(a.Pixel(x, y) == b.Pixel(x, y)))
        return ::testing::AssertionFailure()
               << "pixel " << x << "," << y << ": retained " << ::testing::PrintToString(a.Pixel(x, y))
               << ", immediate " << ::testing::PrintToString(b.Pixel(x, y));
  return ::testing::AssertionSuccess();
}

void Disjoint(const std::vector<PixelRect>& rects) {
  for (std::size_t i = 0; i < rects.size(); ++i)
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      const PixelRect &a = rects[i], &b = rects[j];
      EXPECT_FALSE(a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h)
          << "damage rectangles overlap";
    }
}

}  // namespace

// Frames that differ from the last by a changed, added or dropped call, by
// the clear colour, or not at all.
TEST(RetainedFrameTest, EveryFrameMatchesImmediateDrawingAndItsDamageCoversTheChange) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    Scene s;
    s.font = Sans(13);
    ASSERT_TRUE(s.font);
    s.pictures = {Noise(rng, 24, 16, true), Noise(rng, 40, 30, false), Noise(rng, 12, 12, true)};
    s.pictures[0]->SetFrames(12, 8);
    for (int i = 0; i < 25; ++i) s.calls.push_back(RandomCall(rng));

    Framebuffer retained(97, 83), immediate(97, 83), before;
    Canvas2D pr, pi;
    for (int frame = 0; frame < 40; ++frame) {
      switch (rng() % 6) {
        case 0: s.calls[rng() % s.calls.size()] = RandomCall(rng); break;
        case 1: s.calls.insert(s.calls.begin() + static_cast<long>(rng() % s.calls.size()), RandomCall(rng)); break;
        case 2:
          if (s.calls.size() > 3) s.calls.erase(s.calls.begin() + static_cast<long>(rng() % s.calls.size()));
          break;
        case 3: s.calls[rng() % s.calls.size()].alpha = 0.1 * static_cast<double>(rng() % 11); break;
        case 4: s.clsG = static_cast<int>(rng() % 256); break;
        default: break;  // the same frame again
      }
      before = retained;
      pr.BeginFrame(&retained);
      DrawScene(pr, s);
      pr.EndFrame();
      pi.Target(&immediate);
      DrawScene(pi, s);
      ASSERT_TRUE(SamePixels(retained, immediate)) << "frame " << frame;
      const std::vector<PixelRect> damage = retained.TakeDamage();
      ASSERT_TRUE(Covered(before, retained, damage)) << "frame " << frame;
      Disjoint(damage);
    }
  }
}

TEST(RetainedFrameTest, AnUnchangedFrameDamagesNothingAndOneMovedCallOnlyItsOldAndNewPlace) {
  Scene s;
  s.font = Sans(13);
  std::mt19937 rng(7);
  s.pictures = {Noise(rng, 10, 10, false), Noise(rng, 10, 10, false), Noise(rng, 10, 10, false)};
  Call a;
  a.x = 10, a.y = 10, a.w = 20, a.h = 10;
  Call b = a;
  b.kind = 2;
  b.x = 60;
  b.y = 50;
  s.calls = {a, b};
  Framebuffer fb(100, 80);
  Canvas2D p;
  p.BeginFrame(&fb);
  DrawScene(p, s);
  p.EndFrame();
  EXPECT_EQ(fb.TakeDamage(), (std::vector<PixelRect>{{0, 0, 100, 80}}));

  p.BeginFrame(&fb);
  DrawScene(p, s);
  p.EndFrame();
  EXPECT_TRUE(fb.TakeDamage().empty());

  s.calls[1].x = 70;  // the picture moves right by ten pixels
  p.BeginFrame(&fb);
  DrawScene(p, s);
  p.EndFrame();
  EXPECT_EQ(fb.TakeDamage(), (std::vector<PixelRect>{{70, 50, 10, 10}, {60, 50, 10, 10}}));
}

// Pixels changed behind the frame's back, and a picture freed and another
// made (perhaps at the same address): the next frame must not trust the last.
TEST(RetainedFrameTest, ChangesOutsideTheFrameAndNewPicturesArePaintedAfresh) {
  Framebuffer fb(40, 30);
  Canvas2D p;
  const auto frame = [&](const Image& img) {
    p.BeginFrame(&fb);
    p.SetClsColor(0, 0, 0);
    p.Cls();
    p.DrawImage(img, 5, 5);
    p.EndFrame();
  };
  auto red = Image::FromPixels(2, 2, std::vector<Rgba>(4, Rgba{255, 0, 0, 255}));
  frame(*red);
  fb.SetPixel(20, 20, Rgba{1, 2, 3, 255});
  p.Target(&fb);
  p.SetColor(9, 9, 9);
  p.DrawRect(30, 0, 5, 5);  // drawn at once, outside any frame
  frame(*red);
  EXPECT_EQ(fb.Pixel(20, 20), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(fb.Pixel(31, 1), (Rgba{0, 0, 0, 255}));
  p.SetColor(255, 255, 255);

  red.reset();
  auto blue = Image::FromPixels(2, 2, std::vector<Rgba>(4, Rgba{0, 0, 255, 255}));
  frame(*blue);
  EXPECT_EQ(fb.Pixel(5, 5), (Rgba{0, 0, 255, 255}));

  fb.Resize(40, 30);
  frame(*blue);
  EXPECT_EQ(fb.Pixel(0, 0), (Rgba{0, 0, 0, 255}));
  EXPECT_EQ(fb.Pixel(6, 6), (Rgba{0, 0, 255, 255}));
}

// The drawing state after a frame is what its calls left, as when painting
// at once: the next frame (and the code between frames) relies on it.
TEST(RetainedFrameTest, TheDrawingStateOutlivesTheFrame) {
  Framebuffer fb(20, 20);
  Canvas2D p;
  p.BeginFrame(&fb);
  p.SetClsColor(10, 10, 10);
  p.Cls();
  p.SetScale(2, 3);
  p.SetColor(1, 2, 3);
  p.DrawRect(1, 1, 2, 2);
  p.EndFrame();
  EXPECT_FALSE(p.InFrame());
  EXPECT_EQ(p.ScaleX(), 2);
  EXPECT_EQ(p.ScaleY(), 3);
  p.Target(&fb);
  p.DrawRect(0, 0, 1, 1);  // colour 1, 2, 3 still set
  EXPECT_EQ(fb.Pixel(0, 0), (Rgba{1, 2, 3, 255}));
}

}  // namespace zelvio::draw

// SPDX-License-Identifier: GPL-3.0-or-later
// The 2D drawing layer: immediate-mode drawing into an RGBA framebuffer.
//
// State (colour, alpha, blend, scale, viewport, font) persists between calls
// and between frames, as the exercise screen relies on it. Colour tints
// images and text and fills shapes; alpha multiplies coverage in alpha
// blending; scale sizes images, shapes and text around their drawing point
// (positions themselves are not scaled); the viewport clips everything.
//
// Pixel rules:
// - A coordinate becomes a pixel position by rounding half up: floor(v + 0.5).
//   A shape or picture covers the pixels from the rounded start up to, but not
//   including, the rounded end (start + size x scale). So a 1:1 picture drawn at
//   integer (x, y) lands exactly pixel for pixel, and shapes that touch do not overlap.
// - Colour c tints a pixel p as p x c / 255 per channel (rounded).
// - Alpha blending: a = pixel alpha (or glyph coverage) x alpha, 8 bits rounded;
//   result = (src x a + dst x (255 - a)) / 255 per channel, rounded; the
//   target's alpha becomes a + dstA x (255 - a) / 255. Alpha is taken in 8 bits
//   as floor(alpha x 255 + 0.5).
// - Solid and Mask copy the tinted picture pixel including its alpha. Shapes and
//   text have no transparent pixels of their own: in Solid and Mask they write the
//   colour opaque (text where its coverage is at least half).
// - Scaled pictures and glyphs are filtered bilinearly (premultiplied, so
//   transparent pixels do not darken edges); 1:1 ones are copied directly.
// - Negative or zero sizes or scales, NaN coordinates and frames that do not exist
//   draw nothing; huge coordinates are clipped like any others.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zelvio::draw {

// Straight (non-premultiplied) 8-bit RGBA.
struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
  friend bool operator==(const Rgba&, const Rgba&) = default;
};

// Writes "(r,g,b,a)"; GoogleTest finds it by argument lookup to print pixels.
void PrintTo(const Rgba& c, std::ostream* os);

// A rectangle of pixels: columns [x, x + w), rows [y, y + h).
struct PixelRect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

struct DrawList;  // the drawing calls of one retained frame (Canvas2D::BeginFrame)

// A block of pixels that the drawing layer renders into and a canvas shows.
// It keeps account of where its pixels changed, so that only those parts are
// shown anew.
class Framebuffer {
 public:
  Framebuffer() = default;
  Framebuffer(int width, int height);
  // Keeps nothing of the old content; new pixels are opaque black.
  void Resize(int width, int height);
  int Width() const { return width_; }
  int Height() const { return height_; }
  // Out-of-range reads return transparent black.
  Rgba Pixel(int x, int y) const;
  void SetPixel(int x, int y, Rgba c);
  // Row-major, 4 bytes per pixel in the order R, G, B, A. Writable access
  // counts the whole buffer as changed.
  const std::uint8_t* Data() const { return pixels_.data(); }
  std::uint8_t* Data();

  // Where pixels may have changed since the last TakeDamage: a few disjoint
  // rectangles inside the buffer (none when nothing changed).
  const std::vector<PixelRect>& Damage() const { return damage_; }
  std::vector<PixelRect> TakeDamage();
  // Counts the whole buffer as changed (its picture was lost elsewhere).
  void DamageAll();

 private:
  friend struct PixelAccess;
  void AddDamage(int x0, int y0, int x1, int y1);
  int width_ = 0, height_ = 0;
  std::vector<std::uint8_t> pixels_;
  std::vector<PixelRect> damage_;
  // What the last retained frame drew here; dropped by any other change.
  std::shared_ptr<const DrawList> drawn_;
};

// A decoded picture, optionally cut into equal frames laid out left to right
// (and then top to bottom) as an image strip.
class Image {
 public:
  Image();
  // Decodes PNG bytes (any colour type, converted to RGBA). Null on failure.
  static std::shared_ptr<Image> DecodePng(std::string_view bytes);
  // Wraps pixels already in memory (tests, generated pictures).
  static std::shared_ptr<Image> FromPixels(int width, int height, std::vector<Rgba> pixels);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Cuts the picture into frames of this size; without it the whole picture is frame 0.
  void SetFrames(int frameWidth, int frameHeight);
  int FrameWidth() const { return frameW_; }
  int FrameHeight() const { return frameH_; }
  int FrameCount() const;
  // Out-of-range reads return transparent black.
  Rgba Pixel(int x, int y) const;
  // Row-major pixels, Width() per row.
  const Rgba* Data() const { return pixels_.data(); }
  // The same pixels premultiplied by their alpha, packed as 0xAABBGGRR; made on
  // first use (scaled drawing filters these) and kept, as pixels never change.
  const std::vector<std::uint32_t>& Premultiplied() const;
  // Tells pictures apart for the whole run, where an address may be reused.
  std::uint64_t Serial() const { return serial_; }

 private:
  std::uint64_t serial_;
  int width_ = 0, height_ = 0, frameW_ = 0, frameH_ = 0;
  std::vector<Rgba> pixels_;
  mutable std::vector<std::uint32_t> premultiplied_;
};

// A TrueType font rasterised at one pixel size.
class ImageFont {
 public:
  // Loads TrueType bytes with FreeType. smooth = anti-aliased glyphs; otherwise
  // one-bit glyphs. Null on failure. The bytes are copied.
  static std::shared_ptr<ImageFont> Load(std::string_view ttfBytes, int pixelSize, bool smooth);
  ~ImageFont();
  ImageFont(const ImageFont&) = delete;
  ImageFont& operator=(const ImageFont&) = delete;

  // Advance width of a UTF-8 text in pixels, unscaled: the sum of the rounded
  // glyph advances, without kerning. Control characters take no room and draw
  // nothing; malformed UTF-8 bytes stand for U+FFFD each.
  int TextWidth(std::string_view utf8) const;
  // Line height of the font in pixels, unscaled (the same for every text).
  int TextHeight(std::string_view utf8) const;
  int PixelSize() const;

  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  ImageFont();
  std::unique_ptr<Impl> impl_;
};

enum class Blend {
  Solid,  // source pixels replace the target, alpha ignored
  Mask,   // pixels with alpha below half are skipped, the rest replace the target
  Alpha,  // source-over blending with the pixel alpha times the current alpha
};

// Drawing context over one framebuffer.
//
// Retained frames: between BeginFrame and EndFrame the drawing calls are
// recorded instead of painted, and EndFrame paints only where they differ
// from the calls of the last frame drawn that way into the same framebuffer.
// Every pixel then ends as painting the calls at once would leave it, as long
// as a frame covers what it draws on (a frame that starts with Cls does);
// a frame like the last one costs no painting at all.
class Canvas2D {
 public:
  Canvas2D();
  ~Canvas2D();
  Canvas2D(const Canvas2D&) = delete;
  Canvas2D& operator=(const Canvas2D&) = delete;

  // Draw into this framebuffer from now on. The viewport is reset to the
  // whole buffer. Ends a retained frame still open.
  void Target(Framebuffer* fb);
  // Targets fb and records the drawing calls until EndFrame.
  void BeginFrame(Framebuffer* fb);
  // Paints what changed since the target's last retained frame; the drawing
  // state stays as the frame's calls left it.
  void EndFrame();
  bool InFrame() const { return recording_ != nullptr; }
  Framebuffer* CurrentTarget() const { return fb_; }

  void SetColor(int r, int g, int b);
  void SetAlpha(double a);  // clamped to 0..1
  void SetBlend(Blend b);
  void SetScale(double sx, double sy);
  double ScaleX() const { return sx_; }
  double ScaleY() const { return sy_; }
  void SetViewport(int x, int y, int w, int h);  // clip rectangle in target pixels
  void SetClsColor(int r, int g, int b);
  void SetFont(std::shared_ptr<ImageFont> font);
  const std::shared_ptr<ImageFont>& Font() const { return font_; }

  // Fills the viewport with the clear colour (no blending).
  void Cls();
  void DrawRect(double x, double y, double w, double h);
  // The ellipse inscribed in the rectangle.
  void DrawOval(double x, double y, double w, double h);
  // Draws one frame with its top-left corner at (x, y), sized by the scale.
  void DrawImage(const Image& img, double x, double y, int frame = 0);
  // Draws the source rectangle (sx, sy, sw, sh) of a frame into the target
  // rectangle (x, y, w, h) (times the scale), stretching as needed.
  void DrawSubImageRect(const Image& img, double x, double y, double w, double h, double sx, double sy, double sw,
                        double sh, int frame = 0);
  // Draws UTF-8 text with its top-left at (x, y) in the current font: the
  // baseline lies the font's ascender below y.
  void DrawText(std::string_view utf8, double x, double y);
  int TextWidth(std::string_view utf8) const;   // unscaled; 0 without a font
  int TextHeight(std::string_view utf8) const;  // unscaled; 0 without a font

  // Resets colour white, alpha 1, scale 1, viewport whole target (blend and font stay).
  void ResetState();

 private:
  struct Box;      // a clip rectangle in target pixels
  struct Paint;    // the drawing state one pixel loop needs
  struct Command;  // one recorded drawing call
  friend struct DrawList;
  struct State;  // the drawing state a call depends on
  Box ClipBox() const;
  Paint CurrentPaint() const;
  State SaveState() const;
  void RestoreState(const State& s);
  // Each drawing call in two steps: where it paints, and painting. With
  // paint false nothing is drawn; the box is the pixels it would touch.
  Box RectBox(double x, double y, double w, double h) const;
  Box PaintOval(double x, double y, double w, double h, bool paint);
  // Draws the source rectangle of a frame (frame pixels) into the target
  // rectangle from (x0, y0) to (x1, y1), before rounding.
  Box DrawFramePart(const Image& img, int frame, double sx, double sy, double sw, double sh, double x0, double y0,
                    double x1, double y1, bool paint);
  Box PaintText(std::string_view utf8, double x, double y, bool paint);
  // After painting immediately: the pixels changed outside any retained frame.
  void Touched(const Box& b);
  void Record(Command c);
  void Replay(const Command& c);

  std::unique_ptr<DrawList> recording_;  // the frame being recorded, if any
  bool replaying_ = false;
  int limitX0_ = 0, limitY0_ = 0, limitX1_ = 0, limitY1_ = 0;  // replay clip, when replaying

  Framebuffer* fb_ = nullptr;
  std::uint8_t r_ = 255, g_ = 255, b_ = 255;
  double alpha_ = 1.0, sx_ = 1.0, sy_ = 1.0;
  Blend blend_ = Blend::Alpha;
  int vx_ = 0, vy_ = 0, vw_ = 0, vh_ = 0;
  std::uint8_t clsR_ = 0, clsG_ = 0, clsB_ = 0;
  std::shared_ptr<ImageFont> font_;
};

}  // namespace zelvio::draw

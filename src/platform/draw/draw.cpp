// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/draw/draw.h"

#include "platform/draw/font_internal.h"

#include <png.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cmath>
#include <cstring>
#include <ostream>

namespace zelvio::draw {

static_assert(sizeof(Rgba) == 4, "pixels are handed to libpng and copied as 4-byte words");
// Pixels are packed into words as 0xAABBGGRR, which is R, G, B, A in memory only here.
static_assert(std::endian::native == std::endian::little);

namespace {

// Pictures larger than this are taken for corrupt headers rather than allocated.
constexpr std::uint32_t kMaxPngSide = 16384;
// 32 << 20 is 33,554,432 pixels, at most 128 MiB as 4-byte Rgba.
constexpr std::uint64_t kMaxPngPixels = 32u << 20;

// Pixel positions are kept in this range so that sums and differences stay far
// from integer overflow; everything beyond lies outside any framebuffer anyway.
constexpr double kMaxPos = 1 << 30;

// round(a x b / 255) for a, b in 0..255, exact for every pair.
inline std::uint8_t Mul255(unsigned a, unsigned b) {
  // Example: 255 x 255 + 128 = 65153; adding 65153 >> 8 = 254 gives 65407, and >> 8 gives 255. For
  // 128 x 128 it gives 64, round(64.25).
  unsigned t = a * b + 128;
  return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

inline std::int64_t RoundPos(double v) {
  // Clamping before the cast keeps the result within ±2^30; halves round upward, so 2.5 gives 3
  // and -2.5 gives -2.
  return static_cast<std::int64_t>(std::floor(std::clamp(v, -kMaxPos, kMaxPos) + 0.5));
}

inline bool AllFinite(std::initializer_list<double> values) {
  for (double v : values)
    if (!std::isfinite(v)) return false;
  return true;
}

// Filtering works on premultiplied pixels packed as 0xAABBGGRR, two channels at
// a time in 16-bit lanes (R and B, G and A), with 8-bit weights: exact for flat
// colours and several times faster than floating point.
constexpr std::uint32_t kLanes = 0x00FF00FFu;

inline std::uint32_t Pack(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a) {
  // Red lands in the low byte, so on this little-endian machine the bytes in memory read R, G, B,
  // A.
  return r | (g << 8) | (b << 16) | (static_cast<std::uint32_t>(a) << 24);
}

// round(x / 255) in both 16-bit lanes, each at most 255 x 255; exact over that range.
inline std::uint32_t Div255Lanes(std::uint32_t x) {
  // Each lane gets its own +128; a lane is at most 255 x 255 + 128 = 65153, below 65536, so
  // nothing carries into the next lane.
  x += 0x00800080u;
  // The mask keeps the upper lane's low byte from spilling into the lower lane's result.
  return ((x + ((x >> 8) & kLanes)) >> 8) & kLanes;
}

// Straight to premultiplied, rounding like Mul255 in every channel.
inline std::uint32_t Premultiply(const Rgba& c) {
  const std::uint32_t a = c.a;
  if (a == 255) return Pack(c.r, c.g, c.b, 255);
  // R and B share one multiplication in two lanes. For (200, 100, 50, 128): 200 x 128 / 255 =
  // 100.4 gives 100 and 50 x 128 / 255 gives 25.
  const std::uint32_t rb = Div255Lanes((c.r | (static_cast<std::uint32_t>(c.b) << 16)) * a);
  const std::uint32_t g = Div255Lanes(c.g * a);
  return rb | (g << 8) | (a << 24);
}

// (p x (256 - w) + q x w) / 256, rounded, per channel; w in 0..256.
inline std::uint32_t Lerp(std::uint32_t p, std::uint32_t q, std::uint32_t w) {
  // w == 0 returns p exactly; w == 256 gives q, since iw is 0.
  if (w == 0) return p;
  const std::uint32_t iw = 256 - w;
  // A lane reaches at most 255 x 256 + 128 = 65408, which still fits its 16 bits.
  const std::uint32_t rb = (((p & kLanes) * iw + (q & kLanes) * w + 0x00800080u) >> 8) & kLanes;
  const std::uint32_t ga = ((((p >> 8) & kLanes) * iw + ((q >> 8) & kLanes) * w + 0x00800080u) >> 8) & kLanes;
  return rb | (ga << 8);
}

// Adds [x0, x1) x [y0, y1) to a few disjoint rectangles: one that meets
// others takes them in, and past a handful all become their common bounds.
void AddDisjoint(std::vector<PixelRect>& rects, int x0, int y0, int x1, int y1) {
  constexpr std::size_t kMaxRects = 12;
  if (x1 <= x0 || y1 <= y0) return;
  // The scan restarts after every merge, because the grown rectangle may now meet rectangles
  // already passed; rectangles that only share an edge are not merged.
  for (bool merged = true; merged;) {
    merged = false;
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const PixelRect& r = rects[i];
      if (r.x < x1 && x0 < r.x + r.w && r.y < y1 && y0 < r.y + r.h) {
        x0 = std::min(x0, r.x);
        y0 = std::min(y0, r.y);
        x1 = std::max(x1, r.x + r.w);
        y1 = std::max(y1, r.y + r.h);
        rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(i));
        merged = true;
        break;
      }
    }
  }
  // Example: [0,10)x[0,10) plus [5,15)x[5,15) leaves the single rectangle [0,15)x[0,15).
  rects.push_back(PixelRect{x0, y0, x1 - x0, y1 - y0});
  // The 13th disjoint rectangle collapses the list to one bounding rectangle.
  if (rects.size() <= kMaxRects) return;
  int ax0 = x0, ay0 = y0, ax1 = x1, ay1 = y1;
  for (const PixelRect& r : rects) {
    ax0 = std::min(ax0, r.x);
    ay0 = std::min(ay0, r.y);
    ax1 = std::max(ax1, r.x + r.w);
    ay1 = std::max(ay1, r.y + r.h);
  }
  rects.assign(1, PixelRect{ax0, ay0, ax1 - ax0, ay1 - ay0});
}

}  // namespace

void PrintTo(const Rgba& c, std::ostream* os) {
  *os << '(' << int{c.r} << ',' << int{c.g} << ',' << int{c.b} << ',' << int{c.a} << ')';
}

// ---------------------------------------------------------------------------
// Framebuffer

Framebuffer::Framebuffer(int width, int height) { Resize(width, height); }

void Framebuffer::Resize(int width, int height) {
  // Negative sizes become 0, which gives an empty buffer with no damage.
  width_ = std::max(0, width);
  height_ = std::max(0, height);
  const std::size_t count = static_cast<std::size_t>(width_) * height_;
  pixels_.resize(count * 4);
  const std::uint32_t black = Pack(0, 0, 0, 255);
  // Each pixel is reset to opaque black, not just the new ones.
  for (std::size_t i = 0; i < count; ++i) std::memcpy(&pixels_[i * 4], &black, 4);
  DamageAll();
}

Rgba Framebuffer::Pixel(int x, int y) const {
  // Outside the surface it reads transparent black.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Rgba{0, 0, 0, 0};
  const std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  return Rgba{p[0], p[1], p[2], p[3]};
}

void Framebuffer::SetPixel(int x, int y, Rgba c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  std::uint8_t* p = &pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4];
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
  p[3] = c.a;
  // The write bypasses the retained frame, so the draw list no longer describes the pixels and the
  // next EndFrame repaints everything.
  drawn_.reset();
  AddDamage(x, y, x + 1, y + 1);
}

std::uint8_t* Framebuffer::Data() {
  // A writable pointer can change any pixel, so the whole surface counts as damaged and the
  // retained frame is forgotten.
  DamageAll();
  return pixels_.data();
}

std::vector<PixelRect> Framebuffer::TakeDamage() {
  std::vector<PixelRect> out;
  // The swap leaves the damage list empty for the next frame.
  out.swap(damage_);
  return out;
}

void Framebuffer::DamageAll() {
  drawn_.reset();
  damage_.clear();
  // An empty surface reports no damage at all.
  if (width_ > 0 && height_ > 0) damage_.push_back(PixelRect{0, 0, width_, height_});
}

void Framebuffer::AddDamage(int x0, int y0, int x1, int y1) {
  // Clamped to the surface, then merged into the disjoint list.
  AddDisjoint(damage_, std::max(x0, 0), std::max(y0, 0), std::min(x1, width_), std::min(y1, height_));
}

// The drawing code writes pixels without counting each write as damage: it
// accounts for what it touched itself.
struct PixelAccess {
  // Drawing writes through this raw pointer and reports damage in bulk via Damage, rather than per
  // pixel as SetPixel does.
  static std::uint8_t* Of(Framebuffer& fb) { return fb.pixels_.data(); }
  static void Damage(Framebuffer& fb, int x0, int y0, int x1, int y1) { fb.AddDamage(x0, y0, x1, y1); }
  static void Forget(Framebuffer& fb) { fb.drawn_.reset(); }
  static const DrawList* Drawn(const Framebuffer& fb) { return fb.drawn_.get(); }
  static void SetDrawn(Framebuffer& fb, std::shared_ptr<const DrawList> list) { fb.drawn_ = std::move(list); }
};

// ---------------------------------------------------------------------------
// Image

Image::Image() {
  // Serials start at 1 and are unique per Image; relaxed ordering is enough because only
  // uniqueness matters. Command::Same compares serials rather than addresses.
  static std::atomic<std::uint64_t> next{1};
  serial_ = next.fetch_add(1, std::memory_order_relaxed);
}

std::shared_ptr<Image> Image::FromPixels(int width, int height, std::vector<Rgba> pixels) {
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<std::size_t>(width) * height) return nullptr;
  auto img = std::make_shared<Image>();
  // The frame starts as the whole picture, one frame.
  img->width_ = img->frameW_ = width;
  img->height_ = img->frameH_ = height;
  img->pixels_ = std::move(pixels);
  return img;
}

std::shared_ptr<Image> Image::DecodePng(std::string_view bytes) {
  if (bytes.empty()) return nullptr;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  // The header is read and checked before any pixel memory is allocated.
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) {
    png_image_free(&png);
    return nullptr;
  }
  if (png.width == 0 || png.height == 0 || png.width > kMaxPngSide || png.height > kMaxPngSide ||
      static_cast<std::uint64_t>(png.width) * png.height > kMaxPngPixels) {
    png_image_free(&png);
    return nullptr;
  }
  // RGBA output writes 4 bytes per pixel in the order of Rgba; a stride of 0 in finish_read means
  // tightly packed rows.
  png.format = PNG_FORMAT_RGBA;
  std::vector<Rgba> pixels(static_cast<std::size_t>(png.width) * png.height);
  if (!png_image_finish_read(&png, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&png);
    return nullptr;
  }
  return FromPixels(static_cast<int>(png.width), static_cast<int>(png.height), std::move(pixels));
}

void Image::SetFrames(int frameWidth, int frameHeight) {
  // Any invalid frame size falls back to the whole picture as a single frame.
  if (frameWidth <= 0 || frameHeight <= 0 || frameWidth > width_ || frameHeight > height_) {
    frameW_ = width_;
    frameH_ = height_;
    return;
  }
  frameW_ = frameWidth;
  frameH_ = frameHeight;
}

int Image::FrameCount() const {
  if (frameW_ <= 0 || frameH_ <= 0) return 0;
  // Only whole frames count: a 100x64 sheet of 32x32 frames holds 3 x 2 = 6, and the last 4
  // columns are ignored.
  return (width_ / frameW_) * (height_ / frameH_);
}

Rgba Image::Pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Rgba{0, 0, 0, 0};
  return pixels_[static_cast<std::size_t>(y) * width_ + x];
}

const std::vector<std::uint32_t>& Image::Premultiplied() const {
  // Built on the first call and kept; a size mismatch is the only thing that triggers a rebuild.
  if (premultiplied_.size() != pixels_.size()) {
    premultiplied_.resize(pixels_.size());
    for (std::size_t i = 0; i < pixels_.size(); ++i) premultiplied_[i] = Premultiply(pixels_[i]);
  }
  return premultiplied_;
}

// ---------------------------------------------------------------------------
// Canvas2D: pixel loops

struct Canvas2D::Box {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // x1, y1 exclusive
  bool Empty() const { return x1 <= x0 || y1 <= y0; }
  // Intersects with the rectangle [ax0, ax1) x [ay0, ay1) given in 64 bits.
  Box Cut(std::int64_t ax0, std::int64_t ay0, std::int64_t ax1, std::int64_t ay1) const {
    Box b;
    // A cut that does not meet the box comes out with x1 <= x0 or y1 <= y0, which Empty reports.
    b.x0 = static_cast<int>(std::max<std::int64_t>(x0, ax0));
    b.y0 = static_cast<int>(std::max<std::int64_t>(y0, ay0));
    b.x1 = static_cast<int>(std::min<std::int64_t>(x1, ax1));
    b.y1 = static_cast<int>(std::min<std::int64_t>(y1, ay1));
    return b;
  }
};

struct Canvas2D::Paint {
  Blend blend = Blend::Alpha;
  std::uint8_t r = 255, g = 255, b = 255;
  std::uint8_t alpha = 255;  // the current alpha in 8 bits
};

namespace {

// Per-channel tint lookup: 256 entries per channel cost less than three
// multiplications per pixel on a large picture.
struct TintTable {
  // When the colour is white, BlitRow copies pixels without looking them up.
  bool identity = true;
  std::uint8_t r[256], g[256], b[256];
  TintTable(std::uint8_t cr, std::uint8_t cg, std::uint8_t cb) {
    identity = cr == 255 && cg == 255 && cb == 255;
    for (unsigned i = 0; i < 256; ++i) {
      r[i] = Mul255(i, cr);
      g[i] = Mul255(i, cg);
      b[i] = Mul255(i, cb);
    }
  }
};

inline std::uint32_t Load(const void* p) {
  // memcpy reads 4 bytes at any alignment without breaking aliasing rules on the byte arrays.
  std::uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

inline void Store(std::uint8_t* d, std::uint32_t v) { std::memcpy(d, &v, 4); }

// Source-over of colour c (its alpha byte ignored) with coverage a (1..254) onto
// the packed target pixel d; rounded like Div255Lanes in every channel.
inline std::uint32_t Over(std::uint32_t c, std::uint32_t d, unsigned a) {
  const unsigned ia = 255 - a;
  // With c's alpha forced to 255, a = 128 over an opaque pixel gives (255 x 128 + 255 x 127) / 255
  // = 255.
  c |= 0xFF000000u;  // 255 x a + dA x ia rounds to a + dA x ia / 255 for the alpha byte
  const std::uint32_t rb = Div255Lanes((c & kLanes) * a + (d & kLanes) * ia);
  const std::uint32_t ga = Div255Lanes(((c >> 8) & kLanes) * a + ((d >> 8) & kLanes) * ia);
  return rb | (ga << 8);
}

// Fills n pixels with one colour: shapes and Cls.
void FillSpan(std::uint8_t* d, int n, Blend blend, std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t alpha) {
  const std::uint32_t c = Pack(r, g, b, 255);
  // Solid, Mask and full alpha all store the opaque colour unblended.
  if (blend != Blend::Alpha || alpha == 255) {
    for (int i = 0; i < n; ++i) Store(d + 4 * i, c);
    return;
  }
  if (alpha == 0) return;
  const unsigned ia = 255 - alpha;
  // The colour times alpha is computed once per span; only the target's share varies per pixel.
  const std::uint32_t rbA = (c & kLanes) * alpha, gaA = ((c >> 8) & kLanes) * alpha;
  for (int i = 0; i < n; ++i, d += 4) {
    const std::uint32_t t = Load(d);
    Store(d, Div255Lanes(rbA + (t & kLanes) * ia) | (Div255Lanes(gaA + ((t >> 8) & kLanes) * ia) << 8));
  }
}

// One row of a 1:1 picture.
void BlitRow(std::uint8_t* d, const Rgba* s, int n, Blend blend, const TintTable& t, std::uint8_t alpha) {
  // The identity path copies the picture's bytes as they are, its own alpha included.
  const auto colour = [&t](const Rgba& p) { return t.identity ? Load(&p) : Pack(t.r[p.r], t.g[p.g], t.b[p.b], p.a); };
  switch (blend) {
    case Blend::Solid:
      for (int i = 0; i < n; ++i) Store(d + 4 * i, colour(s[i]));
      return;
    case Blend::Mask:
      for (int i = 0; i < n; ++i)
        if (s[i].a >= 128) Store(d + 4 * i, colour(s[i]));
      return;
    case Blend::Alpha:
      if (alpha == 0) return;
      for (int i = 0; i < n; ++i, d += 4) {
        // The pixel's own alpha is scaled by the global alpha; a result of 255 stores opaque and 0
        // leaves the target untouched.
        const unsigned a = alpha == 255 ? s[i].a : Mul255(s[i].a, alpha);
        if (a == 255)
          Store(d, colour(s[i]) | 0xFF000000u);
        else if (a != 0)
          Store(d, Over(colour(s[i]), Load(d), a));
      }
      return;
  }
}

// One row of a 1:1 glyph: coverage in colour.
void CoverageRow(std::uint8_t* d, const std::uint8_t* cov, int n, Blend blend, std::uint8_t r, std::uint8_t g,
                 std::uint8_t b, std::uint8_t alpha) {
  const std::uint32_t c = Pack(r, g, b, 255);
  if (blend != Blend::Alpha) {
    for (int i = 0; i < n; ++i)
      if (cov[i] >= 128) Store(d + 4 * i, c);
    return;
  }
  for (int i = 0; i < n; ++i, d += 4) {
    // Coverage plays the role of source alpha, scaled by the global alpha as in BlitRow.
    const unsigned a = alpha == 255 ? cov[i] : Mul255(cov[i], alpha);
    if (a == 255)
      Store(d, c);
    else if (a != 0)
      Store(d, Over(c, Load(d), a));
  }
}

// Where one target column (or row) samples the source: two neighbours and the
// weight of the second, in 256ths.
struct Tap {
  int i0, i1;
  std::uint32_t w;
};

// Maps target pixels [t0, t1) onto source coordinates [s0, s0 + sLen) by pixel
// centres, clamping the neighbours to the source pixels [lo, hi).
void MakeTaps(std::vector<Tap>& taps, int c0, int c1, std::int64_t t0, std::int64_t t1, double s0, double sLen, int lo,
              int hi) {
  taps.resize(static_cast<std::size_t>(c1 - c0));
  // Example: 4 target pixels from 2 source pixels (step 0.5) give taps {0,0,0}, {0,1,64},
  // {0,1,192} and {1,1,0}.
  const double step = sLen / static_cast<double>(t1 - t0);
  for (int c = c0; c < c1; ++c) {
    // The centre of target pixel c, mapped into source space and shifted by half a pixel so that
    // whole numbers fall on source pixel centres.
    const double u = s0 + (static_cast<double>(c - t0) + 0.5) * step - 0.5;
    Tap& tap = taps[static_cast<std::size_t>(c - c0)];
    // Written as !(u > lo) so that a NaN also clamps to lo.
    if (!(u > lo)) {
      tap = {lo, lo, 0};
    } else if (u >= hi - 1) {
      tap = {hi - 1, hi - 1, 0};
    } else {
      const int i = static_cast<int>(u);
      const auto w = static_cast<std::uint32_t>(std::floor((u - i) * 256.0 + 0.5));
      // A weight that rounds to 256 means the next pixel alone.
      tap = w >= 256 ? Tap{i + 1, i + 1, 0} : Tap{i, i + 1, w};
    }
  }
}

// What the filtered loop needs of the drawing state, worked out once per call.
struct FilterPaint {
  Blend blend;
  std::uint8_t alpha;
  std::uint8_t r, g, b;     // the colour
  std::uint8_t kr, kg, kb;  // Alpha: colour x alpha, applied in one step
  bool maskLike;            // glyphs: Solid and Mask write the colour where covered at least half
};

// Writes one filtered, premultiplied, untinted sample s.
inline void PutFiltered(std::uint8_t* d, std::uint32_t s, const FilterPaint& p) {
  // Samples here are premultiplied, so sa bounds every colour byte.
  const unsigned sa = s >> 24;
  if (p.blend == Blend::Alpha) {
    const unsigned a = Mul255(sa, p.alpha);
    if (a == 0) return;
    const unsigned ia = 255 - a;
    // Premultiplied and tinted, a channel never exceeds a, so no lane overflows.
    std::uint32_t src;
    // Grey or white tints (equal factors) multiply two lanes at once; other tints go channel by
    // channel.
    if (p.kr == p.kg && p.kg == p.kb)
      src = Div255Lanes((s & kLanes) * p.kr) | ((Div255Lanes(((s >> 8) & 0xFF) * p.kr)) << 8);
    else
      src = Pack(Mul255(s & 0xFF, p.kr), Mul255((s >> 8) & 0xFF, p.kg), Mul255((s >> 16) & 0xFF, p.kb), 0);
    src |= a << 24;
    const std::uint32_t t = Load(d);
    // Premultiplied source-over: the tinted sample plus the target scaled by 255 - a.
    Store(d, src + (Div255Lanes((t & kLanes) * ia) | (Div255Lanes(((t >> 8) & kLanes) * ia) << 8)));
    return;
  }
  // Mask and glyph drawing skip samples less than half covered.
  if ((p.blend == Blend::Mask || p.maskLike) && sa < 128) return;
  if (p.maskLike) {
    Store(d, Pack(p.r, p.g, p.b, 255));
    return;
  }
  // Solid un-premultiplies: channel 64 at sa 128 gives (64 x 255 + 64) / 128 = 128, then the tint.
  // A zero alpha writes transparent black.
  const auto straight = [sa](unsigned v, std::uint8_t tint) {
    if (sa == 0) return std::uint8_t{0};
    return Mul255(std::min(255u, (v * 255 + sa / 2) / sa), tint);
  };
  Store(d, Pack(straight(s & 0xFF, p.r), straight((s >> 8) & 0xFF, p.g), straight((s >> 16) & 0xFF, p.b),
                static_cast<std::uint8_t>(sa)));
}

// Stretches a source through taps into the clip box; fetch(i, j) gives the
// untinted premultiplied texel.
template <class Fetch>
void FilteredBlit(Framebuffer& fb, int cx0, int cy0, int cx1, int cy1, const std::vector<Tap>& cols,
                  const std::vector<Tap>& rows, Fetch fetch, const FilterPaint& paint) {
  for (int y = cy0; y < cy1; ++y) {
    const Tap& ty = rows[static_cast<std::size_t>(y - cy0)];
    std::uint8_t* d = PixelAccess::Of(fb) + (static_cast<std::size_t>(y) * fb.Width() + cx0) * 4;
    for (int x = cx0; x < cx1; ++x, d += 4) {
      const Tap& tx = cols[static_cast<std::size_t>(x - cx0)];
      // Bilinear: blend along the row first, then blend with the next row only when its weight is
      // non-zero.
      std::uint32_t s = Lerp(fetch(tx.i0, ty.i0), fetch(tx.i1, ty.i0), tx.w);
      if (ty.w != 0) s = Lerp(s, Lerp(fetch(tx.i0, ty.i1), fetch(tx.i1, ty.i1), tx.w), ty.w);
      // Fully transparent samples change nothing except under Solid, which writes them out.
      if (s == 0 && paint.blend != Blend::Solid) continue;
      PutFiltered(d, s, paint);
    }
  }
}

FilterPaint MakeFilterPaint(Blend blend, std::uint8_t alpha, std::uint8_t r, std::uint8_t g, std::uint8_t b,
                            bool maskLike) {
  // k is the colour already scaled by alpha: r 255 at alpha 128 gives kr 128.
  return FilterPaint{blend, alpha, r, g, b, Mul255(r, alpha), Mul255(g, alpha), Mul255(b, alpha), maskLike};
}

}  // namespace

// ---------------------------------------------------------------------------
// Canvas2D: recorded calls

namespace {
enum class Op : std::uint8_t { Cls, Rect, Oval, Image, Text };
}  // namespace

struct Canvas2D::State {
  std::uint8_t r = 255, g = 255, b = 255;
  // alpha is 0..1; CurrentPaint turns it into 8 bits.
  double alpha = 1.0, sx = 1.0, sy = 1.0;
  Blend blend = Blend::Alpha;
  int vx = 0, vy = 0, vw = 0, vh = 0;
  std::uint8_t clsR = 0, clsG = 0, clsB = 0;
  std::shared_ptr<ImageFont> font;
};

struct Canvas2D::Command {
  Op op;
  // Rect and Oval use x, y, w, h; Image adds sx, sy, sw, sh; Text uses only x, y.
  std::array<double, 8> a{};  // position and size, then the source rectangle of a picture
  // Not owned; it must outlive the recorded frame, because Replay draws through it in EndFrame.
  const Image* image = nullptr;
  std::uint64_t imageSerial = 0;
  int frame = 0, frameW = 0, frameH = 0;
  std::string text;
  State state;
  // Worked out in Record with the state of the time; EndFrame uses it both to match calls and to
  // limit replay.
  Box box;  // every pixel the call may touch

  // Whether both calls leave the same pixels, whatever is beneath them.
  bool Same(const Command& o) const {
    if (op != o.op || box.x0 != o.box.x0 || box.y0 != o.box.y0 || box.x1 != o.box.x1 || box.y1 != o.box.y1)
      return false;
    const State& s = state;
    const State& t = o.state;
    // A clear fills its box with the opaque clear colour, so nothing else affects it.
    if (op == Op::Cls) return s.clsR == t.clsR && s.clsG == t.clsG && s.clsB == t.clsB;
    if (a != o.a || s.r != t.r || s.g != t.g || s.b != t.b || s.alpha != t.alpha || s.blend != t.blend ||
        s.sx != t.sx || s.sy != t.sy)
      return false;
    if (op == Op::Image)
      return imageSerial == o.imageSerial && frame == o.frame && frameW == o.frameW && frameH == o.frameH;
    // Fonts are compared by pointer, not by content.
    if (op == Op::Text) return s.font == t.font && text == o.text;
    return true;
  }
};

struct DrawList {
  std::vector<Canvas2D::Command> commands;
};

// ---------------------------------------------------------------------------
// Canvas2D: state

Canvas2D::Canvas2D() = default;
Canvas2D::~Canvas2D() = default;

void Canvas2D::Target(Framebuffer* fb) {
  // Finishes any recording for the old target before switching.
  if (recording_) EndFrame();
  fb_ = fb;
  vx_ = vy_ = 0;
  // The viewport is reset to the whole new target.
  vw_ = fb ? fb->Width() : 0;
  vh_ = fb ? fb->Height() : 0;
}

void Canvas2D::SetColor(int r, int g, int b) {
  r_ = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
  g_ = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
  b_ = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
}

// A NaN fails a > 0.0 and becomes 0.
void Canvas2D::SetAlpha(double a) { alpha_ = a > 0.0 ? std::min(a, 1.0) : 0.0; }

void Canvas2D::SetBlend(Blend b) { blend_ = b; }

void Canvas2D::SetScale(double sx, double sy) {
  // Not checked here: non-finite values are rejected and non-positive ones come out as empty boxes
  // when drawing.
  sx_ = sx;
  sy_ = sy;
}

void Canvas2D::SetViewport(int x, int y, int w, int h) {
  vx_ = x;
  vy_ = y;
  vw_ = w;
  vh_ = h;
}

void Canvas2D::SetClsColor(int r, int g, int b) {
  clsR_ = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
  clsG_ = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
  clsB_ = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
}

void Canvas2D::SetFont(std::shared_ptr<ImageFont> font) { font_ = std::move(font); }

void Canvas2D::ResetState() {
  // Blend, clear colour and font are left as they are.
  r_ = g_ = b_ = 255;
  alpha_ = 1.0;
  sx_ = sy_ = 1.0;
  vx_ = vy_ = 0;
  vw_ = fb_ ? fb_->Width() : 0;
  vh_ = fb_ ? fb_->Height() : 0;
}

Canvas2D::Box Canvas2D::ClipBox() const {
  Box whole;
  if (!fb_) return whole;
  whole.x1 = fb_->Width();
  whole.y1 = fb_->Height();
  // The framebuffer may have been resized since the viewport was set.
  if (static_cast<std::size_t>(whole.x1) * whole.y1 == 0) return Box{};
  const Box view = whole.Cut(vx_, vy_, static_cast<std::int64_t>(vx_) + vw_, static_cast<std::int64_t>(vy_) + vh_);
  // During replay, drawing is further limited to the changed rectangle being repainted.
  return replaying_ ? view.Cut(limitX0_, limitY0_, limitX1_, limitY1_) : view;
}

void Canvas2D::Touched(const Box& b) {
  // During replay EndFrame adds the damage itself; direct drawing drops the retained frame, since
  // that frame no longer matches the pixels.
  if (replaying_ || b.Empty() || !fb_) return;
  PixelAccess::Forget(*fb_);
  PixelAccess::Damage(*fb_, b.x0, b.y0, b.x1, b.y1);
}

Canvas2D::Paint Canvas2D::CurrentPaint() const {
  Paint p;
  p.blend = blend_;
  p.r = r_;
  p.g = g_;
  p.b = b_;
  // 0.5 gives floor(127.5 + 0.5) = 128.
  p.alpha = static_cast<std::uint8_t>(std::floor(alpha_ * 255.0 + 0.5));
  return p;
}

// ---------------------------------------------------------------------------
// Canvas2D: drawing

void Canvas2D::Cls() {
  // Record works out the box; the pixels are painted at EndFrame.
  if (recording_) return Record(Command{Op::Cls});
  const Box clip = ClipBox();
  if (clip.Empty()) return;
  Touched(clip);
  for (int y = clip.y0; y < clip.y1; ++y) {
    std::uint8_t* d = PixelAccess::Of(*fb_) + (static_cast<std::size_t>(y) * fb_->Width() + clip.x0) * 4;
    // The clear colour is written opaque, whatever the blend and alpha.
    FillSpan(d, clip.x1 - clip.x0, Blend::Solid, clsR_, clsG_, clsB_, 255);
  }
}

Canvas2D::Box Canvas2D::RectBox(double x, double y, double w, double h) const {
  if (!AllFinite({x, y, w * sx_, h * sy_})) return Box{};
  const Box clip = ClipBox();
  if (clip.Empty()) return Box{};
  // Scale stretches the size only, not the position: x 10, w 5, sx 2 gives [10, 20).
  return clip.Cut(RoundPos(x), RoundPos(y), RoundPos(x + w * sx_), RoundPos(y + h * sy_));
}

void Canvas2D::DrawRect(double x, double y, double w, double h) {
  // The arguments are kept unscaled; the scale is saved in the state and applied again at replay.
  if (recording_) return Record(Command{Op::Rect, {x, y, w, h}});
  const Box box = RectBox(x, y, w, h);
  if (box.Empty()) return;
  Touched(box);
  const Paint p = CurrentPaint();
  for (int row = box.y0; row < box.y1; ++row) {
    std::uint8_t* d = PixelAccess::Of(*fb_) + (static_cast<std::size_t>(row) * fb_->Width() + box.x0) * 4;
    FillSpan(d, box.x1 - box.x0, p.blend, p.r, p.g, p.b, p.alpha);
  }
}

void Canvas2D::DrawOval(double x, double y, double w, double h) {
  if (recording_) return Record(Command{Op::Oval, {x, y, w, h}});
  // true: paint as well as measure; Record passes false only to get the box.
  PaintOval(x, y, w, h, true);
}

Canvas2D::Box Canvas2D::PaintOval(double x, double y, double w, double h, bool paint) {
  const Box box = RectBox(x, y, w, h);
  if (box.Empty() || !paint) return box;
  Touched(box);
  const std::int64_t x0 = RoundPos(x), y0 = RoundPos(y), x1 = RoundPos(x + w * sx_), y1 = RoundPos(y + h * sy_);
  const Paint p = CurrentPaint();
  // A pixel belongs to the oval when its centre lies inside the ellipse
  // inscribed in the rounded rectangle; each row is one span.
  const double cx = 0.5 * static_cast<double>(x0 + x1), cy = 0.5 * static_cast<double>(y0 + y1);
  const double rx = 0.5 * static_cast<double>(x1 - x0), ry = 0.5 * static_cast<double>(y1 - y0);
  for (int row = box.y0; row < box.y1; ++row) {
    const double dy = (row + 0.5 - cy) / ry;
    const double q = 1.0 - dy * dy;
    if (q < 0.0) continue;
    const double half = rx * std::sqrt(q);
    // Pixel i is taken when its centre i + 0.5 lies within cx ± half. For a 4x4 oval, row 0 has
    // half about 1.32 and a span of pixels 1 and 2.
    const Box span = box.Cut(static_cast<std::int64_t>(std::ceil(cx - half - 0.5)), row,
                             static_cast<std::int64_t>(std::floor(cx + half - 0.5)) + 1, row + 1);
    if (span.Empty()) continue;
    std::uint8_t* d = PixelAccess::Of(*fb_) + (static_cast<std::size_t>(row) * fb_->Width() + span.x0) * 4;
    FillSpan(d, span.x1 - span.x0, p.blend, p.r, p.g, p.b, p.alpha);
  }
  return box;
}

void Canvas2D::DrawImage(const Image& img, double x, double y, int frame) {
  // At the frame's natural size, which the scale then stretches.
  const double fw = img.FrameWidth(), fh = img.FrameHeight();
  DrawSubImageRect(img, x, y, fw, fh, 0, 0, fw, fh, frame);
}

void Canvas2D::DrawSubImageRect(const Image& img, double x, double y, double w, double h, double sx, double sy,
                                double sw, double sh, int frame) {
  if (recording_) {
    Command c{Op::Image, {x, y, w, h, sx, sy, sw, sh}};
    c.image = &img;
    c.imageSerial = img.Serial();
    c.frame = frame;
    c.frameW = img.FrameWidth();
    c.frameH = img.FrameHeight();
    return Record(std::move(c));
  }
  // The target rectangle is taken from (x, y) with the scaled size, as in RectBox.
  DrawFramePart(img, frame, sx, sy, sw, sh, x, y, x + w * sx_, y + h * sy_, true);
}

Canvas2D::Box Canvas2D::DrawFramePart(const Image& img, int frame, double sx, double sy, double sw, double sh,
                                      double x0, double y0, double x1, double y1, bool paint) {
  // An out-of-range frame draws nothing.
  if (frame < 0 || frame >= img.FrameCount()) return Box{};
  if (!AllFinite({sx, sy, sw, sh, x0, y0, x1, y1})) return Box{};
  if (!(sw > 0 && sh > 0 && x1 > x0 && y1 > y0)) return Box{};
  const Box clip = ClipBox();
  if (clip.Empty()) return Box{};

  // Cut the source rectangle to the frame and the target rectangle with it, so
  // that nothing outside the frame is ever sampled.
  const double fw = img.FrameWidth(), fh = img.FrameHeight();
  // Target pixels per source pixel, used to move the target edges along with the source edges.
  const double kx = (x1 - x0) / sw, ky = (y1 - y0) / sh;
  const double cx0 = std::max(sx, 0.0), cy0 = std::max(sy, 0.0);
  const double cx1 = std::min(sx + sw, fw), cy1 = std::min(sy + sh, fh);
  if (!(cx1 > cx0 && cy1 > cy0)) return Box{};
  // Example: sx -2, sw 10 in an 8-wide frame onto [0, 20): kx is 2, the source becomes [0, 8) and
  // the target [4, 20).
  x1 = x0 + (cx1 - sx) * kx;
  y1 = y0 + (cy1 - sy) * ky;
  x0 += (cx0 - sx) * kx;
  y0 += (cy0 - sy) * ky;

  const std::int64_t tx0 = RoundPos(x0), ty0 = RoundPos(y0), tx1 = RoundPos(x1), ty1 = RoundPos(y1);
  const Box box = clip.Cut(tx0, ty0, tx1, ty1);
  if (box.Empty() || !paint) return box;
  Touched(box);

  // Frames run row by row across the sheet: with 3 columns, frame 4 sits at column 1, row 1.
  const int cols = img.Width() / img.FrameWidth();
  const int originX = (frame % cols) * img.FrameWidth(), originY = (frame / cols) * img.FrameHeight();
  const Paint p = CurrentPaint();

  // Whole source pixels landing 1:1 on the target: copy rows directly.
  const bool wholePixels = cx0 == std::floor(cx0) && cy0 == std::floor(cy0);
  // The fast path needs a whole-pixel source start and a rounded target size equal to the source
  // size; the target may start anywhere.
  if (wholePixels && static_cast<double>(tx1 - tx0) == cx1 - cx0 && static_cast<double>(ty1 - ty0) == cy1 - cy0) {
    const TintTable tint(p.r, p.g, p.b);
    // box.x0 - tx0 skips the source columns that the clip cut off on the left.
    const int srcX = originX + static_cast<int>(cx0) + static_cast<int>(box.x0 - tx0);
    for (int row = box.y0; row < box.y1; ++row) {
      const int srcY = originY + static_cast<int>(cy0) + static_cast<int>(row - ty0);
      const Rgba* s = img.Data() + static_cast<std::size_t>(srcY) * img.Width() + srcX;
      std::uint8_t* d = PixelAccess::Of(*fb_) + (static_cast<std::size_t>(row) * fb_->Width() + box.x0) * 4;
      BlitRow(d, s, box.x1 - box.x0, p.blend, tint, p.alpha);
    }
    return box;
  }

  std::vector<Tap> colTaps, rowTaps;
  // The neighbours are clamped to the cut source range, so filtering never reads a neighbouring
  // frame.
  MakeTaps(colTaps, box.x0, box.x1, tx0, tx1, originX + cx0, cx1 - cx0, originX + static_cast<int>(cx0),
           originX + static_cast<int>(std::ceil(cx1)));
  MakeTaps(rowTaps, box.y0, box.y1, ty0, ty1, originY + cy0, cy1 - cy0, originY + static_cast<int>(cy0),
           originY + static_cast<int>(std::ceil(cy1)));
  // Filtering premultiplied pixels keeps the colour of transparent texels from bleeding into their
  // neighbours.
  const std::uint32_t* px = img.Premultiplied().data();
  const int stride = img.Width();
  const auto fetch = [px, stride](int i, int j) { return px[static_cast<std::size_t>(j) * stride + i]; };
  FilteredBlit(*fb_, box.x0, box.y0, box.x1, box.y1, colTaps, rowTaps, fetch,
               MakeFilterPaint(p.blend, p.alpha, p.r, p.g, p.b, false));
  return box;
}

int Canvas2D::TextWidth(std::string_view utf8) const { return font_ ? font_->TextWidth(utf8) : 0; }

int Canvas2D::TextHeight(std::string_view utf8) const { return font_ ? font_->TextHeight(utf8) : 0; }

void Canvas2D::DrawText(std::string_view utf8, double x, double y) {
  if (recording_) {
    Command c{Op::Text, {x, y}};
    c.text.assign(utf8);
    return Record(std::move(c));
  }
  PaintText(utf8, x, y, true);
}

Canvas2D::Box Canvas2D::PaintText(std::string_view utf8, double x, double y, bool paint) {
  Box all{0, 0, 0, 0};
  const auto take = [&all](const Box& b) {
    if (b.Empty()) return;
    if (all.Empty()) {
      all = b;
      return;
    }
    all.x0 = std::min(all.x0, b.x0);
    all.y0 = std::min(all.y0, b.y0);
    all.x1 = std::max(all.x1, b.x1);
    all.y1 = std::max(all.y1, b.y1);
  };
  // An empty box is returned, so Record drops such a call.
  if (!font_ || utf8.empty() || !AllFinite({x, y, sx_, sy_}) || !(sx_ > 0 && sy_ > 0)) return all;
  const Box clip = ClipBox();
  if (clip.Empty()) return all;
  const Paint p = CurrentPaint();
  ImageFont::Impl& f = font_->impl();
  const bool unscaled = sx_ == 1.0 && sy_ == 1.0;
  const std::int64_t ox = RoundPos(x), oy = RoundPos(y);
  std::vector<Tap> colTaps, rowTaps;
  // maskLike makes Solid and Mask draw glyphs in the colour wherever coverage is at least half.
  const FilterPaint glyphPaint = MakeFilterPaint(p.blend, p.alpha, p.r, p.g, p.b, true);

  f.ForEachGlyph(utf8, [&](const ImageFont::Impl::Glyph& g, int pen) {
    if (g.width <= 0 || g.height <= 0) return;
    if (unscaled) {
      // The pen position and the bearing give x; the glyph's top sits ascender - top below y.
      const std::int64_t gx = ox + pen + g.left, gy = oy + f.ascender - g.top;
      const Box box = clip.Cut(gx, gy, gx + g.width, gy + g.height);
      if (box.Empty()) return;
      take(box);
      if (!paint) return;
      Touched(box);
      for (int row = box.y0; row < box.y1; ++row) {
        const std::uint8_t* cov =
            &g.coverage[static_cast<std::size_t>(row - gy) * g.width + static_cast<std::size_t>(box.x0 - gx)];
        std::uint8_t* d = PixelAccess::Of(*fb_) + (static_cast<std::size_t>(row) * fb_->Width() + box.x0) * 4;
        CoverageRow(d, cov, box.x1 - box.x0, p.blend, p.r, p.g, p.b, p.alpha);
      }
      return;
    }
    // Scaled text grows from (x, y): pen positions and glyph boxes both scale.
    const double gx0 = x + (pen + g.left) * sx_, gy0 = y + (f.ascender - g.top) * sy_;
    const std::int64_t tx0 = RoundPos(gx0), ty0 = RoundPos(gy0);
    const std::int64_t tx1 = RoundPos(gx0 + g.width * sx_), ty1 = RoundPos(gy0 + g.height * sy_);
    const Box box = clip.Cut(tx0, ty0, tx1, ty1);
    if (box.Empty()) return;
    take(box);
    if (!paint) return;
    Touched(box);
    MakeTaps(colTaps, box.x0, box.x1, tx0, tx1, 0.0, g.width, 0, g.width);
    MakeTaps(rowTaps, box.y0, box.y1, ty0, ty1, 0.0, g.height, 0, g.height);
    const std::uint8_t* cov = g.coverage.data();
    const int stride = g.width;
    const auto fetch = [cov, stride](int i, int j) {
      // The coverage byte is copied into all four bytes: premultiplied white with alpha equal to
      // the coverage, tinted later in PutFiltered.
      return cov[static_cast<std::size_t>(j) * stride + i] * 0x01010101u;
    };
    FilteredBlit(*fb_, box.x0, box.y0, box.x1, box.y1, colTaps, rowTaps, fetch, glyphPaint);
  });
  return all;
}

// ---------------------------------------------------------------------------
// Canvas2D: retained frames

Canvas2D::State Canvas2D::SaveState() const {
  return State{r_, g_, b_, alpha_, sx_, sy_, blend_, vx_, vy_, vw_, vh_, clsR_, clsG_, clsB_, font_};
}

void Canvas2D::RestoreState(const State& s) {
  r_ = s.r;
  g_ = s.g;
  b_ = s.b;
  alpha_ = s.alpha;
  sx_ = s.sx;
  sy_ = s.sy;
  blend_ = s.blend;
  vx_ = s.vx;
  vy_ = s.vy;
  vw_ = s.vw;
  vh_ = s.vh;
  clsR_ = s.clsR;
  clsG_ = s.clsG;
  clsB_ = s.clsB;
  font_ = s.font;
}

void Canvas2D::BeginFrame(Framebuffer* fb) {
  Target(fb);
  if (!fb) return;
  // While recording_ is set, the drawing calls only record; nothing is painted until EndFrame.
  recording_ = std::make_unique<DrawList>();
  const DrawList* last = PixelAccess::Drawn(*fb);
  // Room for the last frame's calls plus a few, or 256 for a first frame.
  recording_->commands.reserve(last ? last->commands.size() + 8 : 256);
}

void Canvas2D::Record(Command c) {
  const auto& a = c.a;
  switch (c.op) {
    // Each box is measured with the state current now, by the same routines with painting off.
    case Op::Cls: c.box = ClipBox(); break;
    case Op::Rect:
    case Op::Oval: c.box = RectBox(a[0], a[1], a[2], a[3]); break;
    case Op::Image:
      c.box = DrawFramePart(*c.image, c.frame, a[4], a[5], a[6], a[7], a[0], a[1], a[0] + a[2] * sx_, a[1] + a[3] * sy_,
                            false);
      break;
    case Op::Text: c.box = PaintText(c.text, a[0], a[1], false); break;
  }
  // A call that draws nothing is left out of the list.
  if (c.box.Empty()) return;  // draws nothing: no part of the picture
  c.state = SaveState();
  // Only text needs the font, so other calls hold no reference to it.
  if (c.op != Op::Text) c.state.font.reset();
  recording_->commands.push_back(std::move(c));
}

void Canvas2D::Replay(const Command& c) {
  // The state saved at record time is restored, so the call draws exactly as it would have then.
  RestoreState(c.state);
  const auto& a = c.a;
  switch (c.op) {
    case Op::Cls: Cls(); break;
    case Op::Rect: DrawRect(a[0], a[1], a[2], a[3]); break;
    case Op::Oval: DrawOval(a[0], a[1], a[2], a[3]); break;
    case Op::Image: DrawSubImageRect(*c.image, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], c.frame); break;
    case Op::Text: DrawText(c.text, a[0], a[1]); break;
  }
}

void Canvas2D::EndFrame() {
  if (!recording_) return;
  // recording_ is emptied first, so the calls Replay makes paint rather than record again.
  std::shared_ptr<const DrawList> frame(std::move(recording_));
  // With no target the recorded frame is simply discarded.
  if (!fb_) return;
  const std::vector<Command>& now = frame->commands;

  // Where the two frames differ: the calls of each that have no equal
  // partner, matched in order. A pixel outside all of them is covered by the
  // same calls in the same order in both frames, so it keeps its colour.
  std::vector<PixelRect> changed;
  const auto mark = [&changed](const Command& c) { AddDisjoint(changed, c.box.x0, c.box.y0, c.box.x1, c.box.y1); };
  const DrawList* last = PixelAccess::Drawn(*fb_);
  if (!last) {
    // Without a retained frame, for example after a direct write, the whole surface is repainted.
    AddDisjoint(changed, 0, 0, fb_->Width(), fb_->Height());
  } else {
    // A call added or left out is found by looking a few calls ahead.
    constexpr std::size_t kLookAhead = 8;
    const std::vector<Command>& before = last->commands;
    std::size_t i = 0, j = 0;
    while (i < now.size() && j < before.size()) {
      // Equal calls in step are skipped; neither is repainted.
      if (now[i].Same(before[j])) {
        ++i;
        ++j;
        continue;
      }
      std::size_t added = 0, dropped = 0;
      // Example: before A B C, now A X B C. At X, now[2] equals B, so added is 1 and only X's box
      // is marked.
      for (std::size_t d = 1; d <= kLookAhead && !added && !dropped; ++d) {
        if (i + d < now.size() && now[i + d].Same(before[j]))
          added = d;
        else if (j + d < before.size() && now[i].Same(before[j + d]))
          dropped = d;
      }
      if (added) {
        for (; added > 0; --added) mark(now[i++]);
      } else if (dropped) {
        for (; dropped > 0; --dropped) mark(before[j++]);
      } else {
        // A call with no match nearby counts as replaced: both boxes are marked.
        mark(now[i++]);
        mark(before[j++]);
      }
    }
    // Calls left over on either side have no partner.
    for (; i < now.size(); ++i) mark(now[i]);
    for (; j < before.size(); ++j) mark(before[j]);
  }

  // Paint every call of the frame again, cut to each changed rectangle.
  if (!changed.empty()) {
    // Replay overwrites the drawing state, so the caller's settings are kept aside and restored
    // afterwards.
    const State user = SaveState();
    replaying_ = true;
    for (const PixelRect& r : changed) {
      limitX0_ = r.x;
      limitY0_ = r.y;
      limitX1_ = r.x + r.w;
      limitY1_ = r.y + r.h;
      for (const Command& c : now)
        if (c.box.x0 < limitX1_ && limitX0_ < c.box.x1 && c.box.y0 < limitY1_ && limitY0_ < c.box.y1) Replay(c);
      // Touched adds no damage during replay, so it is added here per rectangle.
      PixelAccess::Damage(*fb_, r.x, r.y, r.x + r.w, r.y + r.h);
    }
    replaying_ = false;
    RestoreState(user);
  }
  // This frame is what the next EndFrame compares against; any later direct write drops it.
  PixelAccess::SetDrawn(*fb_, std::move(frame));
}

}  // namespace zelvio::draw

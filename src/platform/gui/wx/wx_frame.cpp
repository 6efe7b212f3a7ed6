// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/wx/wx_frame.h"

#include <cstdint>
#include <cstring>

namespace zelvio::gui::wxb {

namespace {

// An image surface holding the rectangle r of fb. The frame holds R, G, B,
// A bytes; cairo's RGB24 holds one native 32-bit word per pixel, 0xXXRRGGBB.
cairo_surface_t* ImageOf(const draw::Framebuffer& fb, const draw::PixelRect& r) {
  // A surface that failed to be made is returned unfilled, and the caller destroys it like any
  // other.
  cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, r.w, r.h);
  if (cairo_surface_status(image) != CAIRO_STATUS_SUCCESS) return image;
  unsigned char* base = cairo_image_surface_get_data(image);
  // Cairo may pad each row, so a row's start comes from the stride and not from r.w * 4.
  const int stride = cairo_image_surface_get_stride(image);
  for (int y = 0; y < r.h; ++y) {
    // Offset into the R, G, B, A bytes: for a frame 800 wide, r.x 10, r.y 5 and y 0 this is (5 *
    // 800 + 10) * 4 = 16040.
    const std::uint8_t* src = fb.Data() + (static_cast<std::size_t>(r.y + y) * fb.Width() + r.x) * 4;
    auto* dst = reinterpret_cast<std::uint32_t*>(base + static_cast<std::size_t>(y) * stride);
    // Each pixel packs R into bits 16-23, G into 8-15 and B into 0-7, and drops A: bytes 0x12,
    // 0x34, 0x56, 0xFF give 0x00123456.
    for (int x = 0; x < r.w; ++x, src += 4)
      dst[x] = (std::uint32_t{src[0]} << 16) | (std::uint32_t{src[1]} << 8) | src[2];
  }
  // The data was written directly, so cairo is told before the surface is used as a source.
  cairo_surface_mark_dirty(image);
  return image;
}

}  // namespace

FrameSurface::~FrameSurface() {
  if (shown_) cairo_surface_destroy(shown_);
  if (waiting_) cairo_surface_destroy(waiting_);
}

std::vector<draw::PixelRect> FrameSurface::Update(draw::Framebuffer& fb) {
  const int w = fb.Width(), h = fb.Height();
  if (w < 1 || h < 1) return {};
  // The display-side copy has a fixed size, so a new size discards it, and DamageAll makes
  // TakeDamage below return the whole frame.
  if (w != width_ || h != height_) {
    if (shown_) cairo_surface_destroy(shown_);
    shown_ = nullptr;
    width_ = w;
    height_ = h;
    fb.DamageAll();
  }
  std::vector<draw::PixelRect> rects = fb.TakeDamage();
  if (rects.empty()) return {};
  const draw::Framebuffer& frame = fb;
  // Update always returns the damage it took, so the caller knows what to repaint, even when the
  // pixels only reach waiting_.
  if (!shown_) {
    // No copy on the display's side yet: the whole frame waits for it.
    if (waiting_) cairo_surface_destroy(waiting_);
    waiting_ = ImageOf(frame, draw::PixelRect{0, 0, w, h});
    return rects;
  }
  // Only the damaged rectangles are uploaded, and SOURCE replaces their pixels rather than
  // blending over the old ones.
  cairo_t* cr = cairo_create(shown_);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  for (const draw::PixelRect& r : rects) {
    cairo_surface_t* part = ImageOf(frame, r);
    cairo_set_source_surface(cr, part, r.x, r.y);
    cairo_rectangle(cr, r.x, r.y, r.w, r.h);
    cairo_fill(cr);
    cairo_surface_destroy(part);
  }
  cairo_destroy(cr);
  return rects;
}

void FrameSurface::PaintOn(cairo_t* cr) {
  if (!cr || width_ < 1 || height_ < 1) return;
  if (!shown_) {
    if (!waiting_) return;
    // Made like the paint target, so later paints copy from the display's side, with colour only
    // because the frame is opaque RGB24.
    shown_ = cairo_surface_create_similar(cairo_get_target(cr), CAIRO_CONTENT_COLOR, width_, height_);
    cairo_t* up = cairo_create(shown_);
    cairo_set_operator(up, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(up, waiting_, 0, 0);
    cairo_paint(up);
    cairo_destroy(up);
    // Once copied, the frame in memory is freed, and from here on Update patches shown_ directly.
    cairo_surface_destroy(waiting_);
    waiting_ = nullptr;
  }
  // Save and restore leave the caller's operator and source as they were.
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, shown_, 0, 0);
  cairo_rectangle(cr, 0, 0, width_, height_);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace zelvio::gui::wxb

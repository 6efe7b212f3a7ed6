#include "platform/gui/wx/wx_frame.h"

#include <cstdint>
#include <cstring>

namespace zelvio::gui::wxb {

FrameSurface::~FrameSurface() {
  if (shown_) cairo_surface_destroy(shown_);
  if (surface_) cairo_surface_destroy(surface_);
}

std::vector<draw::PixelRect> FrameSurface::Update(draw::Framebuffer& fb) {
  const int w = fb.Width(), h = fb.Height();
  if (w < 1 || h < 1) return {};
  if (!surface_ || w != width_ || h != height_) {
    if (surface_) cairo_surface_destroy(surface_);
    if (shown_) cairo_surface_destroy(shown_);
    shown_ = nullptr;
    surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
    width_ = w;
    height_ = h;
    fb.DamageAll();
  }
  std::vector<draw::PixelRect> rects = fb.TakeDamage();
  if (rects.empty() || cairo_surface_status(surface_) != CAIRO_STATUS_SUCCESS) return {};
  cairo_surface_flush(surface_);
  const std::uint8_t* pixels = static_cast<const draw::Framebuffer&>(fb).Data();
  unsigned char* base = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (const draw::PixelRect& r : rects) {
    for (int y = r.y; y < r.y + r.h; ++y) {
      // The frame holds R, G, B, A bytes; cairo's RGB24 holds one native
      // 32-bit word per pixel, 0xXXRRGGBB.
      const std::uint8_t* src = pixels + (static_cast<std::size_t>(y) * w + r.x) * 4;
      auto* dst = reinterpret_cast<std::uint32_t*>(base + static_cast<std::size_t>(y) * stride) + r.x;
      for (int x = 0; x < r.w; ++x, src += 4)
        dst[x] = (std::uint32_t{src[0]} << 16) | (std::uint32_t{src[1]} << 8) | src[2];
    }
    cairo_surface_mark_dirty_rectangle(surface_, r.x, r.y, r.w, r.h);
    unsent_.push_back(r);
  }
  return rects;
}

void FrameSurface::PaintOn(cairo_t* cr) {
  if (!surface_ || !cr) return;
  if (!shown_) {
    shown_ = cairo_surface_create_similar(cairo_get_target(cr), CAIRO_CONTENT_COLOR, width_, height_);
    unsent_.assign(1, draw::PixelRect{0, 0, width_, height_});
  }
  if (!unsent_.empty()) {
    cairo_t* up = cairo_create(shown_);
    cairo_set_operator(up, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(up, surface_, 0, 0);
    for (const draw::PixelRect& r : unsent_) cairo_rectangle(up, r.x, r.y, r.w, r.h);
    cairo_fill(up);
    cairo_destroy(up);
    unsent_.clear();
  }
  cairo_save(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, shown_, 0, 0);
  cairo_rectangle(cr, 0, 0, width_, height_);
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace zelvio::gui::wxb

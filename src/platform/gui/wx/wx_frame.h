// SPDX-License-Identifier: GPL-3.0-or-later
// How a canvas turns a drawn frame into what it paints. Apart from the
// backend, only the benchmarks include this: it names cairo types.
#pragma once

#include <cairo.h>

#include <vector>

#include "platform/draw/draw.h"

namespace zelvio::gui::wxb {

// The picture a canvas paints, kept on the display's side (for X11, a
// pixmap in the server) and brought up to date only where the frame
// changed; painting copies it there. Until the first paint makes that copy,
// and after a change of size, the whole frame waits in our memory.
class FrameSurface {
 public:
  FrameSurface() = default;
  ~FrameSurface();
  FrameSurface(const FrameSurface&) = delete;
  FrameSurface& operator=(const FrameSurface&) = delete;

  // Takes the parts of fb that changed since they were last taken (all of
  // it for a new size) and returns them; none when nothing changed.
  std::vector<draw::PixelRect> Update(draw::Framebuffer& fb);
  // Paints the picture with its top-left at the origin of cr.
  void PaintOn(cairo_t* cr);
  // The whole frame waiting for the first paint, or null.
  cairo_surface_t* Waiting() const { return waiting_; }

 private:
  cairo_surface_t* waiting_ = nullptr;  // a whole frame in our memory
  cairo_surface_t* shown_ = nullptr;    // the picture on the display's side
  int width_ = 0, height_ = 0;
};

}  // namespace zelvio::gui::wxb

// How a canvas turns a drawn frame into what it paints. Apart from the
// backend, only the benchmarks include this: it names cairo types.
#pragma once

#include <cairo.h>

#include <vector>

#include "platform/draw/draw.h"

namespace zelvio::gui::wxb {

// The picture a canvas paints: a cairo image surface of the frame's size,
// brought up to date only where the frame changed. The toolkit paints it
// without another copy.
class FrameSurface {
 public:
  FrameSurface() = default;
  ~FrameSurface();
  FrameSurface(const FrameSurface&) = delete;
  FrameSurface& operator=(const FrameSurface&) = delete;

  // Copies the parts of fb that changed since they were last taken (all of
  // it for a new size) and returns them; none when nothing changed.
  std::vector<draw::PixelRect> Update(draw::Framebuffer& fb);
  // Paints the picture with its top-left at the origin of cr. The picture
  // is kept on cr's side too (for X11, a pixmap in the server): only what
  // changed since the last paint is sent there, and painting copies it
  // within the server.
  void PaintOn(cairo_t* cr);
  // Null until the first update.
  cairo_surface_t* Surface() const { return surface_; }

 private:
  cairo_surface_t* surface_ = nullptr;   // the picture in our memory
  cairo_surface_t* shown_ = nullptr;     // its copy on the display's side
  std::vector<draw::PixelRect> unsent_;  // changed since the copy was last brought up to date
  int width_ = 0, height_ = 0;
};

}  // namespace zelvio::gui::wxb

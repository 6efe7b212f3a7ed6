// How a canvas turns a drawn frame into what it paints. Apart from the
// backend, only the benchmarks include this: it names wx types.
#pragma once

#include <wx/bitmap.h>

#include <cstdint>
#include <vector>

#include "platform/draw/draw.h"

namespace zelvio::gui::wxb {

// Converts fb into the 24-bit bitmap (made anew at fb's size when needed)
// unless fb holds the same pixels as `last`, which then keeps a copy of fb.
// False when the frame was unchanged and nothing was converted.
bool ConvertFrame(const draw::Framebuffer& fb, std::vector<std::uint8_t>& last, wxBitmap& bitmap);

}  // namespace zelvio::gui::wxb

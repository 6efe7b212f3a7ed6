#include "platform/gui/wx/wx_frame.h"

#include <wx/rawbmp.h>

#include <cstring>

namespace zelvio::gui::wxb {

bool ConvertFrame(const draw::Framebuffer& fb, std::vector<std::uint8_t>& last, wxBitmap& bitmap) {
  const int w = fb.Width(), h = fb.Height();
  // The scene is drawn anew every tick, but most ticks change nothing on
  // screen: an identical frame is not converted or sent to the display.
  const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * 4;
  if (bitmap.IsOk() && bitmap.GetWidth() == w && bitmap.GetHeight() == h && last.size() == bytes &&
      std::memcmp(last.data(), fb.Data(), bytes) == 0)
    return false;
  last.assign(fb.Data(), fb.Data() + bytes);
  if (!bitmap.IsOk() || bitmap.GetWidth() != w || bitmap.GetHeight() != h) bitmap.Create(w, h, 24);
  wxNativePixelData data(bitmap);
  if (!data || w < 1) return true;
  using Format = wxNativePixelData::Iterator::PixelFormat;
  wxNativePixelData::Iterator row(data);
  const std::uint8_t* src = fb.Data();
  for (int y = 0; y < h; ++y, row.OffsetY(data, 1)) {
    if constexpr (Format::SizePixel == 3 && Format::RED == 0 && Format::GREEN == 1 && Format::BLUE == 2) {
      // The bitmap keeps red, green and blue in the framebuffer's order (GTK):
      // a pixel is its first three bytes, copied as four, the fourth then
      // overwritten by the next pixel; one load and store instead of three.
      std::uint8_t* dst = &row.Red();
      for (int x = 1; x < w; ++x, src += 4, dst += 3) std::memcpy(dst, src, 4);
      std::memcpy(dst, src, 3);
      src += 4;
    } else {
      wxNativePixelData::Iterator p = row;
      for (int x = 0; x < w; ++x, ++p, src += 4) {
        p.Red() = src[0];
        p.Green() = src[1];
        p.Blue() = src[2];
      }
    }
  }
  return true;
}

}  // namespace zelvio::gui::wxb

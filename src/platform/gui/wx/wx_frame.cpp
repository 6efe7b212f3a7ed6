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
  if (data) {
    wxNativePixelData::Iterator row(data);
    const std::uint8_t* src = fb.Data();
    for (int y = 0; y < h; ++y) {
      wxNativePixelData::Iterator p = row;
      for (int x = 0; x < w; ++x, ++p, src += 4) {
        p.Red() = src[0];
        p.Green() = src[1];
        p.Blue() = src[2];
      }
      row.OffsetY(data, 1);
    }
  }
  return true;
}

}  // namespace zelvio::gui::wxb

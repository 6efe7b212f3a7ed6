// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstring>

#include "platform/draw/draw.h"
#include "platform/draw/font_internal.h"

namespace zelvio::draw {

namespace {

// A size that no on-screen text needs; beyond it glyph bitmaps get absurdly large.
constexpr int kMaxPixelSize = 1000;

// UTF-8 continuation bytes have the form 10xxxxxx.
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// 26.6 fixed point to whole pixels, rounding half up.
int RoundF26Dot6(FT_Pos v) { return static_cast<int>((v + 32) >> 6); }

// Copies a rendered FreeType bitmap into 8-bit coverage, top row first.
void CopyBitmap(const FT_Bitmap& bm, ImageFont::Impl::Glyph& g) {
  const int w = static_cast<int>(bm.width), h = static_cast<int>(bm.rows);
  // Empty bitmaps, such as a space's, leave the glyph at its zero size with no coverage, so it
  // draws nothing but keeps its advance.
  if (w <= 0 || h <= 0 || !bm.buffer) return;
  if (bm.pixel_mode != FT_PIXEL_MODE_GRAY && bm.pixel_mode != FT_PIXEL_MODE_MONO) return;
  g.width = w;
  g.height = h;
  g.coverage.assign(static_cast<std::size_t>(w) * h, 0);
  // A negative pitch means the rows are stored bottom-up.
  const unsigned char* top = bm.pitch < 0 ? bm.buffer + static_cast<std::ptrdiff_t>(h - 1) * -bm.pitch : bm.buffer;
  // Grey levels are stretched to 0..255. With num_grays 16, levels is 15 and a value of 7 becomes
  // 7 x 255 / 15 = 119. The usual 256 levels are copied unchanged.
  const int levels = bm.num_grays > 1 ? bm.num_grays - 1 : 255;
  for (int y = 0; y < h; ++y) {
    const unsigned char* src = top + static_cast<std::ptrdiff_t>(y) * bm.pitch;
    std::uint8_t* dst = &g.coverage[static_cast<std::size_t>(y) * w];
    if (bm.pixel_mode == FT_PIXEL_MODE_MONO) {
      // One bit per pixel, most significant bit first. For x = 10 that is bit 5 of byte 1.
      for (int x = 0; x < w; ++x) dst[x] = (src[x >> 3] >> (7 - (x & 7))) & 1 ? 255 : 0;
    } else if (levels == 255) {
      std::memcpy(dst, src, static_cast<std::size_t>(w));
    } else {
      for (int x = 0; x < w; ++x) dst[x] = static_cast<std::uint8_t>(src[x] * 255 / levels);
    }
  }
}

}  // namespace

// Decodes one code point starting at i and moves i past it; i must be below s.size(). Any bad
// sequence advances i by only one byte and yields U+FFFD, so each malformed byte gives its own
// replacement.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto at = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  const unsigned char c = at(i);
  if (c < 0x80) {
    ++i;
    return c;
  }
  std::size_t len = 0;
  char32_t cp = 0, min = 0;
  if ((c & 0xE0) == 0xC0) {
    len = 2, cp = c & 0x1F, min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3, cp = c & 0x0F, min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4, cp = c & 0x07, min = 0x10000;
  }
  // An invalid lead byte, or a sequence cut off by the end of the text. For example, E2 82 at the
  // end needs 3 bytes but only 2 remain.
  if (len == 0 || len > s.size() - i) {
    ++i;
    return 0xFFFD;
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (!IsContinuation(at(i + k))) {
      ++i;
      return 0xFFFD;
    }
    cp = (cp << 6) | (at(i + k) & 0x3F);
  }
  // Rejects overlong forms, values above U+10FFFF and surrogates. For example, C0 80 decodes to 0,
  // which is below the minimum of 0x80.
  if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
    ++i;
    return 0xFFFD;
  }
  i += len;
  return cp;
}

// The face belongs to the library, so it is released first.
ImageFont::Impl::~Impl() {
  if (face) FT_Done_Face(face);
  if (library) FT_Done_FreeType(library);
}

// Glyphs are rendered on first use and cached. Code points below the size of ascii also get a
// direct pointer into glyphs.
const ImageFont::Impl::Glyph& ImageFont::Impl::Get(char32_t cp) {
  if (cp < ascii.size() && ascii[cp]) return *ascii[cp];
  if (auto it = glyphs.find(cp); it != glyphs.end()) return it->second;
  Glyph g;
  // Index 0 is the font's own "missing glyph" shape, drawn for unknown characters.
  const FT_UInt index = FT_Get_Char_Index(face, cp);
  const FT_Int32 loadFlags = smooth ? FT_LOAD_DEFAULT : FT_LOAD_TARGET_MONO;
  if (FT_Load_Glyph(face, index, loadFlags) == 0) {
    FT_GlyphSlot slot = face->glyph;
    g.advance = RoundF26Dot6(slot->advance.x);
    bool rendered = slot->format == FT_GLYPH_FORMAT_BITMAP;
    if (!rendered) rendered = FT_Render_Glyph(slot, smooth ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) == 0;
    if (rendered) {
      CopyBitmap(slot->bitmap, g);
      g.left = slot->bitmap_left;
      g.top = slot->bitmap_top;
    }
  }
  // Failed loads are cached as empty glyphs too, so they are not tried again.
  const Glyph& made = glyphs.emplace(cp, std::move(g)).first->second;
  if (cp < ascii.size()) ascii[cp] = &made;
  return made;
}

ImageFont::ImageFont() : impl_(std::make_unique<Impl>()) {}

ImageFont::~ImageFont() = default;

std::shared_ptr<ImageFont> ImageFont::Load(std::string_view ttfBytes, int pixelSize, bool smooth) {
  if (ttfBytes.empty() || pixelSize <= 0 || pixelSize > kMaxPixelSize) return nullptr;
  // The constructor is private, so make_shared cannot reach it.
  std::shared_ptr<ImageFont> font(new ImageFont());
  Impl& f = *font->impl_;
  // FreeType reads a memory face from this buffer for the face's whole life, so the font keeps its
  // own copy.
  f.bytes.assign(ttfBytes.begin(), ttfBytes.end());
  f.pixelSize = pixelSize;
  f.smooth = smooth;
  // On these early returns, the Impl destructor releases whatever FreeType objects were already
  // created.
  if (FT_Init_FreeType(&f.library) != 0) return nullptr;
  if (FT_New_Memory_Face(f.library, f.bytes.data(), static_cast<FT_Long>(f.bytes.size()), 0, &f.face) != 0)
    return nullptr;
  FT_Select_Charmap(f.face, FT_ENCODING_UNICODE);  // symbol fonts keep their own map
  if (FT_Set_Pixel_Sizes(f.face, 0, static_cast<FT_UInt>(pixelSize)) != 0) return nullptr;
  const FT_Size_Metrics& m = f.face->size->metrics;
  // The values are in 26.6 fixed point. An ascender of 832 rounds to (832 + 32) >> 6 = 13. The
  // descender is zero or negative.
  f.ascender = RoundF26Dot6(m.ascender);
  f.descender = RoundF26Dot6(m.descender);
  if (f.ascender - f.descender <= 0) {
    // Some fonts leave the metrics empty; the em square stands in for them.
    f.ascender = pixelSize;
    f.descender = 0;
  }
  return font;
}

int ImageFont::TextWidth(std::string_view utf8) const {
  return impl_->ForEachGlyph(utf8, [](const Impl::Glyph&, int) {});
}

// The text is ignored. For example, an ascender of 13 and a descender of -4 give 17.
int ImageFont::TextHeight(std::string_view) const { return impl_->ascender - impl_->descender; }

int ImageFont::PixelSize() const { return impl_->pixelSize; }

}  // namespace zelvio::draw

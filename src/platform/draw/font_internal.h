// SPDX-License-Identifier: GPL-3.0-or-later
// The inside of ImageFont, shared by the font loader and the text drawing.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/draw/draw.h"

namespace zelvio::draw {

// The code point at s[i], advancing i. Anything malformed (stray continuation
// bytes, overlong forms, surrogates, values above U+10FFFF, cut sequences)
// yields U+FFFD and consumes one byte, so decoding always makes progress.
char32_t NextCodePoint(std::string_view s, std::size_t& i);

// C0 and C1 controls take no room in a line of text.
inline bool IsControl(char32_t cp) { return cp < 0x20 || (cp >= 0x7F && cp < 0xA0); }

struct ImageFont::Impl {
  // One rendered glyph: 8-bit coverage (0 or 255 only when not smooth).
  struct Glyph {
    int width = 0, height = 0;
    int left = 0;     // from the pen position to the bitmap's left edge
    int top = 0;      // from the baseline up to the bitmap's top edge
    int advance = 0;  // whole pixels
    std::vector<std::uint8_t> coverage;
  };

  Impl() = default;
  ~Impl();
  Impl(const Impl&) = delete;
  Impl& operator=(const Impl&) = delete;

  // Renders on first use; the reference stays valid for the font's life.
  const Glyph& Get(char32_t cp);

  // Calls f(glyph, penX) for every code point of the text that takes room,
  // penX counted in whole pixels from the text's start; returns the width.
  template <class F>
  int ForEachGlyph(std::string_view utf8, F&& f) {
    int pen = 0;
    for (std::size_t i = 0; i < utf8.size();) {
      const char32_t cp = NextCodePoint(utf8, i);
      if (IsControl(cp)) continue;
      const Glyph& g = Get(cp);
      f(g, pen);
      pen += g.advance;
    }
    return pen;
  }

  // FreeType reads the face from this copy for as long as the face lives.
  std::vector<unsigned char> bytes;
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int pixelSize = 0;
  bool smooth = true;
  int ascender = 0;   // pixels above the baseline
  int descender = 0;  // pixels below the baseline, negative
  std::unordered_map<char32_t, Glyph> glyphs;
  // Most text is ASCII: its glyphs are found without hashing (the map's
  // elements never move).
  std::array<const Glyph*, 128> ascii{};
};

}  // namespace zelvio::draw

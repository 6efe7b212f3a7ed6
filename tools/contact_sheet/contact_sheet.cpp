// SPDX-License-Identifier: GPL-3.0-or-later
// Renders every image of the resource archive through the program's own
// drawing layer into one PNG for a person to review: each picture as it is,
// and the ways the program draws some of them (tinted buttons, the shadow
// drawn dark as scaled parts, faded smileys, the staff sprites frame by frame).
// Usage: zelvio_contact_sheet OUT.png
#include <png.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/draw/draw.h"
#include "platform/streams/archive.h"

namespace {

using zelvio::draw::Canvas2D;
using zelvio::draw::Framebuffer;
using zelvio::draw::Image;
using zelvio::draw::ImageFont;

std::shared_ptr<Image> Load(const zelvio::streams::MemoryArchive& zip, const std::string& name) {
  const auto bytes = zip.Read(name);
  return bytes ? Image::DecodePng(*bytes) : nullptr;
}

bool EndsWithPng(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
  return name.size() > 4 && name.substr(name.size() - 4) == ".png";
}

bool WritePng(const Framebuffer& fb, const char* path) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  img.width = static_cast<png_uint_32>(fb.Width());
  img.height = static_cast<png_uint_32>(fb.Height());
  img.format = PNG_FORMAT_RGBA;
  return png_image_write_to_file(&img, path, 0, fb.Data(), 0, nullptr) != 0;
}

// Places pictures left to right in rows, each with its caption above it.
class Sheet {
 public:
  Sheet(Canvas2D& c, int width) : c_(c), width_(width) {}
  // Reserves a cell of w x h below a caption line; returns its top-left.
  std::pair<int, int> Cell(const std::string& caption, int w, int h) {
    const int cellWidth = std::max(w, c_.TextWidth(caption));
    if (x_ + cellWidth > width_ - kMargin && x_ > kMargin) {
      x_ = kMargin;
      y_ += rowHeight_ + kGap;
      rowHeight_ = 0;
    }
    c_.SetColor(230, 230, 230);
    c_.SetAlpha(1.0);
    c_.DrawText(caption, x_, y_);
    const std::pair<int, int> at{x_, y_ + kCaption};
    x_ += cellWidth + kGap;
    rowHeight_ = std::max(rowHeight_, h + kCaption);
    return at;
  }
  int Bottom() const { return y_ + rowHeight_ + kMargin; }

 private:
  static constexpr int kMargin = 20, kGap = 24, kCaption = 22;
  Canvas2D& c_;
  int width_;
  int x_ = kMargin, y_ = kMargin, rowHeight_ = 0;
};

void DrawAll(Canvas2D& c, const zelvio::streams::MemoryArchive& zip, Sheet& sheet) {
  std::vector<std::string> names;
  for (const auto& n : zip.Entries())
    if (EndsWithPng(n)) names.push_back(n);
  std::sort(names.begin(), names.end());
  // Every picture as stored, over a checkerboard so transparency shows.
  for (const auto& name : names) {
    const auto img = Load(zip, name);
    if (!img) continue;
    auto [x, y] = sheet.Cell(name + " " + std::to_string(img->Width()) + "x" + std::to_string(img->Height()),
                             img->Width(), img->Height());
    for (int ty = 0; ty < img->Height(); ty += 10)
      for (int tx = 0; tx < img->Width(); tx += 10) {
        const int g = ((tx / 10 + ty / 10) % 2) ? 150 : 110;
        c.SetColor(g, g, g);
        c.DrawRect(x + tx, y + ty, std::min(10, img->Width() - tx), std::min(10, img->Height() - ty));
      }
    c.SetColor(255, 255, 255);
    c.DrawImage(*img, x, y);
  }
  // Answer buttons in their three grey levels (inactive, idle, pressed).
  if (auto button = Load(zip, "ButtonM.png")) {
    for (int g : {177, 233, 255}) {
      auto [x, y] = sheet.Cell("ButtonM tinted " + std::to_string(g), button->Width(), button->Height());
      c.SetColor(g, g, g);
      c.DrawImage(*button, x, y);
    }
  }
  // The keyboard with its shadow drawn nearly black, and the message box's
  // shadow as two scaled parts of the same picture.
  const auto shadow = Load(zip, "TastaturSchatten.png");
  const auto keys = Load(zip, "Tastatur4.png");
  if (shadow && keys) {
    auto [x, y] = sheet.Cell("keyboard over its shadow", shadow->Width(), shadow->Height());
    c.SetColor(1, 1, 1);
    c.DrawImage(*shadow, x, y);
    c.SetColor(255, 255, 255);
    c.DrawImage(*keys, x, y);
  }
  if (shadow) {
    auto [x, y] = sheet.Cell("message box with scaled shadow parts", 470, 255);
    c.SetColor(1, 1, 1);
    c.DrawSubImageRect(*shadow, x + 367, y + 1, 100, 250, 620, 0, 80, 250);
    c.DrawSubImageRect(*shadow, x + 1, y + 201, 366, 50, 0, 200, 300, 50);
    c.SetColor(255, 235, 215);
    c.DrawRect(x, y, 366, 198);
  }
  // Smileys fading in over the neutral face.
  const auto neutral = Load(zip, "SmilyNeutralB.png");
  for (const char* face : {"SmilyLacht.png", "SmilyTraurig.png", "SmilyHeilig.png"}) {
    const auto img = Load(zip, face);
    if (!img || !neutral) continue;
    auto [x, y] = sheet.Cell(std::string(face) + " at alpha 0.5", img->Width(), img->Height());
    c.SetColor(255, 255, 255);
    c.DrawImage(*neutral, x, y);
    c.SetAlpha(0.5);
    c.DrawImage(*img, x, y);
    c.SetAlpha(1.0);
  }
  // The staff sprites frame by frame, as the staff draws them.
  if (auto notes = Load(zip, "Noten.png")) {
    notes->SetFrames(60, 140);
    for (int f = 0; f < notes->FrameCount(); ++f) {
      auto [x, y] = sheet.Cell("Noten " + std::to_string(f), 60, 140);
      c.SetColor(255, 255, 255);
      c.DrawRect(x, y, 60, 140);
      c.DrawImage(*notes, x, y, f);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
    return 2;
  }
  const zelvio::streams::MemoryArchive zip(zelvio::streams::EmbeddedArchiveBytes());
  const auto fontBytes = zip.Read("arial.ttf");
  if (!zip.Valid() || !fontBytes) {
    std::fprintf(stderr, "the archive cannot be read\n");
    return 1;
  }
  constexpr int kWidth = 1800;
  // Lay out once to learn the height, then draw for real.
  int height = 4000;
  for (int pass = 0; pass < 2; ++pass) {
    Framebuffer fb(kWidth, height);
    Canvas2D c;
    c.Target(&fb);
    c.SetFont(ImageFont::Load(*fontBytes, 16, true));
    c.SetClsColor(44, 55, 88);
    c.Cls();
    Sheet sheet(c, kWidth);
    DrawAll(c, zip, sheet);
    if (pass == 0) {
      height = sheet.Bottom();
      continue;
    }
    if (!WritePng(fb, argv[1])) {
      std::fprintf(stderr, "cannot write %s\n", argv[1]);
      return 1;
    }
  }
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Checks the pictures in assets/images/ against the places where the program
// draws them and the hit tests that find things on them: piano keys where
// CheckOne looks for them, pressed-key pieces that stay on their key, frets
// beside the monochord's marks, note heads where the ledger lines and the
// error circle centre, wizard keys and cells where PickKey and
// PickAnswerCell find them.  The pictures are drawn by
// tools/images/generate.sh; the geometry here is written out again from the
// drawing and hit-test rules, independently of the generator.

#include <png.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------

struct Rgba {
  int r, g, b, a;
};

struct Picture {
  bool ok = false;
  int w = 0;
  int h = 0;
  std::vector<unsigned char> data;  // straight RGBA, row by row

  Rgba At(int x, int y) const {
    const unsigned char* p = &data[(static_cast<size_t>(y) * w + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  int Alpha(int x, int y) const { return At(x, y).a; }
  double Luma(int x, int y) const {
    Rgba c = At(x, y);
    return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b;
  }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

Picture Decode(const std::string& file) {
  Picture pic;
  std::string path = std::string(ZELVIO_SOURCE_DIR) + "/assets/images/" + file;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return pic;
  image.format = PNG_FORMAT_RGBA;
  pic.data.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pic.data.data(), 0, nullptr)) {
    png_image_free(&image);
    return pic;
  }
  pic.w = static_cast<int>(image.width);
  pic.h = static_cast<int>(image.height);
  pic.ok = true;
  return pic;
}

const Picture& Load(const std::string& file) {
  static std::map<std::string, Picture> cache;
  auto it = cache.find(file);
  if (it == cache.end()) it = cache.emplace(file, Decode(file)).first;
  return it->second;
}

// WCAG contrast between white and an opaque colour.
double ContrastWithWhite(double r, double g, double b) {
  auto lin = [](double c) {
    c /= 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  double l = 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  return 1.05 / (l + 0.05);
}

// ---------------------------------------------------------------------------
// Every image of the archive and its size
// ---------------------------------------------------------------------------

struct SizeCase {
  const char* file;
  int w, h;
};

// Sizes the drawing code relies on.
constexpr SizeCase kFixedSizes[] = {
    {"Tastatur4.png", 616, 198}, {"TastaturSchatten.png", 700, 250},
    {"CFdown4.png", 16, 127},    {"Clinksdown.png", 14, 126},
    {"CFdown3.png", 4, 50},      {"EHdown4.png", 20, 127},
    {"EHdown3.png", 4, 126},     {"SchwarzDown2.png", 22, 76},
    {"MonoChord.png", 682, 110}, {"MonoSaite.png", 656, 5},
    {"Noten.png", 18 * 60, 140}, {"AmpelRot.png", 40, 100},
    {"AmpelGelb.png", 40, 100},  {"AmpelGrun.png", 40, 100},
    {"Toolbar2.png", 480, 48},
};

TEST(Images, FixedSizesAreExact) {
  for (const SizeCase& c : kFixedSizes) {
    const Picture& p = Load(c.file);
    ASSERT_TRUE(p.ok) << c.file << " missing or unreadable";
    EXPECT_EQ(p.w, c.w) << c.file;
    EXPECT_EQ(p.h, c.h) << c.file;
  }
}

TEST(Images, EveryArchiveImageDecodes) {
  const char* files[] = {"ButtonM.png",     "ButtonHoch.png",    "WahlKlavier.png", "WahlScala.png",
                         "20Button.png",    "SmilyNeutralB.png", "SmilyLacht.png",  "SmilyTraurig.png",
                         "SmilyHeilig.png", "InfoFoto.png",      "InfoName.png",    "logo.png"};
  for (const char* f : files) {
    const Picture& p = Load(f);
    ASSERT_TRUE(p.ok) << f;
    int opaque = 0;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) opaque += p.Alpha(x, y) > 200;
    EXPECT_GT(opaque, p.w * p.h / 10) << f << " is nearly empty";
  }
}

// ---------------------------------------------------------------------------
// Piano keyboard (KlavierTyp)
// ---------------------------------------------------------------------------

constexpr int kPianoX = 50;
constexpr int kPianoY = 500;
constexpr int kBoardX = kPianoX + 41;  // where Draw puts keyboard and shadow
constexpr int kBoardY = kPianoY - 1;
constexpr int kPieceTop = kPianoY + 68 - kBoardY;  // first row of every pressed piece

struct Key {
  int typ, x, xadd, note;
};

std::vector<Key> PianoKeys() {
  std::vector<Key> keys;
  for (int o = 1; o <= 3; ++o) {
    int q = o - 1;
    Key octave[] = {{2, 7 * o, 13, 12 * q + 1},     {2, 7 * o + 1, 15, 12 * q + 3},  {2, 7 * o + 3, 13, 12 * q + 6},
                    {2, 7 * o + 4, 14, 12 * q + 8}, {2, 7 * o + 5, 15, 12 * q + 10}, {0, 7 * o, 1, 12 * q},
                    {1, 7 * o + 1, -2, 12 * q + 2}, {1, 7 * o + 2, 0, 12 * q + 4},   {0, 7 * o + 3, 1, 12 * q + 5},
                    {1, 7 * o + 4, -2, 12 * q + 7}, {1, 7 * o + 5, -1, 12 * q + 9},  {1, 7 * o + 6, 0, 12 * q + 11}};
    keys.insert(keys.end(), std::begin(octave), std::end(octave));
  }
  keys.push_back({0, 28, 1, 36});
  return keys;
}

// CheckOne's column test for keyboard-image column ix.
bool InKeyColumns(const Key& k, int ix) {
  int rel_x = ix + kBoardX - kPianoX - 3;
  int edge = k.typ == 2 ? 21 * k.x + k.xadd : 21 * k.x;
  int width = k.typ == 2 ? 14 : 21;
  return edge < rel_x && rel_x < edge + width;
}

// The key Check/CheckOne would press for a click on image pixel (ix, iy).
int KeyHitAt(const std::vector<Key>& keys, int ix, int iy) {
  int rel_y = iy + kBoardY - kPianoY - 66;
  if (rel_y <= 0) return -1;
  for (size_t i = 0; i < keys.size(); ++i) {
    int limit = keys[i].typ == 2 ? 76 : 126;
    if (InKeyColumns(keys[i], ix) && rel_y < limit) return static_cast<int>(i);
  }
  return -1;
}

struct Placed {
  std::string file;
  int x, y;  // keyboard-image coordinates
};

// DrawOne's pieces for a pressed key.
std::vector<Placed> PressedPieces(const Key& k) {
  int left = kPianoX + 21 * k.x + k.xadd;
  int col = kPianoX + 21 * k.x;
  int y68 = kPianoY + 68 - kBoardY;
  int y144 = kPianoY + 144 - kBoardY;
  std::vector<Placed> out;
  if (k.typ == 0) {
    out.push_back({k.x == 7 ? "Clinksdown.png" : "CFdown4.png", left - 1 - kBoardX, y68});
    out.push_back({"CFdown3.png", left + 20 - kBoardX, y144});
  } else if (k.typ == 1) {
    out.push_back({"EHdown4.png", left - 1 - kBoardX, y68});
    if (k.x % 7 == 2 || k.x % 7 == 6)
      out.push_back({"EHdown3.png", col + 21 - kBoardX, y68});
    else
      out.push_back({"CFdown3.png", col + 21 - kBoardX, y144});
  } else {
    out.push_back({"SchwarzDown2.png", left + 3 - kBoardX, y68});
  }
  return out;
}

TEST(PianoImage, KeysLieWhereCheckOneFindsThem) {
  const Picture& kb = Load("Tastatur4.png");
  ASSERT_TRUE(kb.ok);
  auto keys = PianoKeys();
  std::vector<int> found(keys.size(), 0);
  int bad = 0;
  for (int iy = 0; iy < kb.h; ++iy) {
    for (int ix = 0; ix < kb.w; ++ix) {
      int k = KeyHitAt(keys, ix, iy);
      if (k < 0) continue;
      ++found[k];
      double l = kb.Luma(ix, iy);
      bool black = keys[k].typ == 2;
      bool ok = black ? l <= 120 : l >= 170;
      if (!ok && ++bad <= 5)
        ADD_FAILURE() << "note " << keys[k].note << " at (" << ix << ", " << iy << ") has luma " << l;
    }
  }
  EXPECT_EQ(bad, 0);
  for (size_t i = 0; i < keys.size(); ++i)
    EXPECT_GT(found[i], keys[i].typ == 2 ? 13 * 75 - 1 : 20 * 50) << "note " << keys[i].note;
}

TEST(PianoImage, WhiteKeysAreSeparatedAndPanelsAreNotKeys) {
  const Picture& kb = Load("Tastatur4.png");
  ASSERT_TRUE(kb.ok);
  auto keys = PianoKeys();
  int first = kb.w, last = -1;
  for (int ix = 0; ix < kb.w; ++ix)
    if (KeyHitAt(keys, ix, 180) >= 0) {
      first = std::min(first, ix);
      last = std::max(last, ix);
    }
  ASSERT_LT(first, last);
  // Below the black keys every column between two white keys is a dark line.
  for (int ix = first - 1; ix <= last + 1; ++ix) {
    if (KeyHitAt(keys, ix, 180) >= 0) continue;
    for (int iy = 148; iy <= 192; iy += 4)
      EXPECT_LE(kb.Luma(ix, iy), 150) << "separator at column " << ix << " row " << iy;
  }
  // The left panel, where a click presses nothing, and the right end look
  // nothing like keys; so do the felt above and the rail below the keys.
  for (int iy = 70; iy <= 192; iy += 3) {
    for (int ix = 0; ix < first - 1; ++ix) ASSERT_LT(kb.Luma(ix, iy), 120) << ix << "," << iy;
    for (int ix = last + 2; ix < kb.w; ++ix) ASSERT_LT(kb.Luma(ix, iy), 120) << ix << "," << iy;
  }
  for (int ix = first; ix <= last; ++ix) {
    EXPECT_LT(kb.Luma(ix, 67), 120) << "felt at column " << ix;
    for (int iy = 193; iy < kb.h; ++iy) ASSERT_LT(kb.Luma(ix, iy), 120) << ix << "," << iy;
  }
}

TEST(PianoImage, PressedPiecesStayOnTheirKey) {
  const Picture& kb = Load("Tastatur4.png");
  ASSERT_TRUE(kb.ok);
  auto keys = PianoKeys();
  for (size_t k = 0; k < keys.size(); ++k) {
    for (const Placed& piece : PressedPieces(keys[k])) {
      const Picture& p = Load(piece.file);
      ASSERT_TRUE(p.ok) << piece.file;
      int painted = 0;
      for (int y = 0; y < p.h; ++y)
        for (int x = 0; x < p.w; ++x) {
          if (p.Alpha(x, y) == 0) continue;
          ++painted;
          int ix = piece.x + x, iy = piece.y + y;
          ASSERT_TRUE(kb.Inside(ix, iy)) << piece.file;
          ASSERT_EQ(KeyHitAt(keys, ix, iy), static_cast<int>(k))
              << piece.file << " for note " << keys[k].note << " paints (" << ix << ", " << iy << ") off its key";
        }
      EXPECT_GT(painted, 2 * p.h) << piece.file << " for note " << keys[k].note;
    }
  }
}

// The keyboard with a key's pieces laid over it, as Draw does.
Picture PressKey(const Picture& kb, const Key& key) {
  Picture out = kb;
  for (const Placed& piece : PressedPieces(key)) {
    const Picture& p = Load(piece.file);
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        Rgba s = p.At(x, y);
        unsigned char* d = &out.data[((piece.y + y) * out.w + piece.x + x) * 4];
        double a = s.a / 255.0;
        d[0] = static_cast<unsigned char>(std::lround(s.r * a + d[0] * (1 - a)));
        d[1] = static_cast<unsigned char>(std::lround(s.g * a + d[1] * (1 - a)));
        d[2] = static_cast<unsigned char>(std::lround(s.b * a + d[2] * (1 - a)));
      }
  }
  return out;
}

TEST(PianoImage, PressedBlackKeysAreCoveredWhole) {
  const Picture& kb = Load("Tastatur4.png");
  const Picture& piece = Load("SchwarzDown2.png");
  ASSERT_TRUE(kb.ok && piece.ok);
  auto keys = PianoKeys();
  for (const Key& key : keys) {
    if (key.typ != 2) continue;
    Placed at = PressedPieces(key)[0];
    Picture pressed = PressKey(kb, key);
    int cells = 0, changed = 0;
    for (int iy = kPieceTop; iy < kb.h; ++iy)
      for (int ix = 0; ix < kb.w; ++ix) {
        int k = KeyHitAt(keys, ix, iy);
        if (k < 0 || keys[k].note != key.note) continue;
        ++cells;
        ASSERT_EQ(piece.Alpha(ix - at.x, iy - at.y), 255)
            << "note " << key.note << " not covered at (" << ix << ", " << iy << ")";
        changed += std::abs(pressed.Luma(ix, iy) - kb.Luma(ix, iy)) >= 8;
      }
    EXPECT_EQ(cells, 13 * 74) << "note " << key.note;
    EXPECT_GT(changed, cells / 3) << "note " << key.note << " looks the same pressed";
  }
}

TEST(PianoImage, PressedWhiteKeysSinkVisibly) {
  const Picture& kb = Load("Tastatur4.png");
  ASSERT_TRUE(kb.ok);
  auto keys = PianoKeys();
  for (const Key& key : keys) {
    if (key.typ == 2) continue;
    Picture pressed = PressKey(kb, key);
    std::vector<int> cols;
    for (int ix = 0; ix < kb.w; ++ix)
      if (InKeyColumns(key, ix)) cols.push_back(ix);
    ASSERT_EQ(cols.size(), 20u) << "note " << key.note;
    int cells = 0, darker = 0;
    for (int iy = kPieceTop; iy < kb.h; ++iy)
      for (int ix : cols) {
        int k = KeyHitAt(keys, ix, iy);
        if (k < 0 || keys[k].note != key.note) continue;
        ++cells;
        double drop = kb.Luma(ix, iy) - pressed.Luma(ix, iy);
        EXPECT_GE(drop, 0) << "note " << key.note;  // pressing only shades
        darker += drop >= 16;
      }
    EXPECT_GT(darker, cells / 4) << "note " << key.note << ": " << darker << " of " << cells;
    // Its right edge shows the gap to the next key, below the black keys at least.
    for (int iy = 150; iy <= 190; iy += 5)
      EXPECT_GE(kb.Luma(cols.back(), iy) - pressed.Luma(cols.back(), iy), 40) << "note " << key.note << " row " << iy;
  }
}

// ---------------------------------------------------------------------------
// Shadow: the keyboard's, and the strips the message box, staff window and
// monochord take from it
// ---------------------------------------------------------------------------

TEST(ShadowImage, IsASoftDarkShadowThatFadesOutAtTheStripEnds) {
  const Picture& s = Load("TastaturSchatten.png");
  ASSERT_TRUE(s.ok);
  int peak = 0;
  for (int y = 0; y < s.h; ++y)
    for (int x = 0; x < s.w; ++x) {
      Rgba c = s.At(x, y);
      if (c.a > 0) {
        ASSERT_LE(std::max({c.r, c.g, c.b}), 40) << "shadow pixels are dark";
      }
      peak = std::max(peak, c.a);
    }
  EXPECT_GE(peak, 90);
  EXPECT_LE(peak, 190);
  // Right strip (620, 0, 80, h): dense next to the object, gone at its end,
  // fading in at the top like a shadow cast down and to the right.
  EXPECT_GE(s.Alpha(620, 120), peak * 9 / 10);
  for (int y = 0; y < s.h; ++y) EXPECT_LE(s.Alpha(699, y), 2) << y;
  for (int x = 621; x < 700; ++x) EXPECT_LE(s.Alpha(x, 120), s.Alpha(x - 1, 120)) << x;
  EXPECT_LE(s.Alpha(620, 0), 8);
  // Bottom strip (x, 200, w, 50): dense under the object, gone at its end,
  // fading in at the left end.
  EXPECT_GE(s.Alpha(300, 200), peak * 9 / 10);
  for (int x = 0; x < s.w; ++x) EXPECT_LE(s.Alpha(x, 249), 2) << x;
  for (int y = 201; y < 250; ++y) EXPECT_LE(s.Alpha(300, y), s.Alpha(300, y - 1)) << y;
  EXPECT_LE(s.Alpha(0, 205), 8);
  // Under the keyboard image itself the shadow is hidden; beside it, it shows.
  EXPECT_GT(s.Alpha(616, 100), 60);
  EXPECT_GT(s.Alpha(300, 198), 60);
}

struct SeamCase {
  const char* user;
  int ax, ay;  // source pixel on one side of the seam
  int bx, by;  // and the pixel that is drawn next to it
  int along_x, along_y, steps;
};

TEST(ShadowImage, StripsJoinWithoutAStep) {
  const Picture& s = Load("TastaturSchatten.png");
  ASSERT_TRUE(s.ok);
  // Where two source rectangles of one user meet on the canvas, the shadow
  // on both sides must be nearly the same.
  const SeamCase cases[] = {
      // Monochord: right strip rows 0..109, then the bottom strips from row 200.
      {"monochord corner", 620, 109, 620, 200, 1, 0, 80},
      // Monochord: bottom strip 0..466 is continued from source column 400.
      {"monochord bottom", 466, 200, 400, 200, 0, 1, 50},
      // Message box: bottom strip ends at source 299, right strip begins at 620.
      {"message box corner", 299, 200, 620, 200, 0, 1, 50},
      // Staff window (330 wide): bottom strip ends at source 329.
      {"staff corner", 329, 200, 620, 200, 0, 1, 50},
  };
  for (const SeamCase& c : cases)
    for (int i = 0; i < c.steps; ++i) {
      int a = s.Alpha(c.ax + i * c.along_x, c.ay + i * c.along_y);
      int b = s.Alpha(c.bx + i * c.along_x, c.by + i * c.along_y);
      EXPECT_LE(std::abs(a - b), 10) << c.user << " step " << i;
    }
}

// ---------------------------------------------------------------------------
// Monochord
// ---------------------------------------------------------------------------

constexpr int kFretOffset = -163;
constexpr int kFretWidth = 22;

int SegmentStart(int n) { return kFretOffset + kFretWidth * n; }

bool IsWood(const Rgba& c) { return c.a == 255 && c.r - c.b >= 40 && c.r >= 150; }
bool IsMetal(const Rgba& c) { return c.a == 255 && std::abs(c.r - c.b) <= 30; }

TEST(MonochordImage, MarksFallOnBoardAndFretsSitBetweenThem) {
  const Picture& m = Load("MonoChord.png");
  ASSERT_TRUE(m.ok);
  // Rows clear of the inlay dots; 11 and 86 are the mark's first and last.
  const int rows[] = {11, 14, 40, 47, 55, 86};
  for (int n = 8; n <= 36; ++n) {
    // Check: the note of a click is (x - 9) div 22 + 8, x relative to MonoX.
    EXPECT_EQ((SegmentStart(n) - 9) / kFretWidth + 8, n);
    EXPECT_EQ((SegmentStart(n) + 17 - 9) / kFretWidth + 8, n);
    // DrawOneMark's rectangle: 18 columns from the segment start, rows 11..86.
    for (int x = SegmentStart(n); x < SegmentStart(n) + kFretWidth - 4; ++x)
      for (int y : rows) ASSERT_TRUE(IsWood(m.At(x, y))) << "note " << n << " at " << x << "," << y;
  }
  // A fret (the nut for note 8) fills the four columns before each segment
  // and the four after the last one.
  for (int n = 8; n <= 37; ++n)
    for (int x = SegmentStart(n) - 4; x < SegmentStart(n); ++x)
      for (int y : rows) ASSERT_TRUE(IsMetal(m.At(x, y))) << "fret " << n << " at " << x << "," << y;
}

TEST(MonochordImage, StringSpansTheSegmentsOverTheBoard) {
  const Picture& m = Load("MonoChord.png");
  const Picture& s = Load("MonoSaite.png");
  ASSERT_TRUE(m.ok && s.ok);
  const int at_x = 11, at_y = 41;  // Draw: MonoX + 11, MonoY + 41
  EXPECT_LE(at_x, SegmentStart(8));
  EXPECT_GE(at_x + s.w, SegmentStart(36) + kFretWidth);
  EXPECT_LE(at_x + s.w, m.w);
  for (int x = SegmentStart(8) - at_x; x < SegmentStart(37) - at_x; ++x) {
    for (int y = 1; y <= 3; ++y) ASSERT_GE(s.Alpha(x, y), 250) << x << "," << y;
    EXPECT_GE(s.Luma(x, 1), 180) << "lit top of the string at " << x;
  }
  // The string runs over the board, inside the band Check accepts (10..88).
  EXPECT_GE(at_y, 10);
  EXPECT_LE(at_y + s.h, 88);
}

// ---------------------------------------------------------------------------
// Staff sprites (Noten.png)
// ---------------------------------------------------------------------------

constexpr int kFrameW = 60;
constexpr int kFrameH = 140;
constexpr int kHeadRow = 240 - 171;  // head centre: StaffY + 240 - 10 Y, frame at + 171 - 10 Y

struct Ink {
  const Picture* p;
  int frame;
  bool At(int x, int y) const { return p->Alpha(frame * kFrameW + x, y) >= 128; }
  int Any(int x0, int x1, int y0, int y1) const {
    int n = 0;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) n += At(x, y);
    return n;
  }
};

struct NoteCase {
  int frame;
  const char* what;
  double centre_x;  // where ledger lines and the error circle centre
  bool filled;
  int stem;  // +1 up, -1 down, 0 none
};

// Ledger lines: 40 wide from X - 8 (centre X + 12), 50 wide from X - 5 for
// whole notes (centre X + 20); error circle 46 wide from X - 10 (X + 13).
constexpr NoteCase kNotes[] = {
    {2, "whole", 20.0, false, 0},       {3, "half up", 12.5, false, 1},      {4, "half down", 12.5, false, -1},
    {5, "quarter up", 12.5, true, 1},   {6, "quarter down", 12.5, true, -1}, {7, "eighth up", 12.5, true, 1},
    {8, "eighth down", 12.5, true, -1},
};

TEST(StaffSprites, NoteHeadsSitWhereLedgerLinesAndCirclesCentre) {
  const Picture& p = Load("Noten.png");
  ASSERT_TRUE(p.ok);
  for (const NoteCase& c : kNotes) {
    Ink ink{&p, c.frame};
    // Horizontal: the ink of the head's centre row, clear of the stems.
    int left = kFrameW, right = -1;
    for (int x = 0; x < kFrameW; ++x)
      if (ink.At(x, kHeadRow)) {
        left = std::min(left, x);
        right = std::max(right, x);
      }
    ASSERT_LE(left, right) << c.what;
    EXPECT_NEAR((left + right + 1) / 2.0, c.centre_x, 1.0) << c.what;
    EXPECT_GE(right - left + 1, 20) << c.what;
    // Vertical: top and bottom of the head in its centre column.
    int cx = static_cast<int>(c.centre_x);
    int top = kHeadRow, bottom = kHeadRow;
    while (top > kHeadRow - 16 && !ink.At(cx, top)) --top;  // hollow heads
    while (top > 0 && ink.At(cx, top - 1)) --top;
    while (bottom < kHeadRow + 16 && !ink.At(cx, bottom)) ++bottom;
    while (bottom + 1 < kFrameH && ink.At(cx, bottom + 1)) ++bottom;
    EXPECT_NEAR((top + bottom + 1) / 2.0, kHeadRow + 0.5, 1.0) << c.what;
    EXPECT_GE(bottom - top + 1, 16) << c.what;
    EXPECT_LE(bottom - top + 1, 24) << c.what << ": a head fits one staff space";
    EXPECT_EQ(ink.At(cx, kHeadRow), c.filled) << c.what;
    // Stem up: ink high above the head and none below it; down: the reverse.
    int above = ink.Any(0, kFrameW - 1, 5, kHeadRow - 20);
    int below = ink.Any(0, kFrameW - 1, kHeadRow + 20, kFrameH - 6);
    if (c.stem > 0) {
      EXPECT_GT(above, 60) << c.what;
      EXPECT_EQ(below, 0) << c.what;
    } else if (c.stem < 0) {
      EXPECT_EQ(above, 0) << c.what;
      EXPECT_GT(below, 60) << c.what;
    } else {
      EXPECT_EQ(above + below, 0) << c.what;
    }
    // Nothing is cut off at the frame's top or bottom.
    EXPECT_EQ(ink.Any(0, kFrameW - 1, 0, 0) + ink.Any(0, kFrameW - 1, kFrameH - 1, kFrameH - 1), 0) << c.what;
  }
}

TEST(StaffSprites, EighthNotesHaveAFlagAndQuartersNone) {
  const Picture& p = Load("Noten.png");
  ASSERT_TRUE(p.ok);
  // Right of the up stem (column ~25) only the eighth has ink, below its tip.
  Ink quarter_up{&p, 5}, eighth_up{&p, 7}, quarter_down{&p, 6}, eighth_down{&p, 8};
  EXPECT_EQ(quarter_up.Any(28, 59, 0, 50), 0);
  EXPECT_GT(eighth_up.Any(28, 59, 0, 50), 40);
  EXPECT_EQ(quarter_down.Any(6, 59, 90, 139), 0);
  EXPECT_GT(eighth_down.Any(6, 59, 90, 139), 40);
}

TEST(StaffSprites, AccidentalsStandBeforeTheHead) {
  const Picture& p = Load("Noten.png");
  ASSERT_TRUE(p.ok);
  // The accidental's frame is drawn 25 px left of and 1 px above its note's:
  // the head starts at column 25 and is centred on row 70 of that frame.
  const int head_left = 25, centre_row = kHeadRow + 1;
  for (int frame : {9, 10}) {
    Ink ink{&p, frame};
    int left = kFrameW, right = -1, top = kFrameH, bottom = -1;
    for (int y = 0; y < kFrameH; ++y)
      for (int x = 0; x < kFrameW; ++x)
        if (ink.At(x, y)) {
          left = std::min(left, x);
          right = std::max(right, x);
          top = std::min(top, y);
          bottom = std::max(bottom, y);
        }
    ASSERT_LE(left, right) << "frame " << frame;
    EXPECT_LT(right, head_left - 1) << "frame " << frame;
    EXPECT_GE(right, head_left - 6) << "frame " << frame << " stands close to the head";
    if (frame == 9) {  // sharp: centred on the head
      EXPECT_NEAR((top + bottom + 1) / 2.0, centre_row + 0.5, 1.5);
    } else {  // flat: its bowl sits on the head's line, its stem rises
      EXPECT_GE(bottom - centre_row, 5);
      EXPECT_LE(bottom - centre_row, 20);
      EXPECT_LE(top, centre_row - 30);
    }
  }
}

TEST(StaffSprites, TrebleClefCurlsAroundTheGLine) {
  const Picture& p = Load("Noten.png");
  ASSERT_TRUE(p.ok);
  Ink ink{&p, 0};
  // Drawn at (StaffX, StaffY + 43); the G line is at StaffY + 130, the top
  // and bottom lines at StaffY + 70 and StaffY + 150.
  const int g_line = 130 - 43, top_line = 70 - 43, bottom_line = 150 - 43;
  int top = kFrameH, bottom = -1;
  for (int y = 0; y < kFrameH; ++y)
    if (ink.Any(0, kFrameW - 1, y, y)) {
      top = std::min(top, y);
      bottom = std::max(bottom, y);
    }
  EXPECT_GT(top, 0);
  EXPECT_LT(bottom, kFrameH - 1);
  EXPECT_LE(top, top_line - 15) << "the clef rises above the staff";
  EXPECT_GE(bottom, bottom_line + 15) << "and reaches below it";
  // On the G line the curl is crossed four times: outer and inner arc, the
  // stem, the outer arc again; the eye between inner arc and stem is closed
  // above and below and centred on the line.
  std::vector<std::pair<int, int>> runs;
  for (int x = 0; x < kFrameW; ++x)
    if (ink.At(x, g_line)) {
      if (!runs.empty() && runs.back().second == x - 1)
        runs.back().second = x;
      else
        runs.push_back({x, x});
    }
  ASSERT_GE(runs.size(), 4u);
  int eye_x = (runs[1].second + runs[2].first) / 2;
  int up = g_line, down = g_line;
  while (up > g_line - 20 && !ink.At(eye_x, up)) --up;
  while (down < g_line + 20 && !ink.At(eye_x, down)) ++down;
  ASSERT_TRUE(ink.At(eye_x, up) && ink.At(eye_x, down)) << "the curl is closed";
  EXPECT_NEAR((up + down) / 2.0, g_line + 0.5, 3.0);
}

TEST(StaffSprites, BassClefAndEmptyFrames) {
  const Picture& p = Load("Noten.png");
  ASSERT_TRUE(p.ok);
  Ink bass{&p, 1};
  EXPECT_GT(bass.Any(0, kFrameW - 1, 0, kFrameH - 1), 300);
  for (int frame = 11; frame < 18; ++frame)
    for (int y = 0; y < kFrameH; ++y)
      for (int x = 0; x < kFrameW; ++x) ASSERT_EQ(p.Alpha(frame * kFrameW + x, y), 0) << "frame " << frame;
}

// ---------------------------------------------------------------------------
// Buttons
// ---------------------------------------------------------------------------

struct ButtonCase {
  const char* file;
  int max_w;  // room in the layout
  int max_h;
};

TEST(ButtonImages, FitTheirLayoutAndCarryTwoCaptionLines) {
  // Answer buttons: a 200 px right column; in adjust mode 17 of them stack
  // (700 - 40) / 16 px apart.  Control buttons stand 135 px apart.
  const ButtonCase cases[] = {{"ButtonM.png", 200, (700 - 40) / 16}, {"ButtonHoch.png", 135, 100}};
  const int font_px = 19;
  for (const ButtonCase& c : cases) {
    const Picture& b = Load(c.file);
    ASSERT_TRUE(b.ok) << c.file;
    EXPECT_LE(b.w, c.max_w) << c.file;
    EXPECT_LE(b.h, c.max_h) << c.file;
    EXPECT_GE(b.h, 2 * font_px) << c.file;
    EXPECT_GE(b.w, 120) << c.file;
    // Opaque body, rounded (transparent) corners.
    EXPECT_EQ(b.Alpha(b.w / 2, b.h / 2), 255) << c.file;
    EXPECT_EQ(b.Alpha(0, 0), 0) << c.file;
    EXPECT_EQ(b.Alpha(b.w - 1, 0), 0) << c.file;
    // The white caption reads everywhere inside the body at the normal tint.
    for (int y = 2; y <= b.h - 5; ++y) {
      Rgba px = b.At(b.w / 2, y);
      ASSERT_EQ(px.a, 255) << c.file << " row " << y;
      double k = 233.0 / 255.0;
      EXPECT_GE(ContrastWithWhite(px.r * k, px.g * k, px.b * k), 3.0) << c.file << " row " << y;
    }
    // And it stands out from the canvas (44,55,88) and the panel (64,75,108):
    // a light outline around a body of another colour.
    Rgba mid = b.At(b.w / 2, b.h * 3 / 4);
    double rim = b.Luma(0, b.h / 2) * 233.0 / 255.0;
    for (Rgba bg : {Rgba{44, 55, 88, 255}, Rgba{64, 75, 108, 255}}) {
      int diff = std::abs(mid.r - bg.r) + std::abs(mid.g - bg.g) + std::abs(mid.b - bg.b);
      EXPECT_GE(diff, 60) << c.file;
      EXPECT_GE(rim - (0.299 * bg.r + 0.587 * bg.g + 0.114 * bg.b), 50) << c.file;
    }
  }
}

// ---------------------------------------------------------------------------
// Smileys
// ---------------------------------------------------------------------------

TEST(SmileyImages, ShareOneFaceAndFitBesideTheAnswerColumn) {
  const char* moods[] = {"SmilyLacht.png", "SmilyTraurig.png", "SmilyHeilig.png"};
  const Picture& neutral = Load("SmilyNeutralB.png");
  ASSERT_TRUE(neutral.ok);
  // Drawn at PanelX + 20; the answer column starts at PanelX + 150.
  EXPECT_LE(neutral.w, 130);
  EXPECT_LE(neutral.h, 160);
  EXPECT_EQ(neutral.Alpha(0, 0), 0);
  EXPECT_EQ(neutral.Alpha(neutral.w - 1, neutral.h - 1), 0);
  EXPECT_EQ(neutral.Alpha(neutral.w / 2, neutral.h / 2 + 6), 255);
  for (const char* f : moods) {
    const Picture& m = Load(f);
    ASSERT_TRUE(m.ok) << f;
    ASSERT_EQ(m.w, neutral.w) << f;
    ASSERT_EQ(m.h, neutral.h) << f;
    // Faded in fully, the mood hides the neutral face completely.
    int differ = 0;
    for (int y = 0; y < m.h; ++y)
      for (int x = 0; x < m.w; ++x) {
        if (neutral.Alpha(x, y) == 255) {
          ASSERT_GE(m.Alpha(x, y), 250) << f << " " << x << "," << y;
        }
        Rgba a = m.At(x, y), b = neutral.At(x, y);
        differ += std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 60;
      }
    EXPECT_GT(differ, 150) << f << " looks like the neutral face";
  }
  // The halo rises above the head, where the other faces are empty.
  const Picture& halo = Load("SmilyHeilig.png");
  int above = 0;
  for (int y = 0; y < halo.h; ++y)
    for (int x = 0; x < halo.w; ++x)
      if (neutral.Alpha(x, y) == 0 && halo.Alpha(x, y) > 128) {
        Rgba c = halo.At(x, y);
        above += c.r > 180 && c.g > 140 && c.b < 160;  // golden
      }
  EXPECT_GT(above, 100);
}

// ---------------------------------------------------------------------------
// Wizard pictures
// ---------------------------------------------------------------------------

struct PickRect {
  int value, x, y, w, h;
};

// PickKey: hit when x < mx < x + w and y < my < y + h, picture at (50, 200).
constexpr PickRect kPickKeys[] = {
    {0, 12, 86, 41, 56},  {2, 54, 86, 41, 56},  {4, 96, 86, 41, 56},   {5, 138, 86, 41, 56},
    {7, 180, 86, 41, 56}, {9, 222, 86, 41, 56}, {11, 264, 86, 41, 56}, {1, 37, 12, 29, 74},
    {3, 82, 12, 29, 74},  {6, 163, 12, 29, 74}, {8, 208, 12, 29, 74},  {10, 253, 12, 29, 74},
};

int PickKey(int mx, int my) {
  for (const PickRect& k : kPickKeys)
    if (k.x < mx && mx < k.x + k.w && k.y < my && my < k.y + k.h) return k.value;
  return -1;
}

TEST(WizardImages, KeyboardKeysLieWherePickKeyFindsThem) {
  for (const char* f : {"WahlKlavier.png", "WahlScala.png"}) {
    const Picture& p = Load(f);
    ASSERT_TRUE(p.ok) << f;
    EXPECT_LE(50 + p.w, 630) << f;
    EXPECT_LE(200 + p.h, 380) << f;
    for (const PickRect& k : kPickKeys) {
      bool black = k.h == 74;
      // Marker: a 30 px oval centred on the key stays on the picture.
      int cx = k.x + k.w / 2, cy = k.y + k.h / 2;
      EXPECT_TRUE(p.Inside(cx - 15, cy - 15) && p.Inside(cx + 15, cy + 15)) << f;
      const int pts[][2] = {{cx, cy},
                            {k.x + 3, k.y + 3},
                            {k.x + k.w - 3, k.y + 3},
                            {k.x + 3, k.y + k.h - 3},
                            {k.x + k.w - 3, k.y + k.h - 3}};
      for (const auto& pt : pts) {
        ASSERT_EQ(PickKey(pt[0], pt[1]), k.value);
        if (std::string(f) == "WahlScala.png" && pt[0] == cx) continue;  // may hold its label
        double l = p.Luma(pt[0], pt[1]);
        if (black)
          EXPECT_LE(l, 120) << f << " key " << k.value << " at " << pt[0] << "," << pt[1];
        else
          EXPECT_GE(l, 200) << f << " key " << k.value << " at " << pt[0] << "," << pt[1];
      }
      // Where PickKey finds nothing between two white keys, a dark line.
      if (!black) {
        for (int y = k.y + 4; y < k.y + k.h - 3; y += 4) {
          ASSERT_EQ(PickKey(k.x, y), -1);
          EXPECT_LE(p.Luma(k.x, y), 150) << f << " left of key " << k.value << " row " << y;
        }
      }
    }
  }
}

TEST(WizardImages, ScalePictureIsTheKeyboardLabelledOnEveryKey) {
  const Picture& plain = Load("WahlKlavier.png");
  const Picture& scale = Load("WahlScala.png");
  ASSERT_TRUE(plain.ok && scale.ok);
  ASSERT_EQ(plain.w, scale.w);
  ASSERT_EQ(plain.h, scale.h);
  int outside = 0;
  std::map<int, int> labelled;
  for (int y = 0; y < plain.h; ++y)
    for (int x = 0; x < plain.w; ++x) {
      Rgba a = plain.At(x, y), b = scale.At(x, y);
      bool differs = std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) > 90;
      if (!differs) continue;
      int key = PickKey(x, y);
      if (key < 0) {
        // Upper part of a white key, above the region PickKey tests.
        key = -1;
        for (const PickRect& k : kPickKeys)
          if (k.h == 56 && k.x < x && x < k.x + k.w) key = k.value;
      }
      if (key < 0)
        ++outside;
      else
        ++labelled[key];
    }
  EXPECT_EQ(outside, 0);
  for (const PickRect& k : kPickKeys) EXPECT_GE(labelled[k.value], 8) << "degree " << k.value;
}

TEST(WizardImages, GridCellsMatchPickAnswerCellAndTheOverlay) {
  const Picture& p = Load("20Button.png");
  ASSERT_TRUE(p.ok);
  const int at_x = 30, at_y = 150;
  EXPECT_GE(p.w, 4 * 144 - 7);
  EXPECT_LE(at_x + p.w, 630);
  EXPECT_LE(at_y + p.h, 380);
  auto pick = [&](int px, int py) {  // picture coordinates
    int row = (py + at_y - 150) / 46, column = (px + at_x - 30) / 144;
    if (row < 0 || row > 4 || column < 0 || column > 3) return 21;
    int i = row + 5 * column;
    return i <= 16 ? i : 21;
  };
  for (int i = 0; i < 20; ++i) {
    // DrawWizardOverlay's fill for a chosen cell, in picture coordinates.
    int fx = (i / 5) * 144 + 37 - at_x, fy = (i % 5) * 45 + 154 - at_y;
    int fw = 137, fh = 38;
    if (i > 16) {  // no such cell: nothing drawn there
      EXPECT_EQ(p.Alpha(fx + fw / 2, fy + fh / 2), 0) << "cell " << i;
      continue;
    }
    for (int y = fy; y < fy + fh; y += fh - 1)
      for (int x = fx; x < fx + fw; x += fw - 1) EXPECT_EQ(pick(x, y), i) << "corner of cell " << i;
    // The face fills the fill rectangle; its frame is the ring just outside.
    for (int y = fy + 1; y < fy + fh - 1; y += 4)
      for (int x = fx + 1; x < fx + fw - 1; x += 4) {
        ASSERT_EQ(p.Alpha(x, y), 255) << "cell " << i;
        ASSERT_GE(p.Luma(x, y), 190) << "cell " << i;
      }
    EXPECT_LE(p.Luma(fx + fw / 2, fy - 1), 190) << "top frame of cell " << i;
    EXPECT_LE(p.Luma(fx + fw / 2, fy + fh), 190) << "bottom frame of cell " << i;
    EXPECT_LE(p.Luma(fx - 1, fy + fh / 2), 190) << "left frame of cell " << i;
    EXPECT_LE(p.Luma(fx + fw, fy + fh / 2), 190) << "right frame of cell " << i;
    // The caption is written inside the face.
    int tx = (i / 5) * 144 + 40 - at_x, ty = (i % 5) * 45 + 170 - at_y;
    EXPECT_TRUE(tx > fx && ty > fy && ty + 16 < fy + fh) << "caption of cell " << i;
  }
}

// ---------------------------------------------------------------------------
// Settings window
// ---------------------------------------------------------------------------

struct LightCase {
  const char* file;
  int lit;
};

TEST(SettingsImages, TrafficLightsLightOneLampBesideItsLabel) {
  // The labels stand at y 22, 55, 84 (23 high) of the group box, the light at
  // y 10: lamp i belongs centred near the middle of label i.
  const double label_rows[] = {22 + 11.5 - 10, 55 + 11.5 - 10, 84 + 11.5 - 10};
  const LightCase cases[] = {{"AmpelRot.png", 0}, {"AmpelGelb.png", 1}, {"AmpelGrun.png", 2}};
  for (const LightCase& c : cases) {
    const Picture& p = Load(c.file);
    ASSERT_TRUE(p.ok);
    // The lit lamp: the only bright pixels of the picture.
    double sum_y = 0;
    int lit = 0;
    for (int y = 0; y < p.h; ++y)
      for (int x = 0; x < p.w; ++x) {
        Rgba px = p.At(x, y);
        if (px.a > 200 && std::max({px.r, px.g, px.b}) >= 150) sum_y += y, ++lit;
      }
    ASSERT_GT(lit, 150) << c.file;
    EXPECT_NEAR(sum_y / lit, label_rows[c.lit], 5.0) << c.file;
    for (int lamp = 0; lamp < 3; ++lamp) {
      Rgba centre = p.At(p.w / 2, static_cast<int>(label_rows[lamp]) + 2);
      if (lamp != c.lit) {
        EXPECT_LT(std::max({centre.r, centre.g, centre.b}), 130) << c.file << " lamp " << lamp;
      } else if (lamp == 0) {
        EXPECT_TRUE(centre.r > 180 && centre.g < 120) << c.file;
      } else if (lamp == 1) {
        EXPECT_TRUE(centre.r > 180 && centre.g > 140 && centre.b < 120) << c.file;
      } else {
        EXPECT_TRUE(centre.g > 150 && centre.r < 140) << c.file;
      }
    }
  }
}

TEST(SettingsImages, ToolbarHasIconsOnlyWhereThereArePages) {
  const Picture& p = Load("Toolbar2.png");
  ASSERT_TRUE(p.ok);
  std::vector<int> ink(10, 0);
  for (int i = 0; i < 10; ++i)
    for (int y = 0; y < 48; ++y)
      for (int x = 0; x < 48; ++x) ink[i] += p.Alpha(48 * i + x, y) > 64;
  for (int i = 0; i < 10; ++i) {
    if (i == 0 || i == 2 || i == 3)
      EXPECT_GT(ink[i], 300) << "icon " << i;
    else
      EXPECT_EQ(ink[i], 0) << "icon " << i << " is a separator";
  }
  // The arrows point the other way and have other colours.
  int shape = 0, colour = 0;
  for (int y = 0; y < 48; ++y)
    for (int x = 0; x < 48; ++x) {
      shape += std::abs(p.Alpha(96 + x, y) - p.Alpha(144 + x, y)) > 128;
      const Rgba in = p.At(96 + x, y), out = p.At(144 + x, y);
      colour += p.Alpha(96 + x, y) == 255 && p.Alpha(144 + x, y) == 255 && std::abs(in.r - out.r) > 100;
    }
  EXPECT_GT(shape, 50) << "IN and OUT have one shape";
  EXPECT_GT(colour, 50) << "IN and OUT have one colour";
  // Their captions are written below them by the toolbar, in the desktop's
  // text colour: a colour in the picture could not suit a light and a dark one.
  for (int i : {2, 3}) {
    int below = 0;
    for (int y = 33; y < 48; ++y)
      for (int x = 0; x < 48; ++x) below += p.Alpha(48 * i + x, y) > 0;
    EXPECT_EQ(below, 0) << "icon " << i << " has its caption drawn in";
  }
}

// ---------------------------------------------------------------------------
// Pages
// ---------------------------------------------------------------------------

TEST(PageImages, FitTheAboutAndLessonPages) {
  const Picture& logo = Load("logo.png");
  const Picture& photo = Load("InfoFoto.png");
  const Picture& name = Load("InfoName.png");
  ASSERT_TRUE(logo.ok && photo.ok && name.ok);
  // Logo at 0,0 (405 wide on the lesson page), the content starts at top 80.
  EXPECT_EQ(logo.w, 405);
  EXPECT_LE(logo.h, 80);
  // Photo at top 80: 150 wide before the text at top 275 (about page),
  // 100 wide before the description at top 210 (lesson page).
  EXPECT_LE(80 + photo.h * 150 / photo.w, 275);
  EXPECT_LE(80 + photo.h * 100 / photo.w, 210);
  EXPECT_GE(photo.h * 150 / photo.w, 120);
  // Name at top 100, 400 wide, above the title line at top 180.
  EXPECT_LE(100 + name.h * 400 / name.w, 180);
  EXPECT_GE(name.w, 300);
  // Logo and name lie on the page's own background.
  for (const Picture* p : {&logo, &name}) EXPECT_EQ(p->Alpha(p->w - 1, p->h - 1), 0);
}

}  // namespace

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "app/app_icon.h"
#include "platform/draw/draw.h"
#include "test_support.h"

namespace zelvio {
namespace {

// The window icon is the installed icon: the same files, smallest first.
TEST(AppIconTest, EmbedsTheInstalledPngsSmallestFirst) {
  const auto pngs = ApplicationIconPngs();
  const int sizes[] = {16, 24, 32, 48, 64, 128, 256};
  ASSERT_EQ(pngs.size(), std::size(sizes));
  for (size_t i = 0; i < pngs.size(); ++i) {
    const int size = sizes[i];
    SCOPED_TRACE("size " + std::to_string(size));
    const std::string file =
        testing::ReadFile(std::string(ZELVIO_SOURCE_DIR) + "/packaging/icons/zelvio-" + std::to_string(size) + ".png");
    ASSERT_FALSE(file.empty());
    EXPECT_EQ(std::string(pngs[i]), file);
    const auto image = draw::Image::DecodePng(pngs[i]);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Width(), size);
    EXPECT_EQ(image->Height(), size);
  }
}

// Legible at 16 pixels: the note stands out from the background, and the
// corners are left transparent for the rounded square.
TEST(AppIconTest, SmallestIconHasContrastAndRoundedCorners) {
  const auto image = draw::Image::DecodePng(ApplicationIconPngs().front());
  ASSERT_TRUE(image);
  auto at = [&](int x, int y) { return image->Pixel(x, y); };
  EXPECT_LT(at(0, 0).a, 128) << "corner";
  const auto ground = at(3, 3);
  const auto stem = at(7, 5);
  EXPECT_EQ(ground.a, 255);
  EXPECT_EQ(stem.a, 255);
  const int groundLight = ground.r + ground.g + ground.b;
  const int stemLight = stem.r + stem.g + stem.b;
  EXPECT_GT(stemLight - groundLight, 250) << "the note is not lighter than the background";
}

}  // namespace
}  // namespace zelvio

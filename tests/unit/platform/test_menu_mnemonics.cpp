// SPDX-License-Identifier: GPL-3.0-or-later
// The letters that choose menu entries: picked per menu from the labels as
// shown, so that every language's entries get their own.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/gui.h"

namespace zelvio::gui {
namespace {

TEST(MenuMnemonics, EachEntryTakesTheFirstLetterNoEntryBeforeItTook) {
  struct Case {
    std::vector<std::string> labels;
    std::vector<int> letters;
  };
  const Case cases[] = {
      {{"File   ", "Theme   ", "Options   "}, {0, 0, 0}},
      // A taken letter passes to the next free one, regardless of case.
      {{"Open", "Options", "Exit"}, {0, 1, 0}},
      {{"Listening", "Dictation"}, {0, 0}},
      {{"Info about Zelvio", "Parameter", "Statistics", "Homepage Karmund", "Help"}, {0, 0, 0, 0, 1}},
      // Bytes of longer characters are never taken; digits are.
      {{"\xC3\x96"
        "ffnen",
        "\xC3\x9C"
        "bung erstellen"},
       {2, 2}},
      {{"1st", "2nd"}, {0, 0}},
      // A separator, and an entry whose letters are all taken, have none.
      {{"", "ab", "ba", "Ab"}, {-1, 0, 0, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.labels.empty() ? "" : c.labels.back());
    EXPECT_EQ(MenuMnemonics(c.labels), c.letters);
  }
}

TEST(MenuMnemonics, AnAcceleratorIsKeptWithTheEntry) {
  Reset();
  const Gadget window = CreateWindow("w", Rect{0, 0, 100, 100}, kNone, kMenuBar);
  const Gadget menu = CreateMenu("File", 0, window);
  const Gadget open = CreateMenu("Open", 10, menu);
  SetMenuAccelerator(open, "Ctrl+O");
  EXPECT_EQ(Find(open)->accelerator, "Ctrl+O");
  EXPECT_EQ(Find(menu)->accelerator, "");
  SetMenuAccelerator(open, "");
  EXPECT_EQ(Find(open)->accelerator, "");
  Reset();
}

}  // namespace
}  // namespace zelvio::gui

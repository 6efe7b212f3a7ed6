// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/gui/gui.h"

namespace zelvio {
namespace {

TEST(TextLimit, WhatIsTypedOrPastedGoesInOnlyAsFarAsThereIsRoom) {
  struct Case {
    const char* before;
    const char* after;
    int max;
    const char* kept;
    int caret;
  };
  const std::vector<Case> cases = {
      {"abc", "abcd", 5, "abcd", 4},                  // room left
      {"abcde", "abcdef", 5, "abcde", 5},             // full: a key more is refused
      {"abcde", "abXcde", 5, "abcde", 2},             // also in the middle
      {"ab", "abXYZWV", 5, "abXYZ", 5},               // a paste is cut to the room
      {"abef", "abXYZef", 5, "abXef", 3},             // pasted between, the rest stays
      {"abcde", "aXYZe", 5, "aXYZe", 4},              // a selection replaced, no longer
      {"abcde", "aXYZWVe", 5, "aXYZe", 4},            // a selection replaced by more
      {"češ", "čeština", 4, "češt", 4},               // characters, not bytes
      {"", "žluťoučký kůň", 0, "žluťoučký kůň", 13},  // no limit
      {"abcdefg", "abcdefgh", 5, "abcdefg", 7},       // over the limit already: nothing more, nothing cut
  };
  for (const Case& c : cases) {
    const gui::FittedText f = gui::FitTyped(c.before, c.after, c.max);
    EXPECT_EQ(f.text, c.kept) << c.before << " -> " << c.after;
    EXPECT_EQ(f.caret, c.caret) << c.before << " -> " << c.after;
  }
}

}  // namespace
}  // namespace zelvio

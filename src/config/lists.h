// SPDX-License-Identifier: GPL-3.0-or-later
// Lists as text: sets of integers (answer-button ids, pitch classes,
// solutions) travel as elements separated by "|".
#pragma once

#include <string_view>
#include <vector>

namespace zelvio {

// Reads an integer the platform's way: leading white space skipped, an
// optional sign, then decimal digits up to the first other character; text
// without digits reads as 0. Saturates instead of overflowing.
int ReadInteger(std::string_view text);

// The integers of a "|"-separated list in order. Empty elements (a leading,
// trailing or doubled "|", or one holding only blanks) are skipped.
std::vector<int> ReadIntList(std::string_view list);

// The non-empty elements of a "|"-separated list as they stand.
std::vector<std::string_view> ListElements(std::string_view list);

}  // namespace zelvio

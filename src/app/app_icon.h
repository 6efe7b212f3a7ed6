// SPDX-License-Identifier: GPL-3.0-or-later
// The application icon, as the PNG files of its sizes (16 to 256 pixels,
// smallest first), embedded in the program for the window's icon.
#pragma once

#include <string_view>
#include <vector>

namespace zelvio {

std::vector<std::string_view> ApplicationIconPngs();

}  // namespace zelvio

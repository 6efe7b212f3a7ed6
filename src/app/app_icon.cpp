// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_icon.h"

#include <cstdint>

extern "C" const std::uint64_t zelvio_icon_table[];

namespace zelvio {

// Reads the table as a count followed by one offset-and-length pair per PNG, each offset in bytes
// from the table's own start; the views point into the table itself.
std::vector<std::string_view> ApplicationIconPngs() {
  const char* base = reinterpret_cast<const char*>(zelvio_icon_table);
  std::vector<std::string_view> pngs;
  for (std::uint64_t i = 0; i < zelvio_icon_table[0]; ++i)
    pngs.emplace_back(base + zelvio_icon_table[1 + 2 * i], zelvio_icon_table[2 + 2 * i]);
  return pngs;
}

}  // namespace zelvio

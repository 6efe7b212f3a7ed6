// SPDX-License-Identifier: GPL-3.0-or-later
// The p-th quantile (0..1) of a set of figures, interpolated between the two
// nearest ones; 0 for none. The benchmarks report medians and tails with it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

namespace zelvio::testing {

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = p * static_cast<double>(v.size() - 1);
  const auto lo = static_cast<std::size_t>(at);
  const std::size_t hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

}  // namespace zelvio::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// A random source that counts its draws, for the task generators' tests and
// benchmark: the generators are rejection samplers, and the count shows how
// much they reject (and that a fixed answer draws nothing).
#pragma once

#include <cstdint>

#include "platform/system/system.h"

namespace zelvio::testing {

// Forwards to a seeded Mersenne Twister and counts the draws.
class CountingRandom : public sys::Random {
 public:
  explicit CountingRandom(std::uint64_t seed) : inner_(seed) {}
  void Seed(std::uint64_t seed) override { inner_.Seed(seed); }
  int Between(int lo, int hi) override {
    ++draws;
    return inner_.Between(lo, hi);
  }
  long long draws = 0;

 private:
  sys::MersenneRandom inner_;
};

}  // namespace zelvio::testing

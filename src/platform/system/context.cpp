// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/system/context.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <utility>

namespace zelvio::sys {
namespace {

std::unique_ptr<ProgramContext>& Current() {
  // Never destroyed: threads of the libraries (audio, MIDI) may still read
  // their state while the process ends.
  static auto* context = new std::unique_ptr<ProgramContext>(std::make_unique<ProgramContext>());
  return *context;
}

}  // namespace

ProgramContext::~ProgramContext() {
  for (auto it = made_.rbegin(); it != made_.rend(); ++it) slots_[*it].reset();
}

std::size_t ProgramContext::NextIndex() {
  static std::atomic<std::size_t> next{0};
  const std::size_t index = next++;
  if (index >= kMaxKinds) {
    std::fputs("program context: more kinds of state than kMaxKinds\n", stderr);
    std::abort();
  }
  return index;
}

ProgramContext& Context() { return *Current(); }

void ResetProgramState() {
  // The old states go after the new context is in place, so that a
  // destructor that reaches for state finds a fresh one, not a dying one.
  std::unique_ptr<ProgramContext> old = std::exchange(Current(), std::make_unique<ProgramContext>());
  old.reset();
}

}  // namespace zelvio::sys

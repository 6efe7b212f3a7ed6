// SPDX-License-Identifier: GPL-3.0-or-later
// The program context: the one object that holds every piece of the
// program's state. Each subsystem keeps its state in a plain struct of its
// own and reaches it through one accessor, which asks the context for it;
// the context makes the struct on first use. Recreating the context (what
// a test does between cases) puts all of it back to how a start finds it.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

namespace zelvio::sys {

class ProgramContext {
 public:
  ProgramContext() = default;
  ProgramContext(const ProgramContext&) = delete;
  ProgramContext& operator=(const ProgramContext&) = delete;
  // The states go in the reverse order of their making, like statics.
  ~ProgramContext();

  // The state of type T, made value-initialised on first use.
  template <class T>
  T& Get() {
    std::unique_ptr<Slot>& slot = slots_[IndexOf<T>()];
    if (!slot) {
      slot = std::make_unique<Holder<T>>();
      made_.push_back(IndexOf<T>());
    }
    return static_cast<Holder<T>&>(*slot).value;
  }

  // More kinds of state than the program has; a new one past it is a build-time change here.
  static constexpr std::size_t kMaxKinds = 96;

 private:
  struct Slot {
    virtual ~Slot() = default;
  };
  template <class T>
  struct Holder final : Slot {
    T value = T();
  };
  // The slot of each state type; numbered once per type, never changed.
  static std::size_t NextIndex();
  template <class T>
  static std::size_t IndexOf() {
    static const std::size_t index = NextIndex();
    return index;
  }

  std::array<std::unique_ptr<Slot>, kMaxKinds> slots_;
  std::vector<std::size_t> made_;
};

// The context of the running program.
ProgramContext& Context();

// Replaces the context with a fresh one: every subsystem's state is back to
// how start-up finds it. Only tests (and the benchmarks) do this.
void ResetProgramState();

}  // namespace zelvio::sys

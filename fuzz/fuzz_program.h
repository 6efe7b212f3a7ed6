// SPDX-License-Identifier: GPL-3.0-or-later
// The whole program, started once per fuzz process as the program starts
// (but for the window toolkit, which runs headless): a data folder of its
// own, the embedded archive, a manual clock and a seeded random source.
// Targets that need a fake device install it in `before`, which runs after
// the program state is reset and before start-up.
#pragma once

#include <cstdlib>
#include <functional>
#include <string>

#include "app/startup.h"
#include "config/paths.h"
#include "fuzz_support.h"
#include "platform/streams/archive.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "platform/system/system.h"

namespace zelvio::fuzzing {

inline sys::ManualClock& Clock() {
  static sys::ManualClock clock{100000};
  return clock;
}

inline sys::MersenneRandom& Random() {
  static sys::MersenneRandom random{1};
  return random;
}

inline void StartProgramOnce(const std::function<void()>& before = {}) {
  static const bool started = [&] {
    setenv("XDG_DATA_HOME", (ScratchFolder() + "data").c_str(), 1);
    sys::ResetProgramState();
    streams::RegisterArchive("DATEN.ZIP", streams::EmbeddedArchiveBytes());
    sys::InstallClock(&Clock());
    sys::InstallRandom(&Random());
    if (before) before();
    StartUp();
    return true;
  }();
  (void)started;
}

}  // namespace zelvio::fuzzing

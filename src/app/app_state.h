// SPDX-License-Identifier: GPL-3.0-or-later
// The shell's own state: its windows and what the main loop keeps between ticks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/gui/gui.h"
#include "platform/system/system.h"

namespace zelvio {

struct AppState {
  gui::Gadget MainWindow = gui::kNone;
  gui::Gadget MainCanvas = gui::kNone;
  std::array<gui::Gadget, 70> Menus{};
  bool LayingOut = false;  // LayoutWindow is running: a resize it causes is its own
  std::int64_t MidiPollTime = 0;
  // Shown in place of the prompt to choose a theme until the next menu
  // command: what a command without a theme has to tell.
  std::string Notice;
  bool Started = false;             // start-up runs once
  bool FirstFrameReported = false;  // the start-up time is traced once
  // The program opens the audio device and loads the samples after its
  // first frame (LoadSounds), so that its window appears without waiting
  // for them; tests that start up without a toolkit load them at once.
  bool SoundsLater = false;
  bool SoundsLoaded = false;
  bool FirstFrameShown = false;
  // Quiet ticks: the last frame drawn on a tick changed something; how many
  // ticks in a row changed nothing while nothing else was under way.
  bool FrameChanged = true;
  int QuietTicks = 0;
  int SecondsLeftBefore = 0;  // the practice clock's seconds before the tick's frame
  std::function<void()> QuitAction = [] { sys::EndProcess(0); };  // what QuitProgram does at its end
};
AppState& App();

// What QuitProgram does at its end; the program ends the process, tests record it.
void SetQuitAction(std::function<void()> action);
void RunQuitAction();

}  // namespace zelvio

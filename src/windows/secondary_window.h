// SPDX-License-Identifier: GPL-3.0-or-later
// The windows the menus open besides the main window. Each is built once,
// hidden, and shown again on every opening; while one is shown the main
// window is disabled. The main loop hands each window the actions of its own
// gadgets and, to a window that asks for them, the received MIDI messages.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/gui/gui.h"

namespace zelvio {

class SecondaryWindow {
 public:
  virtual ~SecondaryWindow() = default;
  // The window gadget (none until built).
  virtual gui::Gadget Window() const = 0;
  // An action or selection of one of the window's gadgets.
  virtual void Event(const gui::Event& e) = 0;
  // True while the window takes the received MIDI messages instead of the exercises.
  virtual bool TakesMidi() const { return false; }
  // Takes the received MIDI messages (once per tick while TakesMidi).
  virtual void MidiMonitor() {}
  // Draws the window's own canvases; with every frame of the main canvas
  // while the window is shown.
  virtual void Paint() {}
  // A press, release or move of the mouse on one of the window's canvases,
  // which keep their own mouse state (never the main canvas's Input()).
  virtual void CanvasMouse(const gui::Event&) {}
  // The window was closed with its close box (and is hidden now).
  virtual void Closed() {}
};

// What the windows need of the shell above them, installed by the shell.
struct WindowHooks {
  std::function<void(int)> SwitchLanguage;  // the whole program to a language slot
  std::function<void()> SetMainTitle;       // the main window's title, composed again
};

struct WindowsState {
  gui::Gadget MainWindow = gui::kNone;  // the owner: disabled while a window is shown
  gui::Gadget MainFocus = gui::kNone;   // what takes the keys there: focused again on return
  WindowHooks Hooks;
  std::vector<std::unique_ptr<SecondaryWindow>> Windows;
};
WindowsState& Windows();

// Keeps a window for the routing (the list owns it) and returns it.
SecondaryWindow* AddSecondaryWindow(std::unique_ptr<SecondaryWindow> window);
// The window whose gadget is w; null for the main window and unknown ones.
SecondaryWindow* SecondaryWindowOf(gui::Gadget w);
// The shown window that takes MIDI messages, if any.
SecondaryWindow* MidiTakingWindow();
// Whether any of the windows is shown.
bool AnyWindowShown();
// Lets every shown window draw its canvases.
void PaintShownWindows();

// Shows a window over the main window, which is disabled meanwhile.
void ShowOverMainWindow(gui::Gadget window);
// Hides a window and enables the main window again (OK and the close box).
void HideAndReturn(gui::Gadget window);

}  // namespace zelvio

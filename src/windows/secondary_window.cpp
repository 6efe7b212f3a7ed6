// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/secondary_window.h"

#include "platform/system/context.h"
#include "screen/screen_state.h"

namespace zelvio {

// Keeps the secondary windows in one list inside the context's WindowsState, and answers the main
// loop's routing questions by walking that list in order: which window owns a gadget, which shown
// window takes MIDI, and which windows to paint. ShowOverMainWindow and HideAndReturn bracket each
// opening. The first disables the main window and the second enables it again and hands the keys
// back to MainFocus.
WindowsState& Windows() { return sys::Context().Get<WindowsState>(); }

SecondaryWindow* AddSecondaryWindow(std::unique_ptr<SecondaryWindow> window) {
  auto& list = Windows().Windows;
  list.push_back(std::move(window));
  // The returned pointer stays valid while the list holds the unique_ptr, and nothing here removes
  // entries.
  return list.back().get();
}

SecondaryWindow* SecondaryWindowOf(gui::Gadget w) {
  // kNone is rejected first, so windows that are not built yet cannot match it.
  if (w == gui::kNone) return nullptr;
  for (auto& window : Windows().Windows)
    if (window->Window() == w) return window.get();
  return nullptr;
}

SecondaryWindow* MidiTakingWindow() {
  // When several shown windows take MIDI, the first one in the list wins.
  for (auto& window : Windows().Windows)
    if (window->Window() != gui::kNone && gui::Visible(window->Window()) && window->TakesMidi()) return window.get();
  return nullptr;
}

void PaintShownWindows() {
  for (auto& window : Windows().Windows)
    if (window->Window() != gui::kNone && gui::Visible(window->Window())) window->Paint();
}

bool AnyWindowShown() {
  for (const auto& w : Windows().Windows)
    if (w->Window() != gui::kNone && gui::Visible(w->Window())) return true;
  return false;
}

void ShowOverMainWindow(gui::Gadget window) {
  // The main canvas, disabled now, would not see the release of a button
  // still held on it.
  ReleaseMouse(Input());
  gui::SetVisible(window, true);
  gui::SetFocus(window);
  if (Windows().MainWindow != gui::kNone) gui::SetEnabled(Windows().MainWindow, false);
}

void HideAndReturn(gui::Gadget window) {
  // The main window is enabled before this one is hidden, and its focus target is restored last.
  if (Windows().MainWindow != gui::kNone) gui::SetEnabled(Windows().MainWindow, true);
  gui::SetVisible(window, false);
  if (Windows().MainFocus != gui::kNone) gui::SetFocus(Windows().MainFocus);
}

}  // namespace zelvio

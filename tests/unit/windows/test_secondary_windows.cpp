// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "platform/gui/gui.h"
#include "test_support.h"
#include "windows/secondary_window.h"

namespace zelvio {
namespace {

// A window that records the events it is handed.
class RecordingWindow : public SecondaryWindow {
 public:
  // Builds a hidden 100x100 window with one button inside it, so the window can be looked up by
  // its gadget while staying out of the MIDI search until it is shown.
  explicit RecordingWindow(bool midi) : midi_(midi) {
    window_ = gui::CreateWindow("w", gui::Rect{0, 0, 100, 100}, gui::kNone, gui::kHidden);
    button = gui::CreateGadget(gui::Kind::Button, "b", gui::Rect{0, 0, 10, 10}, window_);
  }
  gui::Gadget Window() const override { return window_; }
  // Only the source gadget of each event is kept, so a test can check which control an event came
  // from.
  void Event(const gui::Event& e) override { events.push_back(e.source); }
  bool TakesMidi() const override { return midi_; }
  gui::Gadget button = gui::kNone;
  std::vector<gui::Gadget> events;

 private:
  gui::Gadget window_;
  bool midi_;
};

using SecondaryWindowTest = testing::ProgramTest;

TEST_F(SecondaryWindowTest, AWindowIsFoundByItsGadgetAndOnlyAShownOneTakesMidi) {
  Windows().MainWindow = gui::CreateWindow("main", gui::Rect{0, 0, 990, 700}, gui::kNone, 0);
  auto* plain = AddSecondaryWindow(std::make_unique<RecordingWindow>(false));
  auto* monitor = AddSecondaryWindow(std::make_unique<RecordingWindow>(true));

  EXPECT_EQ(SecondaryWindowOf(plain->Window()), plain);
  EXPECT_EQ(SecondaryWindowOf(monitor->Window()), monitor);
  // The main window is not a registered secondary window, so the lookup finds nothing, just as it
  // does for kNone.
  EXPECT_EQ(SecondaryWindowOf(Windows().MainWindow), nullptr);
  EXPECT_EQ(SecondaryWindowOf(gui::kNone), nullptr);
  // Both windows are still hidden at this point, so even the one whose TakesMidi is true is not
  // returned.
  EXPECT_EQ(MidiTakingWindow(), nullptr) << "hidden windows take no MIDI";

  // Showing over the main window also disables the main window, and only then does the MIDI window
  // count.
  ShowOverMainWindow(monitor->Window());
  EXPECT_TRUE(gui::Visible(monitor->Window()));
  EXPECT_FALSE(gui::Enabled(Windows().MainWindow));
  EXPECT_EQ(MidiTakingWindow(), monitor);

  // Hiding gives input back to the main window and removes the window from the MIDI search again.
  HideAndReturn(monitor->Window());
  EXPECT_FALSE(gui::Visible(monitor->Window()));
  EXPECT_TRUE(gui::Enabled(Windows().MainWindow));
  EXPECT_EQ(MidiTakingWindow(), nullptr);
}

}  // namespace
}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// Helpers of the exercise-screen tests: the program started headless, mouse
// input through the event sink, frames drawn with the manual clock.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "config/ini.h"
#include "config/paths.h"
#include "platform/gui/gui.h"
#include "platform/streams/streams.h"
#include "screen/answer_buttons.h"
#include "screen/screen_state.h"
#include "sound/playback_queue.h"
#include "sound/sound_state.h"
#include "test_support.h"

namespace zelvio::testing {

class ScreenTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    ResetSoundState();
    StartUp();
  }
  void TearDown() override {
    ResetSoundState();
    ProgramTest::TearDown();
  }

  static void Send(gui::EventKind kind, gui::Gadget source, int data = 0, int x = 0, int y = 0) {
    gui::Dispatch(gui::Event{kind, source, data, x, y});
  }
  static void MoveTo(int x, int y) { Send(gui::EventKind::MouseMove, App().MainCanvas, 0, x, y); }
  // Presses a mouse button (1 left, 2 right) on the main canvas at x, y.
  static void Press(int x, int y, int button = 1) {
    MoveTo(x, y);
    Send(gui::EventKind::MouseDown, App().MainCanvas, button, x, y);
  }
  static void Release(int button = 1) { Send(gui::EventKind::MouseUp, App().MainCanvas, button); }
  // A whole click as the student makes it: press, one tick, release.
  static void Click(int x, int y, int button = 1) {
    Press(x, y, button);
    Send(gui::EventKind::TimerTick, gui::kNone);
    Release(button);
  }
  void Tick(int ms = 50) {
    clock_.Advance(ms);
    Send(gui::EventKind::TimerTick, gui::kNone);
  }
  static draw::Rgba Pixel(int x, int y) { return gui::FrameOf(App().MainCanvas).Pixel(x, y); }

  // The centre of a button where it is drawn.
  static int CentreX(int id) {
    const ButtonTyp* b = ButtonTyp::FindeId(id);
    return (id <= kAnswerButtons ? Screen().RightColumnX : 0) + b->X + b->Breit / 2;
  }
  static int CentreY(int id) {
    const ButtonTyp* b = ButtonTyp::FindeId(id);
    return b->Y + b->Hoch / 2;
  }

  // Installs a lesson file in the data folder and drops the cached copy.
  void InstallLessonFile(const std::string& bytes) {
    WriteFile(Paths().DataFolder + "Lektionen.ini", bytes);
    IniClass::UpdateIniFile(Paths().DataFolder + "Lektionen.ini");
  }
  static std::string ArchiveEntry(const std::string& name) {
    const auto bytes = streams::ReadBytes(std::string(kResourcePrefix) + name);
    return bytes ? *bytes : std::string();
  }
  // The active answer buttons' Ids in list order.
  static std::vector<int> ActiveAnswerIds() {
    std::vector<int> ids;
    for (const auto& b : Buttons().ButtonList)
      if (b->Id < 30 && b->Aktiv == 1) ids.push_back(b->Id);
    return ids;
  }
};

// Colour c tints a picture pixel as p x c / 255 per channel, rounded.
inline int Tint(int p, int c) { return (p * c + 127) / 255; }

}  // namespace zelvio::testing

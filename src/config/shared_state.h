// Program-wide state that every subsystem reads: modes, display flags, mouse
// input, layout, the message box and the loaded canvas resources.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/draw/draw.h"
#include "platform/gui/gui.h"

namespace zelvio {

struct ShellState {
  // Modes and display.
  int Theme = 0;  // 0 none, 1 intervals, 2 chords, 3 melody
  int AdjustMode = 0;
  int ListeningMode = 0;
  int ShowButtons = 0;
  int AnswerButtonsOn = 0;
  int ThirdFlag = 0;  // set by SetDisplay, read by nothing
  int ShowInstrument = 0;
  int ShowStaff = 0;
  int InstrumentChoice = 0;
  // Input.
  int MouseX = 0, MouseY = 0, MouseLeft = 0, MouseRight = 0, ClickState = 0;
  // Layout.
  int PanelX = 650;
  int RightColumnX = 800;
  std::int64_t MidiPollTime = 0;
  // Message box.
  std::string MessageText, MessageShown, MessageOld;
  std::int64_t MessageFadeUntil = 0;
  int MessageX = 50, MessageY = 280;
  // Windows.
  gui::Gadget MainWindow = gui::kNone;
  gui::Gadget MainCanvas = gui::kNone;
  std::array<gui::Gadget, 70> Menus{};
  // Start-up runs once.
  bool Started = false;
};
ShellState& Shell();

// Images and fonts loaded at start-up; they live until the process ends.
struct ResourceState {
  std::shared_ptr<draw::Image> ButtonImage, ButtonHighImage, PianoChoiceImage, ScaleChoiceImage, SmallButtonImage;
  std::shared_ptr<draw::Image> ShadowImage;
  std::array<std::shared_ptr<draw::Image>, 9> Smileys;
  std::shared_ptr<draw::ImageFont> MessageFont, LabelFont, ButtonFont, DigitFont;
};
ResourceState& Resources();

// The drawing context of the canvases; its state carries over between frames.
draw::Canvas2D& Painter();

// Puts the shell's state back to its start (ResetProgramState resets all).
void ResetSharedState();

// What QuitProgram does at its end; the program ends the process, tests record it.
void SetQuitAction(std::function<void()> action);
void RunQuitAction();

// Sets the display flags; a negative argument leaves that flag unchanged.
void SetDisplay(int buttons, int answerButtons, int third, int instrument, int staff);

}  // namespace zelvio

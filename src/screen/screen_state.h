// SPDX-License-Identifier: GPL-3.0-or-later
// What the exercise screen draws with and reacts to: the mouse as the main
// canvas last saw it, where the canvas items sit, the message box, which
// parts are shown, and the images and fonts loaded at start-up.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/draw/draw.h"
#include "platform/gui/gui.h"

namespace zelvio {

// The mouse on one canvas, fed only by that canvas's own events: Input()
// is the main canvas's; another window's canvas keeps its own with the
// window's state.
struct InputState {
  int MouseX = 0, MouseY = 0;
  int MouseLeft = 0, MouseRight = 0;  // 1 while the button is held
  // The click latch: 0 no press, 1 a press not yet taken, 2 taken until release.
  int ClickState = 0;
  // A press on the main canvas that no frame has seen yet: a release
  // before the next tick must not lose it.
  bool PressUnseenByFrame = false;
};
InputState& Input();
// Takes a mouse event (press, release, move) of the canvas the state belongs
// to: position, held buttons and the click latch. A press of the middle
// button holds nothing and makes no click.
void TrackMouse(InputState& mouse, const gui::Event& e);
// Lets go of the buttons held on a canvas that will not see their release
// (its window was disabled meanwhile).
void ReleaseMouse(InputState& mouse);

// Where the canvas items sit and what the message box shows.
struct ScreenState {
  int PanelX = 650;        // left edge of the right-hand panel (smiley, instrument choice)
  int RightColumnX = 800;  // left edge of the answer-button column
  int LayoutLift = 0;      // how far the lower canvas items move up on a low window
  int WindowHeight = 700;  // the main window's client height, as the layout last set it
  std::string MessageText, MessageShown, MessageOld;
  std::int64_t MessageFadeUntil = 0;
  int MessageX = 50, MessageY = 280;
};
ScreenState& Screen();

// Which parts of the exercise screen are shown.
struct DisplayState {
  bool ShowButtons = false;      // the control and answer buttons
  bool AnswerButtonsOn = false;  // the answer buttons answer (else they are out of play)
  bool ShowInstrument = false;   // the piano or the monochord
  bool ShowStaff = false;
};
DisplayState& Display();
// A change of the display flags: a flag left empty keeps its value.
struct DisplayChange {
  std::optional<bool> buttons, answerButtons, instrument, staff;
};
void SetDisplay(const DisplayChange& change);

// Images and fonts loaded at start-up.
struct ResourceState {
  std::shared_ptr<draw::Image> ButtonImage, ButtonHighImage, PianoChoiceImage, ScaleChoiceImage, SmallButtonImage;
  std::shared_ptr<draw::Image> ShadowImage;
  std::array<std::shared_ptr<draw::Image>, 9> Smileys;
  std::shared_ptr<draw::ImageFont> MessageFont, LabelFont, ButtonFont, DigitFont;
  std::shared_ptr<draw::ImageFont> KeyFont;  // the keys written small on the buttons
};
ResourceState& Resources();

// The drawing context of the canvases; its state carries over between frames.
draw::Canvas2D& Painter();

// An image or a font of the resource archive; nothing (and a trace line)
// when the entry is missing or unreadable.
std::shared_ptr<draw::Image> LoadArchiveImage(const std::string& entry);
std::shared_ptr<draw::ImageFont> LoadArchiveFont(const std::string& entry, int size, bool smooth);

}  // namespace zelvio

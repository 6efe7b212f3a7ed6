// SPDX-License-Identifier: GPL-3.0-or-later
// The main event loop's dispatch, the tick and the frame of the main canvas.
#pragma once

#include <cstdint>

#include "platform/gui/gui.h"

namespace zelvio {

// Dispatches one event of the toolkit's queue, then runs the fine timer
// only if notes are queued or a MIDI input port is open.
void HandleEvent(const gui::Event& e);
void HandleOneEvent(const gui::Event& e);
void KeepFineTimer();
// The fine timer's interval now: 5 ms while notes are queued, 10 ms while a
// MIDI input port is open, else 0 (stopped).
int FineTimerMs();
// After every event: the tick comes every 50 ms, or only when the practice
// clock's second changes while a second of ticks has changed nothing and
// nothing sounds, is held or is waited for.
void KeepTickRate(const gui::Event& e);
// The quiet tick's interval: just past the practice clock's next second.
int QuietTickInterval(std::int64_t now, std::int64_t practiceEnd);
// The work of one timer tick.
void TickUpdate();
// A press, release or move of the mouse on the main canvas: the exercise
// screen's mouse, fed by nothing else.
void MainCanvasMouse(const gui::Event& e);
// The work of one fine timer tick: due notes, and a note of the MIDI keyboard.
void FineTickUpdate();
// A key pressed over the main window: Escape stops the playback, the
// exercise's keys act as their controls (ExerciseKey).
void MainWindowKey(int key);
// Draws one frame of the main canvas (and of the wizard canvas when it has the focus).
void PaintCanvas();
// Applies the main window's size limits and lays the canvas out.
void LayoutWindow();
// The main window's client area: at least this wide, and at least as high
// as MinimumClientHeight of the desktop's height.
inline constexpr int kMinClientWidth = 990;
inline constexpr int kMinClientHeight = 700;
// Room left on the desktop for the window's frame, menu and status bar.
inline constexpr int kDesktopMargin = 100;
// Below this the exercise screen cannot be used, whatever the desktop.
inline constexpr int kLowestClientHeight = 500;
// The most the message box and staff move up on a low window: they then
// sit just below the readouts.
inline constexpr int kMaxLayoutLift = 50;
// The most the staff moves up: it stays below the smiley, which a chord's
// or melody's wider staff reaches under (the smiley ends at y 260).
inline constexpr int kMaxStaffLift = 18;
// The most the instruments move up: on a window lower than 650 their top
// edge slips under the message box rather than their keys off the canvas.
inline constexpr int kMaxInstrumentLift = 100;
// The smaller of kMinClientHeight and what a desktop of that height leaves.
int MinimumClientHeight(int desktopHeight);
// How far the message box and staff move up at a client height.
int LayoutLiftFor(int clientHeight);
// How far the keyboard and the monochord move up at a client height.
int InstrumentLiftFor(int clientHeight);
// The instrument reads the mouse (a step of the tick).
void CheckInstrument();
// Shows in the message box a problem with the program's files that a
// writer noted (config/file_notices.h).
void ShowFileProblem();
// Shows a sound device lost or back (WatchSoundDevices) in the message box.
void ShowDeviceNotice();
// Lets the frame see a press it has not seen yet.
void SeePendingPress();
// Releases the main canvas and ends the process.
void QuitProgram();
// The window containing the gadget with the keyboard focus, or none.
gui::Gadget WindowOfActiveGadget();

// Places where the later subsystems join the shell.
void PollPlayback();           // start due notes between ticks
void StopPlayback();           // stop queued playback
void ResetPracticeClock();     // the practice clock shows 0
void StartTheme(int command);  // start the exercise of a Theme menu command
void ReapplyMidiOutput();      // re-apply the MIDI output settings after a menu command

}  // namespace zelvio

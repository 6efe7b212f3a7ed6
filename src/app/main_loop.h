// The main event loop's dispatch, the tick and the frame of the main canvas.
#pragma once

#include "platform/gui/gui.h"

namespace zelvio {

// Dispatches one event of the toolkit's queue.
void HandleEvent(const gui::Event& e);
// The work of one timer tick.
void TickUpdate();
// Draws one frame of the main canvas (and of the wizard canvas when it has the focus).
void PaintCanvas();
// Applies the main window's size limits and lays the canvas out.
void LayoutWindow();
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

// The wxWidgets backend of the gadget facade. This header names no wx type,
// so the program can start the toolkit without including wx.
#pragma once

#include "platform/gui/gui.h"

namespace zelvio::gui::wxb {

// Starts the toolkit. False when it cannot (no display).
bool Initialise(int& argc, char** argv);
// The backend object; valid after Initialise.
Backend& Instance();
// Closes the toolkit down.
void Shutdown();

}  // namespace zelvio::gui::wxb

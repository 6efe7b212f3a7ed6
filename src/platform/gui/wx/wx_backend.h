// SPDX-License-Identifier: GPL-3.0-or-later
// The wxWidgets backend of the gadget facade. This header names no wx type,
// so the program can start the toolkit without including wx.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/gui/gui.h"

namespace zelvio::gui::wxb {

// What the desktop knows the program by: the shell matches the windows'
// class (and on Wayland the application id) to the desktop entry of that
// name, and shows the icon in the task switcher.
struct DesktopIdentity {
  std::string applicationId;
  std::string displayName;
  // PNG files of the window icon in several sizes; the data must outlive the toolkit.
  std::vector<std::string_view> iconPngs;
};

// Starts the toolkit. False when it cannot (no display).
bool Initialise(int& argc, char** argv, const DesktopIdentity& identity);
// The backend object; valid after Initialise.
Backend& Instance();
// Closes the toolkit down.
void Shutdown();

}  // namespace zelvio::gui::wxb

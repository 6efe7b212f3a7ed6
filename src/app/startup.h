// SPDX-License-Identifier: GPL-3.0-or-later
// The start-up sequence of the program.
#pragma once

#include <string>

namespace zelvio {

// Runs start-up up to (not including) the main event loop. The toolkit and
// the archive must be set up by the caller. A second call does nothing.
void StartUp();
// Loads the images and fonts of the canvas, and the instrument samples
// unless they come later.
void LoadResources();
// Opens the audio device the student chose (and, when the sounds came
// later, the default one first) and loads the chosen instrument's samples.
void LoadSounds();
// Sets the main window title: "ZELVIO {{Ear training}} 1.04 " localised.
void SetMainTitle();
// The start time as written to "LastStart": "13 Dec 2026 09:05:01".
std::string FormatLastStart();

}  // namespace zelvio

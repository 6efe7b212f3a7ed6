// SPDX-License-Identifier: GPL-3.0-or-later
// Zelvio: an ear-training program.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_icon.h"
#include "app/app_state.h"
#include "app/command_line.h"
#include "app/startup.h"
#include "config/paths.h"
#include "platform/gui/gui.h"
#include "platform/gui/wx/wx_backend.h"
#include "platform/streams/archive.h"
#include "platform/system/system.h"
#include "sound/midi.h"

int main(int argc, char** argv) {
  // Version and help are answered before the toolkit starts, so they work
  // without a display and never open a window.
  const zelvio::CommandLine line =
      zelvio::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), std::getenv("ZELVIO_TRACE"));
  switch (line.action) {
    case zelvio::CommandLine::Action::ShowVersion: std::fputs(zelvio::VersionText().c_str(), stdout); return 0;
    case zelvio::CommandLine::Action::ShowHelp: std::fputs(zelvio::HelpText().c_str(), stdout); return 0;
    case zelvio::CommandLine::Action::Refuse:
      std::fprintf(stderr, "zelvio: %s (see zelvio --help)\n", line.problem.c_str());
      return 2;
    case zelvio::CommandLine::Action::Run: break;
  }
  zelvio::sys::EnableTrace(line.trace);
  zelvio::SetMidiTrace([](const std::string& text) { zelvio::sys::Trace(text); });
  // The program draws without OpenGL: spare GTK its probe, which loads a
  // software renderer of some 50 MB on a display without a GPU driver.
  setenv("GDK_GL", "disable", 0);

  // The archive comes before every other layer.
  zelvio::streams::RegisterArchive("DATEN.ZIP", zelvio::streams::EmbeddedArchiveBytes());
  const zelvio::gui::wxb::DesktopIdentity desktop{zelvio::kApplicationId, "Zelvio", zelvio::ApplicationIconPngs()};
  if (!zelvio::gui::wxb::Initialise(argc, argv, desktop)) {
    std::fprintf(stderr, "zelvio: cannot open a window (is a display available?)\n");
    return 1;
  }
  zelvio::gui::InstallBackend(&zelvio::gui::wxb::Instance());
  // The audio device and the samples are made ready once the window shows.
  zelvio::App().SoundsLater = true;
  zelvio::Identity().ExeName = zelvio::sys::ExecutableBaseName();
  zelvio::StartUp();
  zelvio::gui::Run();
  zelvio::gui::wxb::Shutdown();
  return 0;
}

// Zelvio: an ear-training program.
#include <cstdio>
#include <cstdlib>

#include "app/startup.h"
#include "config/paths.h"
#include "platform/audio/audio.h"
#include "platform/gui/gui.h"
#include "platform/gui/wx/wx_backend.h"
#include "platform/streams/archive.h"
#include "platform/system/system.h"

int main(int argc, char** argv) {
  // The program draws without OpenGL: spare GTK its probe, which loads a
  // software renderer of some 50 MB on a display without a GPU driver.
  setenv("GDK_GL", "disable", 0);
  // The archive comes before every other layer.
  zelvio::streams::RegisterArchive("DATEN.ZIP", zelvio::streams::EmbeddedArchiveBytes());
  if (!zelvio::gui::wxb::Initialise(argc, argv)) {
    std::fprintf(stderr, "zelvio: cannot open a window (is a display available?)\n");
    return 1;
  }
  zelvio::gui::InstallBackend(&zelvio::gui::wxb::Instance());
  // Without a sound device the program runs on silently.
  zelvio::audio::Initialise();
  zelvio::Identity().ExeName = zelvio::sys::ExecutableBaseName();
  zelvio::StartUp();
  zelvio::gui::Run();
  zelvio::gui::wxb::Shutdown();
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The program's few command-line options. Everything a student needs is in
// the window; the options serve packagers, scripts and bug reports.
#pragma once

#include <string>
#include <vector>

namespace zelvio {

// The reverse-DNS name the desktop entry, the AppStream data, the icon and
// the window's class share, so the desktop shell can match them.
inline constexpr const char* kApplicationId = "de.karmund.Zelvio";

struct CommandLine {
  enum class Action { Run, ShowVersion, ShowHelp, Refuse };
  Action action = Action::Run;
  // Trace lines on standard output (--trace or ZELVIO_TRACE).
  bool trace = false;
  // Why the arguments were refused.
  std::string problem;
};

// Reads the arguments after the program's name. traceVariable is the value
// of ZELVIO_TRACE, or null when it is not set.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const char* traceVariable);

// "zelvio 1.04" and the usage text, each ending in a newline.
std::string VersionText();
std::string HelpText();

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/command_line.h"

#include <cstring>

#include "config/paths.h"

namespace zelvio {

// Arguments are read in order, and the first unrecognised one refuses the whole line, even after
// --help. For example, {"--version", "-h"} shows the version, while {"-h", "x"} is refused with
// "unexpected argument 'x'". --trace can stand anywhere before a refusal.
CommandLine ParseCommandLine(const std::vector<std::string>& args, const char* traceVariable) {
  CommandLine line;
  // Any value but empty or "0" asks for traces, as shells make setting it easy.
  line.trace = traceVariable && *traceVariable && std::strcmp(traceVariable, "0") != 0;
  for (const std::string& arg : args) {
    if (arg == "--trace") {
      line.trace = true;
    } else if (arg == "--help" || arg == "-h") {
      // The first of --help and --version decides; neither starts the program.
      if (line.action == CommandLine::Action::Run) line.action = CommandLine::Action::ShowHelp;
    } else if (arg == "--version" || arg == "-V") {
      if (line.action == CommandLine::Action::Run) line.action = CommandLine::Action::ShowVersion;
    } else {
      line.action = CommandLine::Action::Refuse;
      // An argument starting with '-' counts as an unknown option; any other, such as a file name,
      // counts as an unexpected argument.
      line.problem = arg.rfind('-', 0) == 0 ? "unknown option '" + arg + "'" : "unexpected argument '" + arg + "'";
      return line;
    }
  }
  return line;
}

// The version comes from the program's identity, and like the help text it ends in a newline, so
// either can be printed as it is.
std::string VersionText() { return "zelvio " + Identity().Version + "\n"; }

std::string HelpText() {
  return "Usage: zelvio [--trace]\n"
         "       zelvio --help | --version\n"
         "\n"
         "Zelvio, an ear-training program: it plays intervals, chords and short\n"
         "melodies, and the student names or writes down what was heard.\n"
         "\n"
         "  --trace      print diagnostic lines on standard output\n"
         "               (as does ZELVIO_TRACE=1 in the environment)\n"
         "  -h, --help   print this text and exit\n"
         "  -V, --version  print the version and exit\n"
         "\n"
         "Settings and lessons are kept in $XDG_DATA_HOME/Karmund/Zelvio/\n"
         "(else ~/.local/share/Karmund/Zelvio/).\n"
         "Home page: https://www.karmund.de/zelvio/\n";
}

}  // namespace zelvio

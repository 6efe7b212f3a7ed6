// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/command_line.h"
#include "config/paths.h"
#include "platform/system/system.h"

namespace zelvio {
namespace {

using Action = CommandLine::Action;

// Checks the command-line parser, the version and help texts, and trace output. Each LineCase
// gives arguments and a trace variable value, where nullptr means unset, together with the action
// and trace flag expected from ParseCommandLine. The trace test switches the global trace on and
// off through sys::EnableTrace and leaves it off.
struct LineCase {
  std::vector<std::string> args;
  const char* traceVariable;
  Action action;
  bool trace;
};

TEST(CommandLineTest, OptionsAndTraceVariable) {
  // "1" and "yes" turn tracing on, while "0" and the empty value leave it off. Of --help and
  // --version the first given wins, and --trace combines with either.
  const LineCase cases[] = {
      {{}, nullptr, Action::Run, false},
      {{"--trace"}, nullptr, Action::Run, true},
      {{}, "1", Action::Run, true},
      {{}, "yes", Action::Run, true},
      {{}, "0", Action::Run, false},
      {{}, "", Action::Run, false},
      {{"--version"}, nullptr, Action::ShowVersion, false},
      {{"-V"}, "1", Action::ShowVersion, true},
      {{"--help"}, nullptr, Action::ShowHelp, false},
      {{"-h"}, nullptr, Action::ShowHelp, false},
      {{"--help", "--version"}, nullptr, Action::ShowHelp, false},
      {{"--version", "--help"}, nullptr, Action::ShowVersion, false},
      {{"--trace", "--version"}, nullptr, Action::ShowVersion, true},
  };
  for (const LineCase& c : cases) {
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE("args: " + shown + "ZELVIO_TRACE=" + (c.traceVariable ? c.traceVariable : "(unset)"));
    const CommandLine line = ParseCommandLine(c.args, c.traceVariable);
    EXPECT_EQ(line.action, c.action);
    EXPECT_EQ(line.trace, c.trace);
    EXPECT_EQ(line.problem, "");
  }
}

// Any unknown option or bare argument refuses the whole line, even after a valid action. The
// problem text quotes that argument.
TEST(CommandLineTest, RefusesWhatItDoesNotKnow) {
  const struct {
    std::vector<std::string> args;
    std::string problem;
  } cases[] = {
      {{"--verbose"}, "unknown option '--verbose'"},
      {{"-v"}, "unknown option '-v'"},
      {{"Lektionen.ini"}, "unexpected argument 'Lektionen.ini'"},
      {{"--version", "--bogus"}, "unknown option '--bogus'"},
      {{"--help", "extra"}, "unexpected argument 'extra'"},
  };
  for (const auto& c : cases) {
    const CommandLine line = ParseCommandLine(c.args, nullptr);
    EXPECT_EQ(line.action, Action::Refuse) << c.problem;
    EXPECT_EQ(line.problem, c.problem);
  }
}

TEST(CommandLineTest, VersionAndHelpTexts) {
  // The version text is the program name, the version and a newline.
  EXPECT_EQ(VersionText(), "zelvio " + Identity().Version + "\n");
  const std::string help = HelpText();
  for (const char* option : {"--trace", "--help", "--version", "ZELVIO_TRACE", "Karmund/Zelvio"})
    EXPECT_NE(help.find(option), std::string::npos) << option;
  EXPECT_EQ(help.back(), '\n');
}

TEST(TraceTest, WritesOnlyWhenEnabled) {
  // Output is captured from stdout, so it stays empty while tracing is off.
  sys::EnableTrace(false);
  ::testing::internal::CaptureStdout();
  sys::Trace("lessons: not wanted");
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");

  sys::EnableTrace(true);
  ::testing::internal::CaptureStdout();
  sys::Trace("lessons: copied a to b");
  sys::Trace("");
  // Each Trace call ends its line with a newline, even for an empty message.
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "lessons: copied a to b\n\n");
  // Tracing is left off so later tests see the default.
  sys::EnableTrace(false);
  EXPECT_FALSE(sys::TraceEnabled());
}

}  // namespace
}  // namespace zelvio

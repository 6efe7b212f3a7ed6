// SPDX-License-Identifier: GPL-3.0-or-later
// The statistics window drawn from an answer log of any bytes: the window
// shown for the theme and lesson of the log's first answer (over a running
// exercise), its canvas drawn, and Reset clicked twice when the input asks.
// The figures hold together (today within the last week within all, a day
// bar per day, a grid cell per asked and answered item), and once Reset has
// been written the lesson shows no answers.
//
// Input: the log's bytes "\n--\n" a byte of choices: bits 0-1 the theme when
// the log has no answer, bit 2 click Reset twice.
#include <dirent.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "app/mdi.h"
#include "exercises/answer_log.h"
#include "exercises/answer_statistics.h"
#include "exercises/exercise.h"
#include "fuzz_program.h"
#include "fuzz_support.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "platform/system/system.h"
#include "sound/sound_state.h"
#include "windows/secondary_window.h"
#include "windows/statistics_window.h"

using namespace zelvio;
using fuzzing::Check;

namespace {

using SW = StatisticsWindow;

void Paint() {
  SecondaryWindow* w = SecondaryWindowOf(Statistics().Window);
  Check(w != nullptr, "the window is routed");
  w->Paint();
}

void CheckFigures(const AnswerSummary& s) {
  Check(s.Today.Total() <= s.LastWeek.Total() && s.LastWeek.Total() <= s.AllTime.Total(),
        "today within the last week within all");
  Check(s.ThisRun.Total() <= s.AllTime.Total(), "this run within all");
  Check(s.Days.size() == static_cast<size_t>(SW::kDays), "a bar per day");
  Check(s.Days.back().Count.Total() == s.Today.Total(), "the last bar is today");
  Check(s.Cells.size() == s.AskedItems.size(), "a grid row per asked item");
  for (const auto& row : s.Cells) Check(row.size() == s.AnsweredItems.size() + 1, "a column per answer and none");
  for (const AnswerTally* t : {&s.ThisRun, &s.Today, &s.LastWeek, &s.AllTime})
    Check(t->Right >= 0 && t->Wrong >= 0 && t->Percent() >= -1 && t->Percent() <= 100, "a tally is a count");
}

// What was kept aside of an unreadable log, for the next input.
void RemoveKeptLogs(const std::string& folder) {
  if (DIR* dir = ::opendir(folder.c_str())) {
    const std::string prefix = std::string(kAnswerLogName) + ".";
    while (const dirent* e = ::readdir(dir))
      if (std::string(e->d_name).rfind(prefix, 0) == 0) ::unlink((folder + e->d_name).c_str());
    ::closedir(dir);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzzing::StartProgramOnce([] { sys::InstallLocalTime([] { return sys::LocalTime{2024, 5, 10, 12, 0, 0}; }); });
  fuzzing::Random().Seed(size);
  const auto parts = fuzzing::Parts(data, size, 2);
  const int choices = parts[1].empty() ? 0 : static_cast<unsigned char>(parts[1][0]);
  const std::string path = AnswerLogPath();
  Check(streams::WriteBytes(path, parts[0]), "the log is written");

  const std::vector<AnswerRecord> read = ReadAnswers(path);
  const bool fromLog = !read.empty() && read.front().Theme >= 1 && read.front().Theme <= 3;
  const int theme = fromLog ? read.front().Theme : choices % 3 + 1;
  constexpr int kThemes[] = {MDI::MENU_INTERVALL, MDI::MENU_AKKORD, MDI::MENU_MELODIE};
  MDI::MenuAction(kThemes[theme - 1]);
  // The log's lesson, as if the student had picked it (lesson numbers run
  // from 1 to 99).
  if (fromLog && read.front().Lesson >= 1 && read.front().Lesson <= kLastLessonNumber)
    Lesson().CurrentLesson = read.front().Lesson;
  const int lesson = Lesson().CurrentLesson;

  SW::Show();
  const StatisticsState& s = Statistics();
  Check(s.Theme == theme && s.Lesson == lesson, "the window shows the current theme and lesson");
  CheckFigures(s.Summary);
  Paint();

  if (choices & 4) {
    SW::Event(s.ResetButton);
    SW::Event(s.ResetButton);
    CheckFigures(s.Summary);
    if (s.Notice.empty()) Check(s.Summary.AllTime.Total() == 0, "after a reset the lesson has no answers");
    Paint();
  }
  SW::Event(s.OkButton);
  EndExercise();
  ResetSoundState();
  RemoveKeptLogs(Paths().DataFolder);
  return 0;
}

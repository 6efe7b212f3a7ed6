// SPDX-License-Identifier: GPL-3.0-or-later
// The answer log read from any bytes: what is read is written back alike,
// and an answer appended to the file is read back after what was there (or
// alone, when the file was no log and was kept aside whole); the figures
// of every theme are made of what was read.
#include <dirent.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "exercises/answer_log.h"
#include "exercises/answer_statistics.h"
#include "fuzz_support.h"
#include "platform/streams/streams.h"

using namespace zelvio;
using fuzzing::Check;

namespace {

bool Same(const AnswerRecord& a, const AnswerRecord& b) { return AnswerLine(a) == AnswerLine(b); }

bool Same(const std::vector<AnswerRecord>& a, const std::vector<AnswerRecord>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!Same(a[i], b[i])) return false;
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  const std::string path = fuzzing::ScratchFolder() + kAnswerLogName;
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  Check(streams::WriteBytes(path, bytes), "the input is written");
  const std::vector<AnswerRecord> read = ReadAnswers(path);

  // The records read, written anew, read back the same.
  std::string again = std::string(kAnswerLogFormat) + "\t" + std::to_string(kAnswerLogVersion) + "\n";
  for (const AnswerRecord& r : read) again += AnswerLine(r);
  const std::string copy = fuzzing::ScratchFolder() + "copy.log";
  Check(streams::WriteBytes(copy, again), "the copy is written");
  Check(Same(ReadAnswers(copy), read), "what is read is written back alike");

  AnswerRecord next;
  next.When = sys::LocalTime{2024, 5, 10, 12, 0, 0};
  next.Theme = 3;
  next.Lesson = 7;
  next.LessonName = "after\tthe\\input\n";
  next.Asked = "60 62 64";
  next.Given = "60 62";
  Check(AppendAnswerTo(path, next), "an answer is appended");
  const std::vector<AnswerRecord> after = ReadAnswers(path);
  // A file that was no log is kept aside whole, and the new log holds only
  // the answer appended.
  const std::string aside = TakeKeptAsideLog();
  Check(aside.empty() || streams::ReadBytes(aside) == bytes, "what was kept aside is the input");
  std::vector<AnswerRecord> expected = aside.empty() ? read : std::vector<AnswerRecord>{};
  expected.push_back(next);
  Check(Same(after, expected), "the appended answer follows what was read");

  for (int theme = 0; theme <= 3; ++theme) {
    SummaryRequest request;
    request.Theme = theme;
    request.Lesson = read.empty() ? 0 : read.front().Lesson;
    request.Today = next.When;
    request.RunStart = next.When;
    const AnswerSummary s = Summarise(after, request);
    Check(s.Cells.size() == s.AskedItems.size(), "a grid row per asked item");
    for (const auto& row : s.Cells) Check(row.size() == s.AnsweredItems.size() + 1, "a column per answer and none");
  }
  // What was kept aside or copied before a conversion, for the next input.
  if (DIR* dir = ::opendir(fuzzing::ScratchFolder().c_str())) {
    const std::string prefix = std::string(kAnswerLogName) + ".";
    while (const dirent* e = ::readdir(dir))
      if (std::string(e->d_name).rfind(prefix, 0) == 0) ::unlink((fuzzing::ScratchFolder() + e->d_name).c_str());
    ::closedir(dir);
  }
  return 0;
}

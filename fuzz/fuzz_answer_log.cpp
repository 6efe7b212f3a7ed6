// SPDX-License-Identifier: GPL-3.0-or-later
// The answer log read from any bytes: what is read is written back alike,
// and an answer appended to the file is read back after what was there (or
// alone, when the file was no log and was kept aside whole); the figures
// of every theme are made of what was read.
//
// An input with "\n--\n" in it is a log longer than a reader reads:
// head "\n--\n" filler "\n--\n" tail makes the file head, then the read
// limit's length of filler (its line ends taken out, repeated, then zero
// bytes), then tail. The
// reader reads only the end: in an 8-bit log, exactly the records of the
// tail's lines after its first line end, as a log of the head's header line
// and those lines gives them. At exit the target says how many inputs took
// that way and how many had lines longer than a reader keeps.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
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

// A line a reader drops for its length (64 KB).
constexpr size_t kLongLine = 64u << 10;

int tailReads_ = 0, longLines_ = 0;

void SayWhatWasReached() {
  std::fprintf(stderr, "fuzz_answer_log: %d logs over the read limit read from their end, %d with a line over 64 KB\n",
               tailReads_, longLines_);
}

bool HasLongLine(std::string_view bytes) {
  for (size_t at = 0; at < bytes.size();) {
    const size_t end = std::min(bytes.find('\n', at), bytes.size());
    if (end - at > kLongLine) return true;
    at = end + 1;
  }
  return false;
}

bool Utf16Form(const std::string& head) {
  const auto byte = [&](size_t i) { return i < head.size() ? static_cast<unsigned char>(head[i]) : 0x100u; };
  const unsigned z = static_cast<unsigned char>(kAnswerLogFormat[0]);
  return (byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF) ||
         (byte(0) == z && byte(1) == 0) || (byte(0) == 0 && byte(1) == z);
}

// Writes head, then the filler (its line ends taken out) over the first
// 256 KB of `length` bytes, the rest of them a hole (zero bytes, and no
// memory spent on them), then tail. The reader's cut lies in the filler.
bool WriteLongLog(const std::string& path, const std::string& head, const std::string& fillerBytes, size_t length,
                  const std::string& tail) {
  std::string filler;
  for (const char c : fillerBytes)
    if (c != '\n') filler += c;
  if (filler.empty()) filler = "~";
  std::string written = filler;
  const size_t shown = std::min<size_t>(length, 256u << 10);
  while (written.size() < shown) written += written;
  written.resize(shown);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const auto put = [&](const std::string& bytes, size_t at) {
    return ::pwrite(fd, bytes.data(), bytes.size(), static_cast<off_t>(at)) == static_cast<ssize_t>(bytes.size());
  };
  const bool ok = put(head, 0) && put(written, head.size()) &&
                  ::ftruncate(fd, static_cast<off_t>(head.size() + length)) == 0 && put(tail, head.size() + length);
  return ::close(fd) == 0 && ok;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  static const bool told = (std::atexit(&SayWhatWasReached), true);
  (void)told;
  const std::string path = fuzzing::ScratchFolder() + kAnswerLogName;
  const std::string input(reinterpret_cast<const char*>(data), size);
  std::optional<std::string> tailLog;  // the log whose records the long one's end must give
  std::optional<size_t> longSize;      // the long log's size
  bool appendable = true;              // no 64 MB UTF-16 log converted on each input
  if (input.find("\n--\n") != std::string::npos) {
    const auto parts = fuzzing::Parts(data, size, 3);
    const std::string& head = parts[0];
    const std::string& tail = parts[2];
    const bool utf16 = Utf16Form(head);
    appendable = !utf16;
    Check(WriteLongLog(path, head, parts[1], kAnswerLogReadLimit * (utf16 ? 2 : 1), tail), "the long log is written");
    longSize = head.size() + kAnswerLogReadLimit * (utf16 ? 2 : 1) + tail.size();
    ++tailReads_;
    if (!utf16) {
      const size_t headerEnd = head.find('\n');
      const size_t tailEnd = tail.find('\n');
      // Without a header line in the head neither file is a log.
      tailLog = headerEnd == std::string::npos
                    ? head
                    : head.substr(0, headerEnd + 1) + (tailEnd == std::string::npos ? "" : tail.substr(tailEnd + 1));
    }
  } else {
    if (HasLongLine(input)) ++longLines_;
    Check(streams::WriteBytes(path, input), "the input is written");
  }
  const std::vector<AnswerRecord> read = ReadAnswers(path);
  if (tailLog) {
    const std::string tailPath = fuzzing::ScratchFolder() + "tail.log";
    Check(streams::WriteBytes(tailPath, *tailLog), "the tail's log is written");
    Check(Same(read, ReadAnswers(tailPath)), "a long log is read from its end");
  }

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
  std::vector<AnswerRecord> after = read;
  if (appendable) {
    Check(AppendAnswerTo(path, next), "an answer is appended");
    after = ReadAnswers(path);
    // A file that was no log is kept aside whole, and the new log holds only
    // the answer appended.
    const std::string aside = TakeKeptAsideLog();
    if (longSize) {
      struct stat st {};
      Check(aside.empty() || (::stat(aside.c_str(), &st) == 0 && static_cast<size_t>(st.st_size) == *longSize),
            "what was kept aside is the long log");
    } else {
      Check(aside.empty() || streams::ReadBytes(aside) == input, "what was kept aside is the input");
    }
    std::vector<AnswerRecord> expected = aside.empty() ? read : std::vector<AnswerRecord>{};
    expected.push_back(next);
    Check(Same(after, expected), "the appended answer follows what was read");
  }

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

#include "exercises/answer_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>

#include "config/file_notices.h"
#include "config/paths.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"

namespace zelvio {
namespace {

// A record longer than this is no record of ours; it is skipped unread.
constexpr size_t kMaxLineBytes = 64u << 10;
constexpr size_t kReadChunk = 64u << 10;
constexpr size_t kFieldsOfAnswer = 11;
constexpr size_t kFieldsOfReset = 4;

// Closes a descriptor on every way out.
class FileHandle {
 public:
  explicit FileHandle(int fd) : fd_(fd) {}
  ~FileHandle() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileHandle(const FileHandle&) = delete;
  FileHandle& operator=(const FileHandle&) = delete;
  int Get() const { return fd_; }
  // Takes another descriptor, closing the one held.
  void Replace(int fd) {
    Close();
    fd_ = fd;
  }
  // Closes now; false when the close reported an error.
  bool Close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::vector<std::string_view> SplitFields(std::string_view line) {
  std::vector<std::string_view> fields;
  size_t from = 0;
  for (;;) {
    const size_t tab = line.find('\t', from);
    fields.push_back(line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
    if (tab == std::string_view::npos) return fields;
    from = tab + 1;
  }
}

std::optional<int> ParseInt(std::string_view s) {
  int value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (s.empty() || ec != std::errc() || end != s.data() + s.size()) return std::nullopt;
  return value;
}

std::optional<bool> ParseFlag(std::string_view s) {
  if (s == "0") return false;
  if (s == "1") return true;
  return std::nullopt;
}

std::string HeaderLine() { return std::string(kAnswerLogFormat) + "\t" + std::to_string(kAnswerLogVersion) + "\n"; }

// The version a header line names (without its line end), or nothing when
// the line is no header of this format.
std::optional<int> HeaderVersion(std::string_view line) {
  const auto fields = SplitFields(line);
  if (fields.size() < 2 || fields[0] != kAnswerLogFormat) return std::nullopt;
  const auto version = ParseInt(fields[1]);
  if (!version || *version < 1) return std::nullopt;
  return version;
}

// The first line of an open file, if it is whole and a header.
std::optional<int> ReadHeader(int fd) {
  char buffer[256];
  const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
  if (got <= 0) return std::nullopt;
  const std::string_view head(buffer, static_cast<size_t>(got));
  const size_t end = head.find('\n');
  if (end == std::string_view::npos) return std::nullopt;
  return HeaderVersion(head.substr(0, end));
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

// Opens a plain file (never waiting on a pipe or device) or fails.
int OpenPlainFile(const std::string& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK, 0644);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// Appends one record line, with the header before it in a new log and a
// line end before it after a torn record.
bool AppendLine(const std::string& path, const std::string& line) {
  const size_t slash = path.rfind('/');
  if (slash != std::string::npos && slash > 0) streams::CreateFolders(path.substr(0, slash));
  // Another copy of the program appends to the same log: the check of its
  // header and last line and the write belong together.
  const WriteGuard guard(path);
  FileHandle file(OpenPlainFile(path, O_RDWR | O_APPEND | O_CREAT));
  if (file.Get() < 0) return false;
  struct stat st {};
  if (::fstat(file.Get(), &st) != 0) return false;
  if (st.st_size > 0 && !ReadHeader(file.Get())) {
    // Not a log a reader would read: kept aside, not overwritten.
    file.Close();
    if (::rename(path.c_str(), (path + ".bad").c_str()) != 0) return false;
    file.Replace(OpenPlainFile(path, O_RDWR | O_APPEND | O_CREAT));
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0) return false;
  }
  std::string out;
  if (st.st_size == 0) {
    out = HeaderLine();
  } else {
    char last = '\n';
    if (::pread(file.Get(), &last, 1, st.st_size - 1) != 1) return false;
    // A torn record would read whole once its line ended if it was cut at
    // the end of a number: the zero byte marks it as torn for good.
    if (last != '\n') out.assign("\0\n", 2);
  }
  out += line;
  if (!WriteAll(file.Get(), out)) return false;
  const bool synced = ::fdatasync(file.Get()) == 0;
  return file.Close() && synced;
}

std::optional<AnswerRecord> ParseAnswer(const std::vector<std::string_view>& f) {
  if (f.size() < kFieldsOfAnswer) return std::nullopt;
  AnswerRecord r;
  const auto when = ParseLogTime(f[1]);
  const auto theme = ParseInt(f[2]);
  const auto lesson = ParseInt(f[3]);
  auto name = UnescapeLogField(f[4]);
  const auto listening = ParseFlag(f[5]);
  auto asked = UnescapeLogField(f[6]);
  auto given = UnescapeLogField(f[7]);
  const auto right = ParseFlag(f[8]);
  const auto shown = ParseFlag(f[9]);
  const auto ms = ParseInt(f[10]);
  if (!when || !theme || !lesson || !name || !listening || !asked || !given || !right || !shown || !ms)
    return std::nullopt;
  r.When = *when;
  r.Theme = *theme;
  r.Lesson = *lesson;
  r.LessonName = std::move(*name);
  r.ListeningMode = *listening ? 1 : 0;
  r.Asked = std::move(*asked);
  r.Given = std::move(*given);
  r.Right = *right;
  r.Shown = *shown;
  r.ResponseMs = *ms;
  return r;
}

std::optional<AnswerReset> ParseReset(const std::vector<std::string_view>& f) {
  if (f.size() < kFieldsOfReset) return std::nullopt;
  const auto when = ParseLogTime(f[1]);
  const auto theme = ParseInt(f[2]);
  const auto lesson = ParseInt(f[3]);
  if (!when || !theme || !lesson) return std::nullopt;
  return AnswerReset{*when, *theme, *lesson};
}

// Takes one whole line of the log into the answers.
void TakeLine(std::string_view line, std::vector<AnswerRecord>& answers) {
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // A torn record, ended by the next writer, or what a crash can leave of a
  // write the disk never got: no record holds a zero byte.
  if (line.find('\0') != std::string_view::npos) return;
  const auto fields = SplitFields(line);
  if (fields[0] == "A") {
    if (auto r = ParseAnswer(fields)) answers.push_back(std::move(*r));
  } else if (fields[0] == "R") {
    if (const auto reset = ParseReset(fields))
      std::erase_if(answers,
                    [&](const AnswerRecord& a) { return a.Theme == reset->Theme && a.Lesson == reset->Lesson; });
  }
  // Any other kind is a later version's, or no record: skipped.
}

bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

}  // namespace

AnswerLogState& AnswerLog() { return sys::Context().Get<AnswerLogState>(); }

void MarkRunStart() { AnswerLog().RunStart = sys::Now(); }

std::string AnswerLogPath() { return DataFile(kAnswerLogName); }

std::string EscapeLogField(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '\\': out += "\\\\"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\0': out += "\\0"; break;
      default: out += c; break;
    }
  }
  return out;
}

std::optional<std::string> UnescapeLogField(std::string_view field) {
  std::string out;
  out.reserve(field.size());
  for (size_t i = 0; i < field.size(); ++i) {
    if (field[i] != '\\') {
      out += field[i];
      continue;
    }
    if (++i == field.size()) return std::nullopt;
    switch (field[i]) {
      case '\\': out += '\\'; break;
      case 't': out += '\t'; break;
      case 'n': out += '\n'; break;
      case 'r': out += '\r'; break;
      case '0': out += '\0'; break;
      default: return std::nullopt;
    }
  }
  return out;
}

std::string FormatLogTime(const sys::LocalTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

std::optional<sys::LocalTime> ParseLogTime(std::string_view field) {
  // "YYYY-MM-DD HH:MM:SS", nothing else.
  if (field.size() != 19 || field[4] != '-' || field[7] != '-' || field[10] != ' ' || field[13] != ':' ||
      field[16] != ':')
    return std::nullopt;
  const auto number = [&](size_t at, size_t len) { return ParseInt(field.substr(at, len)); };
  const auto y = number(0, 4), mo = number(5, 2), d = number(8, 2), h = number(11, 2), mi = number(14, 2),
             s = number(17, 2);
  if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
  if (!InRange(*y, 0, 9999) || !InRange(*mo, 1, 12) || !InRange(*d, 1, 31) || !InRange(*h, 0, 23) ||
      !InRange(*mi, 0, 59) || !InRange(*s, 0, 60))
    return std::nullopt;
  return sys::LocalTime{*y, *mo, *d, *h, *mi, *s};
}

std::string AnswerLine(const AnswerRecord& r) {
  std::string line = "A\t" + FormatLogTime(r.When);
  for (int n : {r.Theme, r.Lesson}) line += "\t" + std::to_string(n);
  line += "\t" + EscapeLogField(r.LessonName);
  line += r.ListeningMode != 0 ? "\t1" : "\t0";
  line += "\t" + EscapeLogField(r.Asked) + "\t" + EscapeLogField(r.Given);
  line += r.Right ? "\t1" : "\t0";
  line += r.Shown ? "\t1" : "\t0";
  line += "\t" + std::to_string(r.ResponseMs) + "\n";
  return line;
}

std::string ResetLine(const AnswerReset& r) {
  return "R\t" + FormatLogTime(r.When) + "\t" + std::to_string(r.Theme) + "\t" + std::to_string(r.Lesson) + "\n";
}

bool AppendAnswerTo(const std::string& path, const AnswerRecord& r) {
  try {
    return AppendLine(path, AnswerLine(r));
  } catch (...) {
    return false;
  }
}

bool ResetAnswersIn(const std::string& path, int theme, int lesson, sys::LocalTime when) {
  try {
    return AppendLine(path, ResetLine(AnswerReset{when, theme, lesson}));
  } catch (...) {
    return false;
  }
}

bool AppendAnswer(const AnswerRecord& r) { return AppendAnswerTo(AnswerLogPath(), r); }

bool ResetAnswers(int theme, int lesson, sys::LocalTime when) {
  return ResetAnswersIn(AnswerLogPath(), theme, lesson, when);
}

std::vector<AnswerRecord> ReadAnswers(const std::string& path) {
  std::vector<AnswerRecord> answers;
  try {
    FileHandle file(OpenPlainFile(path, O_RDONLY));
    if (file.Get() < 0 || !ReadHeader(file.Get())) return answers;
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) return answers;
    const auto size = static_cast<size_t>(st.st_size);
    // Only the end of a long log. The first line is skipped: from the start
    // it is the header; in a long log, from the byte before the end read, it
    // is the rest of a line cut there (or nothing, when that byte ends one).
    size_t at = size > kAnswerLogReadLimit ? size - kAnswerLogReadLimit - 1 : 0;
    bool skipping = true;
    std::string line;
    std::vector<char> chunk(kReadChunk);
    while (at < size) {
      const ssize_t got = ::pread(file.Get(), chunk.data(), std::min(chunk.size(), size - at), static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      at += static_cast<size_t>(got);
      std::string_view data(chunk.data(), static_cast<size_t>(got));
      while (!data.empty()) {
        const size_t end = data.find('\n');
        const std::string_view piece = data.substr(0, end);
        if (!skipping) {
          if (line.size() + piece.size() > kMaxLineBytes)
            skipping = true;
          else
            line.append(piece);
        }
        if (end == std::string_view::npos) break;
        if (!skipping) TakeLine(line, answers);
        line.clear();
        skipping = false;
        data.remove_prefix(end + 1);
      }
    }
    // A last line without its line end is a record torn by a crash: dropped.
  } catch (...) {
    // Out of memory on a hostile file: what was read so far.
  }
  return answers;
}

std::vector<AnswerRecord> ReadAnswers() { return ReadAnswers(AnswerLogPath()); }

}  // namespace zelvio

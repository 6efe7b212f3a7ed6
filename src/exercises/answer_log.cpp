// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercises/answer_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <utility>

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

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";

// How the bytes of a log are written: the program writes UTF-8 with LF, an
// editor may have saved it with CRLF, a byte order mark or as UTF-16.
enum class Encoding { Utf8, Utf16Le, Utf16Be };

struct LogForm {
  Encoding encoding = Encoding::Utf8;
  size_t start = 0;   // bytes of the byte order mark
  bool crlf = false;  // the header line ends in CR LF
};

bool IsUtf16(const LogForm& f) { return f.encoding != Encoding::Utf8; }

// Appends code point c as UTF-8.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (c >> 18));
    out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// UTF-16 to UTF-8 in pieces: a unit or a surrogate pair cut between two
// pieces waits for the next. An unpaired surrogate reads as U+FFFD.
class Utf16Decoder {
 public:
  explicit Utf16Decoder(bool bigEndian) : bigEndian_(bigEndian) {}
  std::string Decode(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() / 2 + 4);
    for (char b : bytes) {
      if (!haveByte_) {
        firstByte_ = static_cast<unsigned char>(b);
        haveByte_ = true;
        continue;
      }
      haveByte_ = false;
      const auto second = static_cast<unsigned char>(b);
      const char16_t unit = bigEndian_ ? static_cast<char16_t>(firstByte_ << 8 | second)
                                       : static_cast<char16_t>(second << 8 | firstByte_);
      Unit(unit, out);
    }
    return out;
  }

 private:
  void Unit(char16_t unit, std::string& out) {
    if (high_ != 0) {
      if (unit >= 0xDC00 && unit <= 0xDFFF) {
        AppendUtf8(out, 0x10000 + ((static_cast<char32_t>(high_) - 0xD800) << 10) + (unit - 0xDC00));
        high_ = 0;
        return;
      }
      AppendUtf8(out, 0xFFFD);
      high_ = 0;
    }
    if (unit >= 0xD800 && unit <= 0xDBFF)
      high_ = unit;
    else if (unit >= 0xDC00 && unit <= 0xDFFF)
      AppendUtf8(out, 0xFFFD);
    else
      AppendUtf8(out, unit);
  }

  bool bigEndian_;
  bool haveByte_ = false;
  unsigned char firstByte_ = 0;
  char16_t high_ = 0;
};

// The form of a log from its first bytes, if it starts with a whole header
// line; what the header names is checked, not only its form.
std::optional<LogForm> ReadForm(int fd) {
  char buffer[512];
  const ssize_t got = ::pread(fd, buffer, sizeof buffer, 0);
  if (got <= 0) return std::nullopt;
  const std::string_view head(buffer, static_cast<size_t>(got));
  LogForm form;
  const auto byte = [&](size_t i) { return i < head.size() ? static_cast<unsigned char>(head[i]) : 0x100u; };
  if (head.substr(0, 3) == kUtf8Bom) {
    form.start = 3;
  } else if (byte(0) == 0xFF && byte(1) == 0xFE) {
    form = {Encoding::Utf16Le, 2, false};
  } else if (byte(0) == 0xFE && byte(1) == 0xFF) {
    form = {Encoding::Utf16Be, 2, false};
  } else if (byte(0) == kAnswerLogFormat[0] && byte(1) == 0) {
    form.encoding = Encoding::Utf16Le;  // UTF-16 saved without its mark
  } else if (byte(0) == 0 && byte(1) == static_cast<unsigned char>(kAnswerLogFormat[0])) {
    form.encoding = Encoding::Utf16Be;
  }
  std::string text(head.substr(form.start));
  if (IsUtf16(form)) text = Utf16Decoder(form.encoding == Encoding::Utf16Be).Decode(text);
  const size_t end = text.find('\n');
  if (end == std::string::npos) return std::nullopt;
  std::string_view line(text.data(), end);
  if (!line.empty() && line.back() == '\r') {
    line.remove_suffix(1);
    form.crlf = true;
  }
  if (!HeaderVersion(line)) return std::nullopt;
  return form;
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

// "20240503-140509" for a name beside the log.
std::string NameStamp(const sys::LocalTime& t) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return text;
}

// The names beside the log for a file kept aside:
// "Answers.log.bad-20240503-140509", then with "-2", "-3", ... after it.
constexpr int kAsideNames = 100;
std::string AsideName(const std::string& path, const char* tag, const sys::LocalTime& when, int n) {
  const std::string base = path + "." + tag + "-" + NameStamp(when);
  return n == 1 ? base : base + "-" + std::to_string(n);
}

// Moves the file at path to the first free name beside it: never over
// another file. The new name, or "" when it could not be moved.
std::string MoveAside(const std::string& path, const char* tag) {
  const sys::LocalTime when = sys::Now();
  for (int n = 1; n <= kAsideNames; ++n) {
    const std::string aside = AsideName(path, tag, when, n);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return aside;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return "";
    // A file system that cannot refuse to replace in a rename: a second
    // name, which cannot replace either, then the first one goes.
    if (::link(path.c_str(), aside.c_str()) != 0) {
      if (errno == EEXIST) continue;
      return "";
    }
    if (::unlink(path.c_str()) == 0) return aside;
    ::unlink(aside.c_str());
    return "";
  }
  return "";
}

// Writes bytes to a new file at the first free name beside the log, synced
// to the disk; false when none could be written.
bool CopyAside(const std::string& path, const char* tag, std::string_view bytes) {
  const sys::LocalTime when = sys::Now();
  for (int n = 1; n <= kAsideNames; ++n) {
    const std::string aside = AsideName(path, tag, when, n);
    FileHandle file(::open(aside.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
    if (file.Get() < 0) {
      if (errno == EEXIST) continue;
      return false;
    }
    const bool written = WriteAll(file.Get(), bytes) && ::fdatasync(file.Get()) == 0;
    if (file.Close() && written) return true;
    ::unlink(aside.c_str());
    return false;
  }
  return false;
}

// A log in UTF-16 (saved so by an editor) is rewritten as UTF-8 in one
// rename, the file as it was kept beside it first; false when either failed
// and the log is as it was.
bool ConvertToUtf8(const std::string& path, int fd, const LogForm& form) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  // A log this large is no student's: it is kept aside as unreadable.
  if (static_cast<size_t>(st.st_size) > 4 * kAnswerLogReadLimit) return false;
  std::string bytes(static_cast<size_t>(st.st_size), '\0');
  for (size_t at = 0; at < bytes.size();) {
    const ssize_t got = ::pread(fd, bytes.data() + at, bytes.size() - at, static_cast<off_t>(at));
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    at += static_cast<size_t>(got);
  }
  const std::string text =
      Utf16Decoder(form.encoding == Encoding::Utf16Be).Decode(std::string_view(bytes).substr(form.start));
  return CopyAside(path, "utf16", bytes) && streams::WriteBytes(path, text);
}

// Appends one record line, with the header before it in a new log and a
// line end before it after a torn record. A log with CRLF line ends or a
// byte order mark is written on as it is; one in UTF-16 is converted first.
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
  std::optional<LogForm> form;
  if (st.st_size > 0) form = ReadForm(file.Get());
  if (form && IsUtf16(*form)) {
    const bool crlf = form->crlf;
    if (ConvertToUtf8(path, file.Get(), *form)) {
      form = LogForm{Encoding::Utf8, 0, crlf};
    } else {
      form.reset();
    }
    file.Replace(OpenPlainFile(path, O_RDWR | O_APPEND | O_CREAT));
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0) return false;
  }
  if (st.st_size > 0 && !form) {
    // Not a log a reader would read: kept aside under a name of its own,
    // never over an earlier one, and the student is told where.
    file.Close();
    std::string aside = MoveAside(path, "bad");
    if (aside.empty()) return false;
    ReportFileProblem("{{AnswerLogKeptAside}}", aside);
    AnswerLog().KeptAside = std::move(aside);
    file.Replace(OpenPlainFile(path, O_RDWR | O_APPEND | O_CREAT));
    if (file.Get() < 0 || ::fstat(file.Get(), &st) != 0) return false;
  }
  const bool crlf = form && form->crlf;
  std::string out;
  if (st.st_size == 0) {
    out = HeaderLine();
  } else {
    char last = '\n';
    if (::pread(file.Get(), &last, 1, st.st_size - 1) != 1) return false;
    // A torn record would read whole once its line ended if it was cut at
    // the end of a number: the zero byte marks it as torn for good.
    if (last != '\n') out.append(crlf ? std::string_view("\0\r\n", 3) : std::string_view("\0\n", 2));
  }
  out += line;
  if (crlf && st.st_size > 0) out.insert(out.size() - 1, 1, '\r');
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
    if (file.Get() < 0) return answers;
    const std::optional<LogForm> form = ReadForm(file.Get());
    if (!form) return answers;
    struct stat st {};
    if (::fstat(file.Get(), &st) != 0) return answers;
    const auto size = static_cast<size_t>(st.st_size);
    // Only the end of a long log (UTF-16 takes twice the bytes). The first
    // line is skipped: from the start it is the header; in a long log, from
    // the unit before the end read, it is the rest of a line cut there (or
    // nothing, when that unit ends one).
    const size_t unit = IsUtf16(*form) ? 2 : 1;
    const size_t limit = kAnswerLogReadLimit * unit;
    size_t at = size > limit + form->start ? size - limit - unit : 0;
    at -= at % unit;  // a byte order mark takes one unit: units start at even offsets
    std::optional<Utf16Decoder> decoder;
    if (IsUtf16(*form)) decoder.emplace(form->encoding == Encoding::Utf16Be);
    bool skipping = true;
    std::string line;
    std::vector<char> chunk(kReadChunk);
    while (at < size) {
      const ssize_t got = ::pread(file.Get(), chunk.data(), std::min(chunk.size(), size - at), static_cast<off_t>(at));
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      at += static_cast<size_t>(got);
      std::string decoded;
      std::string_view data(chunk.data(), static_cast<size_t>(got));
      if (decoder) {
        decoded = decoder->Decode(data);
        data = decoded;
      }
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

std::string TakeKeptAsideLog() { return std::exchange(AnswerLog().KeptAside, std::string()); }

std::vector<AnswerRecord> ReadAnswers() { return ReadAnswers(AnswerLogPath()); }

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// The answer log: every scored answer, kept from one run of the program to
// the next, for the statistics window.
//
// The log is the text file "Answers.log" in the data folder, UTF-8, lines
// ending in LF, fields separated by one tab:
//
//   ZelvioAnswers<TAB>1
//   A<TAB>2024-05-03 14:05:09<TAB>theme<TAB>lesson<TAB>lesson name<TAB>listening
//     <TAB>asked<TAB>given<TAB>right<TAB>shown<TAB>response ms
//   R<TAB>2024-05-03 14:07:30<TAB>theme<TAB>lesson
//
// The first line names the format and its version. Every further line is one
// record whose first field says its kind: "A" an answer (the fields of
// AnswerRecord in that order; right, shown and listening are 0 or 1), "R" a
// reset of a theme's lesson: the answers of that theme and lesson before it
// no longer count. Times are the local time of the answer. Text fields are
// escaped: a backslash as "\\", a tab as "\t", a line feed as "\n", a
// carriage return as "\r", a zero byte as "\0"; no other backslash sequence
// is valid, and no record holds a zero byte.
//
// Later versions may add kinds and add fields at the end of a record: a
// reader skips the kinds it does not know and ignores the fields after those
// it knows, so this reader reads their files too. A change an older reader
// could not read that way needs a new first word.
//
// A log saved again by an editor is read as well: with CRLF line ends, a
// UTF-8 byte order mark, or in UTF-16 (little or big endian, with or without
// its mark). Records are appended in the log's own form (CRLF after a header
// ending in CRLF); a UTF-16 log is first rewritten as UTF-8 in one rename,
// the file as it was kept beside it as "Answers.log.utf16-YYYYMMDD-HHMMSS".
//
// Nothing else is ever rewritten. Each record is appended with one write() to the
// file opened for appending and flushed to the disk, so a crash loses at
// most the record being written: a reader drops a last line without its line
// end, and the next writer first ends that torn line with a zero byte and a
// line end, so it never merges with the record after it and is never read
// as whole. A reader skips every line it cannot read whole and every line
// holding a zero byte. A file that does not start with the header line (a
// first write torn inside the header, or a stranger's file of that name) is
// moved aside to "Answers.log.bad-YYYYMMDD-HHMMSS" (local time; "-2", "-3",
// ... after it when that name is taken: it never replaces a file) before a
// new log is started, and TakeKeptAsideLog names it for the student.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/system.h"

namespace zelvio {

struct AnswerRecord {
  sys::LocalTime When;
  int Theme = 0;           // 1 intervals, 2 chords, 3 melody
  int Lesson = 0;          // the lesson's number; 0 none loaded
  std::string LessonName;  // the lesson's title; any UTF-8
  int ListeningMode = 0;   // 1 answered with buttons, 0 played or written
  std::string Asked;       // intervals: semitones ("7"); chords: the chord slot (button id - 1);
                           // melody: the notes as space-separated MIDI note numbers ("60 62 64")
  std::string Given;       // the same form; "" for no usable answer or the answer shown
  bool Right = false;
  bool Shown = false;  // the right answer was shown (never counts as right)
  int ResponseMs = 0;  // from the question to the answer
};

// A reset of one theme's lesson, as the log holds it.
struct AnswerReset {
  sys::LocalTime When;
  int Theme = 0;
  int Lesson = 0;
};

inline constexpr const char* kAnswerLogName = "Answers.log";
inline constexpr const char* kAnswerLogFormat = "ZelvioAnswers";
inline constexpr int kAnswerLogVersion = 1;
// A reader reads at most this much of the end of a log: years of daily
// practice are a few megabytes, and a huge or hostile file costs no more.
inline constexpr size_t kAnswerLogReadLimit = 32u << 20;

struct AnswerLogState {
  // The local time this run of the program started; none until MarkRunStart.
  std::optional<sys::LocalTime> RunStart;
  // An answer of this run could not be appended: the statistics say so.
  bool WriteFailed = false;
  // The file an unreadable log was last moved to, until it is told.
  std::string KeptAside;
};
AnswerLogState& AnswerLog();

// Remembers now as the start of this run (once at start-up).
void MarkRunStart();

// The log in the data folder.
std::string AnswerLogPath();

// Appends one answer to the log in the data folder; false when it could not
// be written. Never throws.
bool AppendAnswer(const AnswerRecord& r);
// Appends a reset of a theme's lesson; false when it could not be written.
bool ResetAnswers(int theme, int lesson, sys::LocalTime when);
// The same into the log at a path (the tests' and the tools' way in).
bool AppendAnswerTo(const std::string& path, const AnswerRecord& r);
bool ResetAnswersIn(const std::string& path, int theme, int lesson, sys::LocalTime when);

// The answers of a log in the order written, without those a later reset
// took back; empty when there is no log or it is not one.
std::vector<AnswerRecord> ReadAnswers(const std::string& path);
// The answers of the data folder's log.
std::vector<AnswerRecord> ReadAnswers();

// Where the last unreadable log was moved to before a new one was started,
// once: "" when none was since the last call.
std::string TakeKeptAsideLog();

// The lines of the format, for the writer, the reader and the tests.
std::string EscapeLogField(std::string_view text);
// Nothing for a field holding an invalid backslash sequence.
std::optional<std::string> UnescapeLogField(std::string_view field);
std::string FormatLogTime(const sys::LocalTime& t);
std::optional<sys::LocalTime> ParseLogTime(std::string_view field);
// One record as a line, with its line end.
std::string AnswerLine(const AnswerRecord& r);
std::string ResetLine(const AnswerReset& r);

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/lesson_file.h"

#include <utility>
#include <vector>

#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "platform/system/context.h"
#include "platform/system/system.h"

namespace zelvio {
namespace {

// Any kind other than Interval or Chord, including a value outside the enum, falls through to
// "Melodie".
const char* KindWord(LessonKind kind) {
  switch (kind) {
    case LessonKind::Interval: return "Intervall";
    case LessonKind::Chord: return "Akkord";
    case LessonKind::Melody: break;
  }
  return "Melodie";
}

std::string SectionOf(const std::string& kindWord, int n) { return kindWord + " " + std::to_string(n); }

std::string Read(const std::string& section, const std::string& key) { return ReadLessonValue(section, key); }

// True for an empty text and for one of spaces only; a tab or line break counts as content.
bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

}  // namespace

WrittenLesson WriteComposedLesson(LessonKind kind, int n, const std::function<std::string(int)>& defaultName) {
  WrittenLesson written;
  if (n < kFirstOwnLesson || n > kLastLessonNumber) {
    sys::Trace("lessons: " + std::to_string(n) + " is no own lesson's number; the new lesson is not written");
    written.Problem = "{{LessonFileFull}}";
    return written;
  }
  const std::string path = OwnLessonFilePath();
  const std::string shipped = LessonFilePath();
  // Update runs the lambda on the own file as it is read now; it returns false when the result
  // cannot be written. If the lambda finds no free number, it leaves written.Number at 0, and the
  // checks below rely on that.
  const bool saved = IniClass::Update(path, [&](IniClass& own) {
    // The own lessons as they are on disk now: another copy of the program
    // may have saved one since the number was chosen.
    auto taken = [&](int i) {
      const std::string section = LessonSection(kind, i);
      return !own.LiesSektion(section, "Name").empty() || !IniClass::Lesen(shipped, section, "Name").empty();
    };
    int number = 0;
    // The search starts at n and wraps within the 50 own numbers. For n = 97 it tries 97, 98, 99,
    // then 50, 51 and so on, and it stops at the first number whose section has no Name in either
    // file.
    for (int step = 0; step <= kLastLessonNumber - kFirstOwnLesson && number == 0; ++step) {
      const int i = kFirstOwnLesson + (n - kFirstOwnLesson + step) % (kLastLessonNumber - kFirstOwnLesson + 1);
      if (!taken(i)) number = i;
    }
    // Nothing is written, so Number stays 0 and the lesson is reported as a full file.
    if (number == 0) return;
    if (number != n)
      sys::Trace("lessons: [" + LessonSection(kind, n) + "] was taken meanwhile; the lesson goes to " +
                 std::to_string(number));
    const std::string section = LessonSection(kind, number);
    ComposedLesson& c = Composed();
    // The typed name is only swapped for defaultName while the values are built, because
    // ComposedLessonValues reads Composed().NewName. It is put back afterwards, so a blank name
    // stays blank in the wizard.
    const std::string typedName = c.NewName;
    if (IsBlank(c.NewName) && defaultName) c.NewName = defaultName(number);
    for (const auto& [key, value] : ComposedLessonValues(kind)) own.SchreibeSektion(section, key, value);
    c.NewName = typedName;
    written.Number = number;
  });
  // A full file is reported ahead of a failed save, because with no number nothing was attempted.
  if (written.Number == 0) {
    sys::Trace("lessons: every number of the kind is taken; the new lesson is not written");
    written.Problem = "{{LessonFileFull}}";
  } else if (!saved) {
    sys::Trace("lessons: " + path + " cannot be written; [" + LessonSection(kind, written.Number) + "] is not saved");
    written.Problem = "{{LessonNotWritten}}";
  }
  return written;
}

std::string LessonFilePath() { return Paths().DataFolder + "Lektionen.ini"; }

std::string OwnLessonFilePath() { return Paths().DataFolder + "EigeneLektionen.ini"; }

std::string LessonSection(LessonKind kind, int n) { return SectionOf(KindWord(kind), n); }

std::string ReadLessonValue(const std::string& section, const std::string& key) {
  const std::string shipped = LessonFilePath();
  // The file is picked by whether the shipped file names the section. Any key of such a section is
  // read from the shipped file, even one that only the own file holds.
  const std::string file = IniClass::Lesen(shipped, section, "Name").empty() ? OwnLessonFilePath() : shipped;
  const std::string value = IniClass::Lesen(file, section, key);
  return key == "Name" || key == "Beschreibung" ? LessonTextAsTyped(value) : value;
}

int FreeLessonNumber(const std::string& kind) {
  for (int i = kFirstOwnLesson; i <= kLastLessonNumber; ++i)
    if (Read(SectionOf(kind, i), "Name").empty()) return i;
  // A free 99 and a full range both return 99.
  return kLastLessonNumber;
}

std::string LessonText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char ch = text[i];
    // The backslash is doubled first so the stored text can be read back unambiguously. A typed
    // backslash followed by "n" is stored as three characters and reads back as the same two, not
    // as a line break.
    if (ch == '\\') {
      out += "\\\\";
    } else if (ch == '\n') {
      out += "\\n";
    } else if (ch == '\r') {
      // CR LF and a lone CR are line breaks as the text area gives them.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += "\\n";
    } else if (ch == '\t') {
      out += "\\t";
    } else {
      out += ch;
    }
  }
  return out;
}

std::string LessonTextAsTyped(const std::string& stored) {
  std::string out;
  out.reserve(stored.size());
  for (size_t i = 0; i < stored.size(); ++i) {
    const char ch = stored[i];
    // At the end of the text, next is '\0', so a trailing backslash is copied as it is.
    const char next = i + 1 < stored.size() ? stored[i + 1] : '\0';
    // Besides the escapes LessonText writes, "\r" is decoded to a CR. A backslash before any other
    // character, as in "C\D", is kept together with that character.
    if (ch == '\\' && (next == '\\' || next == 'n' || next == 't' || next == 'r')) {
      out += next == 'n' ? '\n' : next == 't' ? '\t' : next == 'r' ? '\r' : '\\';
      ++i;
    } else {
      out += ch;
    }
  }
  return out;
}

ComposedLesson& Composed() { return sys::Context().Get<ComposedLesson>(); }

std::vector<std::pair<std::string, std::string>> ComposedLessonValues(LessonKind kind) {
  const ComposedLesson& c = Composed();
  std::vector<std::pair<std::string, std::string>> values = {
      {"Taster", c.NewButtons},
      {"Scala1", c.NewScale1},
      {"Scala2", c.NewScale2},
      {"Scala3", c.NewScale3},
      {"Schwer", std::to_string(c.NewDifficulty)},
      {"Level", std::to_string(c.NewLevel)},
      {"Richtung", std::to_string(c.NewDirection)},
      {"Beschreibung", LessonText(c.NewDescription)},
  };
  if (kind == LessonKind::Melody) {
    values.emplace_back("Anzahl", std::to_string(c.NewLength));
    // Only melody lessons get a length; Schnell and Shuffle are always written as "0".
    values.emplace_back("Schnell", "0");
    values.emplace_back("Shuffle", "0");
  }
  // The name last: a section without one is no lesson, so a write cut
  // short leaves nothing half listed.
  values.emplace_back("Name", LessonText(c.NewName));
  return values;
}

// Passing nullptr as defaultName skips the defaultName call, so a blank composed name is stored
// blank.
std::string WriteIntervalLesson(int n) { return WriteComposedLesson(LessonKind::Interval, n, nullptr).Problem; }
std::string WriteChordLesson(int n) { return WriteComposedLesson(LessonKind::Chord, n, nullptr).Problem; }
std::string WriteMelodyLesson(int n) { return WriteComposedLesson(LessonKind::Melody, n, nullptr).Problem; }

}  // namespace zelvio

#include "lessons/lesson_file.h"

#include <utility>
#include <vector>

#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/screen_state.h"

namespace zelvio {
namespace {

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

std::string WriteLesson(LessonKind kind, int n) {
  const std::string section = LessonSection(kind, n);
  if (n < kFirstOwnLesson || n > kLastLessonNumber || !Read(section, "Name").empty()) {
    sys::Trace("lessons: [" + section + "] is taken; the new lesson is not written");
    return "{{LessonFileFull}}";
  }
  const std::string path = OwnLessonFilePath();
  const auto values = ComposedLessonValues(kind);
  for (const auto& [key, value] : values) {
    if (!IniClass::Schreiben(path, section, key, value)) {
      sys::Trace("lessons: " + path + " cannot be written; [" + section + "] is not saved");
      return "{{LessonNotWritten}}";
    }
  }
  return "";
}

}  // namespace

std::string LessonFilePath() { return Paths().DataFolder + "Lektionen.ini"; }

std::string OwnLessonFilePath() { return Paths().DataFolder + "EigeneLektionen.ini"; }

std::string LessonSection(LessonKind kind, int n) { return SectionOf(KindWord(kind), n); }

std::string ReadLessonValue(const std::string& section, const std::string& key) {
  const std::string shipped = LessonFilePath();
  if (!IniClass::Lesen(shipped, section, "Name").empty()) return IniClass::Lesen(shipped, section, key);
  return IniClass::Lesen(OwnLessonFilePath(), section, key);
}

int FreeLessonNumber(const std::string& kind) {
  for (int i = kFirstOwnLesson; i <= kLastLessonNumber; ++i)
    if (Read(SectionOf(kind, i), "Name").empty()) return i;
  return kLastLessonNumber;
}

std::string LessonText(const std::string& text, std::size_t maxBytes) {
  std::string out;
  for (char ch : text) {
    if (ch == '\r' || ch == '\n' || ch == '\t')
      out += ' ';
    else if (ch == '[')
      out += '(';
    else
      out += ch;
  }
  if (out.size() > maxBytes) {
    std::size_t cut = maxBytes;
    // Back to the first byte of a character.
    while (cut > 0 && (static_cast<unsigned char>(out[cut]) & 0xC0) == 0x80) --cut;
    out.resize(cut);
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
      {"Beschreibung", LessonText(c.NewDescription, kMaxLessonDescription)},
  };
  if (kind == LessonKind::Melody) {
    values.emplace_back("Anzahl", std::to_string(c.NewLength));
    values.emplace_back("Schnell", "0");
    values.emplace_back("Shuffle", "0");
  }
  // The name last: a section without one is no lesson, so a write cut
  // short leaves nothing half listed.
  values.emplace_back("Name", LessonText(c.NewName, kMaxLessonName));
  return values;
}

std::string WriteIntervalLesson(int n) { return WriteLesson(LessonKind::Interval, n); }
std::string WriteChordLesson(int n) { return WriteLesson(LessonKind::Chord, n); }
std::string WriteMelodyLesson(int n) { return WriteLesson(LessonKind::Melody, n); }

}  // namespace zelvio

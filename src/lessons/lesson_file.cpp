#include "lessons/lesson_file.h"

#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "lessons/lesson_state.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/screen_state.h"

namespace zelvio {
namespace {

constexpr int kLastLessonNumber = 99;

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

bool WriteLesson(LessonKind kind, int n) {
  const std::string section = LessonSection(kind, n);
  if (n < 1 || n > kLastLessonNumber || !Read(section, "Name").empty()) {
    sys::Trace("lessons: [" + section + "] is taken; the new lesson is not written");
    Screen().MessageText = LocalizeString("{{LessonFileFull}}");
    return false;
  }
  const std::string path = LessonFilePath();
  const ComposedLesson& c = Composed();
  IniClass::Schreiben(path, section, "Name", c.NewName);
  IniClass::Schreiben(path, section, "Taster", c.NewButtons);
  IniClass::Schreiben(path, section, "Scala1", c.NewScale1);
  IniClass::Schreiben(path, section, "Scala2", c.NewScale2);
  IniClass::Schreiben(path, section, "Scala3", Lesson().Scale3Text);
  IniClass::Schreiben(path, section, "Schwer", std::to_string(c.NewDifficulty));
  IniClass::Schreiben(path, section, "Richtung", std::to_string(c.NewDirection));
  IniClass::Schreiben(path, section, "Beschreibung", c.NewDescription);
  return true;
}

}  // namespace

std::string LessonFilePath() { return Paths().DataFolder + "Lektionen.ini"; }

std::string LessonSection(LessonKind kind, int n) { return SectionOf(KindWord(kind), n); }

std::string ReadLessonValue(const std::string& section, const std::string& key) {
  return IniClass::Lesen(LessonFilePath(), section, key);
}

int FreeLessonNumber(const std::string& kind) {
  for (int i = 1; i <= kLastLessonNumber; ++i)
    if (Read(SectionOf(kind, i), "Name").empty()) return i;
  return kLastLessonNumber;
}

ComposedLesson& Composed() { return sys::Context().Get<ComposedLesson>(); }

bool WriteIntervalLesson(int n) { return WriteLesson(LessonKind::Interval, n); }
bool WriteChordLesson(int n) { return WriteLesson(LessonKind::Chord, n); }

}  // namespace zelvio

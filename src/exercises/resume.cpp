// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercises/resume.h"

#include <string>

#include "config/ini.h"
#include "exercises/exercise.h"
#include "exercises/lesson_loading.h"
#include "exercises/scoring.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "screen/screen_state.h"

namespace zelvio {
namespace {

// Five directions, numbered 0 to 4, as DirectionLabel spells them.
constexpr int kLastDirection = 4;
// 19 is the number of notes a question's melody can hold.
constexpr int kMinMelodyLength = 2, kMaxMelodyLength = 19;

// "Lesson" with theme 1 gives the key "Lesson1".
std::string KeyOf(const char* what, int theme) { return what + std::to_string(theme); }

void Store(const std::string& key, int value) { IniClass::Schreiben("", kResumeSection, key, std::to_string(value)); }

// A stored number, or fallback when it is missing or outside lo..hi.
int Stored(const std::string& key, int lo, int hi, int fallback) {
  const std::string text = IniClass::Lesen("", kResumeSection, key);
  // A missing key reads as the fallback. So does a number outside lo..hi, as the following return
  // shows.
  if (text.empty()) return fallback;
  const int v = IniClass::ParseInt(text);
  return v >= lo && v <= hi ? v : fallback;
}

}  // namespace

void RememberTheme(int command) { Store("Theme", command); }

void RememberLessonPlace() {
  const int theme = static_cast<int>(CurrentTheme());
  const LessonState& lesson = Lesson();
  // Nothing is stored while no theme is current. Nothing is stored either while the loaded lesson
  // belongs to another kind, so one theme's lesson number never lands under another's key.
  if (theme == 0 || lesson.LoadedKind != theme) return;
  Store(KeyOf("Lesson", theme), lesson.CurrentLesson);
  if (CurrentTheme() == Theme::Melody)
    Store(KeyOf("MelodyLength", theme), lesson.MelodyLength);
  else
    Store(KeyOf("Direction", theme), lesson.PlayDirection);
}

ResumePlace StoredPlace(bool (*isThemeCommand)(int)) {
  ResumePlace place;
  const int command = Stored("Theme", 1, 99, 0);
  // A command outside 1 to 99, or one that is not a theme command, gives the empty place.
  if (!isThemeCommand(command)) return place;
  place.command = command;
  // Commands 21/22, 31/32 and 40 name themes 1, 2 and 3.
  const int theme = command / 10 - 1;
  place.lesson = Stored(KeyOf("Lesson", theme), 1, kLastLessonNumber, 0);
  place.direction = Stored(KeyOf("Direction", theme), 0, kLastDirection, -1);
  place.melodyLength = Stored(KeyOf("MelodyLength", theme), kMinMelodyLength, kMaxMelodyLength, 0);
  return place;
}

void RestoreLessonPlace(const ResumePlace& place) {
  const Theme theme = CurrentTheme();
  LessonState& lesson = Lesson();
  // A lesson that is already loaded is not loaded again.
  if (place.lesson > 0 && place.lesson != lesson.CurrentLesson) {
    // The prompt is kept so that a refused load does not leave the loader's message in its place.
    const std::string prompt = Screen().MessageText;
    bool loaded = false;
    switch (theme) {
      case Theme::Intervals: loaded = LoadIntervalLesson(place.lesson); break;
      case Theme::Chords: loaded = LoadChordLesson(place.lesson); break;
      case Theme::Melody: loaded = LoadMelodyLesson(place.lesson); break;
      case Theme::None: return;
    }
    // A lesson deleted or spoiled since stays behind; the first one is there.
    if (!loaded) Screen().MessageText = prompt;
  }
  if (theme == Theme::Melody) {
    if (place.melodyLength > 0) lesson.MelodyLength = place.melodyLength;
  } else if (place.direction >= 0) {
    lesson.PlayDirection = place.direction;
  }
  // Mode 0 only relabels the button; it neither advances nor asks a new question.
  CycleDirection(0);  // the button shows the restored direction or length
  // Stores the place as it now stands, so a lesson that could not be loaded is replaced by the one
  // that is.
  RememberLessonPlace();
}

}  // namespace zelvio

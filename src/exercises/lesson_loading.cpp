// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercises/lesson_loading.h"

#include <algorithm>
#include <functional>
#include <string>

#include "config/lists.h"
#include "config/localisation.h"
#include "exercises/resume.h"
#include "exercises/scoring.h"
#include "exercises/task_generation.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "platform/system/system.h"
#include "screen/answer_buttons.h"
#include "screen/screen_state.h"

namespace zelvio {
namespace {

// A melody needs a note after the given first one, and fits MelodyNotes.
constexpr int kMinMelodyLength = 2, kMaxMelodyLength = 19;
// Play directions 0 up, 1 down, 2 together, 3 up-and-down, 4 random.
constexpr int kLastDirection = 4;

// Reads one key of a lesson, wherever the lesson is kept.
using LessonValue = std::function<std::string(const std::string& key)>;

// An integer of the lesson that means something only within lo..hi; outside
// it reads as lo, what a missing key gives.
int ReadIn(const LessonValue& value, const std::string& key, int lo, int hi) {
  const int v = ReadInteger(value(key));
  return v >= lo && v <= hi ? v : lo;
}

// The lesson state the values would give, without touching the loaded one.
LessonState Candidate(LessonKind kind, int n, const LessonValue& value) {
  LessonState c = Lesson();
  c.CurrentLesson = n;
  c.LessonButtons = value("Taster");
  c.AllowedMask =
      kind == LessonKind::Chord ? ChordMaskOf(c.LessonButtons) : IntervalMaskOf(SolutionsOfButtons(c.LessonButtons));
  for (int row = 1; row <= 3; ++row)
    c.ScaleTable[static_cast<size_t>(row)] = ScaleRowOf(value("Scala" + std::to_string(row)));
  c.Scale3Text = value("Scala3");
  if (kind == LessonKind::Melody) {
    // A length out of range reads as 0, which Playable refuses.
    c.MelodyLength = ReadIn(value, "Anzahl", 0, kMaxMelodyLength);
    c.SpeedFactor = ReadIn(value, "Schnell", 0, 1) + 1;  // normal or fast
    c.Shuffle = ReadIn(value, "Shuffle", 0, 1);          // straight or swung
  } else {
    c.PlayDirection = ReadIn(value, "Richtung", 0, kLastDirection);
  }
  return c;
}

// Whether a question can be drawn from the lesson whatever key note is drawn.
bool Playable(LessonKind kind, const LessonState& c) {
  const auto& keys = c.ScaleTable[1];
  if (std::none_of(keys.begin(), keys.end(), [](int f) { return f == 1; })) return false;
  switch (kind) {
    case LessonKind::Interval: return IntervalTaskPossible(c);
    case LessonKind::Chord: return ChordTaskPossible(c);
    case LessonKind::Melody:
      if (c.MelodyLength < kMinMelodyLength || c.MelodyLength > kMaxMelodyLength) return false;
      for (int key = 0; key < 12; ++key)
        if (keys[static_cast<size_t>(key)] == 1 && !MelodyTaskPossible(c, key)) return false;
      return true;
  }
  return false;
}

// Nothing of the refused lesson is taken over. Where the loaded lesson is of
// another kind it cannot stand in, so the theme is left with nothing to ask.
void Refuse(LessonKind kind, const std::string& section) {
  sys::Trace("lessons: [" + section + "] leaves nothing to ask; not loaded");
  Screen().MessageText = LocalizeString("{{LessonNotPlayable}}");
  LessonState& lesson = Lesson();
  if (lesson.LoadedKind == static_cast<int>(kind)) return;
  lesson.CurrentLesson = 0;
  lesson.LessonButtons.clear();
  lesson.AllowedMask = {};
  lesson.ScaleTable = {};
  lesson.Scale3Text.clear();
  ButtonTyp::AlleAus();
  LayoutAnswerButtons(Buttons().AdjustMode);
  lesson.LoadedKind = 0;
}

bool LoadLesson(LessonKind kind, int n) {
  const std::string section = LessonSection(kind, n);
  const LessonState c =
      Candidate(kind, n, [&section](const std::string& key) { return ReadLessonValue(section, key); });
  if (!Playable(kind, c)) {
    Refuse(kind, section);
    return false;
  }
  LessonState& lesson = Lesson();
  lesson.CurrentLesson = n;
  lesson.LessonButtons = c.LessonButtons;
  if (kind == LessonKind::Chord) {
    ActivateChordButtons(lesson.LessonButtons);
    SetAllowedChords(lesson.LessonButtons);
  } else {
    ActivateIntervalButtons(lesson.LessonButtons);
    SetAllowedIntervals(SolutionsOfButtons(lesson.LessonButtons));
  }
  for (int row = 1; row <= 3; ++row)
    lesson.ScaleTable[static_cast<size_t>(row)] = c.ScaleTable[static_cast<size_t>(row)];
  lesson.Scale3Text = c.Scale3Text;
  if (kind == LessonKind::Melody) {
    lesson.MelodyLength = c.MelodyLength;
    lesson.SpeedFactor = c.SpeedFactor;
    lesson.Shuffle = c.Shuffle;
  } else {
    lesson.PlayDirection = c.PlayDirection;
  }
  CycleDirection(0);  // relabels button 31 without changing anything
  lesson.KeyNote = PickNote(1);
  ResetStatistics();
  lesson.LoadedKind = static_cast<int>(kind);
  RememberLessonPlace();
  return true;
}

}  // namespace

bool ComposedLessonPlayable(LessonKind kind) {
  const auto values = ComposedLessonValues(kind);
  const LessonValue value = [&values](const std::string& key) {
    for (const auto& [k, v] : values)
      if (k == key) return v;
    return std::string();
  };
  return Playable(kind, Candidate(kind, 0, value));
}

bool LoadIntervalLesson(int n) { return LoadLesson(LessonKind::Interval, n); }
bool LoadChordLesson(int n) { return LoadLesson(LessonKind::Chord, n); }
bool LoadMelodyLesson(int n) { return LoadLesson(LessonKind::Melody, n); }

int LoadedLessonKind() { return Lesson().LoadedKind; }

}  // namespace zelvio

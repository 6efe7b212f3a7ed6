#include "lessons/lesson_file.h"

#include <algorithm>

#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "config/shared_state.h"
#include "exercises/answer_buttons.h"
#include "exercises/lists.h"
#include "exercises/scoring.h"
#include "exercises/task_generation.h"
#include "platform/system/system.h"

namespace zelvio {
namespace {

constexpr int kIntervalKind = 1, kChordKind = 2, kMelodyKind = 3;
constexpr int kLastLessonNumber = 99;
// A melody needs a note after the given first one, and fits MelodyNotes.
constexpr int kMinMelodyLength = 2, kMaxMelodyLength = 19;
// Play directions 0 up, 1 down, 2 together, 3 up-and-down, 4 random.
constexpr int kLastDirection = 4;

const char* KindWord(int kind) {
  switch (kind) {
    case kIntervalKind: return "Intervall";
    case kChordKind: return "Akkord";
    default: return "Melodie";
  }
}

struct LessonFileState {
  int LoadedKind = 0;
};
LessonFileState& FileState() {
  static LessonFileState state;
  return state;
}

std::string SectionOf(const std::string& kindWord, int n) { return kindWord + " " + std::to_string(n); }

std::string Read(const std::string& section, const std::string& key) {
  return IniClass::Lesen(LessonFilePath(), section, key);
}

// An integer of the lesson that means something only within lo..hi; outside
// it reads as lo, what a missing key gives.
int ReadIn(const std::string& section, const std::string& key, int lo, int hi) {
  const int v = ReadInteger(Read(section, key));
  return v >= lo && v <= hi ? v : lo;
}

// The lesson state the section would give, without touching the loaded one.
LessonState Candidate(int kind, int n, const std::string& section) {
  LessonState c = Lesson();
  c.CurrentLesson = n;
  c.LessonButtons = Read(section, "Taster");
  c.AllowedMask =
      kind == kChordKind ? ChordMaskOf(c.LessonButtons) : IntervalMaskOf(SolutionsOfButtons(c.LessonButtons));
  for (int row = 1; row <= 3; ++row)
    c.ScaleTable[static_cast<size_t>(row)] = ScaleRowOf(Read(section, "Scala" + std::to_string(row)));
  c.Scale3Text = Read(section, "Scala3");
  if (kind == kMelodyKind) {
    // A length out of range reads as 0, which Playable refuses.
    c.MelodyLength = ReadIn(section, "Anzahl", 0, kMaxMelodyLength);
    c.SpeedFactor = ReadIn(section, "Schnell", 0, 1) + 1;  // normal or fast
    c.Shuffle = ReadIn(section, "Shuffle", 0, 1);          // straight or swung
  } else {
    c.PlayDirection = ReadIn(section, "Richtung", 0, kLastDirection);
  }
  return c;
}

// Whether a question can be drawn from the lesson whatever key note is drawn.
bool Playable(int kind, const LessonState& c) {
  const auto& keys = c.ScaleTable[1];
  if (std::none_of(keys.begin(), keys.end(), [](int f) { return f == 1; })) return false;
  switch (kind) {
    case kIntervalKind: return IntervalTaskPossible(c);
    case kChordKind: return ChordTaskPossible(c);
    default:
      if (c.MelodyLength < kMinMelodyLength || c.MelodyLength > kMaxMelodyLength) return false;
      for (int key = 0; key < 12; ++key)
        if (keys[static_cast<size_t>(key)] == 1 && !MelodyTaskPossible(c, key)) return false;
      return true;
  }
}

// Nothing of the refused lesson is taken over. Where the loaded lesson is of
// another kind it cannot stand in, so the theme is left with nothing to ask.
void Refuse(int kind, const std::string& section) {
  sys::Trace("lessons: [" + section + "] leaves nothing to ask; not loaded");
  Shell().MessageText = LocalizeString("{{LessonNotPlayable}}");
  LessonFileState& state = FileState();
  if (state.LoadedKind == kind) return;
  LessonState& lesson = Lesson();
  lesson.CurrentLesson = 0;
  lesson.LessonButtons.clear();
  lesson.AllowedMask = {};
  lesson.ScaleTable = {};
  lesson.Scale3Text.clear();
  ButtonTyp::AlleAus();
  LayoutAnswerButtons(Shell().AdjustMode);
  state.LoadedKind = 0;
}

bool LoadLesson(int kind, int n) {
  const std::string section = SectionOf(KindWord(kind), n);
  const LessonState c = Candidate(kind, n, section);
  if (!Playable(kind, c)) {
    Refuse(kind, section);
    return false;
  }
  LessonState& lesson = Lesson();
  lesson.CurrentLesson = n;
  lesson.LessonButtons = c.LessonButtons;
  if (kind == kChordKind) {
    ActivateChordButtons(lesson.LessonButtons);
    SetAllowedChords(lesson.LessonButtons);
  } else {
    ActivateIntervalButtons(lesson.LessonButtons);
    SetAllowedIntervals(SolutionsOfButtons(lesson.LessonButtons));
  }
  for (int row = 1; row <= 3; ++row)
    lesson.ScaleTable[static_cast<size_t>(row)] = c.ScaleTable[static_cast<size_t>(row)];
  lesson.Scale3Text = c.Scale3Text;
  if (kind == kMelodyKind) {
    lesson.MelodyLength = c.MelodyLength;
    lesson.SpeedFactor = c.SpeedFactor;
    lesson.Shuffle = c.Shuffle;
  } else {
    lesson.PlayDirection = c.PlayDirection;
  }
  CycleDirection(0);  // relabels button 31 without changing anything
  lesson.KeyNote = PickNote(1);
  ResetStatistics();
  FileState().LoadedKind = kind;
  return true;
}

bool WriteLesson(int kind, int n) {
  const std::string section = SectionOf(KindWord(kind), n);
  if (n < 1 || n > kLastLessonNumber || !Read(section, "Name").empty()) {
    sys::Trace("lessons: [" + section + "] is taken; the new lesson is not written");
    Shell().MessageText = LocalizeString("{{LessonFileFull}}");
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

bool LoadIntervalLesson(int n) { return LoadLesson(kIntervalKind, n); }
bool LoadChordLesson(int n) { return LoadLesson(kChordKind, n); }
bool LoadMelodyLesson(int n) { return LoadLesson(kMelodyKind, n); }

int FreeLessonNumber(const std::string& kind) {
  for (int i = 1; i <= kLastLessonNumber; ++i)
    if (Read(SectionOf(kind, i), "Name").empty()) return i;
  return kLastLessonNumber;
}

ComposedLesson& Composed() {
  static ComposedLesson lesson;
  return lesson;
}

bool WriteIntervalLesson(int n) { return WriteLesson(kIntervalKind, n); }
bool WriteChordLesson(int n) { return WriteLesson(kChordKind, n); }

int LoadedLessonKind() { return FileState().LoadedKind; }

void ResetLessonFileState() {
  FileState() = LessonFileState{};
  Composed() = ComposedLesson{};
}

}  // namespace zelvio

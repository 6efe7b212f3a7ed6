// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercises/task_generation.h"

#include "exercises/practice_state.h"

#include <algorithm>
#include <climits>

#include "config/lists.h"
#include "lessons/lesson_state.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/answer_buttons.h"

namespace zelvio {
namespace {

// A picker whose row or mask flags something finds it in a few dozen draws;
// after this many misses it takes the first flagged entry instead.
constexpr int kMaxPickerDraws = 100000;
// Passes of a generator. When a question is possible at all, a pass
// succeeds with a probability far above 1 / 1000, so this bound is never
// reached in practice; it only keeps the loop finite.
constexpr int kMaxPasses = 100000;

constexpr int kPickableEntries = 13;  // AllowedMask entries 0-12 can be drawn
constexpr int kMaxMelodyNotes = 19;

bool AnyFlag(const ScaleRow& row) {
  return std::any_of(row.begin(), row.end(), [](int f) { return f == 1; });
}

bool AnyAllowed(const AllowedMaskArray& mask) {
  return std::any_of(mask.begin(), mask.begin() + kPickableEntries, [](int f) { return f == 1; });
}

bool OnRow(const ScaleRow& row, int note) { return row[static_cast<size_t>(PitchClass(note))] == 1; }

// The signs with which an interval can be laid from the first note for a
// PlayDirection: 0 up, 1 down, 2 together (laid upwards), 3 and 4 either way.
std::vector<int> SignsOfDirection(int playDirection) {
  switch (playDirection) {
    case 1: return {-1};
    case 3:
    case 4: return {1, -1};
    default: return {1};
  }
}

// 4 → a random value 0-2; 3 → 0-1; otherwise the direction itself.
int EffectiveDirection(int playDirection) {
  if (playDirection == 4) return sys::Rand(0, 2);
  if (playDirection == 3) return sys::Rand(0, 1);
  return playDirection;
}

// The first note of a question: a note of Scala2 an octave up, drawn again
// (at most ten times) while it repeats the previous question's.
int DrawFirstNote(int last, int attempts) {
  int tries = 0;
  int b = 0;
  do {
    ++tries;
    b = PickNote(2);
  } while (!(b + 12 != last || tries > 10 || attempts > 20));
  return b + 12;
}

int DrawAllowed(int last, int attempts) {
  int tries = 0;
  int v = 0;
  do {
    ++tries;
    v = PickAllowed();
  } while (!(v != last || tries > 10 || attempts > 20));
  return v;
}

// Melody notes are kept, transposed, strictly between 8 and 36.
bool MelodyNoteFits(const ScaleRow& row3, int candidate, int keyNote) {
  return OnRow(row3, candidate) && 8 < candidate + keyNote && candidate + keyNote < 36;
}

bool HasMelodyStep(const LessonState& lesson, int from, int keyNote) {
  const ScaleRow& row3 = lesson.ScaleTable[3];
  for (int v = 0; v < kPickableEntries; ++v) {
    if (lesson.AllowedMask[static_cast<size_t>(v)] != 1) continue;
    if (MelodyNoteFits(row3, from + v, keyNote) || MelodyNoteFits(row3, from - v, keyNote)) return true;
  }
  return false;
}

}  // namespace

GeneratorState& Generator() { return sys::Context().Get<GeneratorState>(); }

int PitchClass(int note) { return ((note % 12) + 12) % 12; }

ScaleRow ScaleRowOf(const std::string& list) {
  ScaleRow row{};
  for (int v : ReadIntList(list))
    if (v >= 0 && v <= 11) row[static_cast<size_t>(v)] = 1;
  return row;
}

AllowedMaskArray IntervalMaskOf(const std::string& solutions) {
  AllowedMaskArray mask{};
  for (int v : ReadIntList(solutions))
    if (v >= 0 && v <= 12) mask[static_cast<size_t>(v)] = 1;
  return mask;
}

AllowedMaskArray ChordMaskOf(const std::string& buttonIds) {
  AllowedMaskArray mask{};
  for (int id : ReadIntList(buttonIds))
    if (id >= 1 && id <= kLastChordButton) mask[static_cast<size_t>(id - 1)] = 1;
  return mask;
}

void SetScaleRow(int row, const std::string& list) {
  if (row < 0 || row > 4) return;
  Lesson().ScaleTable[static_cast<size_t>(row)] = ScaleRowOf(list);
}

void SetAllowedIntervals(const std::string& solutions) {
  auto& mask = Lesson().AllowedMask;
  const AllowedMaskArray next = IntervalMaskOf(solutions);
  std::copy(next.begin(), next.begin() + kPickableEntries, mask.begin());
}

std::string SolutionsOfButtons(const std::string& buttonIds) {
  std::string out;
  for (int id : ReadIntList(buttonIds)) {
    if (IsMultiButton(id) || !IsAnswerButtonId(id)) continue;
    if (const ButtonTyp* b = ButtonTyp::FindeId(id)) out += b->Loesung + "|";
  }
  return out;
}

void SetAllowedChords(const std::string& buttonIds) {
  auto& mask = Lesson().AllowedMask;
  const AllowedMaskArray next = ChordMaskOf(buttonIds);
  std::copy(next.begin(), next.begin() + kPickableEntries, mask.begin());
}

int PickNote(int row) {
  if (row < 0 || row > 4) return 0;
  const ScaleRow& flags = Lesson().ScaleTable[static_cast<size_t>(row)];
  if (!AnyFlag(flags)) return 0;
  for (int i = 0; i < kMaxPickerDraws; ++i) {
    const int r = sys::Rand(0, 11);
    if (flags[static_cast<size_t>(r)] == 1) return r;
  }
  return static_cast<int>(std::find(flags.begin(), flags.end(), 1) - flags.begin());
}

int PickAllowed() {
  const AllowedMaskArray& mask = Lesson().AllowedMask;
  if (!AnyAllowed(mask)) return 0;
  for (int i = 0; i < kMaxPickerDraws; ++i) {
    const int r = sys::Rand(0, kPickableEntries - 1);
    if (mask[static_cast<size_t>(r)] == 1) return r;
  }
  return static_cast<int>(std::find(mask.begin(), mask.end(), 1) - mask.begin());
}

int CountAllowed() {
  const AllowedMaskArray& mask = Lesson().AllowedMask;
  return static_cast<int>(std::count(mask.begin(), mask.begin() + 17, 1));
}

std::vector<int> ChordDistances(int slot) {
  const ButtonTyp* b = ButtonTyp::FindeId(slot + 1);
  if (!b) return {};
  std::vector<int> d = ReadIntList(b->Loesung);
  if (d.size() > 3) d.resize(3);
  return d;
}

bool IntervalTaskPossible(const LessonState& lesson) {
  const ScaleRow& row2 = lesson.ScaleTable[2];
  const ScaleRow& row3 = lesson.ScaleTable[3];
  const std::vector<int> signs = SignsOfDirection(lesson.PlayDirection);
  for (int b = 0; b < 12; ++b) {
    if (row2[static_cast<size_t>(b)] != 1) continue;
    for (int v = 0; v < kPickableEntries; ++v) {
      if (lesson.AllowedMask[static_cast<size_t>(v)] != 1) continue;
      for (int s : signs)
        if (OnRow(row3, b + s * v)) return true;
    }
  }
  return false;
}

bool ChordTaskPossible(const LessonState& lesson) {
  const ScaleRow& row2 = lesson.ScaleTable[2];
  const ScaleRow& row3 = lesson.ScaleTable[3];
  for (int c = 0; c < kPickableEntries; ++c) {
    if (lesson.AllowedMask[static_cast<size_t>(c)] != 1) continue;
    const std::vector<int> d = ChordDistances(c);
    if (d.size() < 2) continue;
    for (int b = 0; b < 12; ++b) {
      if (row2[static_cast<size_t>(b)] != 1) continue;
      if (std::all_of(d.begin(), d.end(), [&](int x) { return OnRow(row3, b + x); })) return true;
    }
  }
  return false;
}

namespace {

// Melody notes as indices of a window wide enough for every note a melody
// can reach (every note after the first lies within 9 - key .. 35 - key).
constexpr int kReachLow = -64;
constexpr int kReachSize = 192;
using Reach = std::array<bool, kReachSize>;

bool InReach(const Reach& reach, int note) {
  const int i = note - kReachLow;
  return i >= 0 && i < kReachSize && reach[static_cast<size_t>(i)];
}

// reach[r]: the notes a melody can go on from for r more steps (each note
// on the lesson's third row and in range, each step an allowed interval).
std::vector<Reach> MelodyReach(const LessonState& lesson, int keyNote, int length) {
  const ScaleRow& row3 = lesson.ScaleTable[3];
  std::vector<Reach> reach(static_cast<size_t>(std::max(length, 1)));
  for (int i = 0; i < kReachSize; ++i) reach[0][static_cast<size_t>(i)] = MelodyNoteFits(row3, kReachLow + i, keyNote);
  for (int r = 1; r < length; ++r) {
    for (int i = 0; i < kReachSize; ++i) {
      const int from = kReachLow + i;
      bool on = false;
      for (int v = 0; v < kPickableEntries && !on; ++v)
        on = lesson.AllowedMask[static_cast<size_t>(v)] == 1 && (InReach(reach[static_cast<size_t>(r - 1)], from + v) ||
                                                                 InReach(reach[static_cast<size_t>(r - 1)], from - v));
      // The first note need not be on the third row; the later ones must.
      reach[static_cast<size_t>(r)][static_cast<size_t>(i)] = on;
    }
    if (r < length - 1)
      for (int i = 0; i < kReachSize; ++i)
        reach[static_cast<size_t>(r)][static_cast<size_t>(i)] =
            reach[static_cast<size_t>(r)][static_cast<size_t>(i)] && reach[0][static_cast<size_t>(i)];
  }
  return reach;
}

// A melody drawn only through notes that can still finish it: where the
// random passes found nothing though a melody exists, this finds one.
bool DrawMelodyWithinReach(const LessonState& lesson, int keyNote, std::array<int, kMaxMelodyNotes>& melody,
                           int& direction) {
  const int length = lesson.MelodyLength;
  const std::vector<Reach> reach = MelodyReach(lesson, keyNote, length);
  std::vector<int> starts;
  for (int b = 0; b < 12; ++b)
    if (lesson.ScaleTable[2][static_cast<size_t>(b)] == 1 &&
        (length == 1 || InReach(reach[static_cast<size_t>(length - 1)], b + 12)))
      starts.push_back(b + 12);
  if (starts.empty()) return false;
  melody[0] = starts[static_cast<size_t>(sys::Rand(0, static_cast<int>(starts.size()) - 1))];
  for (int k = 1; k < length; ++k) {
    const Reach& next = reach[static_cast<size_t>(length - 1 - k)];
    std::vector<std::pair<int, int>> steps;  // note, direction
    for (int v = 0; v < kPickableEntries; ++v) {
      if (lesson.AllowedMask[static_cast<size_t>(v)] != 1) continue;
      if (InReach(next, melody[static_cast<size_t>(k - 1)] + v))
        steps.push_back({melody[static_cast<size_t>(k - 1)] + v, 0});
      if (v != 0 && InReach(next, melody[static_cast<size_t>(k - 1)] - v))
        steps.push_back({melody[static_cast<size_t>(k - 1)] - v, 1});
    }
    if (steps.empty()) return false;  // cannot happen: the reach says a step exists
    const auto& [note, dir] = steps[static_cast<size_t>(sys::Rand(0, static_cast<int>(steps.size()) - 1))];
    melody[static_cast<size_t>(k)] = note;
    direction = dir;
  }
  return true;
}

// Asks the melody: the question's notes in the key, its direction and gap.
bool AskMelody(const std::array<int, kMaxMelodyNotes>& melody, int direction, int length, int key) {
  QuestionState& q = Question();
  q.NoteGap = 500;
  q.QuestionDirection = direction;
  Generator().LastMelodyStart = melody[0];
  for (int i = 0; i < length; ++i) q.MelodyNotes[static_cast<size_t>(i)] = melody[static_cast<size_t>(i)] + key;
  q.QuestionNote1 = q.MelodyNotes[0];
  Practice().QuestionValue = 10;
  return true;
}

}  // namespace

bool MelodyTaskPossible(const LessonState& lesson, int keyNote) {
  const int length = lesson.MelodyLength;
  if (length < 1 || length > kMaxMelodyNotes) return false;
  const ScaleRow& row2 = lesson.ScaleTable[2];
  if (!AnyFlag(row2) || !AnyAllowed(lesson.AllowedMask)) return false;
  if (length == 1) return true;
  const std::vector<Reach> reach = MelodyReach(lesson, keyNote, length);
  for (int b = 0; b < 12; ++b)
    if (row2[static_cast<size_t>(b)] == 1 && InReach(reach[static_cast<size_t>(length - 1)], b + 12)) return true;
  return false;
}

bool NewIntervalQuestion() {
  GeneratorState& g = Generator();
  const LessonState& lesson = Lesson();
  if (!IntervalTaskPossible(lesson)) return false;
  int attempts = 0;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    int note1 = DrawFirstNote(g.LastIntervalBase, attempts);
    ++attempts;
    const int v = DrawAllowed(g.LastInterval, attempts);
    int d = EffectiveDirection(lesson.PlayDirection);
    int gap = 500;
    int note2 = note1 + v;
    if (d == 1) {
      note2 = note1 - v;
    } else if (d == 2) {
      gap = 0;
      d = 0;
    } else {
      d = 0;  // a direction no lesson should hold plays upwards
    }
    if (!OnRow(lesson.ScaleTable[3], note2)) continue;

    g.PickedValue = v;
    g.LastInterval = CountAllowed() > 3 ? v : -1;
    g.LastIntervalBase = note1;
    note1 += lesson.KeyNote;
    note2 += lesson.KeyNote;
    if (note2 > 36) {
      note1 -= 12;
      note2 -= 12;
    }
    if (note2 < 9) {
      note1 += 12;
      note2 += 12;
    }
    g.NewNote1 = note1;
    g.NewNote2 = note2;
    Question().NoteGap = gap;
    Question().QuestionDirection = d;
    Practice().QuestionValue = 10;
    return true;
  }
  return false;
}

bool NewChordQuestion() {
  GeneratorState& g = Generator();
  const LessonState& lesson = Lesson();
  if (!ChordTaskPossible(lesson)) return false;
  const ScaleRow& row3 = lesson.ScaleTable[3];
  int attempts = 0;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    const int root = DrawFirstNote(g.LastChordBase, attempts);
    ++attempts;
    const int c = DrawAllowed(g.LastChord, attempts);
    // Only the notes above the root are tested against Scala3.
    const std::vector<int> d = ChordDistances(c);
    if (d.size() < 2) continue;
    int notes[4] = {root, root + d[0], root + d[1], d.size() == 3 ? root + d[2] : 0};
    if (!OnRow(row3, notes[1]) || !OnRow(row3, notes[2]) || (d.size() == 3 && !OnRow(row3, notes[3]))) continue;

    Question().NoteGap = 250;
    Question().QuestionDirection = EffectiveDirection(lesson.PlayDirection);
    g.PickedValue = c;
    g.LastChordBase = root;
    g.LastChord = CountAllowed() > 3 ? c : -1;
    Practice().QuestionValue = 10;
    for (int i = 0; i < 3; ++i) notes[i] += lesson.KeyNote;
    // A triad is completed by the root's octave.
    notes[3] = notes[3] > 0 ? notes[3] + lesson.KeyNote : notes[0] + 12;
    if (notes[0] > 24)
      for (int& n : notes) n -= 12;
    g.NewNote1 = notes[0];
    g.NewNote2 = notes[1];
    g.NewNote3 = notes[2];
    g.NewNote4 = notes[3];
    return true;
  }
  return false;
}

bool NewMelodyQuestion() {
  GeneratorState& g = Generator();
  const LessonState& lesson = Lesson();
  const int key = lesson.KeyNote;
  if (!MelodyTaskPossible(lesson, key)) return false;
  const int length = lesson.MelodyLength;
  const ScaleRow& row3 = lesson.ScaleTable[3];
  std::array<int, kMaxMelodyNotes> melody{};
  int direction = 0;
  for (int pass = 0; pass < kMaxPasses; ++pass) {
    long long w = 1;  // the weight against repeated notes
    int tries = 0;
    int b = 0;
    do {
      ++tries;
      b = PickNote(2);
    } while (!(b + 12 != g.LastMelodyStart || tries > 10));
    melody[0] = b + 12;
    int k = 0;
    bool deadEnd = false;
    while (k < length - 1) {
      // A note no allowed step leads on from: draw the melody afresh.
      if (!HasMelodyStep(lesson, melody[static_cast<size_t>(k)], key)) {
        deadEnd = true;
        break;
      }
      int candidate = 0;
      do {
        int v = 0;
        do {
          v = PickAllowed();
        } while (!(v != 0 || sys::Rand(0, static_cast<int>(std::min<long long>(w + length - k, INT_MAX))) == 0));
        // Each accepted repeat makes the next one rarer.
        if (v == 0) w = std::min<long long>(w * 3, INT_MAX);
        direction = sys::Rand(0, 1);
        candidate = melody[static_cast<size_t>(k)] + (direction == 0 ? v : -v);
      } while (!MelodyNoteFits(row3, candidate, key));
      ++k;
      melody[static_cast<size_t>(k)] = candidate;
    }
    if (deadEnd) continue;
    return AskMelody(melody, direction, length, key);
  }
  // Every random pass ran into a dead end although a melody exists.
  if (!DrawMelodyWithinReach(lesson, key, melody, direction)) return false;
  return AskMelody(melody, direction, length, key);
}

}  // namespace zelvio

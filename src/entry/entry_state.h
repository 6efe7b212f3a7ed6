// SPDX-License-Identifier: GPL-3.0-or-later
// Notes the student enters on an instrument or the staff, and what the
// current exercise asks to be entered.
#pragma once

#include <array>
#include <cstddef>
#include <vector>

namespace zelvio {

// The shape of the answer being entered: it decides how marks are made and
// how the staff spells a note.
enum class EntryKind {
  None,      // no exercise: notes are spelled in the key of the reference note
  Interval,  // one note against the reference; the reference key answers the unison
  Chord,     // notes above the reference, the root
  Melody,    // a note per staff column, spelled in the lesson's key
};

// What the current exercise tells the instruments and the staff. The
// exercise implements it; with none running, NoEntryTask stands in.
class EntryTask {
 public:
  virtual ~EntryTask() = default;
  virtual EntryKind Kind() const = 0;
  // The question's first note: the reference every entry is made against.
  virtual int ReferenceNote() const = 0;
  // The question's four notes (a chord's, or the interval's two and zeros).
  virtual std::array<int, 4> QuestionNotes() const = 0;
  // The pitch class 0-11 a melody is spelled in.
  virtual int KeyNote() const = 0;
  // Notes in a melody (the staff's columns).
  virtual int MelodyLength() const = 0;
  // The right answer, a note per staff column, the given note first; empty
  // when there is no question. A note sung in another octave is placed by it
  // when the octave does not count.
  virtual std::vector<int> AnswerNotes() const { return {}; }
};

// The first staff column the student fills: a melody's first note is
// theirs, an interval's or a chord's is given.
constexpr std::size_t FirstEnteredColumn(EntryKind kind) { return kind == EntryKind::Melody ? 0 : 1; }

// The notes the instruments offer: 0 to 36, MIDI notes 48 to 84.
inline constexpr int kLastEntryNote = 36;
// A note's pitch class, 0 (C) to 11.
constexpr int PitchClassOf(int note) { return ((note % 12) + 12) % 12; }
// A note's place in SungCents when it was not sung.
inline constexpr int kNotSung = 1000;
constexpr std::array<int, kLastEntryNote + 1> NoneSung() {
  std::array<int, kLastEntryNote + 1> a{};
  for (int& c : a) c = kNotSung;
  return a;
}

// The colour the right answer is shown in, when the student asks for it:
// apart from the red of their own marks and of the error circles.
inline constexpr int kAnswerRed = 0, kAnswerGreen = 150, kAnswerBlue = 70;

struct EntryState {
  std::array<int, 19> Marks{};  // 0: reference note; 1..MarkLimit: the student's marks; 0 = free
  int MarkLimit = 0;
  std::array<int, 19> Entered{};  // handed to the staff and the answer checks
  int PressedNote = -1;
  int CurrentNote = 0;              // column being entered on the staff
  int InstrumentChoice = 0;         // 0 piano keyboard, 1 monochord
  const EntryTask* Task = nullptr;  // the current exercise's, not owned
  // The right answer the student had shown: a note number per staff column
  // (0 for none), drawn beside what they entered until the next question.
  std::vector<int> ShownAnswer;
  // The student entered a note since the last check or the question.
  bool EntryPending = false;
  // How far off its semitone each note (0-36) was sung into the microphone,
  // in cents, for the notes of this question that were sung; kNotSung for
  // the others. Shown below them on the staff.
  std::array<int, kLastEntryNote + 1> SungCents = NoneSung();
  // A sung note further off than this is out of tune: the answer is wrong.
  int SungToleranceCents = 50;
  // The note (0-36) last entered from the microphone and the MIDI note it
  // was heard as; -1 when none. Its cents follow while it is held.
  int LastSungNote = -1, LastSungMidi = -1;
};
EntryState& Entry();

// The task of the current exercise, or one that asks for nothing.
const EntryTask& CurrentTask();

}  // namespace zelvio

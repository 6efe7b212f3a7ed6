// SPDX-License-Identifier: GPL-3.0-or-later
#include "entry/piano_keyboard.h"

#include <algorithm>
#include <cstdlib>

#include "config/paths.h"
#include "entry/entry_state.h"
#include "entry/staff.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/screen_state.h"
#include "sound/playback_queue.h"

namespace zelvio {
namespace {

// Builds the on-screen keyboard from a twelve-key octave table, repeated three times and topped by
// one C, into the PianoState reached through Piano(). Each tick, Check turns the mouse into a hit
// test over the keys through CheckOne, which sounds and marks a newly pressed key and sets
// PressedNote. PianoMidiToNoten then copies either the marks or the pressed note to the staff.
// AddMark keeps Entry().Marks, whose slot 0 holds the reference, in step with each key's Marked
// flag through MarkMidi. Draw shows held keys, marks and the shown answer only while
// InstrumentChoice is 0.
constexpr int kFirstShownNote = 9;  // lower keys sound but are neither marked nor written
constexpr int kFirstMidiNote = 48;  // note number 0
constexpr int kKeyboardW = 616, kKeyboardH = 198;
// Fills the unused slots of Entered as 1000 + i; these sort after every note 0-36, and
// ThisPianoToNoten stops at the first of them.
constexpr int kNoEntry = 1000;  // Entered values from here on hold no note

// typ follows KlavierTyp::Typ, column is the white-key column within the octave, xadd is a pixel
// offset and semitone is the distance above the octave's C.
struct KeyRow {
  const char* name;
  int typ, column, xadd, semitone;
};
// One octave: the black keys first, so they win where they overlap the white ones.
constexpr KeyRow kOctave[12] = {
    {"C#-Db", 2, 0, 13, 1},  {"D#-Eb", 2, 1, 15, 3}, {"F#-Gb", 2, 3, 13, 6}, {"G#-Ab", 2, 4, 14, 8},
    {"A#-Bb", 2, 5, 15, 10}, {"C-H#", 0, 0, 1, 0},   {"D-D", 1, 1, -2, 2},   {"E-Fb", 1, 2, 0, 4},
    {"F-E#", 0, 3, 1, 5},    {"G-G", 1, 4, -2, 7},   {"A-A", 1, 5, -1, 9},   {"H-Cb", 1, 6, 0, 11},
};

void DrawPiece(const std::shared_ptr<draw::Image>& img, int x, int y) {
  if (img) Painter().DrawImage(*img, x, y);
}

}  // namespace

PianoState& Piano() { return sys::Context().Get<PianoState>(); }

void KlavierTyp::Raise(int lift) { Piano().PianoY = kPianoTop - lift; }

void KlavierTyp::Create() {
  PianoState& st = Piano();
  st.PianoKeys.clear();
  st.PianoKeys.reserve(37);
  // Octave o puts its C at column 7 x o, so the octaves cover columns 7-27 and notes 0-35, and the
  // top C at column 28 is note 36. For example, o = 2 with "F#-Gb" gives column 17 and MIDI 48 +
  // 12 + 6 = 66, stored as note 18.
  for (int o = 1; o <= 3; ++o) {
    const int q = o - 1;
    for (const KeyRow& k : kOctave)
      CreateOne(7 * o + k.column, k.xadd, k.typ, kFirstMidiNote + 12 * q + k.semitone, k.name);
  }
  CreateOne(28, 1, 0, kFirstMidiNote + 36, "C-H#");
  // CurrentKey starts at the top key, so Check has a valid index before the first press.
  st.CurrentKey = static_cast<int>(st.PianoKeys.size()) - 1;
  st.KeyboardImage = LoadArchiveImage("Tastatur4.png");
  Resources().ShadowImage = LoadArchiveImage("TastaturSchatten.png");
  st.CFdown4 = LoadArchiveImage("CFdown4.png");
  st.Clinksdown = LoadArchiveImage("Clinksdown.png");
  st.CFdown3 = LoadArchiveImage("CFdown3.png");
  st.EHdown4 = LoadArchiveImage("EHdown4.png");
  st.EHdown3 = LoadArchiveImage("EHdown3.png");
  st.SchwarzDown2 = LoadArchiveImage("SchwarzDown2.png");
}

KlavierTyp& KlavierTyp::CreateOne(int x, int xadd, int typ, int midi, const std::string& name) {
  // A MIDI number below 48 keeps its pitch class within 48-59: 40 becomes 52 and is stored as note
  // 4.
  if (midi < kFirstMidiNote) midi = midi % 12 + kFirstMidiNote;
  KlavierTyp key;
  key.X = x;
  key.Xadd = xadd;
  key.Typ = typ;
  key.Midi = midi - kFirstMidiNote;
  key.Name = name;
  Piano().PianoKeys.push_back(key);
  return Piano().PianoKeys.back();
}

void KlavierTyp::Draw() {
  if (Entry().InstrumentChoice != 0) return;
  const PianoState& st = Piano();
  draw::Canvas2D& p = Painter();
  p.SetAlpha(1.0);
  p.SetBlend(draw::Blend::Alpha);
  p.SetColor(1, 1, 1);
  if (const auto& shadow = Resources().ShadowImage) p.DrawImage(*shadow, PianoX + 41, Piano().PianoY - 1);
  p.SetColor(255, 255, 255);
  if (st.KeyboardImage) p.DrawImage(*st.KeyboardImage, PianoX + 41, Piano().PianoY - 1);
  const auto& answer = Entry().ShownAnswer;
  for (const KlavierTyp& key : st.PianoKeys) {
    if (key.On == 1) key.DrawOne();
    if (key.Marked == 1) key.DrawOneMark();
    // Entry 0 of ShownAnswer is the given note and is skipped; an empty answer searches an empty
    // range.
    if (std::find(answer.begin() + (answer.empty() ? 0 : 1), answer.end(), key.Midi) != answer.end())
      key.DrawAnswerMark();
  }
}

void KlavierTyp::DrawAnswerMark() const {
  // A dot low on the key, below where the student's marks lie.
  draw::Canvas2D& p = Painter();
  const bool black = Typ == 2;
  const int x = black ? PianoX + kWhiteKey * X + Xadd + 2 : PianoX + kWhiteKey * X + 5;
  p.SetColor(kAnswerRed, kAnswerGreen, kAnswerBlue);
  p.DrawOval(x, Piano().PianoY + (black ? 124 : 170), black ? 13 : 17, black ? 13 : 17);
  p.SetColor(255, 255, 255);
}

void KlavierTyp::DrawOne() const {
  const PianoState& st = Piano();
  const int left = PianoX + kWhiteKey * X + Xadd;
  const int col = PianoX + kWhiteKey * X;
  switch (Typ) {
    case 0:
      // Column 7 is the lowest C, which gets its own left-edge picture.
      DrawPiece(X == 7 ? st.Clinksdown : st.CFdown4, left - 1, Piano().PianoY + 68);
      DrawPiece(st.CFdown3, left + 20, Piano().PianoY + 144);
      break;
    case 1:
      DrawPiece(st.EHdown4, left - 1, Piano().PianoY + 68);
      // E and H have no black key on their right: their edge runs the whole key down.
      if (X % 7 == 2 || X % 7 == 6)
        DrawPiece(st.EHdown3, col + 21, Piano().PianoY + 68);
      else
        DrawPiece(st.CFdown3, col + 21, Piano().PianoY + 144);
      break;
    default: DrawPiece(st.SchwarzDown2, left + 3, Piano().PianoY + 68); break;
  }
}

void KlavierTyp::DrawOneMark() const {
  draw::Canvas2D& p = Painter();
  const int left = PianoX + kWhiteKey * X + Xadd;
  const int col = PianoX + kWhiteKey * X;
  const bool black = Typ == 2;
  // The reference key's mark is drawn stronger: alpha 0.6 or 0.4 against 0.3 or 0.2 for black or
  // white keys.
  const bool reference = Midi == Entry().Marks[0];
  p.SetColor(222, 55, 0);
  p.SetAlpha(reference ? (black ? 0.6 : 0.4) : (black ? 0.3 : 0.2));
  switch (Typ) {
    case 0:
      // Note 36 has no black key on its right, so its upper part is the full 19 pixels wide.
      p.DrawRect(left + 3, Piano().PianoY + 68, Midi == 36 ? 19 : 12, 76);
      p.DrawRect(col + 4, Piano().PianoY + 144, 19, 50);
      break;
    case 1: {
      const int pc = PitchClassOf(Midi);
      // Pitch classes 4 and 11 have no black key on their right, so their upper part is 2 pixels
      // wider.
      p.DrawRect(left + 12, Piano().PianoY + 68, 9 + (pc == 4 || pc == 11 ? 2 : 0), 76);
      p.DrawRect(col + 4, Piano().PianoY + 144, 19, 50);
      break;
    }
    default: p.DrawRect(left + 3, Piano().PianoY + 68, 12, 76); break;
  }
  p.SetAlpha(1.0);
  p.SetColor(255, 255, 255);
}

void KlavierTyp::Check() {
  PianoState& st = Piano();
  // CurrentKey is -1 until Create has run.
  if (st.CurrentKey < 0 || st.CurrentKey >= static_cast<int>(st.PianoKeys.size())) return;
  KlavierTyp* current = &st.PianoKeys[static_cast<size_t>(st.CurrentKey)];
  // On is cleared first and restored only for a button held inside the keyboard, so a release or
  // leaving the keyboard lets the key up.
  const int wasOn = current->On;
  current->On = 0;
  if (Input().MouseLeft == 0 && Input().MouseRight == 0) return;
  if (Input().MouseX < PianoX || Input().MouseX > PianoX + kKeyboardW || Input().MouseY < Piano().PianoY ||
      Input().MouseY > Piano().PianoY + kKeyboardH)
    return;
  current->On = wasOn;
  st.PianoHit = 0;
  st.PianoRelX = Input().MouseX - PianoX - 3;
  st.PianoRelY = Input().MouseY - Piano().PianoY - 66;
  // -1 marks a press on the keyboard that is not yet a new key; it lies below kFirstShownNote, so
  // PianoMidiToNoten ignores it unless CheckOne replaces it.
  Entry().PressedNote = -1;
  // PianoRelY counts from 66 pixels below the keyboard's top, so clicks above the keys do no hit
  // test.
  if (st.PianoRelY > 0) {
    // Keys are tested in creation order, black ones first, and the first hit ends the loop, so a
    // black key wins where it overlaps a white one.
    for (KlavierTyp& key : st.PianoKeys) {
      key.CheckOne();
      if (st.PianoHit) break;
    }
    if (st.PianoHit) {
      // Sliding onto another key lets the previous one up in the same tick.
      for (size_t i = 0; i < st.PianoKeys.size(); ++i) {
        // Releases at most one key: the first held key other than CurrentKey.
        if (static_cast<int>(i) == st.CurrentKey || st.PianoKeys[i].On != 1) continue;
        st.PianoKeys[i].On = 0;
        break;
      }
    }
    // Only a new press (PressedNote from 9 up) reaches the staff.
    PianoMidiToNoten();
  }
  // Without a hit, an already released current key sends the melody cursor back to column 0; a
  // held one is let up.
  if (!st.PianoHit) {
    current = &st.PianoKeys[static_cast<size_t>(st.CurrentKey)];
    if (current->On == 0)
      Entry().CurrentNote = 0;
    else
      current->On = 0;
  }
}

void KlavierTyp::CheckOne() {
  PianoState& st = Piano();
  const bool black = Typ == 2;
  // White zones are 21 pixels wide from the column edge and reach down to 126; black zones are 14
  // wide from edge + Xadd and reach only to 76. A key that is already held just sets PianoHit, so
  // holding it does not sound it again.
  const int leftEdge = kWhiteKey * X + (black ? Xadd : 0);
  const int width = black ? 14 : 21;
  const int lowerLimit = black ? 76 : 126;
  if (!(leftEdge < st.PianoRelX && st.PianoRelX < leftEdge + width && st.PianoRelY < lowerLimit)) return;
  if (On == 0) {
    On = 1;
    AddMark(Midi, 0);
    Entry().EntryPending = true;
    st.CurrentKey = static_cast<int>(this - st.PianoKeys.data());
    Entry().PressedNote = Midi;
    SoundTyp::AddSound({.Zeit = sys::Millis(), .Ton = Midi + kTonOffset, .Volume = 80, .Lang = 500});
    Noten::AllErrorChecksOff();
  }
  st.PianoHit = 1;
}

void KlavierTyp::DeMarkAll() {
  EntryState& e = Entry();
  for (KlavierTyp& key : Piano().PianoKeys) key.Marked = 0;
  // Stops at MarkLimit or at the end of Marks, whichever comes first.
  for (int i = 0; i <= e.MarkLimit && i < static_cast<int>(e.Marks.size()); ++i) e.Marks[static_cast<size_t>(i)] = 0;
}

void KlavierTyp::MarkMidi(int note, int value) {
  // Notes below 9 can still sit in Marks, but no key is ever flagged for them.
  if (note < kFirstShownNote) return;
  for (KlavierTyp& key : Piano().PianoKeys)
    if (key.Midi == note) key.Marked = value;
}

void KlavierTyp::AddMark(int note, int first) {
  EntryState& e = Entry();
  auto& marks = e.Marks;
  const int limit = std::clamp(e.MarkLimit, 0, static_cast<int>(marks.size()) - 1);
  const EntryKind kind = CurrentTask().Kind();
  if (first == 1) {
    DeMarkAll();
    marks[0] = note;
    MarkMidi(note, 1);
    return;
  }
  if (note == marks[0]) {
    // The reference key itself answers the unison in the interval exercise.
    if (kind == EntryKind::Interval && marks[1] != note) {
      MarkMidi(marks[1], 0);
      marks[1] = note;
    }
    return;
  }
  // A chord is entered upwards from its root.
  if (kind == EntryKind::Chord && note < marks[0]) return;
  // For a note already marked, a right click removes it and a left click leaves it as it is.
  for (int i = 1; i <= limit; ++i) {
    if (marks[static_cast<size_t>(i)] != note) continue;
    if (Input().MouseRight == 1) {
      marks[static_cast<size_t>(i)] = 0;
      MarkMidi(note, 0);
    }
    return;
  }
  for (int i = 1; i <= limit; ++i) {
    if (marks[static_cast<size_t>(i)] != 0) continue;
    marks[static_cast<size_t>(i)] = note;
    MarkMidi(note, 1);
    return;
  }
  // All marks taken: the nearest one moves to the new note.
  int best = 99, nearest = 0;
  for (int i = 1; i <= limit; ++i) {
    const int d = std::abs(marks[static_cast<size_t>(i)] - note);
    if (d < best) {
      best = d;
      nearest = i;
    }
  }
  if (nearest == 0) return;
  // The old note's key stays marked if it is the reference, which slot 0 still holds.
  if (marks[static_cast<size_t>(nearest)] != marks[0]) MarkMidi(marks[static_cast<size_t>(nearest)], 0);
  marks[static_cast<size_t>(nearest)] = note;
  MarkMidi(note, 1);
}

void KlavierTyp::PianoMidiToNoten() {
  // Values below 9 mean no new press: 0 for none, -1 for a click that hit no new key.
  if (Entry().PressedNote < kFirstShownNote) return;
  switch (CurrentTask().Kind()) {
    case EntryKind::Interval:
    case EntryKind::Chord: MarkedPianoMidiToNoten(); break;
    case EntryKind::Melody: ThisPianoToNoten(); break;
    case EntryKind::None: break;
  }
}

void KlavierTyp::MarkedPianoMidiToNoten() {
  EntryState& e = Entry();
  auto& entered = e.Entered;
  const int questionNote1 = CurrentTask().ReferenceNote();
  const int last = static_cast<int>(entered.size()) - 1;
  entered[0] = 0;
  for (int i = 1; i <= last; ++i) entered[static_cast<size_t>(i)] = kNoEntry + i;
  int c = 0;
  for (const KlavierTyp& key : Piano().PianoKeys)
    if (key.Marked == 1 && key.Midi != questionNote1 && c < last) entered[static_cast<size_t>(++c)] = key.Midi;
  // entered[0] is 0 and marked notes are at least 9, so it stays first. For example, reference 12
  // with marks 19 and 16 (last 3) sorts to {0, 16, 19, 1003}, and slot 0 then takes 12.
  std::sort(entered.begin(), entered.end());
  entered[0] = questionNote1;
  // The reference and its marked octaves follow the sorted marks.
  for (const KlavierTyp& key : Piano().PianoKeys)
    if (key.Marked == 1 && PitchClassOf(key.Midi) == PitchClassOf(questionNote1) && c < last)
      entered[static_cast<size_t>(++c)] = key.Midi;
  // Only columns 0..c change; ChangeOneAtPos ignores positions past the staff's notes.
  for (int p = 0; p <= c; ++p) Noten::ChangeOneAtPos(p, Noten::ChromaVonMidi(entered[static_cast<size_t>(p)]));
}

void KlavierTyp::ThisPianoToNoten() {
  EntryState& e = Entry();
  // The lower bound of 1 keeps the modulo below from dividing by zero.
  const int length = std::clamp(CurrentTask().MelodyLength(), 1, static_cast<int>(e.Entered.size()));
  if (e.CurrentNote >= 0 && e.CurrentNote < static_cast<int>(e.Entered.size()))
    e.Entered[static_cast<size_t>(e.CurrentNote)] = e.PressedNote;
  e.CurrentNote = (e.CurrentNote + 1) % length;
  for (int p = 1; p < length; ++p) {
    const int note = e.Entered[static_cast<size_t>(p)];
    // Column 0 is the given note; the staff is redrawn up to the first column not yet entered.
    if (note >= kNoEntry) break;
    if (note == 0) continue;
    Noten::ChangeOneAtPos(p, Noten::ChromaVonMidi(note));
  }
}

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
#include "entry/staff.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>

#include "config/ini.h"
#include "config/paths.h"
#include "entry/entry_state.h"
#include "entry/piano_keyboard.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/screen_state.h"
#include "sound/playback_queue.h"

namespace zelvio {
namespace {

constexpr int kNoteFrameW = 60, kNoteFrameH = 140;
constexpr int kClefFrame = 0;
constexpr int kWholeNoteFrame = 2;
constexpr int kAccidentalFrameBase = 8;  // + VorZeichen: 9 sharp, 10 flat
constexpr int kStemDownAbove = 12;       // from the middle line (13) up, stems point down
constexpr int kFirstLedgerBelow = 7, kFirstLedgerAbove = 19;
constexpr int kLettersPerOctave = 7;
constexpr draw::Rgba kAnswerColour{kAnswerRed, kAnswerGreen, kAnswerBlue, 255};
constexpr draw::Rgba kPreviewColour{150, 150, 150, 255};
constexpr int kAccidentalDx = -25;  // the accidental's frame left of the note's
constexpr int kAnswerGap = 4;       // pixels between a written note and the answer beside it

int FloorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
int FloorMod(int a, int b) { return a - FloorDiv(a, b) * b; }

// One row of [NotenScroll]: "NotenPos|VorZeichen|Midi|Name".
ChromaTyp ParseChromaRow(const std::string& text) {
  std::vector<std::string> parts(1);
  for (char ch : text) {
    if (ch == '|')
      parts.emplace_back();
    else
      parts.back() += ch;
  }
  parts.resize(4);
  ChromaTyp row;
  row.NotenPos = IniClass::ParseInt(parts[0]);
  row.VorZeichen = IniClass::ParseInt(parts[1]);
  row.Midi = IniClass::ParseInt(parts[2]);
  row.Name = parts[3];
  return row;
}

// The picture of the notes with every pixel in one colour, its alpha kept.
std::shared_ptr<draw::Image> Recoloured(const draw::Image& notes, draw::Rgba colour) {
  std::vector<draw::Rgba> pixels(notes.Data(), notes.Data() + static_cast<size_t>(notes.Width()) * notes.Height());
  for (draw::Rgba& px : pixels) px = draw::Rgba{colour.r, colour.g, colour.b, px.a};
  auto image = draw::Image::FromPixels(notes.Width(), notes.Height(), std::move(pixels));
  if (image) image->SetFrames(notes.FrameWidth(), notes.FrameHeight());
  return image;
}

// The first and last column of each frame with a pixel more opaque than not.
std::vector<InkSpan> FrameInkOf(const draw::Image& notes) {
  std::vector<InkSpan> spans;
  for (int f = 0; f < notes.Width() / kNoteFrameW; ++f) {
    InkSpan span{kNoteFrameW, -1};
    for (int x = 0; x < kNoteFrameW; ++x)
      for (int y = 0; y < kNoteFrameH; ++y)
        if (notes.Pixel(f * kNoteFrameW + x, y).a >= 128) {
          span.Left = std::min(span.Left, x);
          span.Right = std::max(span.Right, x);
          break;
        }
    spans.push_back(span);
  }
  return spans;
}

// Sounds one note the student clicked on the staff, softer than a key.
void PlayClickedNote(int note) {
  SoundTyp::AddSound({.Zeit = sys::Millis(), .Ton = note + kTonOffset, .Volume = 40, .Lang = 500});
}

// Which numbers of letter steps (bit k = k steps, counted in the direction
// of the interval) a distance of d semitones may be written with: a minor
// second is a second (one letter), a major sixth a sixth (five letters). The
// tritone of an interval question may be an augmented fourth or a
// diminished fifth.
constexpr std::array<unsigned, 12> kIntervalLetters = {
    1u << 0, 1u << 1, 1u << 1, 1u << 2, 1u << 2, 1u << 3, (1u << 3) | (1u << 4),
    1u << 4, 1u << 5, 1u << 5, 1u << 6, 1u << 6};

// In a chord built on its root, six semitones are a diminished fifth and
// eight an augmented fifth (the only chords holding them), and nine the
// diminished seventh of a diminished seventh chord.
std::array<unsigned, 12> ChordLetters() {
  std::array<unsigned, 12> letters = kIntervalLetters;
  letters[6] = 1u << 4;
  letters[8] = 1u << 4;
  const std::array<int, 4> q = CurrentTask().QuestionNotes();
  std::array<bool, 12> held{};
  for (int n : {q[1], q[2], q[3]}) held[static_cast<size_t>(FloorMod(n - q[0], 12))] = true;
  if (held[3] && held[6] && held[9]) letters[9] = 1u << 6;
  return letters;
}

// The row of semitone s: its first (sharp) form, or the flat form when the
// key's list names it.
int KeyRow(int s, int key) {
  const StaffState& st = Staff();
  int r = 0;
  while (r < kChromaRows && st.ChromaTable[static_cast<size_t>(r)].Midi != s) ++r;
  if (r == kChromaRows) return 0;
  char twoDigits[3];
  std::snprintf(twoDigits, sizeof twoDigits, "%02d", s);
  const std::string flats = Noten::GetSkalaString(FloorMod(key, 12));
  if (st.ChromaTable[static_cast<size_t>(r)].VorZeichen > 0 && flats.find(twoDigits) != std::string::npos) return r + 1;
  return r;
}

// The row of note n written against the question's first note: the form
// (sharp or flat) whose letter lies as many steps from the first note's as
// the interval's number asks. The first note keeps the form its own key
// gives it; where neither form fits (the note would need a double
// accidental, E-sharp, B-sharp, C-flat or F-flat) the key's form stays.
int IntervalRow(int n, const std::array<unsigned, 12>& letters) {
  const StaffState& st = Staff();
  const int first = CurrentTask().ReferenceNote();
  const int firstLetter = st.ChromaTable[static_cast<size_t>(KeyRow(FloorMod(first, 12), first))].NotenPos;
  const int s = FloorMod(n, 12);
  const int keyRow = KeyRow(s, first);
  const unsigned allowed = letters[static_cast<size_t>(FloorMod(std::abs(n - first), 12))];
  for (int r : {keyRow, keyRow - 1, keyRow + 1}) {
    if (r < 0 || r >= kChromaRows || st.ChromaTable[static_cast<size_t>(r)].Midi != s) continue;
    const int letter = st.ChromaTable[static_cast<size_t>(r)].NotenPos;
    const int steps = FloorMod(n >= first ? letter - firstLetter : firstLetter - letter, kLettersPerOctave);
    if (allowed & (1u << steps)) return r;
  }
  return keyRow;
}

}  // namespace

StaffState& Staff() { return sys::Context().Get<StaffState>(); }

void Noten::CreateIt(int x, int y, int w, int h) {
  StaffState& st = Staff();
  const std::string listen = Paths().ResourcePrefix + "Listen.ini";
  for (int r = 0; r < kChromaRows; ++r)
    st.ChromaTable[static_cast<size_t>(r)] = ParseChromaRow(IniClass::Lesen(listen, "NotenScroll", std::to_string(r)));
  st.NotesImage = LoadArchiveImage("Noten.png");
  if (st.NotesImage) {
    st.NotesImage->SetFrames(kNoteFrameW, kNoteFrameH);
    st.AnswerNotesImage = Recoloured(*st.NotesImage, kAnswerColour);
    st.PreviewNotesImage = Recoloured(*st.NotesImage, kPreviewColour);
    st.FrameInk = FrameInkOf(*st.NotesImage);
  }
  st.NotesList.clear();
  ChangeWindow(x, y, w, h);
}

void Noten::ChangeWindow(int x, int y, int w, int h) {
  StaffState& st = Staff();
  st.StaffWinX = x;
  st.StaffWinY = y - st.Lift;
  st.StaffWinW = w;
  st.StaffWinH = h;
  st.StaffX = x + 20;
  st.StaffY = y - st.Lift - 10;
  ResetAll(0, kChromaRows, 2);
}

void Noten::Raise(int lift) {
  StaffState& st = Staff();
  st.StaffWinY += st.Lift - lift;
  st.StaffY += st.Lift - lift;
  st.Lift = lift;
}

void Noten::ResetAll(int count, int chroma, int lang) {
  StaffState& st = Staff();
  st.NotesList.clear();
  st.NoteSpacing = static_cast<int>((st.StaffWinW - NOTEN_X) / (count + 0.5));
  st.NextNoteX = NOTEN_X;
  for (int i = 0; i < count; ++i) CreateOne(chroma, lang);
  EntryState& e = Entry();
  e.CurrentNote = 0;
  e.ShownAnswer.clear();
  e.SungCents = NoneSung();
  e.EntryPending = false;
  for (int i = 0; i <= count && i < static_cast<int>(e.Entered.size()); ++i)
    e.Entered[static_cast<size_t>(i)] = CurrentTask().ReferenceNote();
}

Noten& Noten::CreateOne(int chroma, int lang) {
  StaffState& st = Staff();
  Noten n;
  // The first note stands a quarter column in from the clef.
  if (st.NotesList.empty()) st.NextNoteX += st.NoteSpacing / 4;
  n.X = st.NextNoteX;
  st.NextNoteX += st.NoteSpacing;
  n.ChangeOne(chroma, lang);
  st.NotesList.push_back(n);
  return st.NotesList.back();
}

void Noten::ChangeOne(int chroma, int lang) {
  if (chroma == ChromaPos) return;
  const StaffState& st = Staff();
  ChromaPos = chroma;
  const ChromaTyp& row = st.ChromaTable[static_cast<size_t>(FloorMod(chroma, kChromaRows))];
  VorZeichen = row.VorZeichen;
  Y = row.NotenPos + 7 * FloorDiv(chroma, kChromaRows);
  if (lang > 0) Lang = lang;
  const int down = Y > kStemDownAbove ? 1 : 0;
  switch (Lang) {
    case 2:
    case 3: BildNr = 5 + down; break;
    case 4:
    case 5:
    case 6: BildNr = 3 + down; break;
    case 7:
    case 8: BildNr = kWholeNoteFrame; break;
    default: BildNr = 7 + down; break;
  }
}

void Noten::ChangeOneAtPos(int p, int chroma) {
  auto& list = Staff().NotesList;
  if (p < 0 || p >= static_cast<int>(list.size())) return;
  list[static_cast<size_t>(p)].ChangeOne(chroma, 0);
}

int Noten::NoteOfChroma(int chroma) {
  const ChromaTyp& row = Staff().ChromaTable[static_cast<size_t>(FloorMod(chroma, kChromaRows))];
  return 12 * FloorDiv(chroma, kChromaRows) + row.Midi;
}

bool Noten::TargetAt(int x, int y, int* column, int* note) {
  const StaffState& st = Staff();
  if (x < st.StaffWinX || x > st.StaffWinX + st.StaffWinW) return false;
  if (y < st.StaffWinY + 21 || y > st.StaffWinY + st.StaffWinH - 22) return false;
  const int rel = x - st.StaffX;
  const int spacing = st.NoteSpacing;
  for (size_t i = 0; i < st.NotesList.size(); ++i) {
    const Noten& n = st.NotesList[i];
    if (!(n.X - spacing / 3 < rel && rel < n.X + 2 * spacing / 3)) continue;
    *column = static_cast<int>(i);
    const int clicked = (170 - y + st.StaffY) / 4 + kChromaRows;
    *note = 12 * (clicked / kChromaRows) + st.ChromaTable[static_cast<size_t>(clicked % kChromaRows)].Midi;
    return true;
  }
  *column = -1;
  return true;
}

void Noten::ChangeOneAtMaus() {
  StaffState& st = Staff();
  EntryState& e = Entry();
  if (Input().MouseLeft != 1) return;
  int column = -1, note = 0;
  if (!TargetAt(Input().MouseX, Input().MouseY, &column, &note)) return;
  // The stored position is reduced in place: the same press acts again only
  // once the mouse has moved, which is what makes dragging step a note.
  Input().MouseX -= st.StaffX;
  if (column == 0) {
    // The question's given note stays; a click only plays it.
    AllErrorChecksOff();
    if (SoundTyp::IsBussy()) return;
    if (CurrentTask().Kind() == EntryKind::Melody) e.CurrentNote = 0;
    PlayClickedNote(NoteOfChroma(st.NotesList[0].ChromaPos));
    return;
  }
  if (column > 0) {
    Noten& n = st.NotesList[static_cast<size_t>(column)];
    AllErrorChecksOff();
    e.CurrentNote = column;
    const int chroma = ChromaVonMidi(note);
    if (chroma == n.ChromaPos) return;
    // A chord is written upwards from its root.
    if (CurrentTask().Kind() == EntryKind::Chord && note < e.Entered[0]) return;
    n.ChangeOne(chroma, 0);
    SetPianoFromNotes();
    if (e.CurrentNote < static_cast<int>(e.Entered.size())) e.Entered[static_cast<size_t>(e.CurrentNote)] = note;
    e.EntryPending = true;
    PlayClickedNote(note);
    return;
  }
  if (SoundTyp::IsBussy()) return;
  e.CurrentNote = 0;
  PlayNotenFenster();
}

void Noten::ShowAnswer(const std::vector<int>& notes) { Entry().ShownAnswer = notes; }

void Noten::SetPianoFromNotes() {
  KlavierTyp::DeMarkAll();
  const auto& list = Staff().NotesList;
  for (size_t i = 0; i < list.size(); ++i) KlavierTyp::AddMark(NoteOfChroma(list[i].ChromaPos), i == 0 ? 1 : 0);
}

void Noten::PlayNotenFenster() {
  const std::int64_t now = sys::Millis();
  const auto& list = Staff().NotesList;
  for (size_t i = 0; i < list.size(); ++i)
    SoundTyp::AddSound({.Zeit = now + 500 * static_cast<std::int64_t>(i),
                        .Ton = NoteOfChroma(list[i].ChromaPos) + kTonOffset,
                        .Volume = 80,
                        .Lang = 375});
}

void Noten::AllErrorChecksOff() {
  for (Noten& n : Staff().NotesList) n.ErrorCheck = 0;
}

void Noten::ErrorCheckAn(int k) {
  auto& list = Staff().NotesList;
  if (k < 1 || k > static_cast<int>(list.size())) return;
  list[static_cast<size_t>(k - 1)].ErrorCheck = 1;
}

std::string Noten::GetSkalaString(int k) {
  switch (FloorMod(k, 12)) {
    case 0: return "01|03|06|10";
    case 1:
    case 3:
    case 8: return "01|03|06|08|10";
    case 2: return "08";
    case 4: return "10";
    case 5: return "06|08|10|03";
    case 7: return "01|10";
    case 9: return "03";
    case 10: return "01|03|08|10";
    default: return "";  // 6 and 11 write every black key as a sharp
  }
}

int Noten::ChromaVonMidi(int n) {
  const EntryTask& task = CurrentTask();
  const EntryKind kind = task.Kind();
  const int o = FloorDiv(n, 12);
  // The melody exercise writes in its key. The interval and chord exercises
  // write every note as the interval it forms with the question's first note.
  if (kind == EntryKind::Interval) return IntervalRow(n, kIntervalLetters) + kChromaRows * o;
  if (kind == EntryKind::Chord) return IntervalRow(n, ChordLetters()) + kChromaRows * o;
  const int key = kind == EntryKind::Melody ? task.KeyNote() : task.ReferenceNote();
  return KeyRow(FloorMod(n, 12), key) + kChromaRows * o;
}

std::string Noten::GetChromaNotenName(int n) {
  return Staff().ChromaTable[static_cast<size_t>(FloorMod(ChromaVonMidi(n), kChromaRows))].Name;
}

namespace {

// The note the staff would show in a column for a note number, in the
// column's length.
Noten NoteInColumn(size_t column, int note) {
  Noten n = Staff().NotesList[column];
  n.ChangeOne(Noten::ChromaVonMidi(note), 0);
  return n;
}

// The answer shown for a column, if any: columns after the given note.
bool ShownAnswerOf(size_t column, int* note) {
  const auto& answer = Entry().ShownAnswer;
  if (column < 1 || column >= answer.size() || column >= Staff().NotesList.size() || answer[column] == 0) return false;
  *note = answer[column];
  return true;
}

}  // namespace

InkSpan Noten::Ink() const {
  const auto& ink = Staff().FrameInk;
  InkSpan span;
  if (BildNr >= 0 && BildNr < static_cast<int>(ink.size())) span = ink[static_cast<size_t>(BildNr)];
  const int accidental = VorZeichen + kAccidentalFrameBase;
  if (VorZeichen > 0 && accidental < static_cast<int>(ink.size())) {
    const InkSpan a = ink[static_cast<size_t>(accidental)];
    if (a.Left <= a.Right) {
      span.Left = span.Left <= span.Right ? std::min(span.Left, a.Left + kAccidentalDx) : a.Left + kAccidentalDx;
      span.Right = std::max(span.Right, a.Right + kAccidentalDx);
    }
  }
  return span;
}

std::vector<ColumnPlaces> Noten::Places() {
  const StaffState& st = Staff();
  std::vector<ColumnPlaces> places;
  for (const Noten& n : st.NotesList) places.push_back({n.X, n.X});
  if (Entry().ShownAnswer.empty()) return places;
  // The notes drawn from left to right: each column's written note, and
  // beside it the answer where that differs. Each wants its column's place
  // (a pair centred on it) and keeps a gap to the one before; what would
  // run past the window's right border moves back left.
  struct Drawn {
    int* x;
    InkSpan ink;
    int wanted;
  };
  std::vector<Drawn> drawn;
  std::vector<bool> beside(st.NotesList.size(), false);
  for (size_t i = 0; i < st.NotesList.size(); ++i) {
    const Noten& written = st.NotesList[i];
    const InkSpan w = written.Ink();
    int note = 0;
    // An answer of the same written form is drawn over the student's note.
    if (!ShownAnswerOf(i, &note) || NoteInColumn(i, note).ChromaPos == written.ChromaPos) {
      drawn.push_back({&places[i].Written, w, written.X});
      continue;
    }
    beside[i] = true;
    const InkSpan a = NoteInColumn(i, note).Ink();
    const int apart = std::max(0, w.Right - a.Left + 1 + kAnswerGap);
    drawn.push_back({&places[i].Written, w, written.X - apart / 2});
    drawn.push_back({&places[i].Answer, a, written.X - apart / 2 + apart});
  }
  const int lastVisible = st.StaffWinX + st.StaffWinW - 3 - st.StaffX;
  for (size_t k = 0; k < drawn.size(); ++k) {
    Drawn& d = drawn[k];
    *d.x = d.wanted;
    if (k > 0) *d.x = std::max(*d.x, *drawn[k - 1].x + drawn[k - 1].ink.Right + 1 + kAnswerGap - d.ink.Left);
  }
  int limit = lastVisible + 1;  // the first column the next note to the left must end before
  for (auto d = drawn.rbegin(); d != drawn.rend(); ++d) {
    *d->x = std::min(*d->x, limit - 1 - d->ink.Right);
    limit = *d->x + d->ink.Left - kAnswerGap;
  }
  for (size_t i = 0; i < places.size(); ++i)
    if (!beside[i]) places[i].Answer = places[i].Written;
  return places;
}

ColumnPlaces Noten::PlacesOfColumn(size_t column) {
  const std::vector<ColumnPlaces> places = Places();
  return column < places.size() ? places[column] : ColumnPlaces{};
}

void Noten::DrawShownAnswer() {
  const StaffState& st = Staff();
  if (!st.AnswerNotesImage) return;
  const std::vector<ColumnPlaces> places = Places();
  for (size_t i = 1; i < st.NotesList.size(); ++i) {
    int note = 0;
    if (!ShownAnswerOf(i, &note)) continue;
    Noten answer = NoteInColumn(i, note);
    answer.X = places[i].Answer;
    answer.DrawFrom(*st.AnswerNotesImage, kAnswerColour);
  }
}

void Noten::DrawSungCents() {
  const StaffState& st = Staff();
  const EntryState& e = Entry();
  draw::Canvas2D& p = Painter();
  if (!Resources().KeyFont) return;
  p.SetFont(Resources().KeyFont);
  for (size_t i = FirstEnteredColumn(CurrentTask().Kind()); i < st.NotesList.size() && i < e.Entered.size(); ++i) {
    const int note = e.Entered[i];
    if (note < 0 || note > kLastEntryNote) continue;
    const int cents = e.SungCents[static_cast<size_t>(note)];
    if (cents == kNotSung) continue;
    // Below the note's column: the singer's intonation, red when out of tune.
    char text[16];
    std::snprintf(text, sizeof text, "%+d ct", cents);
    if (std::abs(cents) > e.SungToleranceCents)
      p.SetColor(200, 30, 30);
    else
      p.SetColor(kAnswerRed, kAnswerGreen, kAnswerBlue);
    p.DrawText(text, st.StaffX + st.NotesList[i].X, st.StaffWinY + st.StaffWinH - 22);
  }
  p.SetColor(1, 1, 1);
}

void Noten::DrawPointerPreview() {
  const StaffState& st = Staff();
  if (!st.PreviewNotesImage || Input().MouseLeft + Input().MouseRight != 0) return;
  int column = -1, note = 0;
  if (!TargetAt(Input().MouseX, Input().MouseY, &column, &note) || column < 1) return;
  if (CurrentTask().Kind() == EntryKind::Chord && note < Entry().Entered[0]) return;
  const Noten preview = NoteInColumn(static_cast<size_t>(column), note);
  if (preview.ChromaPos == st.NotesList[static_cast<size_t>(column)].ChromaPos) return;
  preview.DrawFrom(*st.PreviewNotesImage, kPreviewColour);
}

void Noten::Draw() {
  StaffState& st = Staff();
  draw::Canvas2D& p = Painter();
  const auto& shadow = Resources().ShadowImage;
  // Opaque whatever alpha a fading message left behind.
  p.SetAlpha(1.0);
  p.SetBlend(draw::Blend::Alpha);
  p.SetColor(1, 1, 1);
  if (shadow) {
    p.DrawSubImageRect(*shadow, st.StaffWinX + st.StaffWinW + 1, st.StaffWinY + 1, 100, 250, 620, 0, 80, 250);
    p.DrawSubImageRect(*shadow, st.StaffWinX + 1, st.StaffWinY + 201, st.StaffWinW, 50, 0, 200, st.StaffWinW, 50);
  }
  p.SetColor(255, 245, 235);
  p.DrawRect(st.StaffWinX, st.StaffWinY, st.StaffWinW, st.StaffWinH);
  p.SetViewport(st.StaffWinX + 2, st.StaffWinY + 2, st.StaffWinW - 4, st.StaffWinH - 4);
  p.SetColor(200, 240, 200);
  p.DrawRect(st.StaffX + NOTEN_X + Entry().CurrentNote * st.NoteSpacing, st.StaffY + 10, st.NoteSpacing, st.StaffWinH);
  p.SetColor(55, 55, 55);
  // The error circles first: on a crowded staff one may reach under the
  // note beside it.
  const std::vector<ColumnPlaces> places = Places();
  std::vector<Noten> placed = st.NotesList;
  for (size_t i = 0; i < placed.size(); ++i) placed[i].X = places[i].Written;
  for (const Noten& n : placed) n.DrawErrorCircle();
  for (const Noten& n : placed) n.DrawOne();
  DrawShownAnswer();
  DrawSungCents();
  DrawPointerPreview();
  if (st.NotesImage) p.DrawImage(*st.NotesImage, st.StaffX, st.StaffY + 43, kClefFrame);
  for (int i = 0; i < 5; ++i) p.DrawRect(st.StaffX, st.StaffY + 150 - 20 * i, st.StaffWinW - 30, 1);
  if (draw::Framebuffer* fb = p.CurrentTarget()) p.SetViewport(0, 0, fb->Width(), fb->Height());
}

void Noten::DrawErrorCircle() const {
  if (ErrorCheck != 1) return;
  const StaffState& st = Staff();
  draw::Canvas2D& p = Painter();
  p.SetColor(250, 160, 160);
  p.DrawOval(st.StaffX + X - 10, st.StaffY + 219 - 10 * Y, 46, 46);
}

void Noten::DrawOne() const {
  const StaffState& st = Staff();
  draw::Canvas2D& p = Painter();
  p.SetColor(1, 1, 1);
  if (st.NotesImage) {
    if (VorZeichen > 0)
      p.DrawImage(*st.NotesImage, st.StaffX + X - 25, st.StaffY + 170 - 10 * Y, VorZeichen + kAccidentalFrameBase);
    p.DrawImage(*st.NotesImage, st.StaffX + X, st.StaffY + 171 - 10 * Y, BildNr);
  }
  DrawHilfsLinien();
}

void Noten::DrawFrom(const draw::Image& notes, draw::Rgba lines) const {
  const StaffState& st = Staff();
  draw::Canvas2D& p = Painter();
  p.SetColor(255, 255, 255);
  if (VorZeichen > 0)
    p.DrawImage(notes, st.StaffX + X - 25, st.StaffY + 170 - 10 * Y, VorZeichen + kAccidentalFrameBase);
  p.DrawImage(notes, st.StaffX + X, st.StaffY + 171 - 10 * Y, BildNr);
  p.SetColor(lines.r, lines.g, lines.b);
  DrawHilfsLinien();
  p.SetColor(1, 1, 1);
}

void Noten::DrawHilfsLinien() const {
  const StaffState& st = Staff();
  draw::Canvas2D& p = Painter();
  const bool whole = BildNr == kWholeNoteFrame;
  const int width = whole ? 50 : 40;
  const int x = st.StaffX + X + (whole ? -5 : -8);
  for (int pos = kFirstLedgerBelow; pos >= Y; pos -= 2) p.DrawRect(x, st.StaffY + 240 - 10 * pos, width, 1);
  for (int pos = kFirstLedgerAbove; pos <= Y; pos += 2) p.DrawRect(x, st.StaffY + 240 - 10 * pos, width, 1);
}

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// The staff: a small treble staff in a framed window of the exercise canvas.
// It shows the question's notes, takes the keyboard's marks, lets the student
// move notes with the mouse (spelled with a sharp or a flat by the question's
// key), marks wrong notes with a red circle and plays its notes back.
//
// Pitches are counted here by their written form: 17 chroma rows per octave
// (every black key twice, the sharp form first), chroma index = row + 17 x
// octave. Staff positions are diatonic steps: position = NotenPos + 7 x
// octave; the five lines are positions 9 to 17.
#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/draw.h"

namespace zelvio {

// One written note form, a row of [NotenScroll] in "Listen.ini".
struct ChromaTyp {
  int VorZeichen = 0;  // 0 none, 1 sharp, 2 flat
  int NotenPos = 0;    // diatonic step 0-6 within the octave
  int Midi = 0;        // semitone 0-11 within the octave
  std::string Name;    // note-name token, localised when shown
};

inline constexpr int kChromaRows = 17;

// The columns a drawing covers, relative to where it is placed: its first
// and last pixel more opaque than not. Empty when Left > Right.
struct InkSpan {
  int Left = 0;
  int Right = -1;
};

// Where a staff column's notes are drawn (x relative to StaffX): the note
// written in it and the right answer shown for it.
struct ColumnPlaces {
  int Written = 0;
  int Answer = 0;
};

// One note on the staff.
class Noten {
 public:
  int X = 0;           // x relative to StaffX
  int Y = 0;           // staff position
  int Lang = 0;        // eighth notes: 2 quarter, 4 half, 8 whole
  int BildNr = 0;      // sprite frame
  int ErrorCheck = 0;  // 1: drawn with the red error circle
  int VorZeichen = 0;
  // A new note has no written form yet, so that its first ChangeOne always
  // takes (chroma 0, the lowest C, is a real form).
  int ChromaPos = -1;

  static constexpr int NOTEN_X = 60;  // x of the first note column

  // Builds ChromaTable, loads the sprites and sets the window. Once at start-up.
  static void CreateIt(int x, int y, int w, int h);
  // Sets the window and empties the staff.
  static void ChangeWindow(int x, int y, int w, int h);
  // Moves the staff window up by lift pixels from where ChangeWindow put it.
  static void Raise(int lift);
  // count notes of one chroma index and length, for a new question.
  static void ResetAll(int count, int chroma, int lang);
  // Appends a note at the next column.
  static Noten& CreateOne(int chroma, int lang);
  // Rewrites note p (from 0); positions the staff does not have are ignored.
  static void ChangeOneAtPos(int p, int chroma);
  // Mouse editing of the notes; called every frame after Draw.
  static void ChangeOneAtMaus();
  // Marks the staff's notes on the keyboard: the first as reference.
  static void SetPianoFromNotes();
  // Plays the notes 500 ms apart.
  static void PlayNotenFenster();
  static void AllErrorChecksOff();
  // Error circle on note k, counted from 1.
  static void ErrorCheckAn(int k);
  // Chroma index of note number n: in the melody exercise spelled as its key
  // asks, in the interval and chord exercises as the interval it forms with
  // the question's first note.
  static int ChromaVonMidi(int n);
  // The name token of note number n's written form.
  static std::string GetChromaNotenName(int n);
  // The semitones key k writes with flats, as "|"-list of two-digit numbers.
  static std::string GetSkalaString(int k);
  // The note number a chroma index stands for.
  static int NoteOfChroma(int chroma);
  // Draws the staff window: the notes, the right answer when it is shown,
  // and the note a click would write where the pointer is.
  static void Draw();
  // Where a click at canvas point x, y would act: the column (0 is the
  // question's given note) and the note it would write. False off the notes.
  static bool TargetAt(int x, int y, int* column, int* note);
  // Shows the right answer (a note number per column, 0 for none) in the
  // answer colour on the staff and the instrument, until the next question.
  static void ShowAnswer(const std::vector<int>& notes);
  static void DrawShownAnswer();
  // Where each column draws its written note and the shown answer: in their
  // columns; while an answer is shown, a differing one beside the written
  // note, the notes moved apart where they would meet and kept inside the
  // window.
  static std::vector<ColumnPlaces> Places();
  static ColumnPlaces PlacesOfColumn(size_t column);
  // The cents each sung note lay off its semitone, below its column.
  static void DrawSungCents();
  static void DrawPointerPreview();

  // Takes a written form and a length (0 keeps the length); the same form changes nothing.
  void ChangeOne(int chroma, int lang);
  // The red circle around a note marked wrong, drawn before the notes.
  void DrawErrorCircle() const;
  void DrawOne() const;
  // The note in another picture of the notes (the answer's colour, the
  // pointer's preview), without the error circle.
  void DrawFrom(const draw::Image& notes, draw::Rgba lines) const;
  void DrawHilfsLinien() const;
  // The columns the note's head, stem, flag and accidental cover, relative to X.
  InkSpan Ink() const;
};

struct StaffState {
  std::array<ChromaTyp, kChromaRows> ChromaTable{};
  std::vector<Noten> NotesList;  // left to right
  int StaffWinX = 0, StaffWinY = 0, StaffWinW = 0, StaffWinH = 0;
  int StaffX = 0, StaffY = 0;
  int Lift = 0;  // pixels the staff window is raised on a low main window
  int NoteSpacing = 0;
  int NextNoteX = 0;
  std::shared_ptr<draw::Image> NotesImage;         // 18 frames of 60 x 140
  std::shared_ptr<draw::Image> AnswerNotesImage;   // the same in the answer colour
  std::shared_ptr<draw::Image> PreviewNotesImage;  // the same in grey
  std::vector<InkSpan> FrameInk;                   // per frame of NotesImage
};
StaffState& Staff();

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// The on-screen piano keyboard: 37 keys (notes 0 to 36) in the lower part of
// the exercise canvas. A newly pressed key sounds, is marked as part of the
// answer and is copied onto the staff. Its mark bookkeeping (Marks, AddMark,
// PianoMidiToNoten) also serves the monochord, the staff and an external
// MIDI keyboard.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/draw/draw.h"

namespace zelvio {

// One key.
class KlavierTyp {
 public:
  int X = 0;         // column in white-key widths: 7 for the lowest key, 28 for the top one
  int Xadd = 0;      // pixels added to the column's left edge
  int Typ = 0;       // 0 white with a black key on its right only, 1 other white, 2 black
  int Midi = 0;      // note number 0-36
  std::string Name;  // the two enharmonic names, for reference
  int On = 0;        // 1 while held down
  int Marked = 0;    // 1 while marked

  static constexpr int PianoX = 50;      // reference point on the canvas
  static constexpr int kPianoTop = 500;  // its y on a window of full height
  static constexpr int kWhiteKey = 21;   // pixels per column

  // Moves the keyboard up by lift pixels from its place on a full-height window.
  static void Raise(int lift);
  // Builds the keys, loads the images; the top key becomes CurrentKey.
  static void Create();
  // Appends a key; midi is a MIDI note number (below 48 folded into 48-59).
  static KlavierTyp& CreateOne(int x, int xadd, int typ, int midi, const std::string& name);
  static void Draw();
  // Mouse handling, once per tick while the keyboard is the instrument.
  static void Check();
  // Clears every key's mark and Marks 0..MarkLimit.
  static void DeMarkAll();
  // Marks or unmarks the key of a note; notes below 9 are never shown.
  static void MarkMidi(int note, int value);
  // Records a mark: first = 1 sets the reference note, 0 a note the student entered.
  static void AddMark(int note, int first);
  // Copies the entered notes to the staff after a new press.
  static void PianoMidiToNoten();
  // Interval and chord: the marked keys, sorted, behind the reference.
  static void MarkedPianoMidiToNoten();
  // Melody: the pressed note at the staff's current column.
  static void ThisPianoToNoten();

  void DrawOne() const;
  void DrawOneMark() const;
  void DrawAnswerMark() const;
  void CheckOne();
};

struct PianoState {
  int PianoY = KlavierTyp::kPianoTop;  // the y of its reference point now: raised on a low window
  std::vector<KlavierTyp> PianoKeys;   // creation order decides overlaps: black keys first
  int CurrentKey = -1;                 // index of the key pressed last
  int PianoHit = 0, PianoRelX = 0, PianoRelY = 0;
  std::shared_ptr<draw::Image> KeyboardImage;
  std::shared_ptr<draw::Image> CFdown4, Clinksdown, CFdown3, EHdown4, EHdown3, SchwarzDown2;
};
PianoState& Piano();

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// The monochord: a single string over a fretted board, drawn where the
// keyboard would be, each fret segment one semitone. A press on the string
// enters its note exactly like a key press, through the keyboard's marks.
// The class also takes note-ons from an external MIDI keyboard.
#pragma once

#include <memory>

#include "platform/draw/draw.h"

namespace zelvio {

class MonoChord {
 public:
  static constexpr int NOTE_ON_TYP = 9;  // MIDI note-on message type
  static constexpr int MonoX = 50;
  static constexpr int kMonoTop = 550;  // its y on a window of full height
  // Moves the monochord up by lift pixels from its place on a full-height window.
  static void Raise(int lift);
  // Note n's segment starts at MonoX + FretOffset + FretWidth x n.
  static constexpr int FretOffset = -163, FretWidth = 22;

  // Loads the board and string images.
  static void Create();
  // Draws the monochord with its marks (only while it is the instrument).
  static void Draw();
  static void DrawOneMark(int note);
  static void DrawAnswerMark(int note);
  // Mouse handling, once per tick while the monochord is the instrument.
  static void Check();
  // Takes messages from MidiRing up to the first note-on above velocity 1
  // and enters it; whether one was entered.
  static bool CheckFromExternesMidi();
  // Takes one note heard by the audio input and enters it without sounding
  // it (the microphone would hear it), with its deviation in cents.
  static void CheckFromAudioIn();
  // Where a note sung in another octave belongs: the octave of the right
  // answer's note of that pitch class, else of the note the entry expects
  // (the melody's column, the answer, the reference).
  static int FoldOctave(int note);
};

struct MonoChordState {
  int MonoY = MonoChord::kMonoTop;  // the y of its reference point now: raised on a low window
  std::shared_ptr<draw::Image> BoardImage, StringImage;
  // The note of a press that is still held on the string, 0 for none. The
  // press sounds once; PressedNote cannot remember it, as the MIDI poll
  // clears that every tick.
  int HeldNote = 0;
};
MonoChordState& Mono();

}  // namespace zelvio

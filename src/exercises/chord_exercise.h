// SPDX-License-Identifier: GPL-3.0-or-later
// The chord exercise: a chord of three or four notes is played and the
// student names its type (listening), or a chord is named and the student
// plays or writes it (dictation). Answers are judged by pitch classes.
#pragma once

#include <memory>

#include <string>

namespace zelvio {

class Exercise;

class ButtonTyp;

// The chord exercise, not yet started.
std::unique_ptr<Exercise> MakeChordExercise();
// Menu: Theme, Chords (ListeningMode is set by the menu before): the chord
// exercise becomes the current one and starts.
void StartChordTheme();
// neu = 1 asks a new chord, 0 repeats it; delay goes to the playback.
void PresentChord(int neu, int delay);
// An answer button of theme 2: enters that chord on the question's root.
void ChordButtonClick(int id, bool answering);
// The smiley check of the chord marked on the keyboard or written on the staff.
void CheckChordEntry();
// The chord slot whose notes the student entered on the question's root
// (by pitch class), as the answer log spells it; "" when it is none of them.
std::string EnteredChordSlot();
// The name a dictation gives the chord of slot s (answer button s + 1) on a
// root, in the current language: the language's own "CHN_<s>" with the root
// as {{AKTTON}} ("Am7"), else root, hyphen and the button's caption ("A-Moll7").
std::string ChordNameOnRoot(const std::string& root, int s);

// Adjust mode: switches a chord type on or off. Buttons without a chord
// (14-17) are always refused, so a lesson never holds one.
void ToggleChordButton(ButtonTyp& button);
// How often chord slot s can be formed in the lesson's scales, in percent
// of the most frequent allowed chord; sets Possibilities.
int ChordProbability(int s);

}  // namespace zelvio

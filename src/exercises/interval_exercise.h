// SPDX-License-Identifier: GPL-3.0-or-later
// The interval exercise: two notes are played and the student names the
// interval with a button (listening), or an interval is named and the student
// plays or writes it (dictation). Its button click and adjust-mode rules also
// serve the melody exercise, whose answer buttons are melody steps.
#pragma once

#include <memory>

#include <string>

namespace zelvio {

class Exercise;

class ButtonTyp;

struct IntervalExerciseState {
  int QuestionInterval = 0;  // the right answer in semitones, 0-12
};
IntervalExerciseState& IntervalExercise();

// The interval exercise, not yet started.
std::unique_ptr<Exercise> MakeIntervalExercise();
// Menu: Theme, Intervals (ListeningMode is set by the menu before): the
// interval exercise becomes the current one and starts.
void StartIntervalTheme();
// neu = 1 asks a new question, 0 repeats it; delay goes to the playback.
void PresentInterval(int neu, int delay);
// An answer button of themes 1 and 3.
void IntervalButtonClick(int id, bool answering);
// The interval a button stands for in the current question: a multi-button
// is right when one of its intervals is; otherwise its second interval,
// or its first when the second is not allowed.
int ResolveIntervalAnswer(const ButtonTyp& button);
// The smiley check of a note played or written as the interval's second note.
void CheckIntervalEntry(int note);

// Adjust mode: switches an interval (or melody step) on or off.
void ToggleIntervalButton(ButtonTyp& button);
// How often interval k can be formed in the lesson's scales, in percent of
// the most frequent allowed interval; sets Possibilities.
int IntervalProbability(int k);
// Refuses multi-button m where it cannot be chosen.
void CheckMultiButton(int m);

// The message of a switched-on answer for probability p: refused below 1,
// "rare" below 40 (the interval text has no blank before the parenthesis,
// the chord text has), else "added".
std::string ProbabilityMessage(int p, const std::string& refused, const std::string& rare, const std::string& rareGlue,
                               const std::string& added);

}  // namespace zelvio

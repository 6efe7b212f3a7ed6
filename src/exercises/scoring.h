// SPDX-License-Identifier: GPL-3.0-or-later
// Scoring and the exercise controls shared by the three themes: how a click
// on the exercise canvas is routed, how an answer is scored, and what the
// five control buttons do.
#pragma once

#include <string>

namespace zelvio {

// 0 enables control buttons 31-34; 1 disables 32-34 (31 keeps its state).
void SetControlButtons(int mode);
// Scores one answer (right = 1) and shows the smiley for three seconds; a
// right answer that still pays asks the next question after delay ms.
void ScoreAnswer(int right, int delay);
// A right entry with a note sung into the microphone further off its
// semitone than the tolerance is wrong: 0 then (and the message says why),
// otherwise `right`.
int SungInTune(int right);
// The practice clock restarts at 306 seconds; credits and counts go to 0.
// A new lesson or theme does this, and the student with the statistics
// window; switching between practising and adjusting does not.
void ResetStatistics();
// A new question was made: its answers start counting, the show-answer
// button hides until a wrong answer.
void BeginQuestion();
// Appends the answer being scored (Question().Given) to the answer log;
// shown: the student had the right answer shown instead. Only answers to a
// question not yet settled count.
void RecordAnswer(bool right, bool shown);
// Shows or hides the show-answer button.
void SetShowAnswerButton(bool shown);
// The smiley or its key: checks the notes played or written.
void CheckAnswerEntry();
// Button 30: switches between practising and adjusting.
void ToggleAdjustMode();
// Button 31 (mode -1): the next play direction or melody length and a new
// question; any other mode only relabels the button.
void CycleDirection(int mode);
// Button 32: a new question of the current theme.
void NextQuestion();
// What a theme does when its lesson gives no question under the current
// answers and direction: it says so and leaves the controls usable.
void NoQuestionPossible();

// Per frame while an exercise runs: the common click rules and the control
// buttons, handing answer buttons to the current exercise.
void ThemeClickHandler();
// Per frame while the instrument is shown: the smiley is the check button
// for answers played or written; once per left press.
void SmileyClick();

// The label of button 31 for a play direction ("{{Upwards}}" ...), localised.
std::string DirectionLabel(int direction);

}  // namespace zelvio

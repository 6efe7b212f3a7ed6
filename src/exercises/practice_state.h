// SPDX-License-Identifier: GPL-3.0-or-later
// The state of practising: the modes, the scores and the smiley, and the
// current question. The current exercise lives here too.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

namespace zelvio {

class Exercise;

struct PracticeState {
  std::unique_ptr<Exercise> Current;  // null while no theme is chosen
  int ListeningMode = 0;              // 1 listening (answer with buttons), 0 dictation
  int RightCount = 0, WrongCount = 0, Credits = 0, PendingCredits = 0;
  int QuestionValue = 0;       // credits the current question still pays
  bool SungOutOfTune = false;  // the last entry checked was right but sung out of tune
  std::int64_t PracticeEnd = 0;
  int Probability = 0, Possibilities = 0;  // adjust mode's readouts
  int SmileyState = 0;                     // 0 neutral, 1 laughing, 2 sad
  std::int64_t SmileyUntil = 0;
  std::string LessonHint;    // the message of adjust mode
  bool SmileyLatch = false;  // a left press the smiley test has seen, until release
  ~PracticeState();
};
PracticeState& Practice();

// The current question.
struct QuestionState {
  int QuestionNote1 = 0, QuestionNote2 = 0, QuestionNote3 = 0, QuestionNote4 = 0;
  std::array<int, 19> MelodyNotes{};
  int QuestionDirection = 0;  // 0 up, 1 down, 2 together
  int NoteGap = 0;            // ms between the notes' start times
  std::int64_t AskedAt = 0;   // when it was asked (sys::Millis); 0 before the first
  bool Settled = false;       // answered right or shown: later answers count no more
  // For the answer log: what was asked and what the answer being scored
  // gave, as the log spells them (see AnswerRecord).
  std::string Asked, Given;
};
QuestionState& Question();

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
// The exercises behind one interface: the shell holds the current one and
// hands it the student's clicks, answers and entries; the playback queue's
// "next question" reaches it through the one message sink.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "entry/entry_state.h"

namespace zelvio {

// The exercise being practised, with the numbers the menu and the lesson
// file give the themes.
enum class Theme { None = 0, Intervals = 1, Chords = 2, Melody = 3 };

class Exercise : public EntryTask {
 public:
  // What starting any theme does, in this order, with this theme's parts:
  // prompt, answer captions, practising mode, its first lesson, the first
  // question 300 ms later, the staff window and the statistics.
  void Start();
  virtual Theme Reports() const = 0;
  // A new question (and ask it) or the current one again; delay ms before it sounds.
  virtual void Present(bool newQuestion, int delay) = 0;
  // An answer button (IsAnswerButtonId) while answer buttons are shown:
  // answering is a left click or the button's key; otherwise (a right
  // click) the student only hears the answer the button stands for.
  virtual void AnswerButton(int id, bool answering) = 0;
  // The smiley: checks what was played or written.
  virtual void CheckEntry() = 0;
  // The help button.
  virtual void Help() = 0;
  // The repeat button.
  void Repeat() { Present(false, 0); }
  // The right answer of the question: a note number per staff column, the
  // given note first.
  virtual std::vector<int> RightAnswer() const = 0;
  // Plays the right answer.
  virtual void PlayRightAnswer() const = 0;
  // What the question asks, as the answer log spells it: an interval's
  // semitones, a chord's slot, a melody's notes.
  virtual std::string AskedItem() const = 0;
  // The show-answer button: plays the right answer and shows it on the
  // staff and the instrument. The question then pays nothing, and no later
  // answer to it counts.
  void ShowAnswer();
  // Per frame: the click rules of the exercise controls.
  virtual void Click();
  // Switches on the answer buttons of a lesson's list ("Taster").
  virtual void SwitchOnAnswers(const std::string& buttons) const;
  // False where the answer is played or written only (the melody).
  virtual bool AnswersWithButtons() const { return true; }
  // Button 31: the next play direction when advancing; returns its label.
  virtual std::string StepDirection(bool advance);

  // What the instruments and the staff need of the question.
  int ReferenceNote() const override;
  std::array<int, 4> QuestionNotes() const override;
  int KeyNote() const override;
  int MelodyLength() const override;
  std::vector<int> AnswerNotes() const override { return RightAnswer(); }

  // The parts of Start that differ between the themes.
  struct StartParts {
    const char* prompt;  // the message box's first text
    const char* hint;    // the message of adjust mode
    const char* buttonSection;
    const char* solutionSection;
    int staffWidth;
  };
  virtual StartParts Parts() const = 0;
  virtual bool LoadFirstLesson() = 0;
};

// The prompt of a question the student must hear: the prompt, or why
// nothing will be heard when the notes go to an audio output without a
// device.
std::string ListeningPrompt(const std::string& prompt);

// The exercise being practised; null while no theme is chosen.
Exercise* CurrentExercise();
// What the current exercise reports; Theme::None without one.
Theme CurrentTheme();
// Makes the exercise the current one and starts it.
void StartExercise(std::unique_ptr<Exercise> exercise);
// Makes the exercise the current one as it is (StartExercise's first step).
void SetCurrentExercise(std::unique_ptr<Exercise> exercise);
// Back to no theme (a language switch does this).
void EndExercise();
// Routes the playback queue's messages: the next question to the current
// exercise, "controls on" to the control buttons. Once at start-up.
void InstallQueueMessageSink();

}  // namespace zelvio

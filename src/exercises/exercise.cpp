// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercises/exercise.h"

#include "config/localisation.h"
#include "entry/entry_state.h"
#include "entry/staff.h"
#include "exercises/players.h"
#include "exercises/practice_state.h"
#include "exercises/scoring.h"
#include "lessons/lesson_state.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/answer_buttons.h"
#include "screen/screen_state.h"
#include "sound/playback_queue.h"

namespace zelvio {

// Every step works through the current exercise and shared state, so StartExercise makes this
// exercise current before calling Start.
void Exercise::Start() {
  const StartParts parts = Parts();
  Screen().MessageText = LocalizeString(parts.prompt);
  Practice().LessonHint = LocalizeString(parts.hint);
  LoadAnswerCaptions(parts.buttonSection, parts.solutionSection);
  if (ButtonTyp* b = ButtonTyp::FindeId(kAdjustButton)) b->State = 1;
  // Button 30 said "adjusting", so this always starts practising.
  ToggleAdjustMode();
  // The first question is only queued, 300 ms on, after the lesson is loaded, so it is drawn from
  // that lesson.
  LoadFirstLesson();
  ScheduleMessage(QueueMessage::NextQuestion, 300);
  Noten::ChangeWindow(450, 280, parts.staffWidth, 200);
  ResetStatistics();
}

void Exercise::Click() { ThemeClickHandler(); }

void Exercise::ShowAnswer() {
  QuestionState& q = Question();
  // In adjust mode, or before any question has been asked (AskedAt still 0), there is nothing to
  // show and the button does nothing.
  if (Buttons().AdjustMode == 1 || q.AskedAt == 0) return;
  Noten::ShowAnswer(RightAnswer());
  // The answer sounds alone, and stays until the student asks for the next question.
  SoundTyp::ResetListe();
  SoundTyp::DropMessages(QueueMessage::NextQuestion);
  PlayRightAnswer();
  RecordAnswer(false, true);
  q.Settled = true;
  SetShowAnswerButton(true);
  sys::Trace("ready: answer shown");
  Practice().QuestionValue = 0;
  Screen().MessageText = LocalizeString("{{AnswerShown}}");
  // The next question is the student's to ask.
  SetControlButtons(0);
}

// The base version treats the lesson's list as interval buttons.
void Exercise::SwitchOnAnswers(const std::string& buttons) const { ActivateIntervalButtons(buttons); }

// The given note of a question is always its first note.
int Exercise::ReferenceNote() const { return Question().QuestionNote1; }

std::array<int, 4> Exercise::QuestionNotes() const {
  const QuestionState& q = Question();
  return {q.QuestionNote1, q.QuestionNote2, q.QuestionNote3, q.QuestionNote4};
}

int Exercise::KeyNote() const { return Lesson().KeyNote; }

int Exercise::MelodyLength() const { return Lesson().MelodyLength; }

PracticeState::~PracticeState() = default;
// Both states live once in the system context and are shared by every exercise, not owned by one.
PracticeState& Practice() { return sys::Context().Get<PracticeState>(); }
QuestionState& Question() { return sys::Context().Get<QuestionState>(); }

std::string ListeningPrompt(const std::string& prompt) {
  return LocalizeString(SoundTyp::Unheard() ? "{{NoSoundOutput}}" : prompt);
}

Exercise* CurrentExercise() { return Practice().Current.get(); }

Theme CurrentTheme() {
  const Exercise* e = CurrentExercise();
  return e ? e->Reports() : Theme::None;
}

// Entry().Task is a plain pointer to the object the unique_ptr owns, so it is repointed in the
// same step as the owner changes.
void SetCurrentExercise(std::unique_ptr<Exercise> exercise) {
  PracticeState& p = Practice();
  p.Current = std::move(exercise);
  Entry().Task = p.Current.get();
}

void StartExercise(std::unique_ptr<Exercise> exercise) {
  // The new exercise is current before it starts: its lesson and controls ask for it.
  SetCurrentExercise(std::move(exercise));
  CurrentExercise()->Start();
}

void EndExercise() {
  // Task is cleared before the owner frees the exercise, so the entry code never sees a freed
  // object.
  Entry().Task = nullptr;
  Practice().Current.reset();
}

void InstallQueueMessageSink() {
  // Looked up when the message arrives, so that it reaches the exercise current then.
  SetQueueMessageSink([](QueueMessage message) {
    // NextQuestion is dropped while no exercise is current; ControlsOn acts whether or not one is.
    switch (message) {
      case QueueMessage::NextQuestion:
        if (Exercise* e = CurrentExercise()) e->Present(true, 0);
        break;
      case QueueMessage::ControlsOn: SetControlButtons(0); break;
      case QueueMessage::None: break;
    }
  });
}

}  // namespace zelvio

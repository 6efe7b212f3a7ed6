// SPDX-License-Identifier: GPL-3.0-or-later
// Stand-ins for the current exercise: the real exercise of a theme, whose
// questions, answers and checks are logged instead of done, so that a test
// of the shared controls sees what they ask of the exercise.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "entry/entry_state.h"
#include "exercises/chord_exercise.h"
#include "exercises/exercise.h"
#include "exercises/interval_exercise.h"
#include "exercises/melody_exercise.h"

namespace zelvio::testing {

class RecordingExercise final : public Exercise {
 public:
  using Log = std::function<void(const std::string&)>;
  RecordingExercise(Theme theme, Log log) : log_(std::move(log)) {
    switch (theme) {
      case Theme::Chords: real_ = MakeChordExercise(); break;
      case Theme::Melody: real_ = MakeMelodyExercise(); break;
      default: real_ = MakeIntervalExercise(); break;
    }
  }
  // Makes one the current exercise of a theme (Theme::None: none).
  static void Install(Theme theme, Log log) {
    if (theme == Theme::None)
      EndExercise();
    else
      SetCurrentExercise(std::make_unique<RecordingExercise>(theme, std::move(log)));
  }

  Theme Reports() const override { return real_->Reports(); }
  EntryKind Kind() const override { return real_->Kind(); }
  void Present(bool newQuestion, int delay) override {
    const std::string neu = newQuestion ? "1" : "0";
    switch (Reports()) {
      case Theme::Intervals: log_("PresentInterval " + neu + "," + std::to_string(delay)); break;
      case Theme::Chords: log_("PresentChord " + neu + "," + std::to_string(delay)); break;
      default: log_("PresentMelody " + neu); break;
    }
  }
  void AnswerButton(int id, bool answering) override {
    log_((Reports() == Theme::Chords ? "ChordButtonClick " : "IntervalButtonClick ") + std::to_string(id) +
         (answering ? "" : " (hear)"));
  }
  std::vector<int> RightAnswer() const override { return real_->RightAnswer(); }
  std::string AskedItem() const override { return real_->AskedItem(); }
  void PlayRightAnswer() const override {
    log_("PlayRightAnswer");
    real_->PlayRightAnswer();
  }
  void CheckEntry() override {
    switch (Reports()) {
      case Theme::Intervals: log_("CheckIntervalEntry " + std::to_string(Entry().Marks[1])); break;
      case Theme::Chords: log_("CheckChordEntry"); break;
      default: log_("CheckMelodyEntry"); break;
    }
  }
  // The scale run and the chord steps are played for real; the melody's
  // comparison is logged.
  void Help() override {
    if (Reports() == Theme::Melody)
      log_("CompareMelody");
    else
      real_->Help();
  }
  void SwitchOnAnswers(const std::string& buttons) const override { real_->SwitchOnAnswers(buttons); }
  bool AnswersWithButtons() const override { return real_->AnswersWithButtons(); }
  std::string StepDirection(bool advance) override { return real_->StepDirection(advance); }
  StartParts Parts() const override { return real_->Parts(); }
  bool LoadFirstLesson() override { return real_->LoadFirstLesson(); }

 private:
  std::unique_ptr<Exercise> real_;
  Log log_;
};

}  // namespace zelvio::testing

namespace zelvio::testing {

// Makes the real exercise of a theme (0-3) the current one without starting
// it, as a test that sets up the rest by hand needs; 0 (or any other
// number) leaves no exercise current.
inline void SetTheme(int theme) {
  switch (theme) {
    case 1: SetCurrentExercise(MakeIntervalExercise()); break;
    case 2: SetCurrentExercise(MakeChordExercise()); break;
    case 3: SetCurrentExercise(MakeMelodyExercise()); break;
    default: EndExercise(); break;
  }
}

}  // namespace zelvio::testing

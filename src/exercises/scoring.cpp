#include "exercises/scoring.h"

#include "config/localisation.h"
#include "config/shared_state.h"
#include "exercises/answer_buttons.h"
#include "exercises/exercise_hooks.h"
#include "platform/system/system.h"
#include "sound/playback_queue.h"
#include "sound/players.h"

namespace zelvio {
namespace {

constexpr int kWrongAnswerCost = 5;
constexpr int kSmileyMs = 3000;
constexpr int kPracticeMs = 306000;

void SetAktiv(int id, int aktiv) {
  if (ButtonTyp* b = ButtonTyp::FindeId(id)) b->Aktiv = aktiv;
}

bool Enabled(int id) {
  const ButtonTyp* b = ButtonTyp::FindeId(id);
  return b && b->Aktiv == 1;
}

void SetCaption(int id, const std::string& text) {
  if (ButtonTyp* b = ButtonTyp::FindeId(id)) b->Text = text;
}

int StateOf(int id) {
  const ButtonTyp* b = ButtonTyp::FindeId(id);
  return b ? b->State : 0;
}

void SetState(int id, int state) {
  if (ButtonTyp* b = ButtonTyp::FindeId(id)) b->State = state;
}

void ActivateAnswerButtons() {
  const int theme = Shell().Theme;
  if (theme == 1 || theme == 3) ActivateIntervalButtons(Lesson().LessonButtons);
  if (theme == 2) ActivateChordButtons(Lesson().LessonButtons);
}

void HelpButton(int theme) {
  const QuestionState& q = Question();
  switch (theme) {
    case 1: PlayScaleRun(q.QuestionNote1, q.QuestionNote2); break;
    case 2:
      PlayChordSteps(q.QuestionNote1, q.QuestionNote2, q.QuestionNote3, q.QuestionNote4, 100);
      SetControlButtons(1);
      break;
    case 3:
      if (Exercises().CompareMelody) Exercises().CompareMelody();
      break;
    default: break;
  }
}

void RepeatButton(int theme) {
  const ExerciseHooks& h = Exercises();
  if (theme == 1 && h.PresentInterval) h.PresentInterval(0, 0);
  if (theme == 2 && h.PresentChord) h.PresentChord(0, 0);
  if (theme == 3 && h.PresentMelody) h.PresentMelody(0);
}

}  // namespace

ScoringState& Scoring() {
  static ScoringState state;
  return state;
}

void ResetScoringState() { Scoring() = ScoringState{}; }

std::string DirectionLabel(int direction) {
  static const char* const kTokens[5] = {"{{Upwards}}", "{{Downwards}}", "{{Simultan- iously}}", "{{Up-and Downwards}}",
                                         "{{Random}}"};
  if (direction < 0 || direction > 4) return "";
  return LocalizeString(kTokens[direction]);
}

void SetControlButtons(int mode) {
  if (mode == 0) {
    for (int id : {kDirectionButton, kNextButton, kHelpButton, kRepeatButton}) SetAktiv(id, 1);
  } else if (mode == 1) {
    for (int id : {kNextButton, kHelpButton, kRepeatButton}) SetAktiv(id, 0);
  }
}

void ScoreAnswer(int right, int delay) {
  ShellState& s = Shell();
  s.SmileyUntil = sys::Millis() + kSmileyMs;
  if (right != 1) {
    s.PendingCredits -= kWrongAnswerCost;
    s.SmileyState = 2;
    s.MessageText = LocalizeString("{{Phrase20}}");
    s.WrongCount += 1;
  } else if (s.QuestionValue > 0) {
    ScheduleMessage(3, delay);
    SetControlButtons(1);
    s.SmileyState = 1;
    s.MessageText = LocalizeString("{{Phrase19}}");
    s.PendingCredits += s.QuestionValue;
    s.RightCount += 1;
    s.QuestionValue = 0;
  }
  // A right answer after payment only shows the smiley again.
}

void ResetStatistics() {
  ShellState& s = Shell();
  s.PracticeEnd = sys::Millis() + kPracticeMs;
  s.Credits = 0;
  s.RightCount = 0;
  s.WrongCount = 0;
}

void ToggleAdjustMode() {
  ShellState& s = Shell();
  s.AdjustMode = (StateOf(kAdjustButton) + 1) % 2;
  SetState(kAdjustButton, s.AdjustMode);
  if (s.AdjustMode == 0) {
    s.MessageText = LocalizeString("{{Phrase2}} '{{next}}'!");
    SetControlButtons(0);
    SetDisplay(1, 1, 1, 1, 1);
    // Melodies are answered on the staff or the instrument.
    if (s.Theme == 3) SetDisplay(1, 0, 1, 1, 1);
  } else {
    s.MessageText = s.LessonHint;
    SetControlButtons(1);
    // The answer buttons now choose which answers are allowed.
    SetDisplay(1, 1, 1, 0, 0);
  }
  SetCaption(kAdjustButton, LocalizeString("{{Practice/ Adjust}}"));
  SetCaption(kNextButton, LocalizeString("{{Next}}"));
  SetCaption(kHelpButton, LocalizeString("{{Help}}"));
  SetCaption(kRepeatButton, LocalizeString("{{Repeat}}"));
  ResetStatistics();
  ActivateAnswerButtons();
}

void CycleDirection(int mode) {
  const int theme = Shell().Theme;
  LessonState& lesson = Lesson();
  std::string label;
  if (theme == 1 || theme == 2) {
    if (mode == -1) lesson.PlayDirection = (StateOf(kDirectionButton) + 1) % 5;
    SetState(kDirectionButton, lesson.PlayDirection);
    label = DirectionLabel(lesson.PlayDirection);
  } else if (theme == 3) {
    if (mode == -1) lesson.MelodyLength = ((lesson.MelodyLength - 2) % 5) + 3;
    label = LocalizeString(std::to_string(lesson.MelodyLength) + " {{Notes}}");
  } else {
    return;  // no theme: nothing to label
  }
  if (mode == -1) NextQuestion();
  SetCaption(kDirectionButton, label);
}

void NextQuestion() {
  const ExerciseHooks& h = Exercises();
  // Until the question's message 5 comes back from the playback queue; a
  // theme that finds no question gives the buttons back at once.
  SetControlButtons(1);
  switch (Shell().Theme) {
    case 1:
      if (h.PresentInterval) h.PresentInterval(1, 100);
      break;
    case 2:
      if (h.PresentChord) h.PresentChord(1, 100);
      break;
    case 3:
      if (h.PresentMelody) h.PresentMelody(1);
      break;
    default: break;
  }
}

void NoQuestionPossible() {
  ShellState& s = Shell();
  s.MessageText = LocalizeString("{{LessonNotPlayable}}");
  // The student fixes it with the adjust mode or the direction, then "Next".
  if (s.AdjustMode == 0) SetControlButtons(0);
}

void ThemeClickHandler() {
  ShellState& s = Shell();
  if (s.MouseLeft + s.MouseRight <= 0 || s.ClickState != 1) return;
  s.ClickState = 2;  // the click is taken, whatever follows
  const int theme = s.Theme;
  const int id = ButtonTyp::CheckAllButtons();
  if (id >= 1 && id <= 29) {
    if (s.AnswerButtonsOn == 0) return;
    const ExerciseHooks& h = Exercises();
    if (theme == 2) {
      if (h.ChordButtonClick) h.ChordButtonClick(id);
    } else if (h.IntervalButtonClick) {
      h.IntervalButtonClick(id);
    }
    return;
  }
  switch (id) {
    case kAdjustButton:
      SoundTyp::ResetListe();
      ToggleAdjustMode();
      break;
    case kDirectionButton:
      SoundTyp::ResetListe();
      CycleDirection(-1);
      break;
    case kNextButton:
      if (Enabled(kNextButton)) NextQuestion();
      break;
    case kHelpButton:
      if (Enabled(kHelpButton)) HelpButton(theme);
      break;
    case kRepeatButton:
      if (Enabled(kRepeatButton)) RepeatButton(theme);
      break;
    default: break;
  }
}

void SmileyClick() {
  ShellState& s = Shell();
  ScoringState& state = Scoring();
  if (s.MouseLeft == 0) {
    state.SmileyLatch = 0;
    return;
  }
  if (state.SmileyLatch == 1) return;
  state.SmileyLatch = 1;
  const auto& face = Resources().Smileys[1];
  const int w = face ? face->Width() : 0;
  const int h = face ? face->Height() : 0;
  const int left = s.PanelX + 20;
  if (s.MouseX < left || s.MouseX > left + w || s.MouseY < 140 || s.MouseY > 140 + h) return;
  const ExerciseHooks& hooks = Exercises();
  switch (s.Theme) {
    case 1:
      if (hooks.CheckIntervalEntry) hooks.CheckIntervalEntry(Entry().Marks[1]);
      break;
    case 2:
      if (hooks.CheckChordEntry) hooks.CheckChordEntry();
      break;
    case 3:
      if (hooks.CheckMelodyEntry) hooks.CheckMelodyEntry();
      break;
    default: break;
  }
}

void InstallSoundMessageRouting() {
  SoundMessageHooks routes;
  // Looked up when the message arrives, so exercises set up later are reached.
  routes.PresentInterval = [](int neu, int delay) {
    if (Exercises().PresentInterval) Exercises().PresentInterval(neu, delay);
  };
  routes.PresentChord = [](int neu, int delay) {
    if (Exercises().PresentChord) Exercises().PresentChord(neu, delay);
  };
  routes.PresentMelody = [](int neu) {
    if (Exercises().PresentMelody) Exercises().PresentMelody(neu);
  };
  routes.SetControlButtons = [](int mode) { SetControlButtons(mode); };
  SetSoundMessageHooks(std::move(routes));
}

}  // namespace zelvio

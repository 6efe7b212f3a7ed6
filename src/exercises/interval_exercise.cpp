#include "exercises/interval_exercise.h"

#include <algorithm>
#include <string>

#include "config/localisation.h"
#include "config/shared_state.h"
#include "exercises/answer_buttons.h"
#include "exercises/lists.h"
#include "exercises/scoring.h"
#include "exercises/staff.h"
#include "exercises/task_generation.h"
#include "instruments/piano_keyboard.h"
#include "lessons/lesson_file.h"
#include "platform/system/system.h"
#include "sound/playback_queue.h"
#include "sound/players.h"

namespace zelvio {
namespace {

constexpr int kTonOffset = 36;
constexpr int kRightAnswerDelayMs = 2000;
constexpr int kProbabilityCap = 99;
constexpr int kRareBelow = 40;

// "00" + n, last two characters: how solutions spell an interval.
std::string TwoDigits(int value) {
  const std::string s = "00" + std::to_string(value);
  return s.substr(s.size() - 2);
}

bool IsActive(int id) {
  const ButtonTyp* b = ButtonTyp::FindeId(id);
  return b && b->Aktiv == 1;
}

// The semitones a solution text names at a character position ("03|04").
int IntervalAt(const std::string& loesung, size_t pos) {
  return pos < loesung.size() ? ReadInteger(std::string_view(loesung).substr(pos, 2)) : 0;
}

// Tokens defined at run time belong to the language being shown.
int ShownLanguage() {
  const int current = Localisation().Current;
  return current >= 0 ? current : LanguageIndex();
}

}  // namespace

IntervalExerciseState& IntervalExercise() {
  static IntervalExerciseState state;
  return state;
}

void ResetIntervalExercise() { IntervalExercise() = IntervalExerciseState{}; }

std::string ProbabilityMessage(int p, const std::string& refused, const std::string& rare, const std::string& rareGlue,
                               const std::string& added) {
  if (p < 1) return LocalizeString(refused);
  if (p < kRareBelow) return LocalizeString(rare) + rareGlue + "(<" + std::to_string(p) + "%)";
  return LocalizeString(added);
}

void StartIntervalTheme() {
  ShellState& s = Shell();
  s.MessageText = LocalizeString("{{Phrase2}}");
  s.LessonHint = LocalizeString("{{Phrase11}}");
  LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
  if (ButtonTyp* b = ButtonTyp::FindeId(kAdjustButton)) b->State = 1;
  s.Theme = 1;
  // Button 30 said "adjusting", so this always starts practising.
  ToggleAdjustMode();
  LoadIntervalLesson(1);
  ScheduleMessage(3, 300);
  Noten::ChangeWindow(450, 280, 230, 200);
  ResetStatistics();
}

void PresentInterval(int neu, int delay) {
  ShellState& s = Shell();
  QuestionState& q = Question();
  EntryState& e = Entry();
  if (neu == 1) {
    // A lesson that admits no interval asks nothing.
    if (!NewIntervalQuestion()) {
      NoQuestionPossible();
      return;
    }
    const GeneratorState& g = Generator();
    q.QuestionNote1 = g.NewNote1;
    q.QuestionNote2 = g.NewNote2;
    IntervalExercise().QuestionInterval = g.PickedValue;
    KlavierTyp::DeMarkAll();
    KlavierTyp::AddMark(q.QuestionNote1, 1);
    KlavierTyp::AddMark(q.QuestionNote1, 0);
    e.MarkLimit = 1;
    Noten::ResetAll(2, Noten::ChromaVonMidi(q.QuestionNote1), 4);
    ScheduleMessage(5, 500);
  }
  e.CurrentNote = 1;  // the second note is the one to write
  if (s.ListeningMode == 1) {
    s.MessageText = LocalizeString("{{Phrase12}}");
    PlayInterval(delay, 0);
    return;
  }
  const int language = ShownLanguage();
  DefineToken(language, "AKTCHORD", ButtonTyp::FindeNameZuIntervall(IntervalExercise().QuestionInterval));
  DefineToken(language, "AKTRICHT", LocalizeString(q.QuestionDirection == 1 ? " {{downwards}}" : " {{upwards}}"));
  s.MessageText = LocalizeString("{{Phrase13}}");
}

void IntervalClickHandler() {
  // The common routing of the exercise controls; answer buttons come back
  // through the hooks to IntervalButtonClick.
  ThemeClickHandler();
}

int ResolveIntervalAnswer(const ButtonTyp& button) {
  const std::string& l = button.Loesung;
  const int asked = IntervalExercise().QuestionInterval;
  if (l.find(TwoDigits(asked)) != std::string::npos) return asked;
  const std::string padded = "00" + l;
  int v = ReadInteger(padded.substr(padded.size() - 2));
  const auto& mask = Lesson().AllowedMask;
  if (l.size() > 2 && (v < 0 || v >= static_cast<int>(mask.size()) || mask[static_cast<size_t>(v)] == 0))
    v = ReadInteger(l.substr(0, 2));
  return v;
}

void IntervalButtonClick(int id) {
  ShellState& s = Shell();
  if (s.AnswerButtonsOn == 0) return;
  ButtonTyp* button = ButtonTyp::FindeId(id);
  if (!button) return;
  if (s.AdjustMode == 1) {
    ToggleIntervalButton(*button);
    return;
  }
  const int a = ResolveIntervalAnswer(*button);
  Noten::AllErrorChecksOff();
  const QuestionState& q = Question();
  const int answerNote = q.QuestionDirection == 1 ? q.QuestionNote1 - a : q.QuestionNote1 + a;
  const int right = a == IntervalExercise().QuestionInterval ? 1 : 0;

  // The student hears the interval they chose.
  const std::int64_t now = sys::Millis();
  SoundTyp::AddSound(now, q.QuestionNote1 + kTonOffset, 1, 80, 500, 0, nullptr, 1.0f);
  SoundTyp::AddSound(now + q.NoteGap, answerNote + kTonOffset, 1, 80, 500, 0, nullptr, 1.0f);

  KlavierTyp::DeMarkAll();
  KlavierTyp::AddMark(q.QuestionNote1, 1);
  KlavierTyp::AddMark(answerNote, 0);
  KlavierTyp::MarkedPianoMidiToNoten();

  if (s.MouseLeft == 1 && s.Theme == 1) {
    ScoreAnswer(right, kRightAnswerDelayMs);
    if (right == 0) Noten::ErrorCheckAn(2);
  } else {
    // Only a preview, which costs a credit.
    s.PendingCredits -= 1;
  }
}

void CheckIntervalEntry(int note) {
  const int right = note == Question().QuestionNote2 ? 1 : 0;
  if (right == 1)
    PlayInterval(0, 0);
  else
    Noten::ErrorCheckAn(2);
  ScoreAnswer(right, kRightAnswerDelayMs);
}

int IntervalProbability(int k) {
  const LessonState& lesson = Lesson();
  const auto& row2 = lesson.ScaleTable[2];
  const auto& row3 = lesson.ScaleTable[3];
  double total = 0, mine = 0, most = 0;
  for (int i = 0; i <= 12; ++i) {
    const bool allowed = lesson.AllowedMask[static_cast<size_t>(i)] == 1;
    if (!allowed && i != k) continue;
    int count = 0;
    for (int n = 0; n < 12; ++n)
      if (row2[static_cast<size_t>(n)] == 1 && row3[static_cast<size_t>((n + i) % 12)] == 1) ++count;
    if (i == k) mine = count;
    most = std::max<double>(most, count);
    // The mask still holds the state before the click: an allowed k is being switched off.
    if (!(i == k && allowed)) total += count;
  }
  Shell().Possibilities = static_cast<int>(total);
  if (most == 0) return 0;
  return static_cast<int>(mine / most * 100);
}

void ToggleIntervalButton(ButtonTyp& button) {
  ShellState& s = Shell();
  button.Aktiv = button.Aktiv == 1 ? 0 : 1;
  int p = IntervalProbability(ReadInteger(button.Loesung));
  if (IsMultiButton(button.Id)) p += IntervalProbability(IntervalAt(button.Loesung, 3));
  p = std::min(p, kProbabilityCap);
  s.Probability = p;
  if (button.Aktiv == 1) {
    if (p < 1) button.Aktiv = 0;
    s.MessageText = ProbabilityMessage(p, "{{Phrase14}}", "{{Phrase15}}", "", "{{Phrase16}}");
  }
  for (const MultiButton& m : kMultiButtons) CheckMultiButton(m.id);
  Lesson().LessonButtons = ButtonTyp::AktiveAlsListe();
  SetAllowedIntervals(ButtonTyp::LoesungenAlsListe());
}

void CheckMultiButton(int m) {
  ButtonTyp* button = ButtonTyp::FindeId(m);
  if (!button || button->Aktiv != 1) return;
  ShellState& s = Shell();
  if (s.Theme == 1) {
    if (!IsActive(m - 1) && !IsActive(m - 2)) {
      button->Aktiv = 0;
      s.MessageText = LocalizeString("{{Phrase17}}");
    }
  } else if (s.Theme == 3) {
    // A melody step is one interval; a pair of them says nothing here.
    button->Aktiv = 0;
    s.MessageText = LocalizeString("{{Phrase18}}");
  }
}

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercises/interval_exercise.h"

#include <memory>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "config/lists.h"
#include "config/localisation.h"
#include "entry/entry_state.h"
#include "entry/piano_keyboard.h"
#include "entry/staff.h"
#include "exercises/exercise.h"
#include "exercises/lesson_loading.h"
#include "exercises/players.h"
#include "exercises/practice_state.h"
#include "exercises/scoring.h"
#include "exercises/task_generation.h"
#include "lessons/lesson_state.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/answer_buttons.h"
#include "screen/screen_state.h"
#include "sound/playback_queue.h"

namespace zelvio {
namespace {

// The delay ScoreAnswer is given with each judged interval answer.
constexpr int kRightAnswerDelayMs = 2000;
// Keeps the summed percent of a multi-button, two intervals added, below 100.
constexpr int kProbabilityCap = 99;
constexpr int kRareBelow = 40;

// "00" + n, last two characters: how solutions spell an interval.
std::string TwoDigits(int value) {
  // For example, 7 gives "007" and then "07"; 12 gives "0012" and then "12".
  const std::string s = "00" + std::to_string(value);
  return s.substr(s.size() - 2);
}

bool IsActive(int id) {
  const ButtonTyp* b = ButtonTyp::FindeId(id);
  return b && b->Aktiv == 1;
}

// The semitones a solution text names at a character position ("03|04").
int IntervalAt(const std::string& loesung, size_t pos) {
  // A position past the end, as in a single-interval solution such as "03", reads as 0; position 3
  // of "03|04" reads 4.
  return pos < loesung.size() ? ReadInteger(std::string_view(loesung).substr(pos, 2)) : 0;
}

// Tokens defined at run time belong to the language being shown.
int ShownLanguage() {
  // A negative Current means no language is set there, so the configured one is used.
  const int current = Localisation().Current;
  return current >= 0 ? current : LanguageIndex();
}

}  // namespace

IntervalExerciseState& IntervalExercise() { return sys::Context().Get<IntervalExerciseState>(); }

// For example, p = 25 with an empty rareGlue gives the rare text followed by "(<25%)"; p = 0 gives
// the refused text.
std::string ProbabilityMessage(int p, const std::string& refused, const std::string& rare, const std::string& rareGlue,
                               const std::string& added) {
  if (p < 1) return LocalizeString(refused);
  if (p < kRareBelow) return LocalizeString(rare) + rareGlue + "(<" + std::to_string(p) + "%)";
  return LocalizeString(added);
}

namespace {

// A thin adapter: each override forwards to the free functions below, which the melody theme's
// buttons also use.
class Intervals final : public Exercise {
 public:
  Theme Reports() const override { return Theme::Intervals; }
  EntryKind Kind() const override { return EntryKind::Interval; }
  void Present(bool newQuestion, int delay) override { PresentInterval(newQuestion ? 1 : 0, delay); }
  void AnswerButton(int id, bool answering) override { IntervalButtonClick(id, answering); }
  void CheckEntry() override { CheckIntervalEntry(Entry().Marks[1]); }
  std::vector<int> RightAnswer() const override { return {Question().QuestionNote1, Question().QuestionNote2}; }
  void PlayRightAnswer() const override { PlayInterval(0, QueueMessage::None); }
  std::string AskedItem() const override { return std::to_string(IntervalExercise().QuestionInterval); }
  void Help() override { PlayScaleRun(Question().QuestionNote1, Question().QuestionNote2); }

  StartParts Parts() const override {
    return {"{{Phrase2}}", "{{Phrase11}}", kIntervalButtonSection, kIntervalSolutionSection, 230};
  }
  bool LoadFirstLesson() override { return LoadIntervalLesson(1); }
};

}  // namespace

std::unique_ptr<Exercise> MakeIntervalExercise() { return std::make_unique<Intervals>(); }

void StartIntervalTheme() { StartExercise(MakeIntervalExercise()); }

void PresentInterval(int neu, int delay) {
  QuestionState& q = Question();
  EntryState& e = Entry();
  // Only a new question draws notes; a repeat replays or re-prompts the stored ones.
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
    // The generator's notes and picked interval are copied into the question before it begins, so
    // everything after reads the question state.
    BeginQuestion();
    KlavierTyp::DeMarkAll();
    KlavierTyp::AddMark(q.QuestionNote1, 1);
    KlavierTyp::AddMark(q.QuestionNote1, 0);
    e.MarkLimit = 1;
    Noten::ResetAll(2, Noten::ChromaVonMidi(q.QuestionNote1), 4);
    // The controls come on half a second later, through the queue sink's ControlsOn.
    ScheduleMessage(QueueMessage::ControlsOn, 500);
  }
  e.CurrentNote = 1;  // the second note is the one to write
  // Listening plays the interval and asks for its name; dictation instead names it and waits for
  // an entry.
  if (Practice().ListeningMode == 1) {
    Screen().MessageText = ListeningPrompt("{{Phrase12}}");
    PlayInterval(delay, QueueMessage::None);
    return;
  }
  const int language = ShownLanguage();
  // The tokens are set for the language being shown, so Phrase13 can name the interval and the
  // direction (QuestionDirection 1 is downwards).
  DefineToken(language, "AKTCHORD", ButtonTyp::FindeNameZuIntervall(IntervalExercise().QuestionInterval));
  DefineToken(language, "AKTRICHT", LocalizeString(q.QuestionDirection == 1 ? " {{downwards}}" : " {{upwards}}"));
  Screen().MessageText = LocalizeString("{{Phrase13}}");
}

// For example, with solution "03|04": asked 4 finds "04" and gives 4; asked 7 takes the last two
// characters, 4, and falls back to the first two, 3, when 4 is not allowed. A two-character
// solution never falls back.
int ResolveIntervalAnswer(const ButtonTyp& button) {
  const std::string& l = button.Loesung;
  const int asked = IntervalExercise().QuestionInterval;
  if (l.find(TwoDigits(asked)) != std::string::npos) return asked;
  const std::string padded = "00" + l;
  int v = ReadInteger(padded.substr(padded.size() - 2));
  const auto& mask = Lesson().AllowedMask;
  // A value outside the mask counts as not allowed, so the fallback also covers it.
  if (l.size() > 2 && (v < 0 || v >= static_cast<int>(mask.size()) || mask[static_cast<size_t>(v)] == 0))
    v = ReadInteger(l.substr(0, 2));
  return v;
}

void IntervalButtonClick(int id, bool answering) {
  if (!Display().AnswerButtonsOn) return;
  ButtonTyp* button = ButtonTyp::FindeId(id);
  if (!button) return;
  // In adjust mode the click switches the button instead of answering.
  if (Buttons().AdjustMode == 1) {
    ToggleIntervalButton(*button);
    return;
  }
  const int a = ResolveIntervalAnswer(*button);
  Noten::AllErrorChecksOff();
  const QuestionState& q = Question();
  // For example, given note 60 and a = 4: downwards gives 56, upwards 64.
  const int answerNote = q.QuestionDirection == 1 ? q.QuestionNote1 - a : q.QuestionNote1 + a;
  const int right = a == IntervalExercise().QuestionInterval ? 1 : 0;
  // The resolved interval, not the button, is what the log records.
  Question().Given = std::to_string(a);

  // The student hears the interval they chose.
  const std::int64_t now = sys::Millis();
  SoundTyp::AddSound({.Zeit = now, .Ton = q.QuestionNote1 + kTonOffset, .Volume = 80, .Lang = 500});
  // The chosen note sounds NoteGap ms after the given one, both from the same start time.
  SoundTyp::AddSound({.Zeit = now + q.NoteGap, .Ton = answerNote + kTonOffset, .Volume = 80, .Lang = 500});

  KlavierTyp::DeMarkAll();
  KlavierTyp::AddMark(q.QuestionNote1, 1);
  KlavierTyp::AddMark(answerNote, 0);
  // The keyboard marks are copied to the staff, so both show the chosen interval.
  KlavierTyp::MarkedPianoMidiToNoten();

  // Only a left click or key in the interval theme is judged; a right click, or a click in the
  // melody theme, which shares these buttons, only plays and shows the interval.
  if (answering && CurrentTheme() == Theme::Intervals) {
    ScoreAnswer(right, kRightAnswerDelayMs);
    if (right == 0) Noten::ErrorCheckAn(2);
  } else {
    // Only a preview, which costs a credit.
    Practice().PendingCredits -= 1;
  }
}

void CheckIntervalEntry(int note) {
  // right starts as 1 only when the entered note is exactly the second question note, before
  // SungInTune passes on it.
  const int right = SungInTune(note == Question().QuestionNote2 ? 1 : 0);
  // What the student wrote or played, as an interval from the given note.
  Question().Given = note > 0 ? std::to_string(std::abs(note - Question().QuestionNote1)) : std::string();
  if (right == 1)
    PlayInterval(0, QueueMessage::None);
  else
    Noten::ErrorCheckAn(2);
  ScoreAnswer(right, kRightAnswerDelayMs);
}

// For each interval i (0 to 12), counts the roots n marked in scale row 2 whose note n + i, taken
// modulo 12, is marked in row 3; i = 12 therefore counts the same as i = 0.
int IntervalProbability(int k) {
  const LessonState& lesson = Lesson();
  const auto& row2 = lesson.ScaleTable[2];
  const auto& row3 = lesson.ScaleTable[3];
  double total = 0, mine = 0, most = 0;
  for (int i = 0; i <= 12; ++i) {
    const bool allowed = lesson.AllowedMask[static_cast<size_t>(i)] == 1;
    // k is counted even when not yet allowed, because it may be the interval being switched on.
    if (!allowed && i != k) continue;
    int count = 0;
    for (int n = 0; n < 12; ++n)
      if (row2[static_cast<size_t>(n)] == 1 && row3[static_cast<size_t>((n + i) % 12)] == 1) ++count;
    if (i == k) mine = count;
    most = std::max<double>(most, count);
    // The mask still holds the state before the click: an allowed k is being switched off.
    if (!(i == k && allowed)) total += count;
  }
  // Possibilities is the sum over the intervals that stay allowed after the click.
  Practice().Possibilities = static_cast<int>(total);
  // With no formable interval the percent is 0, which also avoids dividing by zero.
  if (most == 0) return 0;
  // For example, k formable from 3 roots while the most frequent interval has 6 gives 50;
  // fractions are cut off.
  return static_cast<int>(mine / most * 100);
}

void ToggleIntervalButton(ButtonTyp& button) {
  // The flip comes first, but the lesson's mask is rebuilt only at the end, so IntervalProbability
  // still sees the old mask.
  button.Aktiv = button.Aktiv == 1 ? 0 : 1;
  int p = IntervalProbability(ReadInteger(button.Loesung));
  if (IsMultiButton(button.Id)) p += IntervalProbability(IntervalAt(button.Loesung, 3));
  // For example, a multi-button at 30 and 80 sums to 110 and is capped to 99.
  p = std::min(p, kProbabilityCap);
  Practice().Probability = p;
  // Switching on with p below 1 is undone at once; switching off shows no message.
  if (button.Aktiv == 1) {
    if (p < 1) button.Aktiv = 0;
    Screen().MessageText = ProbabilityMessage(p, "{{Phrase14}}", "{{Phrase15}}", "", "{{Phrase16}}");
  }
  // Multi-buttons are rechecked after every toggle, because switching off a neighbour can leave
  // them with nothing to stand on.
  for (const MultiButton& m : kMultiButtons) CheckMultiButton(m.id);
  // The lesson's button list and allowed intervals are rebuilt from whichever buttons are now
  // active.
  Lesson().LessonButtons = ButtonTyp::AktiveAlsListe();
  SetAllowedIntervals(ButtonTyp::LoesungenAlsListe());
}

void CheckMultiButton(int m) {
  ButtonTyp* button = ButtonTyp::FindeId(m);
  if (!button || button->Aktiv != 1) return;
  if (CurrentTheme() == Theme::Intervals) {
    // In the interval theme an active multi-button stays on only while button m - 1 or m - 2 is
    // active.
    if (!IsActive(m - 1) && !IsActive(m - 2)) {
      button->Aktiv = 0;
      Screen().MessageText = LocalizeString("{{Phrase17}}");
    }
  } else if (CurrentTheme() == Theme::Melody) {
    // A melody step is one interval; a pair of them says nothing here.
    button->Aktiv = 0;
    Screen().MessageText = LocalizeString("{{Phrase18}}");
  }
}

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
#include "exercises/chord_exercise.h"

#include <memory>

#include <algorithm>
#include <string>
#include <vector>

#include "config/lists.h"
#include "config/localisation.h"
#include "entry/entry_state.h"
#include "entry/piano_keyboard.h"
#include "entry/staff.h"
#include "exercises/exercise.h"
#include "exercises/interval_exercise.h"
#include "exercises/lesson_loading.h"
#include "exercises/players.h"
#include "exercises/practice_state.h"
#include "exercises/scoring.h"
#include "exercises/task_generation.h"
#include "lessons/lesson_state.h"
#include "screen/answer_buttons.h"
#include "screen/screen_state.h"

namespace zelvio {
namespace {

// The delay in milliseconds handed to ScoreAnswer after a checked chord entry.
constexpr int kRightAnswerDelayMs = 3000;
// ToggleChordButton caps the probability it stores and shows at this, so 100 appears as 99.
constexpr int kProbabilityCap = 99;
// Chord slots 0 to 16; slot s is the button with id s + 1.
constexpr int kChordSlots = 17;

// The language in use when one is chosen (Current >= 0), otherwise LanguageIndex().
int ShownLanguage() {
  const int current = Localisation().Current;
  return current >= 0 ? current : LanguageIndex();
}

// How many roots of Scala2 carry the chord with every note above in Scala3.
int FittingRoots(const std::vector<int>& distances) {
  // A button without two distances is no chord: it fits nowhere.
  if (distances.size() < 2) return 0;
  // A root n counts when scale row 2 has 1 at n and row 3 has 1 at the pitch class of n + d for
  // every distance d; with distances 4, 7 and root 0, row 3 needs 1 at 4 and at 7.
  const LessonState& lesson = Lesson();
  const auto& row2 = lesson.ScaleTable[2];
  const auto& row3 = lesson.ScaleTable[3];
  int count = 0;
  for (int n = 0; n < 12; ++n) {
    if (row2[static_cast<size_t>(n)] != 1) continue;
    const bool fits = std::all_of(distances.begin(), distances.end(),
                                  [&](int d) { return row3[static_cast<size_t>(PitchClass(n + d))] == 1; });
    if (fits) ++count;
  }
  return count;
}

}  // namespace

namespace {

class Chords final : public Exercise {
 public:
  Theme Reports() const override { return Theme::Chords; }
  EntryKind Kind() const override { return EntryKind::Chord; }
  void Present(bool newQuestion, int delay) override { PresentChord(newQuestion ? 1 : 0, delay); }
  void AnswerButton(int id, bool answering) override { ChordButtonClick(id, answering); }
  void CheckEntry() override { CheckChordEntry(); }
  std::vector<int> RightAnswer() const override {
    const QuestionState& q = Question();
    return {q.QuestionNote1, q.QuestionNote2, q.QuestionNote3, q.QuestionNote4};
  }
  // The generator's picked chord slot, the form the log keeps as Asked for chords.
  std::string AskedItem() const override { return std::to_string(Generator().PickedValue); }
  void PlayRightAnswer() const override {
    const QuestionState& q = Question();
    PlayChord(q.QuestionNote1, q.QuestionNote2, q.QuestionNote3, q.QuestionNote4, 0, QueueMessage::None);
  }
  void SwitchOnAnswers(const std::string& buttons) const override { ActivateChordButtons(buttons); }
  void Help() override {
    const QuestionState& q = Question();
    PlayChordSteps(q.QuestionNote1, q.QuestionNote2, q.QuestionNote3, q.QuestionNote4, 100);
    SetControlButtons(1);
  }

  StartParts Parts() const override {
    return {"{{Phrase2}} '{{next}}'!", "{{Phrase5}}", kChordButtonSection, kChordSolutionSection, 330};
  }
  bool LoadFirstLesson() override { return LoadChordLesson(1); }
};

}  // namespace

std::unique_ptr<Exercise> MakeChordExercise() { return std::make_unique<Chords>(); }

void StartChordTheme() { StartExercise(MakeChordExercise()); }

// neu 1 draws a new chord; any other value presents the current question again, replaying or
// renaming it.
void PresentChord(int neu, int delay) {
  QuestionState& q = Question();
  if (neu == 1) {
    // When no chord can be generated, nothing is marked or shown and the previous question notes
    // stay.
    if (!NewChordQuestion()) {
      NoQuestionPossible();
      return;
    }
    const GeneratorState& g = Generator();
    q.QuestionNote1 = g.NewNote1;
    q.QuestionNote2 = g.NewNote2;
    q.QuestionNote3 = g.NewNote3;
    q.QuestionNote4 = g.NewNote4;
    BeginQuestion();
    KlavierTyp::DeMarkAll();
    KlavierTyp::AddMark(q.QuestionNote1, 1);
    Entry().MarkLimit = 3;
    // The root stays; the student moves the other three.
    Noten::ResetAll(4, Noten::ChromaVonMidi(q.QuestionNote1), 2);
    // The controls are switched on through the message queue 500 ms later.
    ScheduleMessage(QueueMessage::ControlsOn, 500);
  }
  // In listening mode the chord is heard rather than named: it plays after delay and the prompt
  // asks for it.
  if (Practice().ListeningMode == 1) {
    Screen().MessageText = ListeningPrompt("{{Phrase6}}");
    PlayChord(q.QuestionNote1, q.QuestionNote2, q.QuestionNote3, q.QuestionNote4, delay, QueueMessage::None);
    return;
  }
  // Otherwise the chord is named on its root in the shown language through the AKTCHORD token and
  // shown with Phrase7.
  DefineToken(ShownLanguage(), "AKTCHORD",
              ChordNameOnRoot(LocalizeString(Noten::GetChromaNotenName(q.QuestionNote1)), Generator().PickedValue));
  Screen().MessageText = LocalizeString("{{Phrase7}}");
}

std::string ChordNameOnRoot(const std::string& root, int s) {
  // Chord symbols join root and type in ways a single separator cannot
  // ("A major", "Am7"), so a language may spell each type out.
  const std::string key = "chn_" + std::to_string(s);  // entries are stored in lower case
  // Slot 3 looks up "chn_3"; when the current language holds it, that entry is localized with
  // AKTTON set to the root.
  const LocalisationState& l = Localisation();
  const bool spelledOut = l.Current >= 0 && l.Languages[static_cast<size_t>(l.Current)] &&
                          l.Languages[static_cast<size_t>(l.Current)]->Entries.count(key) > 0;
  if (spelledOut) {
    DefineToken(ShownLanguage(), "AKTTON", root);
    return LocalizeString("{{" + key + "}}");
  }
  // Without a spelled-out entry the name is the root, a hyphen and the text of button s + 1, or
  // the root and hyphen alone when no such button exists.
  const ButtonTyp* named = ButtonTyp::FindeId(s + 1);
  return root + "-" + (named ? named->Text : "");
}

void ChordButtonClick(int id, bool answering) {
  // Clicks count only while the answer buttons are on; an unknown id is ignored.
  if (!Display().AnswerButtonsOn) return;
  ButtonTyp* button = ButtonTyp::FindeId(id);
  if (!button) return;
  // In adjust mode a click switches the button on or off for the lesson instead of answering.
  if (Buttons().AdjustMode == 1) {
    ToggleChordButton(*button);
    return;
  }
  Noten::AllErrorChecksOff();
  // Loesung holds the distances above the root; with only two the last note is the root's octave:
  // root 60 with 4, 7 gives 64, 67, 72, and with 4, 7, 10 it gives 64, 67, 70.
  const std::vector<int> d = ReadIntList(button->Loesung);
  if (d.size() < 2) return;  // no chord on this button
  const QuestionState& q = Question();
  const int a = q.QuestionNote1 + d[0];
  const int b = q.QuestionNote1 + d[1];
  const int c = d.size() >= 3 ? q.QuestionNote1 + d[2] : q.QuestionNote1 + 12;
  // Entered on the root exactly as if the student had played it.
  KlavierTyp::DeMarkAll();
  KlavierTyp::AddMark(q.QuestionNote1, 1);
  for (int note : {a, b, c}) KlavierTyp::AddMark(note, 0);
  KlavierTyp::MarkedPianoMidiToNoten();
  // Outside an answer or outside the chord theme the click only plays the chord after 100 ms and
  // takes one pending credit.
  if (answering && CurrentTheme() == Theme::Chords) {
    CheckChordEntry();
  } else {
    Practice().PendingCredits -= 1;
    PlayChord(q.QuestionNote1, a, b, c, 100, QueueMessage::None);
  }
}

// Finds the slot whose chord matches the entry as a set of pitch classes above the root, ignoring
// order, octave and doubled notes.
std::string EnteredChordSlot() {
  const EntryState& e = Entry();
  const int root = Question().QuestionNote1;
  // The pitch classes above the root the student entered.
  std::vector<int> entered;
  for (int i = 1; i <= 3; ++i) {
    const int note = e.Entered[static_cast<size_t>(i)];
    // Empty places (0) and notes on the root's pitch class are skipped, so a written-out root
    // octave leaves the set unchanged.
    if (note == 0 || PitchClass(note) == PitchClass(root)) continue;
    const int d = PitchClass(note - root);
    if (std::find(entered.begin(), entered.end(), d) == entered.end()) entered.push_back(d);
  }
  std::sort(entered.begin(), entered.end());
  for (int slot = 0; slot < kChordSlots; ++slot) {
    std::vector<int> chord;
    // Each slot's distances are reduced the same way: 4, 7, 12 become {4, 7} and match 64, 67, 72
    // entered on root 60.
    for (int d : ChordDistances(slot))
      if (PitchClass(d) != 0 && std::find(chord.begin(), chord.end(), PitchClass(d)) == chord.end())
        chord.push_back(PitchClass(d));
    std::sort(chord.begin(), chord.end());
    // The first matching slot wins; a slot without distances never matches, and an empty entry
    // matches nothing, giving "".
    if (!chord.empty() && chord == entered) return std::to_string(slot);
  }
  return "";
}

void CheckChordEntry() {
  // The keyboard marks are moved to the staff first so that Entered holds what was played.
  KlavierTyp::MarkedPianoMidiToNoten();
  const EntryState& e = Entry();
  const QuestionState& q = Question();
  int ok = 1;
  const int expected[3] = {q.QuestionNote2, q.QuestionNote3, q.QuestionNote4};
  // Places 1 and 2 must match the second and third question notes by pitch class; each miss flags
  // the staff note one place higher.
  for (int i = 1; i <= 2; ++i) {
    if (PitchClass(e.Entered[static_cast<size_t>(i)]) != PitchClass(expected[i - 1])) {
      ok = 0;
      Noten::ErrorCheckAn(i + 1);
    }
  }
  if (PitchClass(e.Entered[3]) != PitchClass(q.QuestionNote4)) {
    // A triad may be entered without the root's octave that completes it.
    const bool noFourthMarked = e.Marks[3] == 0;
    // A miss at place 3 is forgiven only when that place has no mark and the fourth question note
    // is exactly the root an octave up.
    if (!noFourthMarked || q.QuestionNote4 != q.QuestionNote1 + 12) {
      ok = 0;
      Noten::ErrorCheckAn(4);
    }
  }
  ok = SungInTune(ok);
  if (ok == 1) PlayChord(q.QuestionNote1, q.QuestionNote2, q.QuestionNote3, q.QuestionNote4, 0, QueueMessage::None);
  // Given is the picked slot when right, otherwise the slot the entry matches or "" when none
  // does; it is set before ScoreAnswer runs.
  Question().Given = ok == 1 ? std::to_string(Generator().PickedValue) : EnteredChordSlot();
  ScoreAnswer(ok, kRightAnswerDelayMs);
}

// Compares s's fitting roots with the best of the slots considered, the allowed ones and s itself,
// truncated: 3 of 4 gives 75, and when none fits any root it gives 0 instead of dividing by zero.
int ChordProbability(int s) {
  const LessonState& lesson = Lesson();
  double total = 0, mine = 0, most = 0;
  for (int c = 0; c < kChordSlots; ++c) {
    const bool allowed = lesson.AllowedMask[static_cast<size_t>(c)] == 1;
    if (!allowed && c != s) continue;
    const int count = FittingRoots(ChordDistances(c));
    if (c == s) mine = count;
    most = std::max<double>(most, count);
    // Sums the allowed slots' fitting roots, leaving s out when it is already allowed and adding
    // it when not; ToggleChordButton calls this before the allowed mask changes, so the sum
    // matches the set after the toggle.
    if (!(c == s && allowed)) total += count;
  }
  Practice().Possibilities = static_cast<int>(total);
  if (most == 0) return 0;
  return static_cast<int>(mine / most * 100);
}

void ToggleChordButton(ButtonTyp& button) {
  button.Aktiv = button.Aktiv == 1 ? 0 : 1;
  // Computed after the flip but before the lesson's allowed chords change; the slot is the button
  // id minus 1.
  const int p = std::min(ChordProbability(button.Id - 1), kProbabilityCap);
  Practice().Probability = p;
  // A button switched off keeps its new state without a message, though Probability is still
  // updated.
  if (button.Aktiv == 1) {
    // Buttons 14-17 carry no chord, so their probability is 0 and they are refused here.
    if (p < 1) button.Aktiv = 0;
    Screen().MessageText = ProbabilityMessage(p, "{{Phrase8}}", "{{Phrase9}}", " ", "{{Phrase10}}");
  }
  LessonState& lesson = Lesson();
  // The lesson's buttons are rebuilt from every active button, so a refused button stays out of
  // the allowed chords.
  lesson.LessonButtons = ButtonTyp::AktiveAlsListe();
  SetAllowedChords(lesson.LessonButtons);
}

}  // namespace zelvio

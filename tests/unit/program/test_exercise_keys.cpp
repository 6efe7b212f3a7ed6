// SPDX-License-Identifier: GPL-3.0-or-later
// The exercise screen's keys and the menus' letters and keys, played through
// the main window's key events with lesson 1 of the shipped lesson files.
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "entry/entry_state.h"
#include "exercises/interval_exercise.h"
#include "exercises/practice_state.h"
#include "exercises/scoring.h"
#include "lessons/lesson_state.h"
#include "screen/screen_state.h"
#include "sound/playback_queue.h"
#include "test_exercise_double.h"
#include "test_exercise_support.h"
#include "windows/statistics_window.h"

namespace zelvio::testing {
namespace {

// Presses the exercise screen's keys through key events sent to the main window and checks what
// the running exercise does in response. Record swaps in a double for the current theme that
// appends each exercise call to log_, so most tests compare logged calls; tests that need scoring
// or real sound skip it. Record has to follow Choose because it installs for whatever theme is
// running. Further cases cover answer keys and their mapping past nine buttons, Return checking
// entered notes before asking anew, keys ignored while another window is shown or no theme runs,
// and menu accelerators and mnemonic letters in every language slot.
class ExerciseKeysTest : public ExerciseTest {
 protected:
  // Every key goes to the main window as a key-down event.
  static void Key(int key) { Send(gui::EventKind::KeyDown, App().MainWindow, key); }
  // Swaps in the logging double of the running theme, as it stands.
  void Record() {
    RecordingExercise::Install(CurrentTheme(), [this](const std::string& s) { log_.push_back(s); });
  }
  std::vector<std::string> log_;
};

TEST_F(ExerciseKeysTest, ReturnSpaceAndHActAsNextRepeatAndHelpOnlyWhileTheyAreEnabled) {
  Choose(MDI::MENU_INTERVALL);
  Record();
  struct Case {
    int key;
    int button;
    const char* logged;
  };
  // Return acts as Next and Space as Repeat. SetControlButtons(0) comes first, so each case starts
  // with its control enabled before it is disabled.
  for (const Case& c : {Case{gui::kKeyReturn, kNextButton, "PresentInterval 1,100"},
                        Case{gui::kKeySpace, kRepeatButton, "PresentInterval 0,0"}}) {
    SCOPED_TRACE(c.logged);
    SetControlButtons(0);
    log_.clear();
    Key(c.key);
    EXPECT_EQ(log_, std::vector<std::string>{c.logged});
    ButtonTyp::FindeId(c.button)->Aktiv = 0;
    log_.clear();
    Key(c.key);
    EXPECT_TRUE(log_.empty()) << "a disabled control does nothing";
  }
  // Help plays the scale run for real: notes are queued.
  SetControlButtons(0);
  // The sound list is cleared so IsBussy reflects only the notes that help queued.
  SoundTyp::ResetListe();
  Key('H');
  EXPECT_TRUE(SoundTyp::IsBussy());
  // Escape stops them.
  Key(gui::kKeyEscape);
  // After Escape, every entry left in the queue has Lang 0.
  for (const auto& e : Playback().SoundQueue) EXPECT_EQ(e->Lang, 0) << "only messages are left";
}

TEST_F(ExerciseKeysTest, DigitsAndLettersPressTheVisibleAnswerButtonsInTheOrderOfTheirIds) {
  Choose(MDI::MENU_INTERVALL);
  // Only buttons 2, 5, 9 and 11 are made visible, so key '1' presses 2, '3' presses 9 and '5'
  // finds no button.
  ActivateIntervalButtons("|2|5|9|11|");
  Record();
  const std::vector<int> visible = VisibleAnswerButtons();
  ASSERT_EQ(visible, (std::vector<int>{2, 5, 9, 11}));
  Key('1');
  Key('3');
  Key('4');
  Key('5');  // past the last visible button
  EXPECT_EQ(log_,
            (std::vector<std::string>{"IntervalButtonClick 2", "IntervalButtonClick 9", "IntervalButtonClick 11"}));
  // Each button carries its key.
  Tick();
  EXPECT_EQ(ButtonTyp::FindeId(2)->KeyHint, "1");
  EXPECT_EQ(ButtonTyp::FindeId(11)->KeyHint, "4");
  // Button 1 is not visible and so carries no key hint.
  EXPECT_EQ(ButtonTyp::FindeId(1)->KeyHint, "");

  // Past nine buttons the keys go on with 0 and the letters.
  struct Case {
    int n;
    int key;
  };
  // Indexes 0 to 8 map to '1' to '9' and index 9 to '0'. Letters follow from 'Q', so index 10 is
  // 'Q' and 16 is 'I'. Each pair is checked both ways.
  for (const Case& c : {Case{0, '1'}, Case{8, '9'}, Case{9, '0'}, Case{10, 'Q'}, Case{16, 'I'}}) {
    EXPECT_EQ(AnswerKey(c.n), c.key) << c.n;
    EXPECT_EQ(AnswerKeyIndex(c.key), c.n) << c.n;
  }
  for (int key : {'A', 'H', 'Y', 'Z'}) EXPECT_EQ(AnswerKeyIndex(key), -1) << "the controls' keys, and Y and Z";
}

TEST_F(ExerciseKeysTest, AKeyAnswersAsALeftClickAndScores) {
  Choose(MDI::MENU_INTERVALL);
  const std::vector<int> visible = VisibleAnswerButtons();
  int rightIndex = -1;
  // Finds the position of the visible button whose interval is the one asked; that position's key
  // must score as a left click.
  for (size_t i = 0; i < visible.size(); ++i)
    if (ResolveIntervalAnswer(*ButtonTyp::FindeId(visible[i])) == IntervalExercise().QuestionInterval)
      rightIndex = static_cast<int>(i);
  ASSERT_GE(rightIndex, 0);
  Key(AnswerKey(rightIndex));
  EXPECT_EQ(Practice().RightCount, 1);
  EXPECT_EQ(Practice().SmileyState, 1);
}

TEST_F(ExerciseKeysTest, ReturnChecksEnteredNotesFirstAndOtherwiseAsksTheNextQuestion) {
  Choose(MDI::MENU_WIS_INTERVALL);
  Record();
  SetControlButtons(0);
  PlayKey(Question().QuestionNote1 + 3);
  ASSERT_TRUE(Entry().EntryPending);
  // With notes pending, Return checks them and clears EntryPending instead of asking the next
  // question.
  Key(gui::kKeyReturn);
  ASSERT_EQ(log_.size(), 1u);
  // rfind from position 0 tests only that the entry starts with the check call's name.
  EXPECT_EQ(log_[0].rfind("CheckIntervalEntry", 0), 0u) << log_[0];
  EXPECT_FALSE(Entry().EntryPending);
  log_.clear();
  Key(gui::kKeyReturn);
  EXPECT_EQ(log_, std::vector<std::string>{"PresentInterval 1,100"}) << "checked notes are not checked again";

  // A note written on the staff counts as entered too.
  Entry().EntryPending = false;
  // Clicking staff position 1 at a note 4 above the root sets EntryPending again.
  const auto [x, y] = StaffPoint(1, Question().QuestionNote1 + 4);
  Click(x, y);
  EXPECT_TRUE(Entry().EntryPending);
}

TEST_F(ExerciseKeysTest, WhileAnotherWindowIsShownTheMainWindowsKeysDoNothing) {
  Choose(MDI::MENU_INTERVALL);
  Record();
  SetControlButtons(0);
  // With the statistics window open, the main window's Space and '1' produce no calls.
  Menu(MDI::MENU_STATISTICS);
  Key(gui::kKeySpace);
  Key('1');
  EXPECT_TRUE(log_.empty());
  // Escape on that window closes it; the main window's keys act again.
  Send(gui::EventKind::KeyDown, Statistics().Window, gui::kKeyEscape);
  EXPECT_FALSE(gui::Visible(Statistics().Window));
  Key(gui::kKeySpace);
  EXPECT_EQ(log_, std::vector<std::string>{"PresentInterval 0,0"});
}

TEST_F(ExerciseKeysTest, KeysDoNothingWithoutAThemeAndInAdjustModeTheDigitsChooseAnswers) {
  // Without a theme no exercise exists and nothing is queued.
  Key(gui::kKeyReturn);
  Key('1');
  EXPECT_EQ(CurrentExercise(), nullptr);
  EXPECT_TRUE(Playback().SoundQueue.empty());

  Choose(MDI::MENU_INTERVALL);
  ClickButton(kAdjustButton);
  ASSERT_EQ(Buttons().AdjustMode, 1);
  const int first = VisibleAnswerButtons().front();
  const int before = ButtonTyp::FindeId(first)->Aktiv;
  Key('1');
  // In adjust mode '1' toggles the first visible button's Aktiv, as a click does.
  EXPECT_NE(ButtonTyp::FindeId(first)->Aktiv, before) << "the key toggles the answer as a click does";
  Key('A');
  EXPECT_TRUE(Entry().ShownAnswer.empty()) << "no answer to show while adjusting";
}

TEST_F(ExerciseKeysTest, EveryMenuEntryHasItsOwnLetterAndTheCommonOnesAKey) {
  struct Case {
    int menu;
    const char* key;
  };
  for (const Case& c :
       {Case{MDI::MENU_OPEN, "Ctrl+O"}, Case{MDI::MENU_EXIT, "Ctrl+Q"}, Case{MDI::MENU_INTERVALL, "Ctrl+1"},
        Case{MDI::MENU_MELODIE, "Ctrl+5"}, Case{MDI::MENU_PARA, "Ctrl+P"}, Case{MDI::MENU_STATISTICS, "Ctrl+T"},
        Case{MDI::MENU_HELP, "F1"}})
    EXPECT_EQ(gui::Find(App().Menus[static_cast<size_t>(c.menu)])->accelerator, c.key) << c.menu;

  // Within each menu, in the language shown, no two entries share a letter.
  for (int slot : {0, 1, 2}) {
    SCOPED_TRACE(slot);
    MDI::SwitchSprache(slot);
    std::vector<gui::Gadget> parents = {App().MainWindow};
    for (gui::Gadget g : gui::All())
      if (const gui::Record* r = gui::Find(g); r && r->kind == gui::Kind::Menu && !gui::Children(g).empty())
        parents.push_back(g);
    for (gui::Gadget parent : parents) {
      std::vector<std::string> labels;
      for (gui::Gadget g : gui::Children(parent))
        if (const gui::Record* r = gui::Find(g); r && r->kind == gui::Kind::Menu && !r->textTemplate.empty())
          labels.push_back(r->shownText);
      // MenuMnemonics gives the index of each label's letter. Every label must have one, and no
      // two in a menu may share it, case ignored.
      const std::vector<int> letters = gui::MenuMnemonics(labels);
      std::string seen;
      for (size_t i = 0; i < labels.size(); ++i) {
        ASSERT_GE(letters[i], 0) << labels[i];
        const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(labels[i][letters[i]])));
        EXPECT_EQ(seen.find(c), std::string::npos) << labels[i];
        seen += c;
      }
    }
  }
}

}  // namespace
}  // namespace zelvio::testing

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/localisation.h"
#include "entry/entry_state.h"
#include "exercises/exercise.h"
#include "exercises/players.h"
#include "exercises/practice_state.h"
#include "exercises/scoring.h"
#include "lessons/lesson_state.h"
#include "screen/answer_buttons.h"
#include "screen/display.h"
#include "screen/screen_state.h"
#include "test_exercise_double.h"
#include "test_screen_support.h"

namespace zelvio {
namespace {

// Builds on ScreenTest and installs a recording exercise double per theme, so each call the
// program makes into the exercise lands in log_ as a line of text and the tests can compare the
// exact calls made.
class ScoringTest : public testing::ScreenTest {
 protected:
  void SetUp() override { ScreenTest::SetUp(); }
  void Log(const std::string& s) { log_.push_back(s); }
  // A theme running in practice mode, as its start leaves it.
  void Practise(int theme) {
    // The double logs through this fixture, so the tests see the calls of whichever theme was
    // installed last.
    testing::RecordingExercise::Install(static_cast<Theme>(theme), [this](const std::string& s) { Log(s); });
    // Theme 2 takes the chord button and solution sections; every other theme, melodies included,
    // takes the interval ones.
    LoadAnswerCaptions(theme == 2 ? kChordButtonSection : kIntervalButtonSection,
                       theme == 2 ? kChordSolutionSection : kIntervalSolutionSection);
    // With State 1 the toggle below switches from adjusting to practising, as
    // PractiseAndAdjustByTheme shows, so the theme ends up in practice mode.
    ButtonTyp::FindeId(kAdjustButton)->State = 1;
    ToggleAdjustMode();
    // Drops anything the mode switch logged, so each test starts from an empty log.
    log_.clear();
  }
  // Aktiv of each id from kAdjustButton to kRepeatButton, in id order; the expectations show five
  // entries, with the direction button second.
  static std::vector<int> ControlAktiv() {
    std::vector<int> out;
    for (int id = kAdjustButton; id <= kRepeatButton; ++id) out.push_back(ButtonTyp::FindeId(id)->Aktiv);
    return out;
  }
  // Order: control buttons shown, answer buttons on, instrument shown, staff shown.
  static std::vector<int> Flags() {
    return {Display().ShowButtons, Display().AnswerButtonsOn, Display().ShowInstrument, Display().ShowStaff};
  }
  // Only events that carry a message, as their numbers in queue order; plain notes are skipped.
  static std::vector<int> QueuedMessages() {
    std::vector<int> out;
    for (const auto& e : Playback().SoundQueue)
      if (e->Message != QueueMessage::None) out.push_back(static_cast<int>(e->Message));
    return out;
  }
  // Clicks the button's centre; button 1 is the left mouse button and 2 the right.
  void ClickButton(int id, int button = 1) { Click(CentreX(id), CentreY(id), button); }
  std::vector<std::string> log_;
};

// The one sink start-up installs: "next question" goes to whichever exercise
// is current when it falls due, "controls on" to the control buttons.
TEST_F(ScoringTest, QueueMessagesReachTheCurrentExerciseAndTheControls) {
  // Message 3 is NextQuestion and 5 is ControlsOn, as the later tests show; 1 and 99 check that
  // other numbers reach neither sink.
  struct Case {
    int theme;
    int message;
    const char* call;  // "" = no call of the exercise
  };
  const Case cases[] = {
      {1, 3, "PresentInterval 1,0"},
      {2, 3, "PresentChord 1,0"},
      {3, 3, "PresentMelody 1"},
      {0, 3, ""},
      {1, 5, ""},
      {0, 5, ""},
      {1, 1, ""},
      {3, 99, ""},
  };
  // Each case starts fresh: the theme is installed again and mode 1 leaves Next, Help and Repeat
  // off, so any that come back on were switched on by the message.
  for (const Case& c : cases) {
    Practise(c.theme);
    SetControlButtons(1);
    // Due at once; one millisecond later CheckListe takes it from the queue and hands it to the
    // sink.
    ScheduleMessage(static_cast<QueueMessage>(c.message), 0);
    clock_.Advance(1);
    SoundTyp::CheckListe();
    // An empty call text stands for an empty log.
    const std::vector<std::string> expected = *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{};
    EXPECT_EQ(log_, expected) << "theme " << c.theme << " message " << c.message;
    // Only ControlsOn turns the last three buttons back on; NextQuestion with theme 0 finds no
    // exercise and calls nothing.
    const int controls = c.message == 5 ? 1 : 0;
    EXPECT_EQ(ControlAktiv(), (std::vector<int>{1, 1, controls, controls, controls}))
        << "theme " << c.theme << " message " << c.message;
  }
  // Every scheduled event has been handled, so the queue is idle.
  EXPECT_EQ(SoundTyp::IsBussy(), 0);
}

TEST_F(ScoringTest, AWrongAnswerAtZeroCreditsStaysAtZero) {
  Practise(1);
  SetDisplay({.buttons = true, .answerButtons = true, .instrument = false, .staff = false});
  Practice().QuestionValue = 10;
  const std::int64_t now = clock_.Millis();
  // The first argument 0 marks the answer wrong; with QuestionValue 10 this books -5 pending
  // credits, and no next question is queued.
  ScoreAnswer(0, 2000);
  EXPECT_EQ(Practice().PendingCredits, -5);
  EXPECT_EQ(Practice().WrongCount, 1);
  EXPECT_EQ(Practice().RightCount, 0);
  EXPECT_EQ(Practice().SmileyState, 2);
  EXPECT_EQ(Practice().SmileyUntil, now + 3000);
  EXPECT_EQ(Screen().MessageText, "You are wrong. Try again, or see the right answer with 'Show answer' (A).");
  EXPECT_EQ(Practice().QuestionValue, 10);
  EXPECT_TRUE(QueuedMessages().empty());
  // While the pending -5 drains, Credits never drops below zero at any tick.
  for (int i = 0; i < 40; ++i) {
    Tick();
    ASSERT_EQ(Practice().Credits, 0);
  }
  EXPECT_EQ(Practice().PendingCredits, 0);
  // Wrong attempts do not clear the question's value: a right answer still pays.
  ScoreAnswer(1, 2000);
  EXPECT_EQ(Practice().PendingCredits, 10);
  EXPECT_EQ(Practice().RightCount, 1);
  EXPECT_EQ(Practice().WrongCount, 1);
}

TEST_F(ScoringTest, ARightAnswerPaysOnceAndAsksTheNextQuestion) {
  Practise(1);
  Practice().QuestionValue = 10;
  Practice().PendingCredits = 3;
  const std::int64_t now = clock_.Millis();
  ScoreAnswer(1, 2000);
  // 3 already pending plus the question's 10 gives 13.
  EXPECT_EQ(Practice().PendingCredits, 13);
  EXPECT_EQ(Practice().RightCount, 1);
  // The value is cleared, so the question can pay only once.
  EXPECT_EQ(Practice().QuestionValue, 0);
  EXPECT_EQ(Practice().SmileyState, 1);
  EXPECT_EQ(Practice().SmileyUntil, now + 3000);
  EXPECT_EQ(Screen().MessageText, "You are right.");
  EXPECT_EQ(ControlAktiv(), (std::vector<int>{1, 1, 0, 0, 0}));
  EXPECT_EQ(QueuedMessages(), std::vector<int>{3});
  EXPECT_EQ(Playback().SoundQueue.back()->Zeit, now + 2000);

  // A second right answer only starts the smiley's three seconds again.
  clock_.Advance(700);
  Screen().MessageText = "changed";
  Practice().SmileyState = 0;
  ScoreAnswer(1, 2000);
  EXPECT_EQ(Practice().SmileyUntil, now + 700 + 3000);
  EXPECT_EQ(Practice().PendingCredits, 13);
  EXPECT_EQ(Practice().RightCount, 1);
  EXPECT_EQ(Screen().MessageText, "changed");
  EXPECT_EQ(Practice().SmileyState, 0);
  EXPECT_EQ(QueuedMessages(), std::vector<int>{3});

  // The queue asks the current theme for a new question when the delay is over.
  for (int i = 0; i < 60 && log_.empty(); ++i) Tick();
  EXPECT_EQ(log_, std::vector<std::string>{"PresentInterval 1,0"});
  EXPECT_GE(clock_.Millis(), now + 2000);
}

TEST_F(ScoringTest, ControlButtonsAndStatistics) {
  Practise(2);
  // Mode 1 keeps adjust and direction on and switches Next, Help and Repeat off.
  SetControlButtons(1);
  EXPECT_EQ(ControlAktiv(), (std::vector<int>{1, 1, 0, 0, 0}));
  // Mode 7 leaves a direction button that was switched off by hand off; mode 0 then turns all five
  // on.
  ButtonTyp::FindeId(kDirectionButton)->Aktiv = 0;
  SetControlButtons(7);
  EXPECT_EQ(ControlAktiv(), (std::vector<int>{1, 0, 0, 0, 0}));
  SetControlButtons(0);
  EXPECT_EQ(ControlAktiv(), (std::vector<int>{1, 1, 1, 1, 1}));
  // Message 5 of the queue switches them on again.
  SetControlButtons(1);
  ScheduleMessage(QueueMessage::ControlsOn, 100);
  // At 50 ms the message is not yet due; after 110 ms in all it has run.
  Tick(50);
  EXPECT_EQ(ButtonTyp::FindeId(kNextButton)->Aktiv, 0);
  Tick(60);
  EXPECT_EQ(ControlAktiv(), (std::vector<int>{1, 1, 1, 1, 1}));

  Practice().Credits = 40, Practice().RightCount = 4, Practice().WrongCount = 2, Practice().PendingCredits = 9;
  // PracticeEnd is set 306000 ms (306 s) from now; credits and both counts go to zero, while
  // pending credits stay for the ticks to pay out.
  ResetStatistics();
  EXPECT_EQ(Practice().PracticeEnd, clock_.Millis() + 306000);
  EXPECT_EQ(Practice().Credits + Practice().RightCount + Practice().WrongCount, 0);
  EXPECT_EQ(Practice().PendingCredits, 9);
}

TEST_F(ScoringTest, PractiseAndAdjustByTheme) {
  struct Case {
    int theme;
    std::vector<int> practiseFlags;
  };
  for (const Case& c : {Case{1, {1, 1, 1, 1}}, Case{2, {1, 1, 1, 1}}, Case{3, {1, 0, 1, 1}}}) {
    SCOPED_TRACE(c.theme);
    // Theme 3 practises with answer buttons hidden, so its expected flags differ only in the
    // second place.
    testing::SetTheme(c.theme);
    Practice().LessonHint = "Hint " + std::to_string(c.theme);
    // The lesson offers answer ids 2, 3 and 4.
    Lesson().LessonButtons = "|2|3|4|";
    ButtonTyp::FindeId(kAdjustButton)->State = 1;
    Practice().Credits = 20;
    Practice().RightCount = 3;
    Practice().WrongCount = 1;
    Practice().PracticeEnd = 123000;
    // The clock moves on so the test can show that PracticeEnd is not reset by the switch.
    clock_.Advance(1000);
    ToggleAdjustMode();
    EXPECT_EQ(Buttons().AdjustMode, 0);
    EXPECT_EQ(ButtonTyp::FindeId(kAdjustButton)->State, 0);
    EXPECT_EQ(Flags(), c.practiseFlags);
    EXPECT_EQ(Screen().MessageText, "Start the exercise with the button 'Next'!");
    EXPECT_EQ(ControlAktiv(), (std::vector<int>{1, 1, 1, 1, 1}));
    // Switching between practising and adjusting keeps the scores and the clock.
    EXPECT_EQ(Practice().Credits, 20);
    EXPECT_EQ(Practice().RightCount, 3);
    EXPECT_EQ(Practice().WrongCount, 1);
    EXPECT_EQ(Practice().PracticeEnd, 123000);
    // Intervals and melodies apply the multi-button rule, chords do not.
    EXPECT_EQ(ActiveAnswerIds(), c.theme == 2 ? (std::vector<int>{2, 3, 4}) : (std::vector<int>{4}));
    EXPECT_EQ(ButtonTyp::FindeId(kAdjustButton)->Text, "Practice/ Adjust");
    EXPECT_EQ(ButtonTyp::FindeId(kNextButton)->Text, "Next");
    EXPECT_EQ(ButtonTyp::FindeId(kHelpButton)->Text, "Help");
    EXPECT_EQ(ButtonTyp::FindeId(kRepeatButton)->Text, "Repeat");

    ToggleAdjustMode();
    EXPECT_EQ(Buttons().AdjustMode, 1);
    EXPECT_EQ(ButtonTyp::FindeId(kAdjustButton)->State, 1);
    // Adjust mode shows the control and answer buttons and hides instrument and staff.
    EXPECT_EQ(Flags(), (std::vector<int>{1, 1, 0, 0}));
    EXPECT_EQ(Screen().MessageText, "Hint " + std::to_string(c.theme));
    EXPECT_EQ(ControlAktiv(), (std::vector<int>{1, 1, 0, 0, 0}));
    EXPECT_EQ(Practice().Credits, 20);
    EXPECT_EQ(ActiveAnswerIds(), (std::vector<int>{2, 3, 4}));
    // In adjust mode all answer buttons are placed.
    EXPECT_GE(ButtonTyp::FindeId(1)->Y, 0);
  }
  // Switching modes never calls into the exercise.
  EXPECT_TRUE(log_.empty());
}

TEST_F(ScoringTest, ButtonThirtyOneCyclesTheDirectionOrTheMelodyLength) {
  Practise(1);
  Lesson().PlayDirection = 0;
  // With step 0 only the label is set from PlayDirection, and no question is asked.
  CycleDirection(0);
  EXPECT_EQ(ButtonTyp::FindeId(kDirectionButton)->Text, "Upwards");
  EXPECT_TRUE(log_.empty());
  const char* labels[] = {"Downwards", "Simul- taneously", "Up-and Downwards", "Random", "Upwards"};
  for (int i = 0; i < 5; ++i) {
    // All controls are turned on before each click; each click moves PlayDirection one step,
    // wrapping from 4 back to 0.
    SetControlButtons(0);
    ClickButton(kDirectionButton);
    EXPECT_EQ(Lesson().PlayDirection, (i + 1) % 5);
    EXPECT_EQ(ButtonTyp::FindeId(kDirectionButton)->State, (i + 1) % 5);
    EXPECT_EQ(ButtonTyp::FindeId(kDirectionButton)->Text, labels[i]);
    // A new question comes at once, with Next, Help and Repeat off until it has played.
    EXPECT_EQ(log_.back(), "PresentInterval 1,100");
    EXPECT_EQ(ControlAktiv(), (std::vector<int>{1, 1, 0, 0, 0}));
  }
  EXPECT_EQ(log_.size(), 5u);

  // For melodies the same button cycles MelodyLength through 3 to 7, and 7 wraps to 3.
  Practise(3);
  Lesson().MelodyLength = 7;
  SetControlButtons(0);
  ClickButton(kDirectionButton);
  EXPECT_EQ(Lesson().MelodyLength, 3);
  EXPECT_EQ(ButtonTyp::FindeId(kDirectionButton)->Text, "3 Notes");
  EXPECT_EQ(log_, std::vector<std::string>{"PresentMelody 1"});
  for (int expected : {4, 5, 6, 7, 3}) {
    // Step -1 also moves one length forward: from 3 it gives 4, 5, 6, 7 and then wraps to 3.
    CycleDirection(-1);
    EXPECT_EQ(Lesson().MelodyLength, expected);
  }
  // Relabelling alone changes nothing and asks nothing.
  log_.clear();
  // Language 1 changes only the label, built from the localised "3 {{Notes}}".
  SetCurrentLanguage(1);
  CycleDirection(0);
  EXPECT_EQ(Lesson().MelodyLength, 3);
  EXPECT_EQ(ButtonTyp::FindeId(kDirectionButton)->Text, LocalizeString("3 {{Notes}}"));
  EXPECT_TRUE(log_.empty());
}

TEST_F(ScoringTest, ControlButtonClicksByTheme) {
  struct Case {
    int theme, id;
    bool enabled;
    std::vector<std::string> calls;
  };
  // Repeat calls the same present method as Next but with 0,0 arguments; Help with melodies
  // compares the entry, and a button that is off calls nothing.
  const Case cases[] = {
      {1, kNextButton, true, {"PresentInterval 1,100"}}, {2, kNextButton, true, {"PresentChord 1,100"}},
      {3, kNextButton, true, {"PresentMelody 1"}},       {1, kNextButton, false, {}},
      {1, kRepeatButton, true, {"PresentInterval 0,0"}}, {2, kRepeatButton, true, {"PresentChord 0,0"}},
      {3, kRepeatButton, true, {"PresentMelody 0"}},     {3, kRepeatButton, false, {}},
      {3, kHelpButton, true, {"CompareMelody"}},         {2, kHelpButton, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.theme) + " " + std::to_string(c.id) + (c.enabled ? " on" : " off"));
    Practise(c.theme);
    ButtonTyp::FindeId(c.id)->Aktiv = c.enabled ? 1 : 0;
    // Press, one tick, release: the tick takes the click even when the button is off.
    Press(CentreX(c.id), CentreY(c.id));
    Tick();
    EXPECT_EQ(Input().ClickState, 2);  // taken, whatever followed
    Release();
    EXPECT_EQ(log_, c.calls);
  }
}

TEST_F(ScoringTest, HelpPlaysTheScaleOrTheChordSteps) {
  Practise(1);
  Question().QuestionNote1 = 12;
  Question().QuestionNote2 = 16;
  // All twelve pitch classes are on the scale, so the run from 12 to 16 goes by semitones.
  Lesson().Scale3Text = "0|1|2|3|4|5|6|7|8|9|10|11";
  ClickButton(kHelpButton);
  // The scale run from 12 up to 16, then the interval: notes only, nothing asked.
  size_t notes = 0;
  // Counts sounding notes, those with Ton at least 36 and a volume; the interval help asks no
  // question and leaves every control on.
  for (const auto& e : Playback().SoundQueue) notes += e->Ton >= 36 && e->Volume > 0;
  EXPECT_GE(notes, 4u);
  EXPECT_EQ(ControlAktiv(), (std::vector<int>{1, 1, 1, 1, 1}));

  Practise(2);
  ResetSoundState();
  // For chords the help switches Next, Help and Repeat off and queues ControlsOn (5) to turn them
  // back on, without calling the exercise.
  Question().QuestionNote4 = 0;
  ClickButton(kHelpButton);
  EXPECT_EQ(ControlAktiv(), (std::vector<int>{1, 1, 0, 0, 0}));
  EXPECT_EQ(QueuedMessages(), std::vector<int>{5});
  EXPECT_TRUE(log_.empty());
}

TEST_F(ScoringTest, AdjustToggleAndDirectionStopQueuedNotes) {
  Practise(1);
  const std::int64_t later = clock_.Millis() + 5000;
  // A note 5 s ahead and, at the same time, a message-only event carrying NextQuestion.
  SoundTyp::AddSound({.Zeit = later, .Ton = 50, .Volume = 80, .Lang = 500});
  SoundTyp::AddSound({.Zeit = later, .Kanal = 0, .Message = QueueMessage::NextQuestion});
  ClickButton(kAdjustButton);
  EXPECT_EQ(Buttons().AdjustMode, 1);
  // The note that had not started is dropped; the message-only event stays.
  EXPECT_EQ(Playback().SoundQueue.size(), 1u);
  EXPECT_EQ(QueuedMessages(), std::vector<int>{3});
  // A note queued again is dropped by the direction click as well, leaving only the message.
  SoundTyp::AddSound({.Zeit = later, .Ton = 50, .Volume = 80, .Lang = 500});
  ClickButton(kDirectionButton);
  EXPECT_EQ(Playback().SoundQueue.size(), 1u);
}

TEST_F(ScoringTest, AnswerButtonsGoToTheirThemeAndAClickOnNothingIsTaken) {
  Practise(1);
  // Answer buttons 1, 5 and 9 are active.
  ActivateIntervalButtons("|1|5|9|");
  ClickButton(5);
  ClickButton(5, 2);
  // The left click answers; the right one only lets the student hear the button's answer.
  EXPECT_EQ(log_, (std::vector<std::string>{"IntervalButtonClick 5", "IntervalButtonClick 5 (hear)"}));
  Practise(2);
  ActivateChordButtons("|1|6|");
  ClickButton(6);
  EXPECT_EQ(log_, (std::vector<std::string>{"ChordButtonClick 6"}));
  // Melodies: answer buttons are hidden while practising ...
  Practise(3);
  // While practising melodies the answer buttons are hidden, so a click on one reaches nothing.
  ActivateIntervalButtons("|2|");
  ClickButton(2);
  EXPECT_TRUE(log_.empty());
  // ... and act (as interval buttons) when shown.
  SetDisplay({.answerButtons = true});
  ClickButton(2);
  EXPECT_EQ(log_, (std::vector<std::string>{"IntervalButtonClick 2"}));
  log_.clear();
  Practise(1);
  // A press on empty canvas is still taken (ClickState 2) and calls nothing.
  Press(600, 600);
  Tick();
  EXPECT_EQ(Input().ClickState, 2);
  Release();
  EXPECT_TRUE(log_.empty());
}

TEST_F(ScoringTest, TheSmileyChecksTheEntryOncePerLeftPress) {
  Practise(1);
  SetDisplay({.buttons = true, .answerButtons = true, .instrument = true, .staff = false});
  // The interval check is called with this mark, 17.
  Entry().Marks[1] = 17;
  // The smiley spans x from left to left + 120 and y from 140 to 260, both edges included, as the
  // probes below show.
  const int left = Screen().PanelX + 20;
  Press(left + 60, 200);
  Tick();
  // Moving and ticking while the button is held does not check a second time.
  MoveTo(left + 70, 210);
  Tick();
  Tick();
  EXPECT_EQ(log_, std::vector<std::string>{"CheckIntervalEntry 17"});
  Release();
  // A frame without the left button reopens the latch before the next press.
  Tick();
  // The bounds belong to the face; one pixel further does not.
  struct Probe {
    int x, y;
    bool hit;
  };
  // Each probe is a full press and release followed by a tick, so every probe is a fresh press.
  for (const Probe& p : {Probe{left, 140, true}, Probe{left + 120, 260, true}, Probe{left - 1, 200, false},
                         Probe{left + 121, 200, false}, Probe{left + 60, 139, false}, Probe{left + 60, 261, false}}) {
    log_.clear();
    Press(p.x, p.y);
    Tick();
    Release();
    Tick();
    EXPECT_EQ(log_.size(), p.hit ? 1u : 0u) << p.x - left << "," << p.y;
  }
  // The right button does not check.
  log_.clear();
  Press(left + 60, 200, 2);
  Tick();
  Release(2);
  EXPECT_TRUE(log_.empty());
  // Chords and melodies have their own checks; without the instrument there is none.
  Practise(2);
  SetDisplay({.buttons = true, .answerButtons = true, .instrument = true, .staff = false});
  Press(left + 60, 200);
  Tick();
  Release();
  Tick();  // the latch opens on a frame without the left button
  EXPECT_EQ(log_, (std::vector<std::string>{"CheckChordEntry"}));
  Practise(3);
  // Melodies check the entry even with answer buttons off; only the instrument being hidden stops
  // the check.
  SetDisplay({.buttons = true, .answerButtons = false, .instrument = true, .staff = false});
  Press(left + 60, 200);
  Tick();
  Release();
  Tick();
  EXPECT_EQ(log_, (std::vector<std::string>{"CheckMelodyEntry"}));
  log_.clear();
  SetDisplay({.buttons = true, .answerButtons = false, .instrument = false, .staff = false});
  Press(left + 60, 200);
  Tick();
  Release();
  EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace zelvio

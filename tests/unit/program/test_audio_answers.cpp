// SPDX-License-Identifier: GPL-3.0-or-later
// Answers sung into the microphone, through the whole program: the audio
// input chosen in the settings, a capture device that the test sings into,
// the ticks that enter what was heard, and the smiley that grades it.
#include <string>
#include <vector>

#include "config/ini.h"
#include "entry/entry_state.h"
#include "exercises/exercise.h"
#include "exercises/interval_exercise.h"
#include "exercises/practice_state.h"
#include "lessons/lesson_state.h"
#include "screen/screen_state.h"
#include "sound/audio_input.h"
#include "test_capture_support.h"
#include "test_exercise_support.h"
#include "test_signals.h"

namespace zelvio::testing {
namespace {

class AudioAnswerTest : public ExerciseTest {
 protected:
  void SetUp() override {
    ExerciseTest::SetUp();
    IniClass::Schreiben("", "MIDI", "SignalIn", "2");
    AudioInput::Apply();
    ASSERT_TRUE(AudioInput::IsOpen());
  }
  void TearDown() override {
    AudioInput::Close();
    ExerciseTest::TearDown();
  }
  static void Store(const char* key, const std::string& value) { IniClass::Schreiben("", "MIDI", key, value); }
  // Sings a note (0-36, fractional for an out-of-tune one; below 0 and
  // above 36 for notes off the keyboard) and lets the ticks enter it.
  void Sing(double note, double vibratoCents = 0) {
    // The program's own sound must have died away first.
    for (int i = 0; i < 100 && AudioInput::Held(); ++i) Tick();
    ASSERT_FALSE(AudioInput::Held());
    capture_->Silence(0.1);
    Tone t;
    t.wave = Wave::Voice;
    t.note = note + 48;
    t.level = 0.3;
    t.seconds = 0.7;
    t.vibratoCents = vibratoCents;
    capture_->Play(Render(t, capture_->Rate()));
    capture_->Silence(0.3);
    Tick();  // the note
    Tick();  // its cents over the whole of it
  }
  static int AnswerNote() { return Question().QuestionNote2; }
  // The colour of the cents written below a staff column: 'r' red, 'g'
  // green, '-' none (only the paper's colour there).
  static char CentsColour(std::size_t column) {
    const StaffState& st = Staff();
    const int x0 = st.StaffX + st.NotesList[column].X, y0 = st.StaffWinY + st.StaffWinH - 24;
    for (int y = y0; y < y0 + 18; ++y)
      for (int x = x0; x < x0 + 50; ++x) {
        const draw::Rgba p = Pixel(x, y);
        if (p.r > 150 && p.g < 120 && p.b < 120) return 'r';
        if (p.g > p.r + 40 && p.g > p.b) return 'g';
      }
    return '-';
  }
  void NextQuestionComes() {
    const auto asked = Question().AskedAt;
    for (int i = 0; i < 100 && Question().AskedAt == asked; ++i) Tick();
    ASSERT_NE(Question().AskedAt, asked) << "no next question came";
  }

  CaptureScope capture_;
};

class SungIntervalTest : public AudioAnswerTest {
 protected:
  void SetUp() override {
    AudioAnswerTest::SetUp();
    Choose(MDI::MENU_WIS_INTERVALL);  // dictation: the program plays nothing
    DropQueue();
  }
};

TEST_F(SungIntervalTest, ASungNoteIsEnteredSilentlyWithItsCentsAndGradedByTheSmiley) {
  const int answer = AnswerNote();
  // With a singer's vibrato: the cents shown are those of the whole note,
  // not of its first swing.
  Sing(answer + 0.12, 30);
  EXPECT_EQ(Entry().Marks[1], answer);
  EXPECT_TRUE(QueuedNotes().empty()) << "a sung note is not played back into the microphone";
  EXPECT_NEAR(Entry().SungCents[static_cast<std::size_t>(answer)], 12, 6);
  EXPECT_TRUE(Entry().EntryPending);
  ClickSmiley();
  EXPECT_EQ(Practice().RightCount, 1);
  EXPECT_EQ(Practice().WrongCount, 0);

  // The next question comes by itself; it is answered a semitone off.
  NextQuestionComes();
  EXPECT_EQ(Entry().SungCents[static_cast<std::size_t>(answer)], kNotSung) << "a new question forgets the cents";
  const int wrong = AnswerNote() + (AnswerNote() < 30 ? 1 : -1);
  Sing(wrong);
  EXPECT_EQ(Entry().Marks[1], wrong);
  ClickSmiley();
  EXPECT_EQ(Practice().WrongCount, 1);
}

TEST_F(SungIntervalTest, ANoteFurtherOffThanTheToleranceIsOutOfTuneAndWrong) {
  Store("AudioInTolerance", "25");
  const int answer = AnswerNote();
  Sing(answer + 0.4);
  ASSERT_EQ(Entry().Marks[1], answer) << "rounded to the nearest semitone";
  EXPECT_EQ(CentsColour(1), 'r') << "out of tune: its cents in red";
  EXPECT_EQ(CentsColour(0), '-') << "the given note was not sung";
  ClickSmiley();
  EXPECT_EQ(Practice().WrongCount, 1);
  EXPECT_EQ(Screen().MessageText, Text("{{AudioInOutOfTune}}"));

  // Within a wider tolerance the same singing is right.
  Store("AudioInTolerance", "50");
  Sing(answer + 0.4);
  EXPECT_EQ(CentsColour(1), 'g');
  ClickSmiley();
  EXPECT_EQ(Practice().RightCount, 1);
}

TEST_F(SungIntervalTest, AnOctaveLowerCountsOnlyWhenAnyOctaveIsAllowed) {
  const int answer = AnswerNote();
  const int low = answer - 12;
  Sing(low);
  if (low >= 0) {
    EXPECT_EQ(Entry().Marks[1], low);
    ClickSmiley();
    EXPECT_EQ(Practice().WrongCount, 1);
  } else {
    EXPECT_EQ(Entry().Marks[1], 0) << "a note off the keyboard is not entered";
    EXPECT_EQ(Screen().MessageText, Text("{{AudioInOutOfRange}}"));
  }
  Store("AudioInOctaveFree", "1");
  Sing(low);
  EXPECT_EQ(Entry().Marks[1], answer);
  ClickSmiley();
  EXPECT_EQ(Practice().RightCount, 1);
  // An octave up, as a child might sing it, is the same answer.
  NextQuestionComes();
  const int next = AnswerNote();
  Sing(next + 12);
  EXPECT_EQ(Entry().Marks[1], next);
}

TEST_F(AudioAnswerTest, NothingSungWhileTheQuestionPlaysIsEntered) {
  Choose(MDI::MENU_INTERVALL);  // listening: the question is played
  ClickButton(kRepeatButton);
  Tick();
  ASSERT_TRUE(AudioInput::Held());
  const auto marks = Entry().Marks;
  const bool pending = Entry().EntryPending;
  Tone t;
  t.note = AnswerNote() + 48;
  capture_->Play(Render(t, capture_->Rate()));
  capture_->Silence(0.3);
  Tick();
  EXPECT_EQ(Entry().Marks, marks) << "a note sung over the question was entered";
  EXPECT_EQ(Entry().EntryPending, pending);
  Wait(2000);
  EXPECT_FALSE(AudioInput::Held());
  Sing(AnswerNote());
  EXPECT_EQ(Entry().Marks[1], AnswerNote());
}

TEST_F(AudioAnswerTest, ABassSingsTheMelodyAnOctaveLower) {
  Store("AudioInOctaveFree", "1");
  Choose(MDI::MENU_MELODIE);
  Wait(6000);  // the melody has played and died away
  ASSERT_FALSE(AudioInput::Held());
  const std::vector<int> melody = CurrentExercise()->RightAnswer();
  ASSERT_GE(melody.size(), 3u);
  for (const int note : melody) Sing(note - 12);
  for (std::size_t i = 0; i < melody.size(); ++i) EXPECT_EQ(Entry().Entered[i], melody[i]) << "column " << i;
  ClickSmiley();
  EXPECT_EQ(Practice().RightCount, 1);
}

}  // namespace
}  // namespace zelvio::testing

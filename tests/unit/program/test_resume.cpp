// Where the student left off: what the program keeps of the theme, the
// lesson, the direction and the melody length, and how the next start
// (a fresh program on the same data folder) finds them again.
#include <string>

#include "app/startup.h"
#include "config/ini.h"
#include "exercises/exercise.h"
#include "exercises/lesson_loading.h"
#include "exercises/practice_state.h"
#include "exercises/resume.h"
#include "exercises/scoring.h"
#include "lessons/lesson_state.h"
#include "screen/screen_state.h"
#include "test_exercise_support.h"

namespace zelvio::testing {
namespace {

class ResumeTest : public ExerciseTest {
 protected:
  // Ends this run and starts the program again on the same data folder.
  void Restart() {
    ResetSoundState();
    sys::ResetProgramState();
    streams::RegisterArchive("DATEN.ZIP", streams::EmbeddedArchiveBytes());
    sys::InstallClock(&clock_);
    sys::InstallRandom(&random_);
    StartUp();
  }
  static std::string Stored(const std::string& key) { return IniClass::Lesen("", kResumeSection, key); }
};

TEST_F(ResumeTest, AFirstStartWaitsForATheme) {
  EXPECT_EQ(CurrentExercise(), nullptr);
  EXPECT_EQ(Display().ShowButtons, 0);
}

TEST_F(ResumeTest, TheNextStartOpensTheThemeLessonAndDirectionLeft) {
  Choose(MDI::MENU_WIS_INTERVALL);
  ASSERT_TRUE(LoadIntervalLesson(3));
  ClickButton(kDirectionButton);  // the student picks another direction
  const int direction = Lesson().PlayDirection;
  EXPECT_EQ(Stored("Theme"), "22");
  EXPECT_EQ(Stored("Lesson1"), "3");
  EXPECT_EQ(Stored("Direction1"), std::to_string(direction));

  Restart();
  ASSERT_EQ(CurrentTheme(), Theme::Intervals);
  EXPECT_EQ(Practice().ListeningMode, 0) << "the dictation variant";
  EXPECT_EQ(Display().AnswerButtonsOn, 0);
  EXPECT_EQ(Lesson().CurrentLesson, 3);
  EXPECT_EQ(Lesson().PlayDirection, direction);
  EXPECT_EQ(ButtonTyp::FindeId(kDirectionButton)->Text, DirectionLabel(direction));
  Wait(1000);
  EXPECT_GT(Question().AskedAt, 0) << "and asks its first question";
}

TEST_F(ResumeTest, EachThemeKeepsItsOwnLessonAndTheMelodyItsLength) {
  Choose(MDI::MENU_AKKORD);
  ASSERT_TRUE(LoadChordLesson(2));
  Choose(MDI::MENU_MELODIE);
  ASSERT_TRUE(LoadMelodyLesson(4));
  ClickButton(kDirectionButton);
  const int length = Lesson().MelodyLength;
  Restart();
  ASSERT_EQ(CurrentTheme(), Theme::Melody);
  EXPECT_EQ(Lesson().CurrentLesson, 4);
  EXPECT_EQ(Lesson().MelodyLength, length);
  EXPECT_EQ(Stored("Lesson2"), "2") << "the chords' lesson waits for them";
}

TEST_F(ResumeTest, WhatTheProgramDoesNotOfferIsLeftAside) {
  struct Case {
    const char* theme;
    const char* lesson;
    const char* direction;
    Theme expectTheme;
    int expectLesson;
    int expectDirection;
  };
  // Lesson 1 of the intervals plays direction 3 (its file says so).
  for (const Case& c : {Case{"99", "3", "1", Theme::None, 0, 0}, Case{"abc", "3", "1", Theme::None, 0, 0},
                        Case{"21", "0", "9", Theme::Intervals, 1, 3}, Case{"21", "98", "-1", Theme::Intervals, 1, 3},
                        Case{"21", "2", "2", Theme::Intervals, 2, 2}}) {
    SCOPED_TRACE(std::string(c.theme) + " " + c.lesson + " " + c.direction);
    IniClass::Schreiben("", kResumeSection, "Theme", c.theme);
    IniClass::Schreiben("", kResumeSection, "Lesson1", c.lesson);
    IniClass::Schreiben("", kResumeSection, "Direction1", c.direction);
    Restart();
    EXPECT_EQ(CurrentTheme(), c.expectTheme);
    if (c.expectTheme == Theme::None) continue;
    EXPECT_EQ(Lesson().CurrentLesson, c.expectLesson);
    EXPECT_EQ(Lesson().PlayDirection, c.expectDirection);
    EXPECT_EQ(Screen().MessageText, "Start the exercise with the button 'Next'!")
        << "a lesson that cannot be loaded leaves no complaint behind";
  }
}

}  // namespace
}  // namespace zelvio::testing

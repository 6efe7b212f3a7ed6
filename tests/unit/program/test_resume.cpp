// SPDX-License-Identifier: GPL-3.0-or-later
// Where the student left off: what the program keeps of the theme, the
// lesson, the direction and the melody length, and how the next start
// (a fresh program on the same data folder) finds them again.
#include <string>

#include "app/startup.h"
#include "config/ini.h"
#include "config/paths.h"
#include "exercises/exercise.h"
#include "exercises/lesson_loading.h"
#include "exercises/practice_state.h"
#include "exercises/resume.h"
#include "exercises/scoring.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "platform/streams/streams.h"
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

// A language switch ends nothing the student was doing: the same theme and
// variant come back with the lesson of that number in the new language's
// set (the first lesson where the set has none), the own lessons whatever
// the language, and the scores, the clock, the direction or melody length
// and the stored place as they were.
TEST_F(ResumeTest, ALanguageSwitchComesBackToTheThemeAndLesson) {
  // An own interval lesson, made of a shipped one.
  for (const char* key : {"Name", "Taster", "Scala1", "Scala2", "Scala3", "Richtung"})
    IniClass::Schreiben(OwnLessonFilePath(), "Intervall 60", key, ReadLessonValue("Intervall 3", key));
  struct Case {
    int command;
    int from, to;  // language slots: 0 English, 1 German (the full set), 2 Czech (the English set)
    int lesson, expectLesson;
    Theme theme;
  };
  for (const Case& c :
       {Case{MDI::MENU_WIS_INTERVALL, 0, 1, 5, 5, Theme::Intervals},
        Case{MDI::MENU_INTERVALL, 1, 0, 18, 1, Theme::Intervals},  // English ends at 11
        Case{MDI::MENU_AKKORD, 1, 2, 12, 1, Theme::Chords},        // and at 7
        Case{MDI::MENU_WIS_AKKORD, 2, 1, 6, 6, Theme::Chords}, Case{MDI::MENU_MELODIE, 0, 1, 4, 4, Theme::Melody},
        Case{MDI::MENU_WIS_INTERVALL, 1, 0, 60, 60, Theme::Intervals}}) {
    SCOPED_TRACE(std::to_string(c.command) + ": " + std::to_string(c.from) + " to " + std::to_string(c.to) +
                 ", lesson " + std::to_string(c.lesson));
    MDI::SwitchSprache(c.from);
    Choose(c.command);
    ASSERT_TRUE(c.theme == Theme::Intervals ? LoadIntervalLesson(c.lesson)
                : c.theme == Theme::Chords  ? LoadChordLesson(c.lesson)
                                            : LoadMelodyLesson(c.lesson));
    ClickButton(kDirectionButton);
    const LessonState before = Lesson();
    PracticeState& p = Practice();
    p.RightCount = 4;
    p.WrongCount = 2;
    p.Credits = 7;
    const std::int64_t practiceEnd = p.PracticeEnd;
    const int listening = p.ListeningMode;

    MDI::SwitchSprache(c.to);
    ASSERT_EQ(CurrentTheme(), c.theme);
    EXPECT_EQ(Practice().ListeningMode, listening);
    EXPECT_EQ(Lesson().CurrentLesson, c.expectLesson);
    if (c.theme == Theme::Melody)
      EXPECT_EQ(Lesson().MelodyLength, before.MelodyLength);
    else
      EXPECT_EQ(Lesson().PlayDirection, before.PlayDirection);
    EXPECT_EQ(p.RightCount, 4);
    EXPECT_EQ(p.WrongCount, 2);
    EXPECT_EQ(p.Credits, 7);
    EXPECT_EQ(p.PracticeEnd, practiceEnd);
    EXPECT_EQ(Stored("Theme"), std::to_string(c.command));
    EXPECT_EQ(Stored("Lesson" + std::to_string(static_cast<int>(c.theme))), std::to_string(c.expectLesson));
    EXPECT_TRUE(gui::Enabled(App().Menus[MDI::MENU_OPEN]));
    EXPECT_TRUE(gui::Enabled(App().Menus[MDI::MENU_CREATE]));
    EXPECT_EQ(Display().ShowButtons, 1);
    // The lesson file is the new language's set, as after every switch.
    EXPECT_EQ(streams::ReadBytes(Paths().DataFolder + "Lektionen.ini"),
              streams::ReadBytes(Paths().ResourcePrefix + LessonSetOf(c.to)));
    Wait(1000);
    EXPECT_GT(Question().AskedAt, 0) << "and asks again";
    EXPECT_NE(Screen().MessageText, LocalizeString("{{LessonNotPlayable}}"));
  }
}

}  // namespace
}  // namespace zelvio::testing

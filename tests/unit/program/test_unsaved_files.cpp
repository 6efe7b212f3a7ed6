// SPDX-License-Identifier: GPL-3.0-or-later
// Files the program cannot write: the student practises on and is told,
// once per cause, which file and what to do.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "config/file_notices.h"
#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "exercises/answer_log.h"
#include "exercises/interval_exercise.h"
#include "exercises/practice_state.h"
#include "exercises/task_generation.h"
#include "screen/screen_state.h"
#include "test_exercise_support.h"

namespace zelvio::testing {
namespace {

class UnsavedFilesTest : public ExerciseTest {
 protected:
  // Puts a folder where a file of the program should be: no write reaches
  // it, whoever runs the test.
  static void Block(const std::string& path) {
    std::filesystem::remove(path);
    std::filesystem::create_directories(path);
    IniClass::UpdateIniFile(path);
  }
  void AnswerWrong() {
    for (int id : ActiveAnswerIds())
      if (ResolveIntervalAnswer(*ButtonTyp::FindeId(id)) != IntervalExercise().QuestionInterval) {
        ClickButton(id);
        return;
      }
    FAIL() << "no wrong answer button";
  }
};

TEST_F(UnsavedFilesTest, AnswersThatCannotBeKeptAreSaidOnceAndInTheStatistics) {
  Choose(MDI::MENU_INTERVALL);
  Block(AnswerLogPath());
  while (TakeFileProblem()) {
  }
  AnswerWrong();
  Wait(100);
  EXPECT_EQ(Screen().MessageText,
            "Your answers cannot be saved in Answers.log. Check the data folder's rights and free space.");
  EXPECT_TRUE(AnswerLog().WriteFailed);
  Wait(1000);
  AnswerWrong();
  EXPECT_FALSE(TakeFileProblem()) << "the same cause is said once";
  EXPECT_EQ(Practice().WrongCount, 2) << "the student practises on";
}

TEST_F(UnsavedFilesTest, SettingsAndTheResumePlaceThatCannotBeSavedAreSaid) {
  const std::string settings = ApiClass::AppPfad() + IniClass::AppIniName();
  Block(settings);
  while (TakeFileProblem()) {
  }
  Choose(MDI::MENU_AKKORD);  // the resume place is written; the next tick says it was not
  EXPECT_EQ(App().Notice,
            "The settings cannot be saved in Zelvio.Ini: they hold until Zelvio ends. Check the data folder's rights "
            "and free space.");
  EXPECT_TRUE(std::filesystem::is_directory(settings)) << "nothing replaced what stands there";
}

TEST_F(UnsavedFilesTest, ALogThatCannotBeReadIsKeptAsideAndTheStudentToldWhere) {
  Choose(MDI::MENU_INTERVALL);
  WriteFile(AnswerLogPath(), "not an answer log\n");
  AnswerWrong();
  Wait(100);
  EXPECT_EQ(Screen().MessageText.rfind("Your answer log could not be read. It is kept as|Answers.log.bad-", 0), 0u)
      << Screen().MessageText;
  EXPECT_EQ(ReadAnswers().size(), 1u) << "a new log holds the answer";
}

}  // namespace
}  // namespace zelvio::testing

// SPDX-License-Identifier: GPL-3.0-or-later
// Two copies of the program started on one data folder. The program's state
// is one per process, so each copy is a process of its own here, forked
// after the data folder was provisioned; both have read the files before
// either writes, as copies that were started a while ago have.
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "config/file_notices.h"
#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "exercises/answer_log.h"
#include "lessons/lesson_file.h"
#include "platform/streams/folder_lock.h"
#include "platform/system/system.h"
#include "test_window_support.h"

namespace zelvio {
namespace {

constexpr int kRounds = 20;

std::string CopyName(int copy) { return "Copy" + std::to_string(copy); }
std::string LessonName(int copy, int round) { return CopyName(copy) + " lesson " + std::to_string(round); }

AnswerRecord Answer(int copy, int round) {
  AnswerRecord r;
  r.When = {2026, 12, 14, 10, 0, round};
  r.Theme = 1;
  r.Lesson = 1;
  r.LessonName = CopyName(copy) + " answer " + std::to_string(round);
  r.Asked = "7";
  r.Given = "7";
  r.Right = true;
  return r;
}

// What one copy does: settings, own lessons and answers, in turns. The exit
// status counts the writes that reported a failure.
int RunCopy(int copy, int startPipe) {
  // Both copies have their files cached before either writes.
  xxxIni::Lesen("Allgemein", "Sprache");
  FreeLessonNumber("Intervall");
  char go;
  if (::read(startPipe, &go, 1) != 1) return 100;
  int failures = 0;
  for (int round = 0; round < kRounds; ++round) {
    failures += !xxxIni::Schreiben(CopyName(copy), "Key" + std::to_string(round), std::to_string(round));
    Composed().NewName = LessonName(copy, round);
    const WrittenLesson written = WriteComposedLesson(LessonKind::Interval, FreeLessonNumber("Intervall"), nullptr);
    failures += !written.Problem.empty();
    failures += !AppendAnswer(Answer(copy, round));
  }
  return failures;
}

class TwoCopiesTest : public testing::WindowTest {};

TEST_F(TwoCopiesTest, InterleavedSavesOfBothCopiesAreAllKept) {
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  std::vector<pid_t> copies;
  for (int copy = 1; copy <= 2; ++copy) {
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::close(pipeFds[1]);
      ::_exit(RunCopy(copy, pipeFds[0]));
    }
    copies.push_back(pid);
  }
  ::close(pipeFds[0]);
  ASSERT_EQ(::write(pipeFds[1], "gg", 2), 2);  // both start at once
  ::close(pipeFds[1]);
  for (pid_t pid : copies) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "writes of copy " << pid << " reported failures";
  }

  sys::ResetProgramState();
  SetUpPaths();
  std::set<std::string> lessons;
  std::set<int> numbers;
  for (int n = kFirstOwnLesson; n <= kLastLessonNumber; ++n) {
    const std::string name = IniClass::Lesen(OwnLessonFilePath(), LessonSection(LessonKind::Interval, n), "Name");
    if (name.empty()) continue;
    lessons.insert(name);
    numbers.insert(n);
  }
  std::set<std::string> answers;
  for (const AnswerRecord& r : ReadAnswers()) answers.insert(r.LessonName);
  for (int copy = 1; copy <= 2; ++copy)
    for (int round = 0; round < kRounds; ++round) {
      EXPECT_EQ(xxxIni::Lesen(CopyName(copy), "Key" + std::to_string(round)), std::to_string(round))
          << "setting " << round << " of copy " << copy;
      EXPECT_TRUE(lessons.count(LessonName(copy, round))) << LessonName(copy, round);
      EXPECT_TRUE(answers.count(Answer(copy, round).LessonName)) << Answer(copy, round).LessonName;
    }
  EXPECT_EQ(lessons.size(), numbers.size()) << "each lesson under a number of its own";
  EXPECT_EQ(xxxIni::Lesen("Allgemein", "Sprache"), IniClass::Lesen("", "Allgemein", "Sprache"));
}

// A file this copy has cached and another copy then saved is read again.
TEST_F(TwoCopiesTest, AReadSeesWhatTheOtherCopySaved) {
  ASSERT_EQ(IniClass::Lesen(OwnLessonFilePath(), "Intervall 51", "Name"), "");
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    Composed().NewName = "Von Fenster zwei";
    ::_exit(WriteComposedLesson(LessonKind::Interval, 51, nullptr).Problem.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  std::this_thread::sleep_for(std::chrono::milliseconds(kIniRecheckMs + 50));
  EXPECT_EQ(IniClass::Lesen(OwnLessonFilePath(), "Intervall 51", "Name"), "Von Fenster zwei");

  // And this copy's next lesson does not take its number.
  Composed().NewName = "Von Fenster eins";
  const WrittenLesson mine = WriteComposedLesson(LessonKind::Interval, 51, nullptr);
  EXPECT_EQ(mine.Problem, "");
  EXPECT_EQ(mine.Number, 52);
  EXPECT_EQ(IniClass::Lesen(OwnLessonFilePath(), "Intervall 51", "Name"), "Von Fenster zwei");
}

// Where the lock cannot be had, the write waits about a second, goes ahead
// and the user is told once.
TEST_F(TwoCopiesTest, AFolderThatCannotBeLockedIsSaidOnceAndTheWriteGoesAhead) {
  const std::string lockPath = Paths().DataFolder + streams::kFolderLockName;
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {  // a copy that holds the lock and does not let go
    const int fd = ::open(lockPath.c_str(), O_RDWR | O_CREAT, 0644);
    ::flock(fd, LOCK_EX);
    ::close(pipeFds[0]);
    (void)!::write(pipeFds[1], "x", 1);
    ::pause();
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  char held;
  ASSERT_EQ(::read(pipeFds[0], &held, 1), 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(xxxIni::Schreiben("Allgemein", "Probe", "1"));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_TRUE(xxxIni::Schreiben("Allgemein", "Probe", "2"));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);

  EXPECT_GE(waited, std::chrono::milliseconds(streams::kFolderLockWaitMs)) << "it waited for the lock";
  const auto problem = TakeFileProblem();
  ASSERT_TRUE(problem);
  EXPECT_EQ(*problem, LocalizeString("{{FolderNotLocked}}"));
  EXPECT_FALSE(TakeFileProblem()) << "said once";
  sys::ResetProgramState();
  SetUpPaths();
  EXPECT_EQ(xxxIni::Lesen("Allgemein", "Probe"), "2");
}

}  // namespace
}  // namespace zelvio

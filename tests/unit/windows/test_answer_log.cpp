#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "config/paths.h"
#include "exercises/answer_log.h"
#include "platform/system/system.h"
#include "test_support.h"

namespace zelvio {
namespace {

using namespace std::string_literals;
using testing::ReadFile;
using testing::WriteFile;

sys::LocalTime At(int day, int hour, int minute = 0, int second = 0) { return {2024, 5, day, hour, minute, second}; }

AnswerRecord Answer(int theme, int lesson, const std::string& asked, const std::string& given, bool right,
                    sys::LocalTime when = At(3, 10)) {
  AnswerRecord r;
  r.When = when;
  r.Theme = theme;
  r.Lesson = lesson;
  r.LessonName = "Lesson " + std::to_string(lesson);
  r.ListeningMode = 1;
  r.Asked = asked;
  r.Given = given;
  r.Right = right;
  r.ResponseMs = 1500;
  return r;
}

auto Fields(const AnswerRecord& r) {
  const sys::LocalTime& t = r.When;
  return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, r.Theme, r.Lesson, r.LessonName,
                         r.ListeningMode, r.Asked, r.Given, r.Right, r.Shown, r.ResponseMs);
}

void ExpectSame(const std::vector<AnswerRecord>& read, const std::vector<AnswerRecord>& written,
                const std::string& where = "") {
  ASSERT_EQ(read.size(), written.size()) << where;
  for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(Fields(read[i]), Fields(written[i])) << where << " record " << i;
}

// A data folder of its own for every test; the log is not there yet.
class AnswerLogTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    SetUpPaths();
  }
  static std::string Log() { return AnswerLogPath(); }
  static std::string Header() { return "ZelvioAnswers\t1\n"; }
  // Appends every record, each one expected to be written.
  static void AppendAll(const std::vector<AnswerRecord>& records) {
    for (const AnswerRecord& r : records) ASSERT_TRUE(AppendAnswer(r));
  }
};

TEST_F(AnswerLogTest, RecordsReadBackAsWrittenWhateverTheirText) {
  AnswerRecord odd = Answer(3, 51, "60 62 64", "60 62 65", false, At(4, 23, 59, 58));
  odd.LessonName = "Tab\there, line\nbreak, CR\rand \\ back\\slash \\t not a tab, Übung Čeština – ♪";
  odd.LessonName += "\0zero"s;
  odd.ListeningMode = 0;
  odd.ResponseMs = 0;
  AnswerRecord shown = Answer(2, 7, "4", "", false);
  shown.Shown = true;
  shown.LessonName.clear();
  const std::vector<AnswerRecord> written = {Answer(1, 3, "7", "7", true), odd, shown, Answer(1, 3, "12", "11", false)};
  AppendAll(written);

  ExpectSame(ReadAnswers(), written);
  ExpectSame(ReadAnswers(Log()), written);
  // The file holds the header and one line per record, the name escaped.
  const std::string text = ReadFile(Log());
  EXPECT_EQ(text.substr(0, Header().size()), Header());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
  EXPECT_NE(text.find("A\t2024-05-04 23:59:58\t3\t51\tTab\\there, line\\nbreak, CR\\rand \\\\ back\\\\slash \\\\t not"),
            std::string::npos)
      << text;
}

TEST_F(AnswerLogTest, FieldsEscapeAndUnescape) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},         {"a\tb", "a\\tb"},  {"a\nb", "a\\nb"}, {"a\rb", "a\\rb"},
      {"a\\b", "a\\\\b"},         {"a\0b"s, "a\\0b"}, {"\\t", "\\\\t"},  {"\t\n\r\\", "\\t\\n\\r\\\\"},
      {"Čeština ♪", "Čeština ♪"}, {"", ""},
  };
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(EscapeLogField(text), escaped) << text;
    EXPECT_EQ(UnescapeLogField(escaped), text) << escaped;
  }
  for (const char* bad : {"end\\", "\\x", "a\\ b", "\\"}) EXPECT_FALSE(UnescapeLogField(bad)) << bad;
}

TEST_F(AnswerLogTest, ATornLastRecordIsDroppedAndTheNextAppendStandsAlone) {
  const std::vector<AnswerRecord> kept = {Answer(1, 3, "7", "7", true), Answer(1, 3, "5", "4", false)};
  AppendAll(kept);
  const std::string before = ReadFile(Log());
  AnswerRecord torn = Answer(2, 4, "3", "3", true);
  torn.LessonName = "torn\twith escapes\\";
  ASSERT_TRUE(AppendAnswer(torn));
  const std::string whole = ReadFile(Log());
  ASSERT_GT(whole.size(), before.size() + 10);
  const AnswerRecord next = Answer(1, 3, "9", "8", false, At(5, 8));
  // Every crash inside the last record's write: the bytes before it stay.
  for (size_t cut = before.size(); cut < whole.size(); ++cut) {
    const std::string where = "cut at " + std::to_string(cut);
    WriteFile(Log(), whole.substr(0, cut));
    ExpectSame(ReadAnswers(), kept, where);
    ASSERT_TRUE(AppendAnswer(next)) << where;
    std::vector<AnswerRecord> after = kept;
    after.push_back(next);
    ExpectSame(ReadAnswers(), after, where);
  }
}

TEST_F(AnswerLogTest, UnreadableLinesAndUnknownKindsAreSkipped) {
  const AnswerRecord first = Answer(1, 3, "7", "7", true);
  const AnswerRecord last = Answer(2, 5, "1", "2", false);
  std::string good = AnswerLine(first);
  good.pop_back();
  const std::vector<std::string> badLines = {
      "",
      "garbage",
      "X\t2024-05-03 10:00:00\t1\t3",
      "a" + good.substr(1),
      "A\t2024-05-03 10:00:00\t1\t3\tname\t1\t7\t7\t1\t0",
      "A\t2024-13-03 10:00:00\t1\t3\tname\t1\t7\t7\t1\t0\t100",
      "A\t2024-05-03T10:00:00\t1\t3\tname\t1\t7\t7\t1\t0\t100",
      "A\t2024-05-03 10:00:00\tone\t3\tname\t1\t7\t7\t1\t0\t100",
      "A\t2024-05-03 10:00:00\t1\t3\tname\t1\t7\t7\tyes\t0\t100",
      "A\t2024-05-03 10:00:00\t1\t3\tbad \\q escape\t1\t7\t7\t1\t0\t100",
      "A\t2024-05-03 10:00:00\t1\t3\tname\t1\t7\t7\t1\t0\t100ms",
      "R\t2024-05-03 10:00:00\t1",
      "R\tyesterday\t1\t3",
      "ZelvioAnswers\t1",
      "A" + std::string(100000, 'x'),
      "A\t2024-05-03 10:00:00\t1\t3\tna\0me\t1\t7\t7\t1\t0\t100"s,
      std::string(300, '\0'),
  };
  for (const std::string& bad : badLines) {
    WriteFile(Log(), Header() + AnswerLine(first) + bad + "\n" + AnswerLine(last));
    ExpectSame(ReadAnswers(), {first, last}, bad.substr(0, 60));
  }
}

TEST_F(AnswerLogTest, ALaterVersionsLogIsReadAsFarAsItIsKnown) {
  std::string withExtras = AnswerLine(Answer(1, 3, "7", "7", true));
  withExtras.insert(withExtras.size() - 1, "\tnew field\t42");
  const std::string text = "ZelvioAnswers\t2\textra\n" + withExtras + "N\tsome new kind\n" +
                           "R\t2024-05-03 11:00:00\t2\t5\tfuture field\n" + AnswerLine(Answer(1, 4, "3", "", false));
  WriteFile(Log(), text);
  ExpectSame(ReadAnswers(), {Answer(1, 3, "7", "7", true), Answer(1, 4, "3", "", false)});
  // Appending keeps the later version's lines as they are.
  ASSERT_TRUE(AppendAnswer(Answer(2, 5, "1", "1", true)));
  EXPECT_EQ(ReadFile(Log()), text + AnswerLine(Answer(2, 5, "1", "1", true)));
}

TEST_F(AnswerLogTest, ResetTakesBackOnlyThatLessonsEarlierAnswers) {
  AppendAll({Answer(1, 3, "7", "7", true), Answer(1, 4, "5", "5", true), Answer(2, 3, "1", "1", true),
             Answer(1, 3, "2", "1", false)});
  ASSERT_TRUE(ResetAnswers(1, 3, At(3, 11)));
  AppendAll({Answer(1, 3, "9", "9", true, At(3, 12))});
  ExpectSame(ReadAnswers(),
             {Answer(1, 4, "5", "5", true), Answer(2, 3, "1", "1", true), Answer(1, 3, "9", "9", true, At(3, 12))});
  EXPECT_NE(ReadFile(Log()).find("R\t2024-05-03 11:00:00\t1\t3\n"), std::string::npos);

  ASSERT_TRUE(ResetAnswers(1, 3, At(3, 13)));
  ExpectSame(ReadAnswers(), {Answer(1, 4, "5", "5", true), Answer(2, 3, "1", "1", true)});
  // Nothing is rewritten: every answer is still in the file.
  const std::string text = ReadFile(Log());
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 5 + 2);
}

TEST_F(AnswerLogTest, AFileThatIsNoLogIsKeptAsideAndANewLogStarted) {
  for (const std::string& stranger : {std::string("Zelvio"), std::string("ZelvioAnswers\t"),
                                      std::string("not a log\nA\t2024-05-03 10:00:00\t1\t3\tx\t1\t7\t7\t1\t0\t1\n")}) {
    WriteFile(Log(), stranger);
    EXPECT_TRUE(ReadAnswers().empty()) << stranger;
    ASSERT_TRUE(AppendAnswer(Answer(1, 3, "7", "7", true))) << stranger;
    ExpectSame(ReadAnswers(), {Answer(1, 3, "7", "7", true)}, stranger);
    EXPECT_EQ(ReadFile(Log() + ".bad"), stranger);
  }
}

TEST_F(AnswerLogTest, AnUnwritableDataFolderFailsQuietly) {
  // The application-data folder is a plain file: nothing can be created below it.
  WriteFile(home_.Path() + "blocked", "x");
  setenv("XDG_DATA_HOME", (home_.Path() + "blocked").c_str(), 1);
  SetUpPaths();
  EXPECT_FALSE(AppendAnswer(Answer(1, 3, "7", "7", true)));
  EXPECT_FALSE(ResetAnswers(1, 3, At(3, 10)));
  EXPECT_TRUE(ReadAnswers().empty());
  EXPECT_EQ(ReadFile(home_.Path() + "blocked"), "x");
}

TEST_F(AnswerLogTest, AFolderOrAPipeInPlaceOfTheLogFailsWithoutWaiting) {
  std::filesystem::create_directories(Paths().DataFolder);
  std::filesystem::create_directories(Paths().DataFolder + kAnswerLogName);
  EXPECT_FALSE(AppendAnswer(Answer(1, 3, "7", "7", true)));
  EXPECT_TRUE(ReadAnswers().empty());
  std::filesystem::remove(Paths().DataFolder + kAnswerLogName);
  // Opening a pipe with no writer would block a plain reader for good.
  ASSERT_EQ(::mkfifo((Paths().DataFolder + kAnswerLogName).c_str(), 0600), 0);
  EXPECT_TRUE(ReadAnswers().empty());
  EXPECT_FALSE(AppendAnswer(Answer(1, 3, "7", "7", true)));
}

TEST_F(AnswerLogTest, OnlyTheEndOfAHugeLogIsRead) {
  AppendAll({Answer(1, 3, "1", "1", true)});
  // A long run of bytes without a line end, stored sparse, past the read limit.
  const std::string path = Log();
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kAnswerLogReadLimit + (1u << 20))), 0);
  AppendAll({Answer(1, 3, "2", "2", true), Answer(1, 3, "3", "4", false)});
  ExpectSame(ReadAnswers(), {Answer(1, 3, "2", "2", true), Answer(1, 3, "3", "4", false)});
}

TEST_F(AnswerLogTest, TheRunStartIsTheLocalTimeWhenMarked) {
  EXPECT_FALSE(AnswerLog().RunStart);
  sys::InstallLocalTime([] { return sys::LocalTime{2024, 5, 6, 7, 8, 9}; });
  MarkRunStart();
  ASSERT_TRUE(AnswerLog().RunStart);
  EXPECT_EQ(FormatLogTime(*AnswerLog().RunStart), "2024-05-06 07:08:09");
}

TEST_F(AnswerLogTest, TimesOutsideTheCalendarAreNoTimes) {
  EXPECT_EQ(FormatLogTime(*ParseLogTime("2024-02-29 00:00:00")), "2024-02-29 00:00:00");
  for (const char* bad : {"2024-00-01 10:00:00", "2024-05-32 10:00:00", "2024-05-03 24:00:00", "2024-05-03 10:60:00",
                          "2024-5-3 10:00:00", "2024-05-03 10:00:0", " 2024-05-03 10:00:00", "+024-05-03 10:00:00"})
    EXPECT_FALSE(ParseLogTime(bad)) << bad;
}

}  // namespace
}  // namespace zelvio

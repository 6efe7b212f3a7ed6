// SPDX-License-Identifier: GPL-3.0-or-later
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

// Every time falls in May 2024, and minute and second default to zero. So At(3, 10) is 2024-05-03
// 10:00:00, the time the bad lines of the skipping test spell out in full.
sys::LocalTime At(int day, int hour, int minute = 0, int second = 0) { return {2024, 5, day, hour, minute, second}; }

// Fills every field the log stores with fixed values: listening mode 1, 1500 ms, and the name
// "Lesson " plus the number. Shown keeps its default, so two calls with the same arguments compare
// equal through Fields.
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

// Gathers every stored field, time parts included, into one tuple so gtest can compare and print
// records; a field not listed here is checked by no round trip below.
auto Fields(const AnswerRecord& r) {
  const sys::LocalTime& t = r.When;
  return std::make_tuple(t.year, t.month, t.day, t.hour, t.minute, t.second, r.Theme, r.Lesson, r.LessonName,
                         r.ListeningMode, r.Asked, r.Given, r.Right, r.Shown, r.ResponseMs);
}

// The size check is an ASSERT so the loop never indexes past the shorter vector; it returns from
// this helper only, so a caller's loop goes on to its next pass.
void ExpectSame(const std::vector<AnswerRecord>& read, const std::vector<AnswerRecord>& written,
                const std::string& where = "") {
  ASSERT_EQ(read.size(), written.size()) << where;
  for (size_t i = 0; i < read.size(); ++i) EXPECT_EQ(Fields(read[i]), Fields(written[i])) << where << " record " << i;
}

// A data folder of its own for every test; the log is not there yet.
class AnswerLogTest : public testing::ProgramTest {
 protected:
  // The base setup comes first, then SetUpPaths, so Log() and DataFolder() point into this test's
  // own folder.
  void SetUp() override {
    ProgramTest::SetUp();
    SetUpPaths();
  }
  static std::string Log() { return AnswerLogPath(); }
  // First line of every log written here: the magic word and version 1, separated by a tab.
  static std::string Header() { return "ZelvioAnswers\t1\n"; }
  // Appends every record, each one expected to be written.
  static void AppendAll(const std::vector<AnswerRecord>& records) {
    // Stops at the first append that fails, so later expectations never run on a half-written log.
    for (const AnswerRecord& r : records) ASSERT_TRUE(AppendAnswer(r));
  }
};

TEST_F(AnswerLogTest, RecordsReadBackAsWrittenWhateverTheirText) {
  AnswerRecord odd = Answer(3, 51, "60 62 64", "60 62 65", false, At(4, 23, 59, 58));
  // The name holds every character the escaping handles (tab, LF, CR, backslash and a literal
  // backslash-t) plus non-ASCII text.
  odd.LessonName = "Tab\there, line\nbreak, CR\rand \\ back\\slash \\t not a tab, Übung Čeština – ♪";
  // The s suffix keeps the NUL and what follows it; a plain literal would end the string at the
  // NUL.
  odd.LessonName += "\0zero"s;
  // A zero mode and a zero time check that zeros are written and read back as values.
  odd.ListeningMode = 0;
  odd.ResponseMs = 0;
  // A shown record with an empty answer and an empty name: empty fields must still hold their
  // places on the line.
  AnswerRecord shown = Answer(2, 7, "4", "", false);
  shown.Shown = true;
  shown.LessonName.clear();
  const std::vector<AnswerRecord> written = {Answer(1, 3, "7", "7", true), odd, shown, Answer(1, 3, "12", "11", false)};
  AppendAll(written);

  ExpectSame(ReadAnswers(), written);
  // The default log and the same log named by path must give the same records.
  ExpectSame(ReadAnswers(Log()), written);
  // The file holds the header and one line per record, the name escaped.
  const std::string text = ReadFile(Log());
  EXPECT_EQ(text.substr(0, Header().size()), Header());
  // The header plus four records gives five line ends; the newline and CR inside the name, once
  // escaped, add none.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 5);
  // Kind A, the time as YYYY-MM-DD hh:mm:ss, theme, lesson, then the name with every backslash
  // doubled, so the name's own backslash-t reads back as two characters and not as a tab.
  EXPECT_NE(text.find("A\t2024-05-04 23:59:58\t3\t51\tTab\\there, line\\nbreak, CR\\rand \\\\ back\\\\slash \\\\t not"),
            std::string::npos)
      << text;
}

TEST_F(AnswerLogTest, FieldsEscapeAndUnescape) {
  // Only tab, LF, CR, backslash and NUL change; other text, non-ASCII and empty text included,
  // passes as it is, and unescaping each escaped form gives the text back.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain", "plain"},         {"a\tb", "a\\tb"},  {"a\nb", "a\\nb"}, {"a\rb", "a\\rb"},
      {"a\\b", "a\\\\b"},         {"a\0b"s, "a\\0b"}, {"\\t", "\\\\t"},  {"\t\n\r\\", "\\t\\n\\r\\\\"},
      {"Čeština ♪", "Čeština ♪"}, {"", ""},
  };
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(EscapeLogField(text), escaped) << text;
    EXPECT_EQ(UnescapeLogField(escaped), text) << escaped;
  }
  // A lone backslash at the end, or one followed by x or a space, makes UnescapeLogField give no
  // value.
  for (const char* bad : {"end\\", "\\x", "a\\ b", "\\"}) EXPECT_FALSE(UnescapeLogField(bad)) << bad;
}

TEST_F(AnswerLogTest, ATornLastRecordIsDroppedAndTheNextAppendStandsAlone) {
  const std::vector<AnswerRecord> kept = {Answer(1, 3, "7", "7", true), Answer(1, 3, "5", "4", false)};
  AppendAll(kept);
  const std::string before = ReadFile(Log());
  AnswerRecord torn = Answer(2, 4, "3", "3", true);
  // The tab and the trailing backslash in the name make some cuts fall inside an escape sequence.
  torn.LessonName = "torn\twith escapes\\";
  ASSERT_TRUE(AppendAnswer(torn));
  const std::string whole = ReadFile(Log());
  // The record must be long enough for the cut loop to cover many positions.
  ASSERT_GT(whole.size(), before.size() + 10);
  const AnswerRecord next = Answer(1, 3, "9", "8", false, At(5, 8));
  // Every crash inside the last record's write: the bytes before it stay.
  for (size_t cut = before.size(); cut < whole.size(); ++cut) {
    const std::string where = "cut at " + std::to_string(cut);
    // Each pass rewrites the log from the whole file, so one pass's append never carries into the
    // next.
    WriteFile(Log(), whole.substr(0, cut));
    // From cut == before.size() (none of the record) to whole.size() - 1 (all but its line end),
    // the torn record is never read; even a record missing only its newline is dropped.
    ExpectSame(ReadAnswers(), kept, where);
    // The append must end the torn line first, or next would be joined onto it and lost with the
    // bad line.
    ASSERT_TRUE(AppendAnswer(next)) << where;
    std::vector<AnswerRecord> after = kept;
    after.push_back(next);
    // Whatever the cut, next is read as its own record after the two kept ones.
    ExpectSame(ReadAnswers(), after, where);
  }
}

TEST_F(AnswerLogTest, UnreadableLinesAndUnknownKindsAreSkipped) {
  const AnswerRecord first = Answer(1, 3, "7", "7", true);
  const AnswerRecord last = Answer(2, 5, "1", "2", false);
  // AnswerLine ends in '\n'; popping it leaves one line to alter below.
  std::string good = AnswerLine(first);
  good.pop_back();
  // Each case breaks one rule: an empty line, no tabs, unknown kind X, a lower-case kind, one
  // field short, month 13, a T between date and time, a word for a number, "yes" for the flag, an
  // unknown escape, a unit after the number, reset lines with too few fields or no time, a second
  // header, a 100000-byte line, a raw NUL inside a field and a run of NULs.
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
    // Each bad line sits between two good ones, so it must be skipped without taking a neighbour
    // along.
    WriteFile(Log(), Header() + AnswerLine(first) + bad + "\n" + AnswerLine(last));
    // Only the first 60 bytes label a failure, which keeps the 100000-byte case's message short.
    ExpectSame(ReadAnswers(), {first, last}, bad.substr(0, 60));
  }
}

TEST_F(AnswerLogTest, ALaterVersionsLogIsReadAsFarAsItIsKnown) {
  std::string withExtras = AnswerLine(Answer(1, 3, "7", "7", true));
  // Two unknown fields go in before the line end, after all the known ones.
  withExtras.insert(withExtras.size() - 1, "\tnew field\t42");
  // Version 2 with an extra header field, an unknown kind N and a reset line with an extra field;
  // that reset is for theme 2 lesson 5, so it takes back neither record read here.
  const std::string text = "ZelvioAnswers\t2\textra\n" + withExtras + "N\tsome new kind\n" +
                           "R\t2024-05-03 11:00:00\t2\t5\tfuture field\n" + AnswerLine(Answer(1, 4, "3", "", false));
  WriteFile(Log(), text);
  // Known fields of known kinds are read; extra fields and unknown kinds are passed over.
  ExpectSame(ReadAnswers(), {Answer(1, 3, "7", "7", true), Answer(1, 4, "3", "", false)});
  // Appending keeps the later version's lines as they are.
  ASSERT_TRUE(AppendAnswer(Answer(2, 5, "1", "1", true)));
  // The append only adds its own line; the version-2 header and the unknown lines stay byte for
  // byte.
  EXPECT_EQ(ReadFile(Log()), text + AnswerLine(Answer(2, 5, "1", "1", true)));
}

TEST_F(AnswerLogTest, ResetTakesBackOnlyThatLessonsEarlierAnswers) {
  // All four answers carry the default time, 10:00 on 3 May.
  AppendAll({Answer(1, 3, "7", "7", true), Answer(1, 4, "5", "5", true), Answer(2, 3, "1", "1", true),
             Answer(1, 3, "2", "1", false)});
  // The reset at 11:00 is for theme 1 lesson 3 only, so the lesson 4 and theme 2 answers stay.
  ASSERT_TRUE(ResetAnswers(1, 3, At(3, 11)));
  AppendAll({Answer(1, 3, "9", "9", true, At(3, 12))});
  // The 12:00 answer comes after the reset both in time and in the file, so it is kept.
  ExpectSame(ReadAnswers(),
             {Answer(1, 4, "5", "5", true), Answer(2, 3, "1", "1", true), Answer(1, 3, "9", "9", true, At(3, 12))});
  // The reset is stored as a line of its own: kind R, time, theme and lesson.
  EXPECT_NE(ReadFile(Log()).find("R\t2024-05-03 11:00:00\t1\t3\n"), std::string::npos);

  // A second reset, at 13:00, takes back the 12:00 answer too.
  ASSERT_TRUE(ResetAnswers(1, 3, At(3, 13)));
  ExpectSame(ReadAnswers(), {Answer(1, 4, "5", "5", true), Answer(2, 3, "1", "1", true)});
  // Nothing is rewritten: every answer is still in the file.
  const std::string text = ReadFile(Log());
  // One header, five answers and two resets: a reset only appends.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1 + 5 + 2);
}

// The files of the data folder beside the log whose names start so.
std::vector<std::string> FilesBeside(const std::string& log, const std::string& prefix) {
  // Keeps the names in the log's folder that start with prefix (rfind at position 0 is a
  // starts-with test), sorted so the result does not hang on directory order.
  std::vector<std::string> names;
  const std::filesystem::path folder = std::filesystem::path(log).parent_path();
  for (const auto& e : std::filesystem::directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.rfind(prefix, 0) == 0) names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(AnswerLogTest, AFileThatIsNoLogIsKeptAsideUnderANameOfItsOwn) {
  // A fixed clock makes the time part of the kept-aside name known: 2024-05-03 14:05:09 gives
  // 20240503-140509.
  sys::InstallLocalTime([] { return sys::LocalTime{2024, 5, 3, 14, 5, 9}; });
  // Part of the magic word, the magic word with a tab but no version, and text with no header
  // before a well-formed record line. None of these is a log, and the record in the third is not
  // read.
  const std::string strangers[] = {"Zelvio", "ZelvioAnswers\t",
                                   "not a log\nA\t2024-05-03 10:00:00\t1\t3\tx\t1\t7\t7\t1\t0\t1\n"};
  // All three are kept aside within the same second, so the second and third get -2 and -3 after
  // the time.
  const char* names[] = {"Answers.log.bad-20240503-140509", "Answers.log.bad-20240503-140509-2",
                         "Answers.log.bad-20240503-140509-3"};
  for (size_t i = 0; i < std::size(strangers); ++i) {
    const std::string& stranger = strangers[i];
    WriteFile(Log(), stranger);
    // A file that is no log reads as no answers.
    EXPECT_TRUE(ReadAnswers().empty()) << stranger;
    ASSERT_TRUE(AppendAnswer(Answer(1, 3, "7", "7", true))) << stranger;
    // After the append the log holds only the new answer; what was there before is under the name
    // checked below.
    ExpectSame(ReadAnswers(), {Answer(1, 3, "7", "7", true)}, stranger);
    // Within one second each file gets a name of its own: none replaces another.
    const std::string aside = DataFolder() + names[i];
    // TakeKeptAsideLog gives the path of the file just kept aside, then an empty string until
    // another file is kept aside.
    EXPECT_EQ(TakeKeptAsideLog(), aside);
    EXPECT_EQ(TakeKeptAsideLog(), "");  // told once
    // Every file kept aside earlier still holds what it held.
    for (size_t j = 0; j <= i; ++j) EXPECT_EQ(ReadFile(DataFolder() + names[j]), strangers[j]) << names[j];
  }
  // One file per stranger, and no more.
  EXPECT_EQ(FilesBeside(Log(), "Answers.log.").size(), std::size(strangers));
  // A readable log is never moved.
  ASSERT_TRUE(AppendAnswer(Answer(1, 3, "7", "7", true)));
  EXPECT_EQ(TakeKeptAsideLog(), "");
  // The readable log stays, and no new file appears beside it.
  EXPECT_EQ(FilesBeside(Log(), "Answers.log.").size(), std::size(strangers));
}

// The log as an editor may save it again.
std::string InForm(const std::string& text, const std::string& form) {
  // Each LF gets a CR before it; a CR already in the text is left alone.
  std::string crlf;
  for (char c : text) {
    if (c == '\n') crlf += '\r';
    crlf += c;
  }
  // Builds UTF-16 from the CRLF text, so every UTF-16 form has CR LF line ends; big picks the byte
  // order, and mark puts U+FEFF first.
  const auto utf16 = [&](bool big, bool mark) {
    std::u16string units;
    for (size_t i = 0; i < crlf.size();) {
      // Enough of a UTF-8 decoder for the test's text.
      const auto c = static_cast<unsigned char>(crlf[i]);
      char32_t cp;
      // The lead byte gives the length: below 0x80 one byte, below 0xE0 two, below 0xF0 three,
      // otherwise four. Continuation bytes are not checked.
      size_t n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
      // 0x7F >> n keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
      // four.
      cp = n == 1 ? c : c & (0x7F >> n);
      // Each continuation byte adds its low six bits.
      for (size_t k = 1; k < n; ++k) cp = cp << 6 | (static_cast<unsigned char>(crlf[i + k]) & 0x3F);
      i += n;
      // A code point above 0xFFFF becomes a surrogate pair. 0x1D11E less 0x10000 is 0xD11E; its
      // top ten bits, 0x34, give 0xD834, and its low ten bits, 0x11E, give 0xDD1E.
      if (cp >= 0x10000) {
        units += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
        units += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
      } else {
        units += static_cast<char16_t>(cp);
      }
    }
    std::string bytes;
    if (mark) units.insert(units.begin(), u'\uFEFF');
    for (char16_t u : units) {
      // hi and lo are the unit's two bytes; big-endian writes hi first.
      const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
      bytes += big ? hi : lo;
      bytes += big ? lo : hi;
    }
    return bytes;
  };
  if (form == "crlf") return crlf;
  // The bom forms put the UTF-8 byte order mark before the text.
  if (form == "bom") return "\xEF\xBB\xBF" + text;
  if (form == "bom crlf") return "\xEF\xBB\xBF" + crlf;
  if (form == "utf-16le") return utf16(false, true);
  if (form == "utf-16be") return utf16(true, true);
  if (form == "utf-16le unmarked") return utf16(false, false);
  // An unknown form fails the test, and the text comes back unchanged.
  ADD_FAILURE() << form;
  return text;
}

TEST_F(AnswerLogTest, ALogSavedByAnEditorIsReadAndWrittenOn) {
  AnswerRecord named = Answer(2, 4, "3", "3", true, At(1, 9));
  named.LessonName = "Übung Čeština – ♪ 𝄞";  // two, three and four bytes in UTF-8, a surrogate pair in UTF-16
  const std::vector<AnswerRecord> earlier = {named, Answer(1, 3, "7", "5", false, At(1, 10)),
                                             Answer(3, 51, "60 62", "60 62", true, At(2, 11))};
  // These are appended after the saved form has been read, so each form is checked for both
  // reading and writing.
  const std::vector<AnswerRecord> later = {Answer(1, 3, "7", "7", true, At(3, 12)), Answer(1, 3, "4", "4", true)};
  std::vector<AnswerRecord> all = earlier;
  all.insert(all.end(), later.begin(), later.end());
  std::string text = Header();
  for (const AnswerRecord& r : earlier) text += AnswerLine(r);

  for (const std::string form : {"crlf", "bom", "bom crlf", "utf-16le", "utf-16be", "utf-16le unmarked"}) {
    // Each form gets a fresh data folder, so a copy made for one form is not counted for the next.
    std::filesystem::remove_all(DataFolder());
    const std::string saved = InForm(text, form);
    WriteFile(Log(), saved);
    ExpectSame(ReadAnswers(), earlier, form);
    AppendAll(later);
    ExpectSame(ReadAnswers(), all, form);
    // A different encoding or line end is no reason to keep the log aside.
    EXPECT_EQ(TakeKeptAsideLog(), "") << form;
    EXPECT_TRUE(FilesBeside(Log(), "Answers.log.bad").empty()) << form;
    const std::string now = ReadFile(Log());
    // True for the crlf forms and for every UTF-16 form, since InForm builds UTF-16 from the CRLF
    // text.
    const bool crlf = form.find("crlf") != std::string::npos || form.find("utf-16") == 0;
    std::string added;
    for (const AnswerRecord& r : later) added += AnswerLine(r);
    if (form.find("utf-16") == 0) {
      // Converted to UTF-8 (its line ends as they were), the file as it was kept beside it.
      EXPECT_EQ(now, InForm(text, "crlf") + InForm(added, "crlf")) << form;
      // Exactly one copy is made, and it holds the UTF-16 bytes as they were before any append.
      const auto backups = FilesBeside(Log(), "Answers.log.utf16-");
      ASSERT_EQ(backups.size(), 1u) << form;
      EXPECT_EQ(ReadFile(DataFolder() + backups[0]), saved) << form;
    } else {
      // Written on in the file's own form, what was there untouched.
      EXPECT_EQ(now, saved + (crlf ? InForm(added, "crlf") : added)) << form;
      // No UTF-16 copy is made for a file already in UTF-8.
      EXPECT_TRUE(FilesBeside(Log(), "Answers.log.utf16").empty()) << form;
    }
  }
}

TEST_F(AnswerLogTest, AConvertedLogsCopyNeverReplacesAnEarlierOne) {
  // The clock's second matches the earlier copy's name, so the two names would collide.
  sys::InstallLocalTime([] { return sys::LocalTime{2024, 5, 3, 14, 5, 9}; });
  const std::string earlier = DataFolder() + "Answers.log.utf16-20240503-140509";
  WriteFile(earlier, "an earlier copy");
  const std::string saved = InForm(Header() + AnswerLine(Answer(1, 3, "7", "7", true)), "utf-16le");
  WriteFile(Log(), saved);
  ASSERT_TRUE(AppendAnswer(Answer(1, 3, "4", "4", true)));
  ExpectSame(ReadAnswers(), {Answer(1, 3, "7", "7", true), Answer(1, 3, "4", "4", true)});
  EXPECT_EQ(ReadFile(earlier), "an earlier copy");
  // The new copy takes the -2 suffix, and the earlier copy keeps its bytes.
  EXPECT_EQ(ReadFile(earlier + "-2"), saved);
}

TEST_F(AnswerLogTest, ATornRecordOfACrlfLogIsEndedInItsForm) {
  WriteFile(Log(),
            InForm(Header() + AnswerLine(Answer(1, 3, "7", "7", true)), "crlf") + "A\t2024-05-03 10:00:00\t1\t3");
  // The log ends in a torn record with no line end.
  ASSERT_TRUE(AppendAnswer(Answer(1, 3, "4", "4", true)));
  ExpectSame(ReadAnswers(), {Answer(1, 3, "7", "7", true), Answer(1, 3, "4", "4", true)});
  const std::string text = ReadFile(Log());
  // The expected bytes put a NUL after the torn "\t3" and then CR LF, as in the rest of the file.
  // A line holding a NUL is among the bad lines skipped above, so the torn text is not read as a
  // record.
  EXPECT_NE(text.find("\t3\0\r\nA\t"s), std::string::npos);
}

TEST_F(AnswerLogTest, OnlyTheEndOfAHugeUtf16LogIsRead) {
  // Past the read limit the reader starts inside the file, on a unit's bound.
  std::string text = Header();
  // Filler lines of unknown kind X, 1003 bytes each, which the reader skips.
  const std::string filler = "X\t" + std::string(1000, 'y') + "\n";
  while (text.size() < kAnswerLogReadLimit + 4096) text += filler;
  // The one record comes after more than kAnswerLogReadLimit + 4096 bytes of filler, so the header
  // lies outside the part that is read.
  text += AnswerLine(Answer(1, 3, "7", "7", true));
  for (const std::string form : {"utf-16le", "utf-16be"}) {
    // In UTF-16 the file is about twice as long, so the read starts even further inside it.
    WriteFile(Log(), InForm(text, form));
    ExpectSame(ReadAnswers(), {Answer(1, 3, "7", "7", true)}, form);
  }
}

TEST_F(AnswerLogTest, AnUnwritableDataFolderFailsQuietly) {
  // The application-data folder is a plain file: nothing can be created below it.
  WriteFile(home_.Path() + "blocked", "x");
  // XDG_DATA_HOME now names a plain file; SetUpPaths must run after setenv for the paths to follow
  // it.
  setenv("XDG_DATA_HOME", (home_.Path() + "blocked").c_str(), 1);
  SetUpPaths();
  EXPECT_FALSE(AppendAnswer(Answer(1, 3, "7", "7", true)));
  EXPECT_FALSE(ResetAnswers(1, 3, At(3, 10)));
  EXPECT_TRUE(ReadAnswers().empty());
  // The failure leaves the file in the way untouched.
  EXPECT_EQ(ReadFile(home_.Path() + "blocked"), "x");
}

TEST_F(AnswerLogTest, AFolderOrAPipeInPlaceOfTheLogFailsWithoutWaiting) {
  std::filesystem::create_directories(Paths().DataFolder);
  // A folder stands where the log should be.
  std::filesystem::create_directories(Paths().DataFolder + kAnswerLogName);
  EXPECT_FALSE(AppendAnswer(Answer(1, 3, "7", "7", true)));
  EXPECT_TRUE(ReadAnswers().empty());
  // The folder is removed so the pipe can take its name.
  std::filesystem::remove(Paths().DataFolder + kAnswerLogName);
  // Opening a pipe with no writer would block a plain reader for good.
  ASSERT_EQ(::mkfifo((Paths().DataFolder + kAnswerLogName).c_str(), 0600), 0);
  // Reading and appending both give up at once: nothing is read and nothing is written.
  EXPECT_TRUE(ReadAnswers().empty());
  EXPECT_FALSE(AppendAnswer(Answer(1, 3, "7", "7", true)));
}

TEST_F(AnswerLogTest, OnlyTheEndOfAHugeLogIsRead) {
  // This record comes before the gap, which the read limit must leave out.
  AppendAll({Answer(1, 3, "1", "1", true)});
  // A long run of bytes without a line end, stored sparse, past the read limit.
  const std::string path = Log();
  // truncate extends the file with zero bytes to kAnswerLogReadLimit + 1 MiB (1u << 20 is
  // 1048576). The first record is now more than the limit from the end, and the file ends without
  // a line end.
  ASSERT_EQ(::truncate(path.c_str(), static_cast<off_t>(kAnswerLogReadLimit + (1u << 20))), 0);
  // These appends must first end the run of zeros, as with a torn line.
  AppendAll({Answer(1, 3, "2", "2", true), Answer(1, 3, "3", "4", false)});
  // Only the two records after the gap are read.
  ExpectSame(ReadAnswers(), {Answer(1, 3, "2", "2", true), Answer(1, 3, "3", "4", false)});
}

TEST_F(AnswerLogTest, TheRunStartIsTheLocalTimeWhenMarked) {
  // RunStart has no value until MarkRunStart is called.
  EXPECT_FALSE(AnswerLog().RunStart);
  sys::InstallLocalTime([] { return sys::LocalTime{2024, 5, 6, 7, 8, 9}; });
  // MarkRunStart takes its time from the clock installed above.
  MarkRunStart();
  ASSERT_TRUE(AnswerLog().RunStart);
  EXPECT_EQ(FormatLogTime(*AnswerLog().RunStart), "2024-05-06 07:08:09");
}

TEST_F(AnswerLogTest, TimesOutsideTheCalendarAreNoTimes) {
  // 29 February 2024 is a valid date because 2024 is a leap year.
  EXPECT_EQ(FormatLogTime(*ParseLogTime("2024-02-29 00:00:00")), "2024-02-29 00:00:00");
  // Each bad time breaks one rule: month 0, day 32, hour 24, minute 60, fields without two digits,
  // a missing digit in the seconds, a leading space, or a sign in the year.
  for (const char* bad : {"2024-00-01 10:00:00", "2024-05-32 10:00:00", "2024-05-03 24:00:00", "2024-05-03 10:60:00",
                          "2024-5-3 10:00:00", "2024-05-03 10:00:0", " 2024-05-03 10:00:00", "+024-05-03 10:00:00"})
    EXPECT_FALSE(ParseLogTime(bad)) << bad;
}

}  // namespace
}  // namespace zelvio

#include <gtest/gtest.h>

#include <filesystem>

#include "config/ini.h"
#include "config/paths.h"
#include "test_support.h"

namespace zelvio {
namespace {

using testing::ReadFile;
using testing::WriteFile;

class IniTest : public testing::ProgramTest {
 protected:
  std::string File(const std::string& name, const std::string& content) {
    const std::string path = dir_.Path() + name;
    WriteFile(path, content);
    return path;
  }
  testing::TempDir dir_;
};

TEST_F(IniTest, FirstWriteToEmptySettingsFileGivesHeaderAndEntry) {
  SetUpPaths();
  std::filesystem::create_directories(Paths().DataFolder);
  ASSERT_TRUE(IniClass::Schreiben("", "Allgemein", "Sprache", "1"));
  EXPECT_EQ(ReadFile(Paths().DataFolder + "Zelvio.Ini"), "[Allgemein]\r\nSprache=1\r\n");
  EXPECT_EQ(xxxIni::Value("Allgemein", "Sprache"), 1);
}

TEST_F(IniTest, WritesInsertAtSectionEndAndReplaceInPlace) {
  const std::string path = File("a.ini", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n");
  ASSERT_TRUE(IniClass::Schreiben(path, "A", "z", "3"));
  EXPECT_EQ(ReadFile(path), "[A]\r\nx=1\r\n\r\nz=3\r\n[B]\r\ny=2\r\n");
  ASSERT_TRUE(IniClass::Schreiben(path, "A", "x", "a=b=c"));
  EXPECT_EQ(ReadFile(path), "[A]\r\nx=a=b=c\r\n\r\nz=3\r\n[B]\r\ny=2\r\n");
  EXPECT_EQ(IniClass::Lesen(path, "A", "x"), "a=b=c");
  ASSERT_TRUE(IniClass::Schreiben(path, "C", "w", "4"));
  EXPECT_EQ(ReadFile(path), "[A]\r\nx=a=b=c\r\n\r\nz=3\r\n[B]\r\ny=2\r\n[C]\r\nw=4\r\n");
  // A key of a later section is not this section's key.
  ASSERT_TRUE(IniClass::Schreiben(path, "A", "y", "5"));
  EXPECT_EQ(IniClass::Lesen(path, "A", "y"), "5");
  EXPECT_EQ(IniClass::Lesen(path, "B", "y"), "2");
}

TEST_F(IniTest, SearchRules) {
  const std::string path = File("s.ini",
                                "[Other]\r\nnote=see Lesson below\r\n[Lesson]\r\nScala1=0|2|4\r\nTwice=a\r\n"
                                "Twice=b\r\n[Empty]\r\n");
  struct Case {
    const char* section;
    const char* key;
    const char* expected;
  };
  const Case cases[] = {
      {"Lesson", "Scala", ""},        // "Scala" does not match a line starting "Scala1"
      {"Lesson", "Scala1", "0|2|4"},  //
      {"Lesson", "Twice", "a"},       // the first occurrence wins
      {"Lesson", "Missing", ""},      //
      {"Nowhere", "Scala1", ""},      //
      {"Empty", "Scala1", ""},        //
      {"Other", "note", "see Lesson below"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IniClass::Lesen(path, c.section, c.key), c.expected) << c.section << "/" << c.key;
  // The header text inside the value comes first in the file, so "[Lesson]"
  // is found there and its body ends at the next "[": nothing is found.
  const std::string tricky = File("t.ini", "[X]\r\nv=[Y]\r\n[Y]\r\nk=1\r\n");
  EXPECT_EQ(IniClass::Lesen(tricky, "Y", "k"), "");
}

TEST_F(IniTest, IntegerValues) {
  const std::string path = File("n.ini", "[N]\r\na=42\r\nb= -12abc\r\nc=$1F\r\nd=%101\r\ne=x7\r\nf=\r\n");
  const std::pair<const char*, int> cases[] = {{"a", 42}, {"b", -12}, {"c", 31}, {"d", 5},
                                               {"e", 0},  {"f", 0},   {"g", 0}};
  for (auto& [key, want] : cases) EXPECT_EQ(IniClass::Value(path, "N", key), want) << key;
}

TEST_F(IniTest, WideCharactersSaveAsUtf16AndReadBack) {
  const std::string path = File("w.ini", "");
  ASSERT_TRUE(IniClass::Schreiben(path, "S", "latin",
                                  "Gr\xC3\xBC\xC3\x9F"
                                  "e"));  // Grüße
  EXPECT_EQ(ReadFile(path),
            "[S]\r\nlatin=Gr\xFC\xDF"
            "e\r\n");  // one byte each
  ASSERT_TRUE(IniClass::Schreiben(path, "S", "czech",
                                  "P\xC5\x99\xC3\xAD"
                                  "klad"));  // Příklad
  const std::string bytes = ReadFile(path);
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(bytes.substr(0, 4), std::string("\xFF\xFE[\0", 4));
  IniClass::UpdateIniFile(path);
  EXPECT_EQ(IniClass::Lesen(path, "S", "czech"),
            "P\xC5\x99\xC3\xAD"
            "klad");
  EXPECT_EQ(IniClass::Lesen(path, "S", "latin"),
            "Gr\xC3\xBC\xC3\x9F"
            "e");
}

TEST_F(IniTest, ReadEncodingsByMark) {
  const std::string utf8 = File("u8.ini", "\xEF\xBB\xBF[S]\r\nk=\xC3\xA4\r\n");
  const std::string be = File("be.ini", std::string("\xFE\xFF\0[\0S\0]\0\r\0\n\0k\0=\0\xE4\0\r\0\n", 22));
  const std::string latin = File("l1.ini", "[S]\r\nk=\xE4\r\n");
  for (const auto& p : {utf8, be, latin}) EXPECT_EQ(IniClass::Lesen(p, "S", "k"), "\xC3\xA4") << p;
}

TEST_F(IniTest, CacheServesUntilUpdateIniFile) {
  const std::string path = File("c.ini", "[S]\r\nk=old\r\n");
  EXPECT_EQ(IniClass::Lesen(path, "S", "k"), "old");
  WriteFile(path, "[S]\r\nk=new\r\n");
  EXPECT_EQ(IniClass::Lesen(path, "S", "k"), "old");
  IniClass::UpdateIniFile(path);
  EXPECT_EQ(IniClass::Lesen(path, "S", "k"), "new");
}

TEST_F(IniTest, UnusualLineEndsAreNotCorrupted) {
  // LF-only lines: the rest of the file survives a replacement and an insertion.
  const std::string lf = File("lf.ini", "[A]\nx=1\ny=2\n[B]\nz=3\n");
  ASSERT_TRUE(IniClass::Schreiben(lf, "A", "x", "9"));
  ASSERT_TRUE(IniClass::Schreiben(lf, "A", "w", "8"));
  IniClass::UpdateIniFile(lf);
  EXPECT_EQ(IniClass::Lesen(lf, "A", "x"), "9");
  EXPECT_EQ(IniClass::Lesen(lf, "A", "y"), "2");
  EXPECT_EQ(IniClass::Lesen(lf, "A", "w"), "8");
  EXPECT_EQ(IniClass::Lesen(lf, "B", "z"), "3");
  EXPECT_EQ(ReadFile(lf), "[A]\nx=9\ny=2\nw=8\r\n[B]\nz=3\n");

  // A last line without CR LF keeps its value when something is added after it.
  const std::string open = File("open.ini", "[A]\r\nx=123");
  ASSERT_TRUE(IniClass::Schreiben(open, "A", "y", "4"));
  ASSERT_TRUE(IniClass::Schreiben(open, "B", "z", "5"));
  EXPECT_EQ(ReadFile(open), "[A]\r\nx=123\r\ny=4\r\n[B]\r\nz=5\r\n");
  ASSERT_TRUE(IniClass::Schreiben(open, "A", "x", "7"));
  EXPECT_EQ(IniClass::Lesen(open, "A", "x"), "7");
  EXPECT_EQ(IniClass::Lesen(open, "A", "y"), "4");
}

TEST_F(IniTest, FilesThatCannotBeReadFaithfullyAreNeverOverwritten) {
  // Bytes that claim UTF-8 but are not, and a file far too large to be ours.
  const std::string garbage = std::string("\xEF\xBB\xBF\xFF\xFE\x80\x81[A]\r\n", 11) + std::string(100, '\0');
  const std::string bad = File("bad.ini", garbage);
  const std::string huge = File("huge.ini", std::string(6u << 20, 'x'));
  for (const std::string& path : {bad, huge}) {
    const std::string before = ReadFile(path);
    EXPECT_FALSE(IniClass::Schreiben(path, "Allgemein", "LastStart", "now")) << path;
    EXPECT_EQ(IniClass::Lesen(path, "Allgemein", "LastStart"), "now") << "the change stays in memory";
    EXPECT_EQ(ReadFile(path), before) << path;
  }
  // Plain binary noise without a mark reads one byte per character and is
  // kept byte for byte when a setting is added.
  std::string noise;
  for (int i = 0; i < 256; ++i) noise += static_cast<char>((i * 37 + 11) & 0xFF);
  noise[0] = 'x';  // not a byte-order mark
  const std::string binary = File("binary.ini", noise);
  ASSERT_TRUE(IniClass::Schreiben(binary, "Allgemein", "Sprache", "1"));
  const std::string after = ReadFile(binary);
  EXPECT_EQ(after.substr(0, noise.size()), noise);
  IniClass::UpdateIniFile(binary);
  EXPECT_EQ(IniClass::Value(binary, "Allgemein", "Sprache"), 1);
}

TEST_F(IniTest, UnwritableTargetsFailWithoutDamage) {
  // A folder where the file should be, and a file in a read-only folder.
  const std::string folder = dir_.Path() + "folder.ini";
  std::filesystem::create_directories(folder);
  EXPECT_FALSE(IniClass::Schreiben(folder, "A", "k", "v"));
  EXPECT_TRUE(std::filesystem::is_directory(folder));

  // A file where a folder of the path should be: nothing can be created
  // below it, whatever the permissions.
  const std::string plain = File("plain", "not a folder");
  const std::string below = plain + "/s.ini";
  EXPECT_FALSE(IniClass::Schreiben(below, "A", "k", "new"));
  EXPECT_EQ(IniClass::Lesen(below, "A", "k"), "new");
  EXPECT_EQ(ReadFile(plain), "not a folder");
}

TEST_F(IniTest, ArchiveFilesAreReadOnly) {
  Paths().ResourcePrefix = kResourcePrefix;
  const std::string listen = Paths().ResourcePrefix + "listen.INI";
  EXPECT_FALSE(IniClass::Schreiben(listen, "Test", "k", "v"));
  IniClass::UpdateIniFile(listen);
  EXPECT_EQ(IniClass::Lesen(listen, "Test", "k"), "");
}

}  // namespace
}  // namespace zelvio

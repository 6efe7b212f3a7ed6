// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>

#include "config/ini.h"
#include "config/paths.h"
#include "platform/streams/folder_lock.h"
#include "platform/streams/streams.h"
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
  // The header text inside a value that comes first in the file is no header:
  // only a line that starts with it opens the section.
  const std::string tricky = File("t.ini", "[X]\r\nv=[Y]\r\n[Y]\r\nk=1\r\n");
  EXPECT_EQ(IniClass::Lesen(tricky, "Y", "k"), "1");
}

TEST_F(IniTest, HeadersAndSectionEndsCountOnlyAtTheStartOfALine) {
  struct ReadCase {
    const char* text;
    const char* section;
    const char* key;
    const char* expected;
  };
  const ReadCase reads[] = {
      // A "[" in a value does not end the section.
      {"[A]\r\nv=a[b]c\r\nk=1\r\n[B]\r\nk=2\r\n", "A", "k", "1"},
      {"[A]\r\nv=a[b]c\r\nk=1\r\n[B]\r\nk=2\r\n", "A", "v", "a[b]c"},
      // A header's text inside a value is not the header.
      {"[A]\r\nv=see [B]\r\nk=1\r\n[B]\r\nk=2\r\n", "B", "k", "2"},
      // Nor is a header glued to the end of a line.
      {"[A]\r\nk=1[B]\r\nk=2\r\n", "B", "k", ""},
      // A real header ends the section before it, also with LF-only lines.
      {"[A]\nx=1\n[B]\nk=2\n", "A", "k", ""},
      {"[A]\nx=1\n[B]\nk=2\n", "B", "k", "2"},
  };
  for (size_t i = 0; i < std::size(reads); ++i) {
    const ReadCase& c = reads[i];
    const std::string path = File("r" + std::to_string(i) + ".ini", c.text);
    EXPECT_EQ(IniClass::Lesen(path, c.section, c.key), c.expected) << c.text;
  }

  struct WriteCase {
    const char* text;
    const char* section;
    const char* key;
    const char* value;
    const char* expected;
  };
  const WriteCase writes[] = {
      // Writing to B, whose header text appears in A's value, keeps that value whole.
      {"[A]\r\nv=x[B]y\r\n[B]\r\nk=1\r\n", "B", "k", "2", "[A]\r\nv=x[B]y\r\n[B]\r\nk=2\r\n"},
      {"[A]\r\nv=x[B]y\r\n[B]\r\nk=1\r\n", "B", "n", "3", "[A]\r\nv=x[B]y\r\n[B]\r\nk=1\r\nn=3\r\n"},
      {"[A]\r\nv=x[B]y\r\n", "B", "k", "2", "[A]\r\nv=x[B]y\r\n[B]\r\nk=2\r\n"},
      // A new key of a section with a "[" in a value goes to the section's end.
      {"[A]\r\nv=x[y\r\nw=1\r\n[C]\r\n", "A", "k", "2", "[A]\r\nv=x[y\r\nw=1\r\nk=2\r\n[C]\r\n"},
      // A key after the "[" of a value is still the section's key.
      {"[A]\r\nv=x[y\r\nk=1\r\n[C]\r\nk=9\r\n", "A", "k", "2", "[A]\r\nv=x[y\r\nk=2\r\n[C]\r\nk=9\r\n"},
  };
  for (size_t i = 0; i < std::size(writes); ++i) {
    const WriteCase& c = writes[i];
    const std::string path = File("w" + std::to_string(i) + ".ini", c.text);
    ASSERT_TRUE(IniClass::Schreiben(path, c.section, c.key, c.value)) << c.text;
    EXPECT_EQ(ReadFile(path), c.expected) << c.text;
    IniClass::UpdateIniFile(path);
    EXPECT_EQ(IniClass::Lesen(path, c.section, c.key), c.value) << c.text;
  }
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

TEST_F(IniTest, SavedTextReadsBackAsItWas) {
  // Texts that begin like a byte-order mark once written one byte per
  // character: saving them that way would change their encoding at the next
  // read, losing every setting.
  const std::string utf8Mark = "\xEF\xBB\xBF";
  const std::string u16 = std::string("\xFF\xFE\xEF\0\xBB\0\xBF\0", 8) + std::string("x\0\r\0\n\0", 6);
  struct Case {
    std::string bytes;
    std::string firstLine;  // as UTF-8
  };
  const Case cases[] = {
      {utf8Mark + "\xC3\xBF\xC3\xBEmark\r\n", "\xC3\xBF\xC3\xBEmark"},  // "ÿþmark" in UTF-8
      {utf8Mark + "\xC3\xBE\xC3\xBFmark\r\n", "\xC3\xBE\xC3\xBFmark"},  // "þÿmark"
      {u16, "\xC3\xAF\xC2\xBB\xC2\xBFx"},                               // "ï»¿x" in UTF-16
      {"\xEF\xBB\xBF\xC3\xAF\xC2\xBB\xC2\xBF\r\n", "\xC3\xAF\xC2\xBB\xC2\xBF"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const std::string path = File("m" + std::to_string(i) + ".ini", c.bytes);
    ASSERT_TRUE(IniClass::Schreiben(path, "Allgemein", "Sprache", "1")) << i;
    const std::string before = IniClass::Lade(path).Text;
    ASSERT_EQ(before.substr(0, c.firstLine.size()), c.firstLine) << i;
    IniClass::UpdateIniFile(path);
    const IniClass& again = IniClass::Lade(path);
    EXPECT_TRUE(again.Savable()) << i;
    EXPECT_EQ(again.Text, before) << i;
    EXPECT_EQ(IniClass::Value(path, "Allgemein", "Sprache"), 1) << i;
    // And the next save works too.
    EXPECT_TRUE(IniClass::Schreiben(path, "Allgemein", "Sprache", "2")) << i;
  }
  // Whatever the text, its saved bytes decode to it.
  for (const std::string& text :
       {std::string("\xC3\xBF\xC3\xBE"), std::string("\xC3\xBE\xC3\xBF"), std::string("\xC3\xAF\xC2\xBB\xC2\xBF"),
        std::string("\xC3\xBF"), std::string("\xC3\xAF\xC2\xBB"), std::string("plain"), std::string()})
    EXPECT_EQ(streams::DecodeText(IniClass::EncodeForSave(text)), text);
}

TEST_F(IniTest, ASymbolicLinkIsWrittenThrough) {
  const std::string target = File("real/settings.ini", "[Allgemein]\r\nSprache=0\r\n");
  const std::string absolute = dir_.Path() + "absolute.ini";
  const std::string relative = dir_.Path() + "relative.ini";
  const std::string chained = dir_.Path() + "chained.ini";
  std::filesystem::create_symlink(target, absolute);
  std::filesystem::create_symlink("real/settings.ini", relative);
  std::filesystem::create_symlink("relative.ini", chained);
  int value = 1;
  for (const std::string& link : {absolute, relative, chained}) {
    ASSERT_TRUE(IniClass::Schreiben(link, "Allgemein", "Sprache", std::to_string(value))) << link;
    EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
    EXPECT_EQ(ReadFile(target), "[Allgemein]\r\nSprache=" + std::to_string(value) + "\r\n") << link;
    ++value;
  }
  // No temporary file is left beside the link or the target (the folder's
  // lock file stays: it is the same file for every write).
  int entries = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir_.Path()))
    entries += e.is_regular_file() && !e.is_symlink() && e.path().filename() != streams::kFolderLockName;
  EXPECT_EQ(entries, 1);

  // A link whose target is missing, and a loop of links, are neither
  // replaced nor followed into a new file.
  const std::string dangling = dir_.Path() + "dangling.ini";
  std::filesystem::create_symlink("real/new.ini", dangling);
  EXPECT_FALSE(IniClass::Schreiben(dangling, "A", "k", "v"));
  EXPECT_TRUE(std::filesystem::is_symlink(dangling));
  EXPECT_FALSE(std::filesystem::exists(dir_.Path() + "real/new.ini"));
  const std::string loop = dir_.Path() + "loop.ini";
  std::filesystem::create_symlink("loop.ini", loop);
  EXPECT_FALSE(IniClass::Schreiben(loop, "A", "k", "v"));
  EXPECT_TRUE(std::filesystem::is_symlink(loop));
}

TEST_F(IniTest, BoundedValuesReadOutOfRangeAsTheLowest) {
  const std::string path = File("b.ini", "[S]\r\nin=3\r\nlow=-1\r\nhigh=4\r\nhuge=2147483647\r\nhex=$FFFFFFFF\r\n");
  const std::pair<const char*, int> cases[] = {{"in", 3},   {"low", 0}, {"high", 0},
                                               {"huge", 0}, {"hex", 0}, {"none", 0}};
  for (auto& [key, want] : cases) EXPECT_EQ(IniClass::ValueIn(path, "S", key, 0, 3), want) << key;
  EXPECT_EQ(IniClass::ValueIn(path, "S", "in", 3, 3), 3);
  EXPECT_EQ(IniClass::ValueIn(path, "S", "low", -1, 0), -1);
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

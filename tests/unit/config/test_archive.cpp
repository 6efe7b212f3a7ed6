// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "config/paths.h"
#include "platform/streams/archive.h"
#include "platform/streams/streams.h"
#include "test_support.h"

namespace zelvio {
namespace {

// The embedded bytes must parse as a zip and list both fonts under their exact stored names,
// including one with spaces; the tests below rely on this archive being valid.
TEST(EmbeddedArchive, IsAReadableZip) {
  streams::MemoryArchive zip(streams::EmbeddedArchiveBytes());
  ASSERT_TRUE(zip.Valid());
  EXPECT_TRUE(zip.Contains("arial.ttf"));
  EXPECT_TRUE(zip.Contains("Digital Readout Upright.ttf"));
}

// An empty subclass of the program's fixture, so these tests run under their own suite name.
class ResourcePathTest : public testing::ProgramTest {};

TEST_F(ResourcePathTest, EntriesOpenWhateverTheCase) {
  const std::string prefix = kResourcePrefix;
  // Each name differs from a stored entry only in letter case, and "listen.Ini" mixes cases inside
  // the extension, so every lookup passes only if matching ignores case.
  for (const char* name : {"English.ini", "english.ini", "ENGLISH.INI", "listen.Ini", "ARIAL.TTF"}) {
    EXPECT_TRUE(streams::FileExists(prefix + name)) << name;
    const auto bytes = streams::ReadBytes(prefix + name);
    ASSERT_TRUE(bytes) << name;
    EXPECT_FALSE(bytes->empty()) << name;
  }
  // Equal bytes show that both spellings reach the same entry, not merely that both calls succeed.
  EXPECT_EQ(*streams::ReadBytes(prefix + "English.ini"), *streams::ReadBytes(prefix + "eNgLiSh.InI"));
  EXPECT_FALSE(streams::FileExists(prefix + "missing.png"));
  EXPECT_FALSE(streams::ReadBytes(prefix + "missing.png"));
  // A prefix naming some other archive must not be served from the embedded one, even though
  // "English.ini" exists there.
  EXPECT_FALSE(streams::FileExists("ZIP::Incbin::OTHER.ZIP//English.ini"));
}

// Every entry the program asks for, with the letter case it is stored under.
std::vector<std::string> Inventory() {
  std::vector<std::string> names = {"arial.ttf",
                                    "ariblk.ttf",
                                    "Digital Readout Upright.ttf",
                                    "ButtonM.png",
                                    "ButtonHoch.png",
                                    "WahlKlavier.png",
                                    "WahlScala.png",
                                    "20Button.png",
                                    "SmilyNeutralB.png",
                                    "SmilyLacht.png",
                                    "SmilyTraurig.png",
                                    "SmilyHeilig.png",
                                    "Tastatur4.png",
                                    "TastaturSchatten.png",
                                    "CFdown3.png",
                                    "CFdown4.png",
                                    "Clinksdown.png",
                                    "EHdown3.png",
                                    "EHdown4.png",
                                    "SchwarzDown2.png",
                                    "MonoChord.png",
                                    "MonoSaite.png",
                                    "Noten.png",
                                    "AmpelGrun.png",
                                    "AmpelGelb.png",
                                    "AmpelRot.png",
                                    "Toolbar2.png",
                                    "Listen.ini",
                                    "English.ini",
                                    "deutsch.ini",
                                    "Czech.Ini",
                                    "Setup.Lst",
                                    "Lektionen.ini.de",
                                    "Lektionen.ini.en",
                                    "LektionenVoll.ini.de",
                                    "LektionHtml.vorl",
                                    "Lektion.html",
                                    "info.html",
                                    "Anleitung.html",
                                    "Manual.html",
                                    "Navod.html",
                                    "InfoFoto.png",
                                    "InfoName.png",
                                    "logo.png"};
  // "Orgel " keeps its trailing space, so its names read "Orgel 0.ogg" to "Orgel 36.ogg"; four
  // instruments with 37 numbers each add 148 names.
  for (const char* instrument : {"Piano", "Orgel ", "Strings", "Flute"})
    for (int n = 0; n <= 36; ++n) names.push_back(instrument + std::to_string(n) + ".ogg");
  // The pictures of the user manuals, one of each screen per language.
  for (const char* screen :
       {"Menu", "Intervals", "Adjust", "ChordDictation", "Melody", "Monochord", "SettingsGeneral", "SettingsInput",
        "SettingsOutput", "Browser", "WizardKeyNote", "WizardKeyboard", "WizardAnswers", "WizardTitle"})
    for (const char* language : {"en", "de", "cs"})
      names.push_back(std::string("Manual") + screen + "_" + language + ".png");
  // 44 listed names, 148 sounds and 42 pictures (14 screens times 3 languages) give 234 names,
  // with no name twice.
  return names;
}

TEST_F(ResourcePathTest, EveryInventoryEntryOpensInAnyCase) {
  const std::string prefix = kResourcePrefix;
  streams::MemoryArchive zip(streams::EmbeddedArchiveBytes());
  for (const std::string& name : Inventory()) {
    std::string upper = name, lower = name;
    // The cast to unsigned char keeps toupper and tolower defined for bytes above 0x7F, which a
    // plain char would pass as negative.
    for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Stored under exactly this name...
    EXPECT_NE(std::find(zip.Entries().begin(), zip.Entries().end(), name), zip.Entries().end()) << name;
    // ...and opened whatever the case of the request.
    for (const std::string& asked : {name, upper, lower}) {
      const auto bytes = streams::ReadBytes(prefix + asked);
      ASSERT_TRUE(bytes) << asked;
      EXPECT_FALSE(bytes->empty()) << asked;
    }
  }
  // With every inventory name found in the entry list, equal sizes leave no room for an extra
  // entry, provided the archive holds no name twice.
  EXPECT_EQ(zip.Entries().size(), Inventory().size()) << "no entry beyond the inventory";
}

TEST_F(ResourcePathTest, WritingThroughTheArchiveFailsAndChangesNothing) {
  const std::string path = std::string(kResourcePrefix) + "English.ini";
  const auto before = streams::ReadBytes(path);
  // Writing, copying and creating folders under the resource prefix must each report failure
  // rather than write somewhere else.
  EXPECT_FALSE(streams::WriteBytes(path, "replaced"));
  EXPECT_FALSE(streams::CopyFile(path, path));
  EXPECT_FALSE(streams::CreateFolders(std::string(kResourcePrefix) + "sub"));
  // Comparing with the bytes read before the attempts shows that the entry's content is unchanged.
  EXPECT_EQ(streams::ReadBytes(path), before);
}

TEST(MemoryArchive, DamagedBytesAreRefusedQuietly) {
  const std::string_view real = streams::EmbeddedArchiveBytes();
  // The inputs are: empty; a local-header signature followed by text; the first half, which lacks
  // the central directory a zip keeps at its end; and the second half, which starts in the middle
  // of the data.
  const std::string inputs[] = {"", "PK\x03\x04 not really a zip", std::string(real.substr(0, real.size() / 2)),
                                std::string(real.substr(real.size() / 2))};
  for (const std::string& bytes : inputs) {
    streams::MemoryArchive zip(bytes);
    // Each input must give an empty result without throwing.
    EXPECT_FALSE(zip.Read("English.ini").has_value());
  }
  // A flipped byte inside an entry's data fails its checksum (or its
  // inflation) instead of returning wrong content.
  std::string copy(real);
  const size_t header = copy.find("PK\x03\x04");
  // The first match of the name is the copy in the entry's local header, which comes before the
  // central directory.
  const size_t name = copy.find("English.ini");
  ASSERT_NE(name, std::string::npos);
  ASSERT_NE(header, std::string::npos);
  // 40 bytes past the end of that name is taken to lie inside the entry's stored data.
  const size_t dataStart = name + std::string("English.ini").size() + 40;
  // XOR with 0x5A always changes the byte, whatever its value.
  copy[dataStart] = static_cast<char>(copy[dataStart] ^ 0x5A);
  streams::MemoryArchive damaged(copy);
  EXPECT_FALSE(damaged.Read("English.ini").has_value());
}

TEST(TextDecoding, ByteOrderMarks) {
  struct Case {
    std::string bytes;
    std::string utf8;
    bool lossless;
  };
  // The cases cover a UTF-8 mark, UTF-16 with either byte order, a surrogate pair, markless
  // one-byte text, invalid UTF-8 after a mark (replaced by U+FFFD) and an odd UTF-16 length, whose
  // last lone byte becomes U+FFFD.
  const Case cases[] = {
      {"\xEF\xBB\xBF\xC3\xA4x", "\xC3\xA4x", true},
      {std::string("\xFF\xFE\xE4\0x\0", 6), "\xC3\xA4x", true},
      {std::string("\xFE\xFF\0\xE4\0x", 6), "\xC3\xA4x", true},
      {std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6), "\xF0\x9F\x98\x80", true},  // surrogate pair
      {"\xE4x", "\xC3\xA4x", true},                                            // one byte per character
      {"\xEF\xBB\xBF\xFFx", "\xEF\xBF\xBDx", false},                           // not UTF-8
      {std::string("\xFF\xFEx\0y", 5), "x\xEF\xBF\xBD", false},                // odd length
  };
  for (const Case& c : cases) {
    // Starting from the opposite of the expected value proves that DecodeText writes the flag
    // rather than leaving it as it was.
    bool lossless = !c.lossless;
    EXPECT_EQ(streams::DecodeText(c.bytes, &lossless), c.utf8);
    EXPECT_EQ(lossless, c.lossless);
  }
  // CR LF, LF and a lone CR each end a line, and a final line end adds no empty last line.
  EXPECT_EQ(streams::SplitLines("a\r\nb\nc\rd\r\n"), (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST(FileNames, DifferOnlyInCaseNameOneFile) {
  testing::TempDir dir;
  testing::WriteFile(dir.Path() + "Info.html", "old");
  EXPECT_TRUE(streams::FileExists(dir.Path() + "info.html"));
  // The write names the file in a different case, so it must replace "Info.html" rather than
  // create a second file.
  ASSERT_TRUE(streams::WriteBytes(dir.Path() + "INFO.HTML", "new"));
  EXPECT_EQ(testing::ReadFile(dir.Path() + "Info.html"), "new");
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.Path())) files += e.is_regular_file() ? 1 : 0;
  EXPECT_EQ(files, 1);
}

}  // namespace
}  // namespace zelvio

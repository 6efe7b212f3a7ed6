// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "platform/streams/archive.h"
#include "platform/streams/streams.h"
#include "test_support.h"

namespace zelvio {
namespace {

using testing::ReadFile;
using testing::WriteFile;

class PathsTest : public testing::ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    SetUpPaths();
    Paths().ResourcePrefix = kResourcePrefix;
  }
  std::string Archive(const std::string& entry) {
    const auto bytes = streams::ReadBytes(Paths().ResourcePrefix + entry);
    EXPECT_TRUE(bytes) << entry << " is missing from the archive";
    return bytes.value_or("");
  }
  std::vector<std::string> DataFiles() {
    std::vector<std::string> names;
    for (auto& e : std::filesystem::directory_iterator(Paths().DataFolder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
};

TEST_F(PathsTest, FoldersFollowXdg) {
  EXPECT_EQ(Paths().DataFolder, DataFolder());
  EXPECT_EQ(Paths().MakerFolder, home_.Path() + "data/Karmund/");
  EXPECT_EQ(ApiClass::AppPfad(), Paths().DataFolder);
  EXPECT_EQ(IniClass::AppIniName(), "Zelvio.Ini");
}

TEST_F(PathsTest, FirstRunCopiesTheListInTheLanguageAboutToBeSpoken) {
  // The start-up value of the language index is German; the program is
  // about to speak the stored language, English while none is stored.
  Localisation().LanguageIndex = 1;
  // A stale cached copy of the lesson file must be dropped by the copy.
  EXPECT_EQ(IniClass::Lesen(Paths().DataFolder + "Lektionen.ini", "x", "y"), "");
  ProvisionDataFolder();
  std::vector<std::string> want = {"Anleitung.html", "InfoFoto.png", "InfoName.png", "Lektionen.ini",
                                   "Manual.html",    "Navod.html",   "info.html",    "logo.png"};
  // The manuals' pictures of every language go next to them.
  streams::MemoryArchive zip(streams::EmbeddedArchiveBytes());
  for (const std::string& entry : zip.Entries())
    if (entry.rfind("Manual", 0) == 0 && entry.size() > 4 && entry.compare(entry.size() - 4, 4, ".png") == 0)
      want.push_back(entry);
  std::sort(want.begin(), want.end());
  EXPECT_GT(want.size(), 9u) << "no manual pictures in the archive";
  EXPECT_EQ(DataFiles(), want);
  EXPECT_EQ(ReadFile(Paths().DataFolder + "Lektionen.ini"), Archive("Lektionen.ini.en"));
  EXPECT_EQ(ReadFile(Paths().DataFolder + "logo.png"), Archive("logo.png"));
  EXPECT_NE(IniClass::Lesen(Paths().DataFolder + "Lektionen.ini", "Intervall 1", "Name"), "");
}

TEST_F(PathsTest, ProvisioningHappensOnceUnlessTheExecutableIsRenamed) {
  ProvisionDataFolder();
  WriteFile(Paths().DataFolder + "Zelvio.Ini", "[Allgemein]\r\n");
  WriteFile(Paths().DataFolder + "Lektionen.ini", "mine");
  ProvisionDataFolder();
  EXPECT_EQ(ReadFile(Paths().DataFolder + "Lektionen.ini"), "mine");
  // The test looks for <executable>.Ini, so a renamed program provisions on every start.
  Identity().ExeName = "zelvio-renamed";
  ProvisionDataFolder();
  EXPECT_NE(ReadFile(Paths().DataFolder + "Lektionen.ini"), "mine");
}

TEST_F(PathsTest, NamesDifferingInCaseAreOneFile) {
  WriteFile(Paths().DataFolder + "INFO.HTML", "old page");
  WriteFile(Paths().DataFolder + "lektionen.INI", "old lessons");
  ProvisionDataFolder();
  EXPECT_EQ(ReadFile(Paths().DataFolder + "INFO.HTML"), Archive("info.html"));
  for (const std::string& name : DataFiles()) {
    EXPECT_NE(name, "info.html");
    EXPECT_NE(name, "Lektionen.ini");
  }
  EXPECT_EQ(ReadFile(Paths().DataFolder + "lektionen.INI"), Archive("Lektionen.ini.en"));
}

TEST_F(PathsTest, DataFilesAreFoundAndProvidedWhateverTheCase) {
  streams::CreateFolders(Paths().DataFolder);
  WriteFile(Paths().DataFolder + "Anleitung.html", "mine");
  const std::pair<const char*, const char*> found[] = {
      {"anleitung.html", "Anleitung.html"},
      {"ANLEITUNG.HTML", "Anleitung.html"},
      {"Anleitung.html", "Anleitung.html"},
      {"missing.html", "missing.html"},  // not there: the name as given
  };
  for (auto& [asked, stored] : found) EXPECT_EQ(DataFile(asked), Paths().DataFolder + stored) << asked;

  // A file there in any case stays as it is; a missing one comes from the
  // archive under the archive's spelling; one the archive lacks, or that
  // would lie outside the data folder, does not.
  EXPECT_TRUE(ProvideDataFile("ANLEITUNG.html"));
  EXPECT_EQ(ReadFile(Paths().DataFolder + "Anleitung.html"), "mine");
  EXPECT_TRUE(ProvideDataFile("INFOFOTO.PNG"));
  EXPECT_TRUE(ReadFile(Paths().DataFolder + "InfoFoto.png") == Archive("InfoFoto.png"));
  EXPECT_FALSE(ProvideDataFile("no-such-entry.html"));
  EXPECT_FALSE(ProvideDataFile("../logo.png"));
  std::filesystem::create_directory(Paths().DataFolder + "logo.png");
  EXPECT_FALSE(ProvideDataFile("logo.png")) << "a folder is not replaced";
  const std::vector<std::string> want = {"Anleitung.html", "InfoFoto.png", "logo.png"};
  EXPECT_EQ(DataFiles(), want);
  EXPECT_FALSE(std::filesystem::exists(Paths().MakerFolder + "logo.png"));
}

TEST_F(PathsTest, RefreshInstallsTheFullSetOnlyWhereOneExists) {
  ProvisionDataFolder();
  const std::string lessons = Paths().DataFolder + "Lektionen.ini";
  Localisation().LanguageIndex = 0;  // English: no full set in the archive
  WriteFile(lessons, "[Intervall 1]\r\nName=mine\r\n");
  RefreshLessonFile();
  EXPECT_EQ(ReadFile(lessons), "[Intervall 1]\r\nName=mine\r\n");
  EXPECT_EQ(IniClass::Lesen(lessons, "Intervall 1", "Name"), "mine");
  Localisation().LanguageIndex = 1;  // German: the full set replaces the file and the cache
  RefreshLessonFile();
  EXPECT_EQ(ReadFile(lessons), Archive("LektionenVoll.ini.de"));
  EXPECT_NE(IniClass::Lesen(lessons, "Intervall 1", "Name"), "mine");
}

TEST_F(PathsTest, UnwritableDataFolderFailsQuietly) {
  // The application-data folder is a plain file: nothing can be created.
  WriteFile(home_.Path() + "blocked", "x");
  setenv("XDG_DATA_HOME", (home_.Path() + "blocked").c_str(), 1);
  SetUpPaths();
  ProvisionDataFolder();
  RefreshLessonFile();
  EXPECT_FALSE(IniClass::Schreiben("", "Allgemein", "LastStart", "now"));
  EXPECT_EQ(IniClass::Lesen("", "Allgemein", "LastStart"), "now");
  EXPECT_EQ(ReadFile(home_.Path() + "blocked"), "x");
}

}  // namespace
}  // namespace zelvio

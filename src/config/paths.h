// SPDX-License-Identifier: GPL-3.0-or-later
// Folder paths, the user data folder and its first-run provisioning.
#pragma once

#include <string>

namespace zelvio {

// Who the program is: set at start-up, read everywhere.
struct ProgramIdentity {
  std::string AppTitle = "Zelvio";
  std::string Version = "1.04";
  // The executable's base name; provisioning tests for <ExeName>.Ini.
  std::string ExeName = "zelvio";
};
ProgramIdentity& Identity();

// Folder paths, each ending in '/'.
struct PathState {
  std::string DocumentsFolder;
  std::string MakerFolder;
  std::string DataFolder;
  std::string ResourcePrefix;
};
PathState& Paths();

inline constexpr const char* kResourcePrefix = "ZIP::Incbin::DATEN.ZIP//";
inline constexpr const char* kMakerName = "Karmund";

struct ApiClass {
  // 1 if the path (file or archive entry) can be opened for reading, else 0.
  static int FileExists(const std::string& path);
  // The user data folder (application-data folder + Karmund/Zelvio/).
  static std::string AppPfad();
  // The application-data folder + Karmund/.
  static std::string KarmundPfad();
  // The documents folder.
  static std::string EigeneDateien();
};

// Computes DocumentsFolder, MakerFolder and DataFolder from the system's folders.
void SetUpPaths();

// ".de", ".en", ".cz" for language index 1, 0, 2; "" for any other.
std::string LanguageSuffix(int languageIndex);

// The language the student chose, as stored in the settings (English while
// none is, or what is stored names no offered language).
int StoredLanguage();

// Fills the data folder from the "Setup.Lst" list on first run.
void ProvisionDataFolder();

// The path of a file in the data folder, its name matched without regard to
// case: the name of the file already there, else the name as given. Pages
// and images are one file whatever the case a link or a list spells them in.
std::string DataFile(const std::string& name);

// Copies an archive entry into the data folder when the folder holds no file
// of that name in any case: a data folder set up before a page or image was
// added to the first-run list gets it when it is first needed. Never replaces
// a file. True when the data folder holds the file afterwards.
bool ProvideDataFile(const std::string& name);

// Copies the full lesson set of the current language over the lesson file.
void RefreshLessonFile();

// The settings key naming the shipped set the lesson file was made from.
inline constexpr const char* kLessonSetKey = "LessonSet";
// The archive's lesson set for a language: the full German set for German,
// the English set for English and for Czech, which has none of its own.
std::string LessonSetOf(int languageIndex);
// Gives the lesson file the set of a language: always for German, and for
// the others when the file is missing or holds another language's set.
void InstallLessonSet(int languageIndex);

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/paths.h"

#include <cctype>

#include "config/ini.h"
#include "config/localisation.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "platform/system/system.h"

namespace zelvio {

ProgramIdentity& Identity() { return sys::Context().Get<ProgramIdentity>(); }

PathState& Paths() { return sys::Context().Get<PathState>(); }

int ApiClass::FileExists(const std::string& path) { return streams::FileExists(path) ? 1 : 0; }
std::string ApiClass::KarmundPfad() { return sys::AppDataFolder() + kMakerName + "/"; }
std::string ApiClass::AppPfad() { return KarmundPfad() + Identity().AppTitle + "/"; }
std::string ApiClass::EigeneDateien() { return sys::DocumentsFolder(); }

void SetUpPaths() {
  PathState& p = Paths();
  p.DocumentsFolder = ApiClass::EigeneDateien();
  p.MakerFolder = ApiClass::KarmundPfad();
  p.DataFolder = p.MakerFolder + Identity().AppTitle + "/";
}

std::string LanguageSuffix(int languageIndex) {
  switch (languageIndex) {
    case 0: return ".en";
    case 1: return ".de";
    case 2: return ".cz";
    default: return "";
  }
}

namespace {

std::string UpperExtension(const std::string& name) {
  const auto dot = name.rfind('.');
  std::string ext = dot == std::string::npos ? "" : name.substr(dot + 1);
  for (auto& c : ext) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return ext;
}

// A list line names a file in the data folder: nothing may lead out of it.
bool IsPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\\') == std::string::npos;
}

// A language-specific entry: the one of the language, else the English one
// (Czech has no lesson set of its own).
std::string LanguageEntry(const std::string& name, int languageIndex) {
  const std::string own = name + LanguageSuffix(languageIndex);
  if (streams::FileExists(Paths().ResourcePrefix + own)) return own;
  return name + LanguageSuffix(0);
}

}  // namespace

int StoredLanguage() { return IniClass::ValueIn("", "Allgemein", "Sprache", 0, kLastOfferedLanguage); }

void ProvisionDataFolder() {
  const PathState& p = Paths();
  if (streams::FileExists(p.DataFolder + Identity().ExeName + ".Ini")) return;
  streams::CreateFolders(p.DataFolder);
  const auto list = streams::ReadText(p.ResourcePrefix + "Setup.Lst");
  if (!list) return;
  // The files of the language the program is about to speak, not of the
  // language index it starts with.
  const int language = StoredLanguage();
  for (std::string r : streams::SplitLines(*list)) {
    std::string source = r;
    if (r.find(".XX") != std::string::npos) {
      r = r.substr(0, r.rfind('.'));
      source = LanguageEntry(r, language);
    }
    if (!IsPlainFileName(r)) continue;
    if (!streams::FileExists(p.ResourcePrefix + source)) continue;
    streams::CopyFile(p.ResourcePrefix + source, p.DataFolder + r);
    if (UpperExtension(r) == "INI") IniClass::UpdateIniFile(p.DataFolder + r);
  }
}

std::string DataFile(const std::string& name) { return streams::ResolveCase(Paths().DataFolder + name); }

bool ProvideDataFile(const std::string& name) {
  const PathState& p = Paths();
  if (streams::FileExists(p.DataFolder + name)) return true;
  if (!IsPlainFileName(name) || !streams::FileExists(p.ResourcePrefix + name)) return false;
  if (streams::PathExists(p.DataFolder + name)) return false;  // a folder or a broken link: not ours to replace
  // Under the archive's spelling of the name, as the first run would have.
  return streams::CopyFile(p.ResourcePrefix + name, p.DataFolder + streams::StoredName(p.ResourcePrefix + name));
}

std::string LessonSetOf(int languageIndex) {
  return languageIndex == 1 ? "LektionenVoll.ini.de" : LanguageEntry("Lektionen.ini", languageIndex);
}

void InstallLessonSet(int languageIndex) {
  const PathState& p = Paths();
  const std::string lessonFile = p.DataFolder + "Lektionen.ini";
  const std::string set = LessonSetOf(languageIndex);
  const bool missing = !streams::FileExists(lessonFile);
  // German replaces the lesson file at every switch, as it always has; the
  // other languages only when the file holds another language's set.
  if (languageIndex != 1 && !missing && IniClass::Lesen("", "Allgemein", kLessonSetKey) == set) return;
  if (!streams::CopyFile(p.ResourcePrefix + set, lessonFile)) return;
  sys::Trace("lessons: copied " + set + " to the lesson file");
  IniClass::UpdateIniFile(lessonFile);
  IniClass::Schreiben("", "Allgemein", kLessonSetKey, set);
}

void RefreshLessonFile() {
  const PathState& p = Paths();
  const std::string source = p.ResourcePrefix + "LektionenVoll.ini" + LanguageSuffix(LanguageIndex());
  if (streams::FileExists(source)) {
    if (streams::CopyFile(source, p.DataFolder + "Lektionen.ini"))
      sys::Trace("lessons: copied " + source + " to the lesson file");
  }
  IniClass::UpdateIniFile(p.DataFolder + "Lektionen.ini");
}

}  // namespace zelvio

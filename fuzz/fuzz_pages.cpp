// SPDX-License-Identifier: GPL-3.0-or-later
// The about page and the lesson page: any bytes as the current language and
// as the lesson file, then both pages written from their templates. Whatever
// the texts put in, every "<" of a page is the template's own or a line
// break the page writes for one in a lesson's text: a language or a lesson
// can add no markup, and the pages stay bounded.
//
// Input: language file bytes, then "\n--\n" and lesson file bytes.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "fuzz_support.h"
#include "lessons/lesson_file.h"
#include "platform/streams/archive.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "windows/info_window.h"
#include "windows/lesson_browser.h"

using namespace zelvio;
using fuzzing::Check;

namespace {

constexpr size_t kMaxPage = 4 * 1024 * 1024;

void StartOnce() {
  static const bool started = [] {
    setenv("XDG_DATA_HOME", (fuzzing::ScratchFolder() + "data").c_str(), 1);
    sys::ResetProgramState();
    streams::RegisterArchive("DATEN.ZIP", streams::EmbeddedArchiveBytes());
    SetUpPaths();
    Paths().ResourcePrefix = kResourcePrefix;
    streams::CreateFolders(Paths().DataFolder);
    return true;
  }();
  (void)started;
}

// The "<" that open markup, less the line breaks ("<br>") the lesson page
// writes itself for the line breaks of a title or description.
size_t Opens(const std::string& text) {
  size_t breaks = 0;
  for (size_t at = text.find("<br>"); at != std::string::npos; at = text.find("<br>", at + 1)) ++breaks;
  return static_cast<size_t>(std::count(text.begin(), text.end(), '<')) - breaks;
}

std::string Archive(const std::string& name) {
  auto bytes = streams::ReadBytes(Paths().ResourcePrefix + name);
  return bytes ? *bytes : std::string();
}

std::string Written(const std::string& name) {
  auto bytes = streams::ReadBytes(DataFile(name));
  return bytes ? *bytes : std::string();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  StartOnce();
  auto parts = fuzzing::Parts(data, size, 2);
  Localisation() = LocalisationState{};
  if (auto lang = ParseLanguageText(streams::DecodeText(parts[0]))) Localisation().Languages[1] = std::move(*lang);
  SetCurrentLanguage(1);

  InfoFenster::BuildInfoPage();
  const std::string about = Written("info.html");
  Check(about.size() <= kMaxPage, "the about page is bounded");
  Check(Opens(about) == Opens(Archive("info.html")), "the about page holds only its template's markup");

  const std::string path = LessonFilePath();
  if (!streams::WriteBytes(path, parts[1])) std::abort();
  IniClass::UpdateIniFile(path);
  const std::string lessonTemplate = Archive("LektionHtml.vorl");
  for (int n : {0, 1, 2}) {
    LektionenBrowser::BuildLessonPage(n);
    const std::string page = Written("Lektion.html");
    Check(page.size() <= kMaxPage, "the lesson page is bounded");
    Check(Opens(page) == Opens(lessonTemplate), "the lesson page holds only its template's markup");
  }
  return 0;
}

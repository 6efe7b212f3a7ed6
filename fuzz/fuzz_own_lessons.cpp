// SPDX-License-Identifier: GPL-3.0-or-later
// The own lessons (numbers 50 to 99, the file the exercise creation wizard
// writes) from any bytes: each kind's own lessons picked in the lesson
// browser (listed, loaded, their page written) and asked from, then a lesson
// composed as the wizard composes it saved through the wizard's writer. A
// lesson that loads can be asked from; the save goes to a number that was
// free, every other lesson of the file reads as before, the shipped lessons
// are not touched, and the saved one reads back as it was typed.
//
// Input: the own lesson file "\n--\n" the title "\n--\n" the description
// "\n--\n" the answer buttons "\n--\n" the first, second and third scales
// (a part each) "\n--\n" a byte each of kind, direction, difficulty, level,
// melody length and the number asked for.
#include <algorithm>
#include <cctype>
#include <string>
#include <utility>
#include <vector>

#include "app/mdi.h"
#include "config/ini.h"
#include "exercises/exercise.h"
#include "exercises/lesson_loading.h"
#include "exercises/task_generation.h"
#include "fuzz_program.h"
#include "fuzz_support.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "platform/gui/gui.h"
#include "sound/sound_state.h"
#include "windows/lesson_browser.h"
#include "windows/secondary_window.h"

using namespace zelvio;
using fuzzing::Check;

namespace {

constexpr int kThemes[] = {MDI::MENU_INTERVALL, MDI::MENU_AKKORD, MDI::MENU_MELODIE};

bool Load(int kind, int n) {
  switch (kind) {
    case 1: return LoadIntervalLesson(n);
    case 2: return LoadChordLesson(n);
    default: return LoadMelodyLesson(n);
  }
}

bool Ask(int kind) {
  switch (kind) {
    case 1: return NewIntervalQuestion();
    case 2: return NewChordQuestion();
    default: return NewMelodyQuestion();
  }
}

std::string Lowered(std::string s) {
  const auto b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
  s = b == std::string::npos ? "" : s.substr(b, e - b + 1);
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The (section, key) pairs a reader can address: keys after each header line.
std::vector<std::pair<std::string, std::string>> Probes(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> probes;
  std::string section;
  for (const std::string& line : streams::SplitLines(text)) {
    if (line.size() >= 2 && line.front() == '[' && line.find(']') != std::string::npos) {
      section = line.substr(1, line.find(']') - 1);
    } else if (const auto eq = line.find('='); eq != std::string::npos && eq > 0) {
      probes.emplace_back(section, line.substr(0, eq));
    }
    if (probes.size() >= 256) break;
  }
  return probes;
}

// Text as typed into one of the wizard's fields: valid UTF-8, at most max
// characters.
std::string Typed(const std::string& bytes, int max) {
  std::u32string text = streams::Utf8ToUtf32(bytes);
  if (text.size() > static_cast<size_t>(max)) text.resize(static_cast<size_t>(max));
  return streams::Utf32ToUtf8(text);
}

// A list the wizard composes from its pickers: numbers, each followed by
// "|" or not.
std::string Picked(const std::string& bytes) {
  std::string out;
  for (const char c : bytes)
    if ((c >= '0' && c <= '9') || c == '|') out += c;
  return out.substr(0, 200);
}

// Line breaks as the lesson file keeps them (CR LF and a lone CR are one).
std::string OneBreak(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += '\n';
    } else {
      out += text[i];
    }
  }
  return out;
}

// Picks each own lesson the browser lists (a few of each kind), as the
// student does: it loads, its page is written; then asks from it.
void PickOwnLessons(int kind) {
  MDI::MenuAction(kThemes[kind - 1]);
  LektionenBrowser::Show();
  const LessonBrowserState& b = LessonBrowser();
  const gui::Record* list = gui::Find(b.LessonList);
  Check(list != nullptr, "the browser has its list");
  const std::vector<int> numbers = list->itemData;
  int picked = 0;
  for (size_t i = 0; i < numbers.size() && picked < 4; ++i) {
    if (numbers[i] < kFirstOwnLesson) continue;
    ++picked;
    gui::Select(b.LessonList, static_cast<int>(i));
    LektionenBrowser::Event(gui::Event{gui::EventKind::GadgetSelection, b.LessonList, static_cast<int>(i), 0, 0});
    if (Lesson().LoadedKind == kind && Lesson().CurrentLesson == numbers[i]) {
      const int key = Lesson().KeyNote;
      Check(key >= 0 && key <= 11, "the key note is a pitch class");
      for (int q = 0; q < 2; ++q) Check(Ask(kind), "a loaded lesson can be asked from");
    }
  }
  PaintShownWindows();
  LektionenBrowser::Event(gui::Event{gui::EventKind::GadgetAction, b.Buttons[LektionenBrowser::BUT_OK], 0, 0, 0});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzzing::StartProgramOnce();
  fuzzing::Random().Seed(size);
  const auto parts = fuzzing::Parts(data, size, 8);
  const std::string own = OwnLessonFilePath(), shipped = LessonFilePath();
  Check(streams::WriteBytes(own, parts[0]), "the input is written");
  IniClass::UpdateIniFile(own);
  IniClass::UpdateIniFile(shipped);
  const auto shippedBytes = streams::ReadBytes(shipped);

  for (int kind = 1; kind <= 3; ++kind) PickOwnLessons(kind);
  EndExercise();

  // The lesson the wizard composed, typed and picked.
  const std::string& numbers = parts[7];
  auto number = [&](size_t i) { return i < numbers.size() ? static_cast<unsigned char>(numbers[i]) : 0; };
  const int kind = number(0) % 3 + 1;
  ComposedLesson& c = Composed();
  c.NewName = Typed(parts[1], kMaxLessonName);
  c.NewDescription = Typed(parts[2], kMaxLessonDescription);
  c.NewButtons = Picked(parts[3]);
  c.NewScale1 = Picked(parts[4]);
  c.NewScale2 = Picked(parts[5]);
  c.NewScale3 = Picked(parts[6]);
  c.NewDirection = number(1) % 5;
  c.NewDifficulty = number(2) % 6;
  c.NewLevel = number(3) % 5 + 1;
  c.NewLength = number(4) % 18 + 2;
  const int asked = kFirstOwnLesson + number(5) % (kLastLessonNumber - kFirstOwnLesson + 1);
  const std::string typedName = c.NewName;

  // The file as it stands before the save (what the cache holds of it is
  // read again by the writer, so it is copied here).
  IniClass::UpdateIniFile(own);
  std::vector<std::pair<std::string, std::string>> probes;
  std::vector<std::string> old;
  std::vector<bool> named(kLastLessonNumber + 1, false);
  bool savable = false;
  {
    const IniClass& before = IniClass::Lade(own);
    savable = before.Savable();
    probes = Probes(before.Text);
    for (const auto& [s, k] : probes) old.push_back(before.LiesSektion(s, k));
    for (int i = kFirstOwnLesson; i <= kLastLessonNumber; ++i)
      named[static_cast<size_t>(i)] =
          !before.LiesSektion(LessonSection(static_cast<LessonKind>(kind), i), "Name").empty();
  }
  const auto bytesBefore = streams::ReadBytes(own);

  const WrittenLesson written =
      WriteComposedLesson(static_cast<LessonKind>(kind), asked, [](int n) { return "Untitled " + std::to_string(n); });
  Check(streams::ReadBytes(shipped) == shippedBytes, "the shipped lessons are not touched");
  if (!written.Problem.empty()) {
    Check(streams::ReadBytes(own) == bytesBefore, "a refused save leaves the file as it was");
  } else {
    Check(savable, "a file read unfaithfully is not overwritten");
    const int n = written.Number;
    Check(n >= kFirstOwnLesson && n <= kLastLessonNumber, "the lesson goes to an own lesson's number");
    const std::string section = LessonSection(static_cast<LessonKind>(kind), n);
    Check(!named[static_cast<size_t>(n)] && IniClass::Lesen(shipped, section, "Name").empty(), "the number was free");
    IniClass::UpdateIniFile(own);
    const IniClass& after = IniClass::Lade(own);
    for (size_t i = 0; i < probes.size(); ++i)
      if (Lowered(probes[i].first) != Lowered(section))
        Check(after.LiesSektion(probes[i].first, probes[i].second) == old[i], "another lesson reads as before");
    const bool blank = typedName.find_first_not_of(' ') == std::string::npos;
    Check(ReadLessonValue(section, "Name") == (blank ? "Untitled " + std::to_string(n) : OneBreak(typedName)),
          "the title reads back as typed");
    Check(ReadLessonValue(section, "Beschreibung") == OneBreak(c.NewDescription), "the description reads back");
    for (const auto& [key, value] : ComposedLessonValues(static_cast<LessonKind>(kind)))
      if (key != "Name") Check(after.LiesSektion(section, key) == value, "a value reads back as written");
    // And it loads as any own lesson does, when the wizard would call it playable.
    if (ComposedLessonPlayable(static_cast<LessonKind>(kind))) {
      MDI::MenuAction(kThemes[kind - 1]);
      if (Load(kind, n)) Check(Ask(kind), "the saved lesson can be asked from");
      EndExercise();
    }
  }
  Lesson().LoadedKind = 0;
  ResetSoundState();
  return 0;
}

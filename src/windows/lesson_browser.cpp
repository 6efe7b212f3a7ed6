// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/lesson_browser.h"

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "config/lists.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "exercises/exercise.h"
#include "exercises/lesson_loading.h"
#include "exercises/players.h"
#include "exercises/scoring.h"
#include "lessons/lesson_state.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/answer_buttons.h"
#include "sound/playback_queue.h"
#include "windows/secondary_window.h"

namespace zelvio {
namespace {

constexpr const char* kPageTemplate = "LektionHtml.vorl";
constexpr const char* kLessonPage = "Lektion.html";
// The template is a page of a few lines; anything larger is not it.
constexpr size_t kMaxTemplateBytes = 1u << 20;
constexpr const char* kParserError = "!PARSER-ERROR!";

// The filter each radio button sets, by button index.
constexpr std::array<int, 5> kFilterOf{0, 0, 1, 3, 5};

// The question asked before a new lesson was loaded may be one the new
// lesson cannot answer: once the browser closes, the next question is the
// new lesson's. A student adjusting the allowed answers asks for it with
// Next once practising again; until then the screen stays as it was.
void AskFromTheNewLesson() {
  LessonBrowserState& s = LessonBrowser();
  if (!s.LessonChanged) return;
  s.LessonChanged = false;
  if (CurrentExercise() == nullptr || Buttons().AdjustMode == 1) return;
  SoundTyp::ResetListe();
  ScheduleMessage(QueueMessage::NextQuestion, 300);
}

// Hands the main loop's routing the window's gadget actions and selections.
class LessonBrowserRouting : public SecondaryWindow {
 public:
  gui::Gadget Window() const override { return LessonBrowser().Window; }
  void Event(const gui::Event& e) override { LektionenBrowser::Event(e); }
  void Closed() override { AskFromTheNewLesson(); }
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Where the line's first placeholder "{NNN}" starts, or npos.
size_t FindPlaceholder(std::string_view line) {
  for (size_t at = line.find('{'); at != std::string_view::npos; at = line.find('{', at + 1))
    if (at + 4 < line.size() && IsDigit(line[at + 1]) && IsDigit(line[at + 2]) && IsDigit(line[at + 3]) &&
        line[at + 4] == '}')
      return at;
  return std::string_view::npos;
}

bool IsBodyEnd(std::string_view line) {
  for (size_t at = line.find("</"); at != std::string_view::npos; at = line.find("</", at + 2)) {
    const std::string_view rest = line.substr(at + 2, 4);
    if (rest.size() == 4 && (rest[0] | 0x20) == 'b' && (rest[1] | 0x20) == 'o' && (rest[2] | 0x20) == 'd' &&
        (rest[3] | 0x20) == 'y')
      return true;
  }
  return false;
}

// Loads a lesson of a kind with its kind's loader.
bool Load(LessonKind kind, int n) {
  switch (kind) {
    case LessonKind::Interval: return LoadIntervalLesson(n);
    case LessonKind::Chord: return LoadChordLesson(n);
    case LessonKind::Melody: return LoadMelodyLesson(n);
  }
  return false;
}

// Checks the radio button of a filter, so the buttons always show the
// filter in use.
void CheckFilterButton(int filter) {
  const LessonBrowserState& s = LessonBrowser();
  for (int b = LektionenBrowser::BUT_ALL; b <= LektionenBrowser::BUT_EXP; ++b)
    if (kFilterOf[static_cast<size_t>(b)] == filter) gui::SetChecked(s.Buttons[static_cast<size_t>(b)], true);
}

// A title or description on the lesson page: as typed, its line breaks
// kept as breaks.
std::string PageText(const std::string& text) {
  const std::string escaped = EscapeHtml(text);
  std::string out;
  for (size_t i = 0; i < escaped.size(); ++i) {
    if (escaped[i] == '\r' && i + 1 < escaped.size() && escaped[i + 1] == '\n') continue;
    if (escaped[i] == '\n' || escaped[i] == '\r')
      out += "<br>";
    else
      out += escaped[i];
  }
  return out;
}

void ShowPage() {
  const LessonBrowserState& s = LessonBrowser();
  gui::SetHtmlPage(s.HtmlView, DataFile(kLessonPage));
}

}  // namespace

LessonBrowserState& LessonBrowser() { return sys::Context().Get<LessonBrowserState>(); }

void LektionenBrowser::FormLoad() {
  LessonBrowserState& s = LessonBrowser();
  if (s.Window != gui::kNone) return;
  s.Window = gui::CreateWindow("{{Change exercise...}}", gui::Rect{0, 0, 820, 440}, Windows().MainWindow,
                               gui::kTitleBar | gui::kClientCoords | gui::kHidden | gui::kTool);
  gui::SetBackground(s.Window, draw::Rgba{155, 155, 155, 255});
  gui::SetAnchors(s.Window, gui::Anchors{true, true, true, true});
  s.Buttons[BUT_OK] =
      gui::CreateGadget(gui::Kind::Button, "{{OK}}", gui::Rect{700, 410, 100, 24}, s.Window, gui::kDefaultButton);
  gui::SetAnchors(s.Buttons[BUT_OK], gui::Anchors{false, false, true, true});
  s.HtmlView = gui::CreateGadget(gui::Kind::HtmlView, "", gui::Rect{385, 5, 430, 390}, s.Window);
  gui::SetAnchors(s.HtmlView, gui::Anchors{true, true, true, true});
  s.Panel = gui::CreateGadget(gui::Kind::Panel, "", gui::Rect{5, 5, 380, 390}, s.Window, gui::kSunken);
  gui::SetBackground(s.Panel, draw::Rgba{200, 200, 200, 255});
  gui::SetAnchors(s.Panel, gui::Anchors{true, true, false, true});
  s.LessonList = gui::CreateGadget(gui::Kind::ListBox, "", gui::Rect{8, 55, 360, 320}, s.Panel);
  gui::SetAnchors(s.LessonList, gui::Anchors{true, true, false, true});
  s.Buttons[BUT_ALL] = gui::CreateGadget(gui::Kind::Radio, "{{All}}", gui::Rect{5, 5, 150, 24}, s.Panel);
  s.Buttons[BUT_ANF] = gui::CreateGadget(gui::Kind::Radio, "{{Beginners}}", gui::Rect{5, 25, 150, 24}, s.Panel);
  s.Buttons[BUT_FORT] = gui::CreateGadget(gui::Kind::Radio, "{{Moderates}}", gui::Rect{200, 5, 150, 24}, s.Panel);
  s.Buttons[BUT_EXP] = gui::CreateGadget(gui::Kind::Radio, "{{Experts}}", gui::Rect{200, 25, 150, 24}, s.Panel);
  CheckFilterButton(s.LevelFilter);
  AddSecondaryWindow(std::make_unique<LessonBrowserRouting>());
}

bool LektionenBrowser::Listed(int level, int filter) {
  // Each filter takes its neighbours in: beginners 0-2, moderates 2-4, experts 4-6.
  return filter == 0 || (level > filter ? level - filter : filter - level) < 2;
}

void LektionenBrowser::Show() {
  LessonBrowserState& s = LessonBrowser();
  const Theme theme = CurrentTheme();
  if (s.Window == gui::kNone || theme == Theme::None) return;
  s.Kind = static_cast<LessonKind>(theme);
  if (!gui::Visible(s.Window)) s.LessonChanged = false;
  ShowOverMainWindow(s.Window);

  const int current = Lesson().CurrentLesson;
  std::vector<std::string> items;
  std::vector<int> numbers;
  // Nothing is highlighted when the current lesson is not listed: a click
  // on a highlighted item would not count as a pick.
  int selection = -1;
  for (int n = 0; n <= kLastLessonNumber; ++n) {
    const std::string section = LessonSection(s.Kind, n);
    const std::string name = ReadLessonValue(section, "Name");
    if (name.empty() || !Listed(ReadInteger(ReadLessonValue(section, "Level")), s.LevelFilter)) continue;
    if (n == current) selection = static_cast<int>(items.size());
    items.push_back("\xE2\x80\xA2 " + name);  // a bullet and a blank
    numbers.push_back(n);
  }
  // Lesson names are the student's text, never tokens to localise.
  gui::SetItems(s.LessonList, items, numbers);
  // The rows as the list shows them, for a watcher that picks one by its text.
  for (size_t i = 0; i < items.size(); ++i) sys::Trace("browser: row " + std::to_string(i) + ": " + items[i]);
  if (items.empty()) return;
  // Selecting here loads nothing: only the student's pick does.
  gui::Select(s.LessonList, selection);
  BuildLessonPage(current);
  ShowPage();
}

void LektionenBrowser::Event(const gui::Event& e) {
  LessonBrowserState& s = LessonBrowser();
  if (e.source == s.Buttons[BUT_OK]) {
    HideAndReturn(s.Window);
    ResetStatistics();
    AskFromTheNewLesson();
    return;
  }
  for (int b = BUT_ALL; b <= BUT_EXP; ++b) {
    if (e.source != s.Buttons[static_cast<size_t>(b)]) continue;
    s.LevelFilter = kFilterOf[static_cast<size_t>(b)];
    CheckFilterButton(s.LevelFilter);
    Show();
    return;
  }
  if (e.source != s.LessonList) return;
  if (e.kind != gui::EventKind::GadgetSelection && e.kind != gui::EventKind::GadgetAction) return;
  const gui::Record* list = gui::Find(s.LessonList);
  if (!list || e.data < 0 || e.data >= static_cast<int>(list->itemData.size())) return;
  const int n = list->itemData[static_cast<size_t>(e.data)];
  if (static_cast<size_t>(e.data) < list->items.size())
    sys::Trace("browser: picked row " + std::to_string(e.data) + ": " + list->items[static_cast<size_t>(e.data)]);
  // The loader sets the current lesson; a refused lesson leaves it as it was.
  if (Load(s.Kind, n)) {
    s.LessonChanged = true;
    sys::Trace("ready: lesson " + std::to_string(n) + " loaded");
    BuildLessonPage(n);
  } else {
    BuildLessonPage(n, LocalizeString("{{LessonNotPlayable}}", EscapeHtml));
  }
  ShowPage();
}

std::string LektionenBrowser::FillTemplateLine(const std::string& line, int number) {
  const size_t at = FindPlaceholder(line);
  if (at == std::string::npos) return line;
  const int code = std::stoi(line.substr(at + 1, 3));
  const std::string section = LessonSection(LessonBrowser().Kind, number);
  std::string value;
  switch (code) {
    case 1: value = PageText(ReadLessonValue(section, "Name")); break;
    case 2: value = PageText(ReadLessonValue(section, "Beschreibung")); break;
    default: value = kParserError; break;
  }
  return line.substr(0, at) + value + line.substr(at + 5);
}

void LektionenBrowser::BuildLessonPage(int number, const std::string& note) {
  const auto bytes = streams::ReadBytes(Paths().ResourcePrefix + kPageTemplate, kMaxTemplateBytes);
  if (!bytes) return;
  // A data folder set up before the page's images were provisioned gets
  // them now.
  ProvideDataFile("logo.png");
  ProvideDataFile("InfoFoto.png");
  std::string_view text = *bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  // The page is UTF-8, as the lesson texts and the languages are, and says
  // so in its head; the markup of the template is ASCII.
  const std::string noteLine =
      note.empty() ? "" : "<p><font face=\"Arial\" size=\"3\" color=\"#A00000\"><b>" + note + "</b></font></p>\r\n";
  std::string page;
  bool noted = note.empty();
  for (const std::string& line : streams::SplitLines(text)) {
    if (!noted && IsBodyEnd(line)) {
      page += noteLine;
      noted = true;
    }
    // The template's own markup stays markup; what the languages and the
    // lesson put in is escaped.
    page += FillTemplateLine(LocalizeString(line, EscapeHtml), number) + "\r\n";
  }
  if (!noted) page += noteLine;
  streams::WriteBytes(DataFile(kLessonPage), page);
}

}  // namespace zelvio

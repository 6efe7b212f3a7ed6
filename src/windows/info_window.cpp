// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/info_window.h"

#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "config/localisation.h"
#include "config/paths.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "windows/secondary_window.h"

namespace zelvio {
namespace {

// The about page: the archive's template and the page made of it.
constexpr const char* kInfoPage = "info.html";
// Pages read to find their images; a manual is a fraction of this.
constexpr size_t kMaxPageBytes = 8u << 20;

constexpr gui::Anchors kAllSides{true, true, true, true};

// Hands the main loop's routing the window's gadget actions.
class InfoWindowRouting : public SecondaryWindow {
 public:
  gui::Gadget Window() const override { return InfoWindow().Window; }
  void Event(const gui::Event& e) override { InfoFenster::Event(e.source); }
};

// The file a mode and name lead to; nothing for a mode that goes nowhere.
std::optional<std::string> PageFile(int mode, const std::string& name) {
  switch (mode) {
    case 0: return std::string(kInfoPage);
    case 1: return name + ".html";
    case 2: return name;
    default: return std::nullopt;
  }
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The value of a tag's src attribute, as its position in the tag.
std::optional<std::pair<size_t, size_t>> SrcValue(std::string_view lowerTag) {
  for (size_t k = lowerTag.find("src"); k != std::string_view::npos; k = lowerTag.find("src", k + 3)) {
    if (k == 0 || !IsBlank(lowerTag[k - 1])) continue;
    size_t v = k + 3;
    while (v < lowerTag.size() && IsBlank(lowerTag[v])) ++v;
    if (v >= lowerTag.size() || lowerTag[v] != '=') continue;
    ++v;
    while (v < lowerTag.size() && IsBlank(lowerTag[v])) ++v;
    if (v >= lowerTag.size()) return std::nullopt;
    const char quote = lowerTag[v];
    if (quote == '"' || quote == '\'') {
      const size_t end = lowerTag.find(quote, v + 1);
      if (end == std::string_view::npos) return std::nullopt;
      return std::make_pair(v + 1, end - v - 1);
    }
    size_t end = v;
    while (end < lowerTag.size() && !IsBlank(lowerTag[end])) ++end;
    return std::make_pair(v, end - v);
  }
  return std::nullopt;
}

// The images a page shows, as its <img src> attributes name them.
std::vector<std::string> ImagesOf(std::string_view page) {
  const std::string lower = LowerAscii(page);
  std::vector<std::string> names;
  for (size_t at = lower.find("<img"); at != std::string::npos; at = lower.find("<img", at + 4)) {
    const size_t end = lower.find('>', at);
    if (end == std::string::npos) break;
    if (auto src = SrcValue(std::string_view(lower).substr(at, end - at)))
      names.emplace_back(page.substr(at + src->first, src->second));
  }
  return names;
}

// A page of the first-run list may be missing from a data folder set up
// before it was listed: it and its images come from the archive then.
void ProvidePage(const std::string& file) {
  if (!ProvideDataFile(file)) return;
  const auto page = streams::ReadBytes(DataFile(file), kMaxPageBytes);
  if (!page) return;
  for (const std::string& image : ImagesOf(*page)) ProvideDataFile(image);
}

// Shown instead of a page that is nowhere to be found, so the student sees
// why the window is empty.
std::string NoticePage(const std::string& file) {
  return "<html><body bgcolor=\"#FFFFFF\" text=\"#333333\"><p><font face=\"Arial\" size=\"3\">" +
         LocalizeString("{{PageMissing}}", EscapeHtml) + "</font></p><p><font face=\"Arial\" size=\"3\"><b>" +
         EscapeHtml(file) + "</b></font></p></body></html>";
}

}  // namespace

InfoWindowState& InfoWindow() { return sys::Context().Get<InfoWindowState>(); }

void InfoFenster::FormLoad() {
  InfoWindowState& s = InfoWindow();
  if (s.Window != gui::kNone) return;
  s.Window = gui::CreateWindow("{{Informations}}", gui::Rect{0, 0, 640, 440}, Windows().MainWindow,
                               gui::kTitleBar | gui::kClientCoords | gui::kHidden | gui::kTool);
  gui::SetBackground(s.Window, draw::Rgba{155, 155, 155, 255});
  gui::SetAnchors(s.Window, kAllSides);
  s.Buttons[BUT_OK] =
      gui::CreateGadget(gui::Kind::Button, "{{OK}}", gui::Rect{500, 410, 100, 24}, s.Window, gui::kDefaultButton);
  s.HtmlView = gui::CreateGadget(gui::Kind::HtmlView, "", gui::Rect{5, 5, 630, 390}, s.Window);
  gui::SetAnchors(s.HtmlView, kAllSides);
  AddSecondaryWindow(std::make_unique<InfoWindowRouting>());
}

void InfoFenster::ShowAs(int mode, const std::string& name) {
  InfoWindowState& s = InfoWindow();
  if (s.Window == gui::kNone) return;
  ShowOverMainWindow(s.Window);
  // The page takes the keys, so they scroll it.
  gui::SetFocus(s.HtmlView);
  s.Mode = mode;
  BuildInfoPage();
  const auto file = PageFile(mode, name);
  if (!file) return;
  ProvidePage(*file);
  const std::string path = DataFile(*file);
  if (streams::FileExists(path))
    gui::SetHtmlPage(s.HtmlView, path);
  else
    gui::SetHtmlText(s.HtmlView, NoticePage(*file));
}

void InfoFenster::Event(gui::Gadget source) {
  const InfoWindowState& s = InfoWindow();
  if (source == s.Buttons[BUT_OK]) HideAndReturn(s.Window);
}

void InfoFenster::BuildInfoPage() {
  const auto bytes = streams::ReadBytes(Paths().ResourcePrefix + kInfoPage, kMaxPageBytes);
  if (!bytes) return;
  // The template is UTF-8, as the page it makes; a byte-order mark is not text.
  std::string_view text = *bytes;
  if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
  std::string page;
  page.reserve(text.size() + text.size() / 4);
  // Only what the language files put in is escaped: the template's own
  // markup stays markup, and a translation cannot add any.
  for (const std::string& line : streams::SplitLines(text)) page += LocalizeString(line, EscapeHtml) + "\r\n";
  // Written over the page there, whatever the case of its name, so the data
  // folder never holds two about pages.
  streams::WriteBytes(DataFile(kInfoPage), page);
}

std::string InfoFenster::ManualPage(int languageIndex) {
  if (languageIndex == 1) return "anleitung";
  // Czech reads its own manual where it is to be had, else the English one.
  if (languageIndex == 2 && ProvideDataFile("navod.html")) return "navod";
  // Until the English manual has reached the data folder (or where the
  // archive has none), the German manual is the one there is.
  return ProvideDataFile("manual.html") ? "manual" : "anleitung";
}

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <strings.h>

#include <array>
#include <filesystem>
#include <optional>

#include "config/localisation.h"
#include "config/paths.h"
#include "platform/gui/gui.h"
#include "platform/streams/streams.h"
#include "test_window_support.h"
#include "windows/info_window.h"
#include "windows/secondary_window.h"

namespace zelvio {
namespace {

namespace fs = std::filesystem;
using testing::ReadFile;
using testing::WriteFile;

class InfoWindowTest : public testing::WindowTest {
 protected:
  // The window is built for each test before any ShowAs.
  void SetUp() override {
    WindowTest::SetUp();
    InfoFenster::FormLoad();
  }
  // The localisation text of a token in the language with that index; at() throws for an unknown
  // token.
  static std::string Text(int language, const std::string& token) {
    return Localisation().Languages[static_cast<size_t>(language)]->Entries.at(token);
  }
  static const gui::Record& View() { return *gui::Find(InfoWindow().HtmlView); }
  std::string AboutPage() const { return ReadFile(DataFolder() + "info.html"); }
  // A missing archive entry reads as a marker text, so a comparison against it fails instead of
  // matching an empty read.
  std::string Archive(const std::string& entry) const {
    return streams::ReadBytes(std::string(kResourcePrefix) + entry).value_or("(missing from the archive)");
  }
  // The data folder's files whose names match, in any case.
  std::vector<std::string> FilesNamed(const std::string& name) const {
    // strcasecmp ignores ASCII case, so Info.html and INFO.HTML both count as info.html.
    std::vector<std::string> found;
    for (const auto& e : fs::directory_iterator(DataFolder()))
      if (strcasecmp(e.path().filename().c_str(), name.c_str()) == 0) found.push_back(e.path().filename());
    return found;
  }
};

TEST_F(InfoWindowTest, IsBuiltHiddenOverTheMainWindow) {
  const InfoWindowState& s = InfoWindow();
  // The window is hidden, a child of the main window, and a tool window of 640 by 440 on grey.
  const gui::Record& w = *gui::Find(s.Window);
  EXPECT_EQ(w.shownText, "Information");
  EXPECT_EQ(w.parent, Windows().MainWindow);
  EXPECT_FALSE(w.visible);
  EXPECT_TRUE(w.style & gui::kTool);
  EXPECT_EQ(w.shape.w, 640);
  EXPECT_EQ(w.shape.h, 440);
  EXPECT_EQ(w.background, (draw::Rgba{155, 155, 155, 255}));
  const gui::Record& ok = *gui::Find(s.Buttons[InfoFenster::BUT_OK]);
  EXPECT_EQ(ok.shownText, "OK");
  EXPECT_EQ((std::array{ok.shape.x, ok.shape.y, ok.shape.w, ok.shape.h}), (std::array{500, 410, 100, 24}));
  EXPECT_TRUE(ok.style & gui::kDefaultButton);
  const gui::Record& view = View();
  EXPECT_EQ(view.kind, gui::Kind::HtmlView);
  // The view fills the window above the button and grows with it by its right and bottom anchors.
  EXPECT_EQ((std::array{view.shape.x, view.shape.y, view.shape.w, view.shape.h}), (std::array{5, 5, 630, 390}));
  EXPECT_TRUE(view.anchors.right && view.anchors.bottom);
  EXPECT_NE(SecondaryWindowOf(s.Window), nullptr) << "the main loop must find the window";
}

TEST_F(InfoWindowTest, AboutPageIsWrittenInTheCurrentLanguageAtEveryOpening) {
  InfoFenster::ShowAs(0, "info");
  EXPECT_EQ(View().htmlPath, DataFolder() + "info.html");
  EXPECT_NE(AboutPage().find(Text(0, "phrase21")), std::string::npos);
  // loads counts how often the view has loaded a page.
  const int loads = View().htmlLoads;

  // The same file, now German: the view must load it again.
  Speak(1);
  InfoFenster::ShowAs(0, "info");
  EXPECT_EQ(View().htmlPath, DataFolder() + "info.html");
  // The path is the same, so only the load count shows that the German page was loaded.
  EXPECT_EQ(View().htmlLoads, loads + 1);
  EXPECT_NE(AboutPage().find(Text(1, "phrase21")), std::string::npos);
  EXPECT_NE(AboutPage().find(Text(1, "author") + ":"), std::string::npos);
  // The page is rewritten whole, not appended to, so the English phrase is gone.
  EXPECT_EQ(AboutPage().find(Text(0, "phrase21")), std::string::npos);

  // Opening the manual writes the about page too.
  Speak(0);
  // Mode 1 shows the manual, yet info.html is written again, in English.
  InfoFenster::ShowAs(1, "anleitung");
  EXPECT_NE(AboutPage().find(Text(0, "phrase21")), std::string::npos);
}

TEST_F(InfoWindowTest, TemplateLinesWithoutTokensAreCopiedAsTheyStand) {
  // The shipped template: every line without a token comes out unchanged,
  // every line ends in CR LF.
  InfoFenster::ShowAs(0, "info");
  // The shipped template's lines, in order, to compare with the page line by line.
  const auto templateLines = streams::SplitLines(Archive("info.html"));
  const std::string page = AboutPage();
  const auto pageLines = streams::SplitLines(page);
  // Replacing tokens never adds or removes lines.
  ASSERT_EQ(pageLines.size(), templateLines.size());
  for (size_t i = 0; i < templateLines.size(); ++i)
    if (templateLines[i].find("{{") == std::string::npos) {
      EXPECT_EQ(pageLines[i], templateLines[i]) << i;
    }
  size_t crlf = 0;
  // Stepping past each CR LF pair, the count must equal the line count, so no line ends in a lone
  // LF or CR.
  for (size_t at = page.find("\r\n"); at != std::string::npos; at = page.find("\r\n", at + 2)) ++crlf;
  EXPECT_EQ(crlf, pageLines.size());
  // The page's last two bytes are its last line end.
  EXPECT_EQ(page.find_first_of("\r\n", page.size() - 2), page.size() - 2);

  // Templates of other shapes, from an archive stood in for by a folder.
  testing::TempDir archive;
  // ResourcePrefix names a folder, so each case can put its own info.html where Archive and
  // BuildInfoPage read it.
  Paths().ResourcePrefix = archive.Path();
  // Non-ASCII bytes and the entity stay as they are and {{Author}} is replaced; the other two
  // cases show how mixed line ends and the byte order mark are handled.
  const std::pair<const char*, const char*> cases[] = {
      {"Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x9C\x93 \xCE\xA9 <b>&nbsp;</b>\r\n<i>{{Author}}</i>\r\n",
       "Gr\xC3\xBC\xC3\x9F"
       "e \xE2\x9C\x93 \xCE\xA9 <b>&nbsp;</b>\r\n<i>Author</i>\r\n"},
      {"a\nb\rc", "a\r\nb\r\nc\r\n"},              // any line end becomes CR LF
      {"\xEF\xBB\xBFone\r\n\r\n", "one\r\n\r\n"},  // the mark is no text; empty lines stay
  };
  for (const auto& [in, want] : cases) {
    WriteFile(archive.Path() + "info.html", in);
    // BuildInfoPage writes info.html without showing the window.
    InfoFenster::BuildInfoPage();
    EXPECT_EQ(AboutPage(), want) << in;
  }
}

TEST_F(InfoWindowTest, ModeAndNameGiveThePage) {
  // A page with no extension, for mode 2, which uses the name as it stands.
  WriteFile(DataFolder() + "anleitung", "<html>no extension</html>");
  struct Case {
    int mode;
    const char* name;
    std::optional<std::string> file;  // nothing: the view keeps its page
  };
  // Mode 0 always gives info.html, mode 1 adds .html to the name and finds it in any case, and
  // mode 2 takes the name as given. Modes 3 and -1 load no page.
  const Case cases[] = {
      {0, "whatever", "info.html"},  {1, "anleitung", "Anleitung.html"},
      {2, "anleitung", "anleitung"}, {2, "Anleitung.html", "Anleitung.html"},
      {1, "INFO", "info.html"},      {3, "anleitung", std::nullopt},
      {-1, "info", std::nullopt},
  };
  for (const Case& c : cases) {
    // The manual is shown last, so Anleitung.html is in the view; cases that load nothing still
    // show it.
    InfoFenster::ShowAs(0, "info");
    InfoFenster::ShowAs(1, "anleitung");
    // info.html is removed so that every mode is seen to write it again.
    fs::remove(DataFolder() + "info.html");
    const int loads = View().htmlLoads;
    InfoFenster::ShowAs(c.mode, c.name);
    EXPECT_TRUE(gui::Visible(InfoWindow().Window)) << c.mode;
    // The mode is stored even when it loads nothing.
    EXPECT_EQ(InfoWindow().Mode, c.mode);
    EXPECT_TRUE(fs::exists(DataFolder() + "info.html")) << "the about page is written in every mode";
    if (c.file) {
      EXPECT_EQ(View().htmlPath, DataFolder() + *c.file) << c.mode << " " << c.name;
      EXPECT_EQ(View().htmlLoads, loads + 1);
    } else {
      EXPECT_EQ(View().htmlPath, DataFolder() + "Anleitung.html") << c.mode;
      EXPECT_EQ(View().htmlLoads, loads) << c.mode;
    }
  }
}

TEST_F(InfoWindowTest, NamesDifferingInCaseAreOneFile) {
  // Only Info.html and the upper-case manual exist, so the lookup must find them under their own
  // spelling.
  fs::remove(DataFolder() + "info.html");
  WriteFile(DataFolder() + "Info.html", "an old page");
  fs::rename(DataFolder() + "Anleitung.html", DataFolder() + "ANLEITUNG.HTML");
  InfoFenster::ShowAs(0, "info");
  EXPECT_EQ(View().htmlPath, DataFolder() + "Info.html");
  EXPECT_EQ(FilesNamed("info.html"), std::vector<std::string>{"Info.html"});
  // The existing Info.html is overwritten with the current page, and no second file in lower case
  // appears.
  EXPECT_NE(ReadFile(DataFolder() + "Info.html").find(Text(0, "phrase21")), std::string::npos);
  InfoFenster::ShowAs(1, "anleitung");
  EXPECT_EQ(View().htmlPath, DataFolder() + "ANLEITUNG.HTML");
  EXPECT_EQ(FilesNamed("anleitung.html"), std::vector<std::string>{"ANLEITUNG.HTML"})
      << "a page there in another case is not copied again";
}

TEST_F(InfoWindowTest, TokenTextsCannotAddMarkup) {
  DefineToken(0, "Phrase21", "<script>alert(1)</script>");
  DefineToken(0, "Author", "\"><img src=x>");
  DefineToken(0, "Contact", "Fish & Chips");
  InfoFenster::ShowAs(0, "info");
  // Each <, >, " and & in a token's text is written as an entity; the colon after the author and
  // contact texts shows where those texts stand.
  const std::string page = AboutPage();
  for (const char* escaped :
       {"&lt;script&gt;alert(1)&lt;/script&gt;", "&quot;&gt;&lt;img src=x&gt;:", "Fish &amp; Chips:"})
    EXPECT_NE(page.find(escaped), std::string::npos) << escaped;
  for (const char* raw : {"<script", "<img src=x", "Fish & "}) EXPECT_EQ(page.find(raw), std::string::npos) << raw;
  // The template's own markup stays.
  EXPECT_NE(page.find("<img src=\"logo.png\""), std::string::npos);
  // The injected img names x, and no file of that name is copied into the data folder.
  EXPECT_FALSE(fs::exists(DataFolder() + "x"));
}

TEST_F(InfoWindowTest, OkHidesTheWindowAndEnablesTheMainWindow) {
  const InfoWindowState& s = InfoWindow();
  InfoFenster::ShowAs(0, "info");
  EXPECT_TRUE(gui::Visible(s.Window));
  // Showing the window disables the main window until OK is pressed.
  EXPECT_FALSE(gui::Enabled(Windows().MainWindow));
  // The main loop hands the window its gadgets' actions; only OK closes it.
  SecondaryWindow* routed = SecondaryWindowOf(gui::WindowOf(s.Buttons[InfoFenster::BUT_OK]));
  ASSERT_NE(routed, nullptr);
  // An action from the HTML view leaves the window open.
  routed->Event(gui::Event{gui::EventKind::GadgetAction, s.HtmlView});
  EXPECT_TRUE(gui::Visible(s.Window));
  routed->Event(gui::Event{gui::EventKind::GadgetAction, s.Buttons[InfoFenster::BUT_OK]});
  EXPECT_FALSE(gui::Visible(s.Window));
  // OK both hides the window and enables the main window again.
  EXPECT_TRUE(gui::Enabled(Windows().MainWindow));
}

TEST_F(InfoWindowTest, MissingPagesAndImagesComeFromTheArchiveButNothingIsReplaced) {
  // With the pages and images gone, showing the about page copies the three images back from the
  // archive.
  for (const char* gone : {"Anleitung.html", "info.html", "logo.png", "InfoFoto.png", "InfoName.png"})
    fs::remove(DataFolder() + gone);
  InfoFenster::ShowAs(0, "info");
  for (const char* image : {"logo.png", "InfoFoto.png", "InfoName.png"})
    EXPECT_TRUE(ReadFile(DataFolder() + image) == Archive(image)) << image;
  fs::remove(DataFolder() + "logo.png");
  // The manual comes back from the archive, and logo.png comes back again.
  InfoFenster::ShowAs(1, "anleitung");
  EXPECT_EQ(View().htmlPath, DataFolder() + "Anleitung.html");
  EXPECT_EQ(ReadFile(DataFolder() + "Anleitung.html"), Archive("Anleitung.html"));
  EXPECT_TRUE(ReadFile(DataFolder() + "logo.png") == Archive("logo.png"));

  // The student's own page and image stay; only what is missing is copied,
  // and only into the data folder.
  const std::string own =
      "<html><img src=\"logo.png\"><IMG alt='' SRC = 'InfoName.png'><img src=\"../InfoFoto.png\">"
      "<img src=\"http://example.org/InfoFoto.png\"><img src=InfoFoto.png></html>";
  // Image references in double quotes, single quotes and no quotes, in upper case, with a parent
  // path and as a URL.
  WriteFile(DataFolder() + "Anleitung.html", own);
  WriteFile(DataFolder() + "logo.png", "my logo");
  fs::remove(DataFolder() + "InfoName.png");
  fs::remove(DataFolder() + "InfoFoto.png");
  InfoFenster::ShowAs(1, "anleitung");
  // The page and the student's logo stay; only the two missing images are copied.
  EXPECT_EQ(ReadFile(DataFolder() + "Anleitung.html"), own);
  EXPECT_EQ(ReadFile(DataFolder() + "logo.png"), "my logo");
  EXPECT_TRUE(ReadFile(DataFolder() + "InfoName.png") == Archive("InfoName.png"));
  EXPECT_TRUE(ReadFile(DataFolder() + "InfoFoto.png") == Archive("InfoFoto.png"));
  // The parent-path reference copies nothing into the maker folder.
  EXPECT_FALSE(fs::exists(Paths().MakerFolder + "InfoFoto.png"));
}

TEST_F(InfoWindowTest, APageFoundNowhereShowsANoticeInsteadOfABlankView) {
  for (int language : {0, 1}) {
    Speak(language);
    // A name with markup characters that no folder holds.
    InfoFenster::ShowAs(1, "no<such>page");
    // With no file to load, the view shows text instead of a path.
    EXPECT_EQ(View().htmlPath, "");
    const std::string& notice = View().htmlText;
    // The notice holds the language's missing-page text and the escaped name with .html appended.
    EXPECT_NE(notice.find(EscapeHtml(Text(language, "pagemissing"))), std::string::npos) << notice;
    EXPECT_NE(notice.find("no&lt;such&gt;page.html"), std::string::npos) << notice;
    // The raw name never reaches the notice.
    EXPECT_EQ(notice.find("<such>"), std::string::npos);
  }
  // A page that turns up later is shown again.
  WriteFile(DataFolder() + "no<such>page.html", "<html>here</html>");
  InfoFenster::ShowAs(1, "no<such>page");
  EXPECT_EQ(View().htmlPath, DataFolder() + "no<such>page.html");
  // Once the file exists, it is loaded by path and the notice text is cleared.
  EXPECT_EQ(View().htmlText, "");
}

TEST_F(InfoWindowTest, ManualFollowsTheLanguage) {
  // German reads the German manual, Czech the Czech one; the others, and
  // Czech without its own, the English one where it is to be had, and the
  // German one where not. Only the manual shown is copied to the data folder.
  testing::TempDir withManual, withCzech, withoutManual;
  // Three archives: the English manual only, the English and Czech manuals, and the German manual
  // only.
  WriteFile(withManual.Path() + "Manual.html", "<html>shipped</html>");
  WriteFile(withCzech.Path() + "Manual.html", "<html>shipped</html>");
  WriteFile(withCzech.Path() + "Navod.html", "<html>navod</html>");
  WriteFile(withoutManual.Path() + "Anleitung.html", "<html>Anleitung</html>");
  struct Case {
    int language;
    std::string archive;
    const char* dataFile;  // a manual in the data folder beforehand, or null
    const char* page;
    const char* manual;  // then the data folder's English manual, or null for none
    const char* navod;   // then the data folder's Czech manual, or null for none
  };
  const Case cases[] = {
      {1, withManual.Path(), nullptr, "anleitung", nullptr, nullptr},
      {1, withManual.Path(), "Manual.html", "anleitung", "<html>mine</html>", nullptr},
      {1, withCzech.Path(), nullptr, "anleitung", nullptr, nullptr},
      {0, withoutManual.Path(), nullptr, "anleitung", nullptr, nullptr},
      {2, withoutManual.Path(), nullptr, "anleitung", nullptr, nullptr},
      {0, withManual.Path(), nullptr, "manual", "<html>shipped</html>", nullptr},
      {0, withManual.Path(), "MANUAL.HTML", "manual", "<html>mine</html>", nullptr},
      {3, withoutManual.Path(), "manual.html", "manual", "<html>mine</html>", nullptr},
      {0, withCzech.Path(), nullptr, "manual", "<html>shipped</html>", nullptr},
      {3, withCzech.Path(), nullptr, "manual", "<html>shipped</html>", nullptr},
      {2, withCzech.Path(), nullptr, "navod", nullptr, "<html>navod</html>"},
      {2, withCzech.Path(), "NAVOD.html", "navod", nullptr, "<html>mine</html>"},
      {2, withManual.Path(), nullptr, "manual", "<html>shipped</html>", nullptr},
      {2, withoutManual.Path(), "Navod.html", "navod", nullptr, "<html>mine</html>"},
      {2, withoutManual.Path(), "Manual.html", "manual", "<html>mine</html>", nullptr},
  };
  for (const Case& c : cases) {
    // Any manual left in the data folder by the previous case is removed, whatever its spelling.
    for (const char* name : {"manual.html", "navod.html"})
      for (const auto& file : FilesNamed(name)) fs::remove(DataFolder() + file);
    // The student's own manual, under the spelling this case gives.
    if (c.dataFile) WriteFile(DataFolder() + c.dataFile, "<html>mine</html>");
    Paths().ResourcePrefix = c.archive;
    // ManualPage returns the page name and copies into the data folder only the manual it chose,
    // and only when none is there in any spelling.
    EXPECT_EQ(InfoFenster::ManualPage(c.language), c.page) << c.language << " " << c.archive;
    // As {2, withoutManual, "Manual.html"} shows, a manual already in the data folder counts as
    // one to be had even when no archive holds it.
    const std::pair<const char*, const char*> expected[] = {{"manual.html", c.manual}, {"navod.html", c.navod}};
    for (const auto& [name, content] : expected) {
      const auto found = FilesNamed(name);
      if (!content) {
        EXPECT_TRUE(found.empty()) << c.language << " " << name;
      } else {
        // A manual expected there must exist under exactly one spelling.
        ASSERT_EQ(found.size(), 1u) << c.language << " " << name;
        EXPECT_EQ(ReadFile(DataFolder() + found[0]), content) << c.language << " " << name;
      }
    }
  }
}

}  // namespace
}  // namespace zelvio

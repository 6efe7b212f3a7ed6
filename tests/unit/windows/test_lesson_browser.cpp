// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "exercises/lesson_loading.h"
#include "exercises/practice_state.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "platform/gui/gui.h"
#include "platform/streams/streams.h"
#include "screen/answer_buttons.h"
#include "screen/screen_state.h"
#include "test_exercise_double.h"
#include "test_window_support.h"
#include "windows/lesson_browser.h"
#include "windows/secondary_window.h"

namespace zelvio {
namespace {

using B = LektionenBrowser;
using testing::ReadFile;
using testing::WriteFile;

using testing::Crlf;

// What every playable interval lesson of the fixture practises.
const std::string kPlayable = "Taster=2|3|5|6|\nScala1=0\nScala2=0|2|4|5|7|\nScala3=0|2|4|5|7|\nRichtung=3\n";

// Out of number order on purpose; a nameless section, a number above 99, a
// lesson that leaves nothing to ask and lessons of another kind between.
const std::string kShipped = "\xEF\xBB\xBF[Intervall 7]\nLevel=5\nName=Seven\n" + kPlayable +
                             "[Intervall 2]\nLevel=2\nName=Two\nBeschreibung=Second and third\n" + kPlayable +
                             "[Akkord 3]\nLevel=1\nName=A chord lesson\n" + kPlayable +
                             "[Intervall 100]\nLevel=1\nName=Hundred\n" + kPlayable + "[Intervall 0]\nName=Zero\n" +
                             kPlayable + "[Intervall 3]\nLevel=1\n" + kPlayable +
                             "[Intervall 9]\nLevel=1\nName=Nothing to ask\nTaster=2|3|\nScala1=\n"
                             "[Intervall 4]\nLevel=4\nName=Four\n" +
                             kPlayable +
                             "[Intervall 1]\nLevel=1\nName=\xC4\x8Ctvr\xC5\xA5 <b>&amp;</b> \"{002}\"\n"
                             "Beschreibung=P\xC5\x99\xC3\xAD\xC5\xA1"
                             "ern\xC4\x9B & <i> {001}\n" +
                             kPlayable;
// The student's own lesson, numbered above the shipped ones.
const char* const kOwn =
    "[Intervall 50]\nLevel=3\nName=Mine\nTaster=5|6|\nScala1=0\nScala2=0|2|4|5|7|\n"
    "Scala3=0|2|4|5|7|\nRichtung=0\n";

// The prefix each list item carries in front of the lesson's name, which follows unchanged.
const std::string kBullet = "\xE2\x80\xA2 ";
// Lesson 1's name as the page must show it: <, >, & and " become entities, including the & of the
// name's own &amp;, while the other bytes and the braces stay as they are.
const std::string kEscapedName = "\xC4\x8Ctvr\xC5\xA5 &lt;b&gt;&amp;amp;&lt;/b&gt; &quot;{002}&quot;";
// Lesson 1's description, escaped the same way; its {001} stays plain text in the page and is not
// filled in.
const std::string kEscapedDescription =
    "P\xC5\x99\xC3\xAD\xC5\xA1"
    "ern\xC4\x9B &amp; &lt;i&gt; {001}";

// Each test starts with the shipped and the own lesson file written and passed to
// IniClass::UpdateIniFile, and with the browser built but hidden.
class LessonBrowserTest : public testing::WindowTest {
 protected:
  void SetUp() override {
    WindowTest::SetUp();
    WriteFile(LessonFilePath(), Crlf(kShipped));
    IniClass::UpdateIniFile(LessonFilePath());
    WriteFile(OwnLessonFilePath(), Crlf(kOwn));
    IniClass::UpdateIniFile(OwnLessonFilePath());
    B::FormLoad();
    // What starting the interval exercise does before a lesson is loaded:
    // the loaders ask the answers' solutions.
    CreateButtonSet(30, 30);
    LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
  }
  // The index is one of the B::BUT_* constants.
  static gui::Gadget Button(int i) { return LessonBrowser().Buttons[static_cast<size_t>(i)]; }
  // List and View dereference what gui::Find returns, so they can only be used after FormLoad in
  // SetUp has created the gadgets.
  static const gui::Record& List() { return *gui::Find(LessonBrowser().LessonList); }
  static const gui::Record& View() { return *gui::Find(LessonBrowser().HtmlView); }
  // Sends an action event from the gadget; data is 1 for a radio click and 0 for a plain button.
  static void Act(gui::Gadget source, int data = 0) {
    B::Event(gui::Event{gui::EventKind::GadgetAction, source, data, 0, 0});
  }
  // A click on a radio button: the toolkit switches it on, then reports it.
  static void Choose(int button) {
    gui::SetChecked(Button(button), true);
    Act(Button(button), 1);
  }
  // A click on a list item, as the toolkit reports it.
  static void Pick(int index) {
    // The item is selected first so the list's state agrees with the event, as it does after a
    // real click.
    gui::Select(LessonBrowser().LessonList, index);
    B::Event(gui::Event{gui::EventKind::GadgetSelection, LessonBrowser().LessonList, index, 0, 0});
  }
  // itemData holds the lesson numbers in item order, so this turns a lesson number into its row;
  // an unlisted lesson such as 3 or 100 gives -1, and Pick(-1) then loads nothing.
  static int IndexOf(int lesson) {
    const auto& data = List().itemData;
    for (size_t i = 0; i < data.size(); ++i)
      if (data[i] == lesson) return static_cast<int>(i);
    return -1;
  }
  // The page the browser writes into the data folder and points the HTML view at.
  std::string Page() const { return ReadFile(DataFolder() + "Lektion.html"); }
  static bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }
};

// Only All starts checked, so a fresh browser lists every level.
TEST_F(LessonBrowserTest, IsBuiltHiddenWithItsGadgets) {
  const LessonBrowserState& s = LessonBrowser();
  const gui::Record& w = *gui::Find(s.Window);
  EXPECT_EQ(w.shownText, "Change exercise...");
  EXPECT_EQ(w.parent, Windows().MainWindow);
  EXPECT_FALSE(w.visible);
  EXPECT_TRUE(w.style & gui::kTool);
  // The extra parentheses keep the commas of the brace lists from splitting the macro's arguments.
  EXPECT_EQ((std::array{w.shape.w, w.shape.h}), (std::array{820, 440}));
  EXPECT_EQ(w.background, (draw::Rgba{155, 155, 155, 255}));
  const auto shape = [](gui::Gadget g) {
    const gui::Rect r = gui::Find(g)->shape;
    return std::array{r.x, r.y, r.w, r.h};
  };
  EXPECT_EQ(shape(Button(B::BUT_OK)), (std::array{700, 410, 100, 24}));
  EXPECT_TRUE(gui::Find(Button(B::BUT_OK))->style & gui::kDefaultButton);
  EXPECT_EQ(View().kind, gui::Kind::HtmlView);
  EXPECT_EQ(shape(s.HtmlView), (std::array{385, 5, 430, 390}));
  const gui::Record& panel = *gui::Find(s.Panel);
  EXPECT_EQ(shape(s.Panel), (std::array{5, 5, 380, 390}));
  EXPECT_TRUE(panel.style & gui::kSunken);
  EXPECT_EQ(panel.background, (draw::Rgba{200, 200, 200, 255}));
  EXPECT_EQ(List().kind, gui::Kind::ListBox);
  EXPECT_EQ(List().parent, s.Panel);
  EXPECT_EQ(shape(s.LessonList), (std::array{8, 55, 360, 320}));
  const std::tuple<int, const char*, std::array<int, 4>> radios[] = {
      {B::BUT_ALL, "All", {5, 5, 150, 24}},
      {B::BUT_ANF, "Beginners", {5, 25, 150, 24}},
      {B::BUT_FORT, "Moderates", {200, 5, 150, 24}},
      {B::BUT_EXP, "Experts", {200, 25, 150, 24}},
  };
  for (const auto& [b, text, where] : radios) {
    const gui::Record& r = *gui::Find(Button(b));
    EXPECT_EQ(r.kind, gui::Kind::Radio) << text;
    EXPECT_EQ(r.parent, s.Panel) << text;
    EXPECT_EQ(r.shownText, text);
    EXPECT_EQ(shape(Button(b)), where) << text;
    EXPECT_EQ(r.checked, b == B::BUT_ALL) << text;
  }
  EXPECT_NE(SecondaryWindowOf(s.Window), nullptr) << "the main loop must find the window";
}

// Intervall sections 7, 2, 100, 0, 3, 9, 4 and 1 are shipped and 50 is the student's own; sorted,
// and without 3 (no Name) and 100, that leaves 0, 1, 2, 4, 7, 9, 50. Lesson 9 is listed although
// it cannot be played.
TEST_F(LessonBrowserTest, ListsTheThemesLessonsInNumberOrderOverADisabledMainWindow) {
  testing::SetTheme(1);
  B::Show();
  EXPECT_TRUE(gui::Visible(LessonBrowser().Window));
  EXPECT_FALSE(gui::Enabled(Windows().MainWindow));
  // 0 is listed, 3 has no name, 100 is beyond the list, 50 is the student's own.
  EXPECT_EQ(List().itemData, (std::vector<int>{0, 1, 2, 4, 7, 9, 50}));
  // ASSERT rather than EXPECT, so the indexing below never runs past the items.
  ASSERT_EQ(List().items.size(), 7u);
  EXPECT_EQ(List().items[0], kBullet + "Zero");
  EXPECT_EQ(List().items[4], kBullet + "Seven");
  EXPECT_EQ(List().items[6], kBullet + "Mine");
  // The lesson's name as it stands in the list: it is text, not markup.
  EXPECT_EQ(List().items[1], kBullet + "\xC4\x8Ctvr\xC5\xA5 <b>&amp;</b> \"{002}\"");

  // Chords list their own lessons.
  HideAndReturn(LessonBrowser().Window);
  // Theme 2 lists the Akkord sections, and only Akkord 3 is shipped.
  testing::SetTheme(2);
  B::Show();
  EXPECT_EQ(List().itemData, (std::vector<int>{3}));
}

// A filter lists the levels within one of its own: filter 1 takes 0 to 2, filter 3 takes 2 to 4,
// filter 5 takes 4 and 5, and filter 0 takes every level.
TEST_F(LessonBrowserTest, LevelFiltersTakeTheirNeighboursIn) {
  const std::tuple<int, int, bool> cases[] = {
      {2, 3, true},  {5, 3, false}, {4, 3, true}, {1, 3, false}, {0, 1, true}, {2, 1, true},
      {3, 1, false}, {4, 5, true},  {5, 5, true}, {3, 5, false}, {9, 0, true}, {0, 0, true},
  };
  for (const auto& [level, filter, listed] : cases)
    EXPECT_EQ(B::Listed(level, filter), listed) << "level " << level << ", filter " << filter;

  testing::SetTheme(1);
  B::Show();
  // The fixture's levels are 1 for lessons 1 and 9, 2 for 2, 3 for 50, 4 for 4 and 5 for 7; lesson
  // 0 has no Level line and is listed only by Beginners and All.
  const std::pair<int, std::vector<int>> byButton[] = {
      {B::BUT_ANF, {0, 1, 2, 9}},
      {B::BUT_FORT, {2, 4, 50}},
      {B::BUT_EXP, {4, 7}},
      {B::BUT_ALL, {0, 1, 2, 4, 7, 9, 50}},
  };
  for (const auto& [button, numbers] : byButton) {
    Choose(button);
    EXPECT_EQ(List().itemData, numbers) << "button " << button;
    EXPECT_TRUE(gui::Visible(LessonBrowser().Window));
  }

  // The filter stays for the next opening, and its button with it.
  Choose(B::BUT_EXP);
  // OK hides the browser, so Show below opens it afresh.
  Act(Button(B::BUT_OK));
  B::Show();
  EXPECT_EQ(LessonBrowser().LevelFilter, 5);
  EXPECT_EQ(List().itemData, (std::vector<int>{4, 7}));
  EXPECT_TRUE(gui::Checked(Button(B::BUT_EXP)));
  EXPECT_FALSE(gui::Checked(Button(B::BUT_ALL)));
}

// Own lesson 50 practises only 5|6|, which tells its load apart from the shipped lessons'.
TEST_F(LessonBrowserTest, PickingLoadsTheLessonAndOkRestartsTheStatistics) {
  testing::SetTheme(1);
  B::Show();
  const int loadsBefore = View().htmlLoads;
  const std::pair<int, std::string> picks[] = {{4, "2|3|5|6|"}, {50, "5|6|"}, {1, "2|3|5|6|"}};
  for (const auto& [lesson, buttons] : picks) {
    // Overwritten before each pick, so the check below only passes if that pick loaded the lesson.
    Lesson().LessonButtons = "(stale)";
    Pick(IndexOf(lesson));
    EXPECT_EQ(Lesson().CurrentLesson, lesson);
    EXPECT_EQ(Lesson().LessonButtons, buttons) << lesson;
    EXPECT_EQ(LoadedLessonKind(), 1);
    EXPECT_TRUE(gui::Visible(LessonBrowser().Window)) << "the browser stays open";
  }
  EXPECT_EQ(View().htmlPath, DataFolder() + "Lektion.html");
  // Three picks, three reloads of the view.
  EXPECT_EQ(View().htmlLoads, loadsBefore + 3);
  // The last pick was lesson 1, so its escaped name stands in the page.
  EXPECT_TRUE(Has(Page(), kEscapedName));

  // A double click loads the lesson too; an index without an item nothing.
  B::Event(gui::Event{gui::EventKind::GadgetAction, LessonBrowser().LessonList, IndexOf(7), 0, 0});
  EXPECT_EQ(Lesson().CurrentLesson, 7);
  // Index 99 lies past the last item and -1 is no item; neither changes the current lesson.
  B::Event(gui::Event{gui::EventKind::GadgetSelection, LessonBrowser().LessonList, 99, 0, 0});
  B::Event(gui::Event{gui::EventKind::GadgetSelection, LessonBrowser().LessonList, -1, 0, 0});
  EXPECT_EQ(Lesson().CurrentLesson, 7);

  // OK sets all three counters back to 0, whatever they held.
  Practice().RightCount = 4;
  Practice().WrongCount = 2;
  Practice().Credits = 30;
  Act(Button(B::BUT_OK));
  EXPECT_FALSE(gui::Visible(LessonBrowser().Window));
  EXPECT_TRUE(gui::Enabled(Windows().MainWindow));
  EXPECT_EQ((std::array{Practice().RightCount, Practice().WrongCount, Practice().Credits}), (std::array{0, 0, 0}));
}

// Opening builds the page for the current lesson but leaves LessonButtons alone, so nothing was
// loaded.
TEST_F(LessonBrowserTest, OpeningSelectsTheCurrentLessonAndLoadsNothing) {
  testing::SetTheme(1);
  Lesson().CurrentLesson = 7;
  Lesson().LessonButtons = "(as it was)";
  B::Show();
  EXPECT_EQ(List().selected, IndexOf(7));
  EXPECT_EQ(Lesson().LessonButtons, "(as it was)");
  EXPECT_TRUE(Has(Page(), "Seven"));

  // Not listed under the filter: nothing is highlighted (a click on a
  // highlighted item would not count as a pick), the page still shows the
  // current lesson.
  Choose(B::BUT_ANF);
  EXPECT_EQ(List().selected, -1);
  EXPECT_TRUE(Has(Page(), "Seven"));
  EXPECT_EQ(Lesson().CurrentLesson, 7);
  EXPECT_EQ(Lesson().LessonButtons, "(as it was)");
}

// Lesson 9 has buttons 2|3| but an empty Scala1, so loading it is refused: lesson 2 stays current
// with its buttons, and the message is also put into the page.
TEST_F(LessonBrowserTest, ARefusedLessonKeepsTheCurrentOneAndThePageSaysWhy) {
  testing::SetTheme(1);
  B::Show();
  Pick(IndexOf(2));
  ASSERT_EQ(Lesson().CurrentLesson, 2);
  Pick(IndexOf(9));
  EXPECT_EQ(Lesson().CurrentLesson, 2);
  EXPECT_EQ(Lesson().LessonButtons, "2|3|5|6|");
  const std::string why = LocalizeString("{{LessonNotPlayable}}");
  EXPECT_EQ(Screen().MessageText, why);
  const std::string page = Page();
  EXPECT_TRUE(Has(page, "Nothing to ask"));
  // The note is searched in its escaped form because the browser escapes the message before
  // writing it in.
  const size_t note = page.find(EscapeHtml(why));
  ASSERT_NE(note, std::string::npos);
  EXPECT_LT(note, page.find("</body>")) << "the note stands inside the page";

  // The next playable pick writes the page without the note.
  Pick(IndexOf(4));
  EXPECT_FALSE(Has(Page(), EscapeHtml(why)));
}

// Theme 0 means no exercise is running: the window stays hidden, the main window enabled, and no
// page is loaded.
TEST_F(LessonBrowserTest, ShowWithoutAThemeDoesNothing) {
  testing::SetTheme(0);
  B::Show();
  EXPECT_FALSE(gui::Visible(LessonBrowser().Window));
  EXPECT_TRUE(gui::Enabled(Windows().MainWindow));
  EXPECT_TRUE(List().items.empty());
  EXPECT_EQ(View().htmlLoads, 0);
}

// A placeholder is exactly three digits in braces: 001 is the name, 002 the description, any other
// three digits give !PARSER-ERROR!, and two or four digits or a letter leave the text as it is. A
// lone { is passed over and the scan goes on, as in "{ {001}}".
TEST_F(LessonBrowserTest, TemplateLinesFillTheirFirstPlaceholder) {
  testing::SetTheme(1);
  B::Show();  // lessons of the interval kind
  const std::pair<const char*, std::string> cases[] = {
      {" {001}", " " + kEscapedName},
      {"{001}", kEscapedName},  // at the start of a line too
      {"a {002} b", "a " + kEscapedDescription + " b"},
      {" {003}", " !PARSER-ERROR!"},
      {" {000}x", " !PARSER-ERROR!x"},
      {"{x} {12} { {001}}", "{x} {12} { " + kEscapedName + "}"},
      {"{0012} {01} {1a1}", "{0012} {01} {1a1}"},
      {"{002} {001}", kEscapedDescription + " {001}"},  // the first one only
      {"lone {", "lone {"},
      {"no placeholder", "no placeholder"},
      {"", ""},
  };
  // Lesson 1 is asked for, so the escaped name and description from above fill the line.
  for (const auto& [line, filled] : cases) EXPECT_EQ(B::FillTemplateLine(line, 1), filled) << line;
  // A number without a lesson fills in nothing.
  EXPECT_EQ(B::FillTemplateLine(" {001}|{002}", 3), " |{002}");
}

// The browser reads LektionHtml.vorl from the resource prefix, so pointing it at the temporary
// folder swaps the template. The {{...}} tokens are localised, {x} is kept, and CRLF line ends
// pass through.
TEST_F(LessonBrowserTest, ThePageIsUtf8WithTheTokensLocalised) {
  testing::SetTheme(1);
  B::Show();
  // A small template, from an archive stood in for by a folder.
  testing::TempDir archive;
  WriteFile(archive.Path() + "LektionHtml.vorl",
            "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n"
            "<b>{{Exercise}}:</b>\r\n {001}\r\n{{Description}}: {x}\r\n {002}\r\n</BODY></html>\r\n");
  Paths().ResourcePrefix = archive.Path();
  const std::string head = "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\r\n";
  // Lesson 2 has a plain name and description, so the second page shows them unescaped.
  B::BuildLessonPage(1);
  EXPECT_EQ(Page(), head + "<b>Exercise:</b>\r\n " + kEscapedName + "\r\nDescription: {x}\r\n " + kEscapedDescription +
                        "\r\n</BODY></html>\r\n");

  // After Speak(1) the tokens come out in another language.
  Speak(1);
  B::BuildLessonPage(2);
  const std::string exercise = LocalizeString("{{Exercise}}");
  EXPECT_NE(exercise, "Exercise") << "German has its own word";
  EXPECT_EQ(Page(), head + "<b>" + exercise + ":</b>\r\n Two\r\n" + LocalizeString("{{Description}}") +
                        ": {x}\r\n Second and third\r\n</BODY></html>\r\n");

  // A note goes before the end of the body, escaped by the caller.
  B::BuildLessonPage(2, "Not &lt;now&gt;");
  const std::string page = Page();
  EXPECT_LT(page.find("Not &lt;now&gt;"), page.find("</BODY>"));
  EXPECT_GT(page.find("Not &lt;now&gt;"), page.find("Second and third"));
}

// Each image the shipped page refers to must also be present in the data folder beside the page.
TEST_F(LessonBrowserTest, TheShippedTemplateMakesAUtf8PageWithItsImages) {
  testing::SetTheme(1);
  B::Show();
  B::BuildLessonPage(1);
  const std::string page = Page();
  EXPECT_TRUE(Has(page, "charset=utf-8"));
  EXPECT_TRUE(Has(page, "Exercise:"));
  EXPECT_TRUE(Has(page, "Description:"));
  EXPECT_TRUE(Has(page, " " + kEscapedName + "\r\n"));
  EXPECT_TRUE(Has(page, " " + kEscapedDescription + "\r\n"));
  EXPECT_FALSE(Has(page, "{{"));
  EXPECT_FALSE(Has(page, "!PARSER-ERROR!"));
  for (const char* image : {"logo.png", "InfoFoto.png"}) {
    EXPECT_TRUE(Has(page, std::string("src=\"") + image + "\"")) << image;
    EXPECT_TRUE(streams::FileExists(DataFile(image))) << image;
  }
}

}  // namespace
}  // namespace zelvio

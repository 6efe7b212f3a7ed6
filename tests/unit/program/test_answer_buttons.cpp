// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "config/localisation.h"
#include "exercises/exercise.h"
#include "exercises/practice_state.h"
#include "screen/answer_buttons.h"
#include "screen/screen_state.h"
#include "test_exercise_double.h"
#include "test_screen_support.h"

namespace zelvio {
namespace {

using testing::Tint;

class AnswerButtonTest : public testing::ScreenTest {
 protected:
  void SetUp() override { ScreenTest::SetUp(); }
  // Theme 1 practising with the buttons shown (instrument and staff, drawn
  // over parts of the canvas, hidden), the interval captions loaded.
  void StartIntervals(const std::string& allowed) {
    UseTheme(1);
    Buttons().AdjustMode = 0;
    SetDisplay({.buttons = true, .answerButtons = true, .instrument = false, .staff = false});
    LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
    ActivateIntervalButtons(allowed);
  }
  // Makes a recording exercise of the theme current: its answer buttons land
  // in clicked_ (intervals) or, negated, in chordClicked_.
  void UseTheme(int theme) {
    testing::RecordingExercise::Install(static_cast<Theme>(theme), [this](const std::string& call) {
      const auto id = [&call] { return std::stoi(call.substr(call.find(' ') + 1)); };
      if (call.rfind("ChordButtonClick ", 0) == 0)
        chordClicked_.push_back(-id());
      else if (call.rfind("IntervalButtonClick ", 0) == 0)
        clicked_.push_back(id());
    });
  }
  std::vector<int> clicked_, chordClicked_;
};

// The main window is 990 x 700, so the layout height H is 660 and the
// answer column starts at RightColumnX = 790.
TEST_F(AnswerButtonTest, StartUpCreatesSeventeenAnswerAndSixControlButtons) {
  const auto& list = Buttons().ButtonList;
  ASSERT_EQ(list.size(), 23u);
  for (int i = 0; i < 17; ++i) {
    const ButtonTyp& b = *list[static_cast<size_t>(i)];
    EXPECT_EQ(b.Id, i + 1);
    EXPECT_EQ(b.X, 0);
    EXPECT_EQ(b.Breit, 180);
    EXPECT_EQ(b.Hoch, 40);
    EXPECT_EQ(b.Aktiv, 1);
    EXPECT_EQ(b.Text, "");
    EXPECT_EQ(b.Loesung, "");
    // Laid out once at start-up with all 17 active: k = 15, lift -60, step 44.
    EXPECT_EQ(b.Y, 660 - 10 - i * 44 + 60) << b.Id;
  }
  const int xs[5] = {40, 175, 310, 445, 580};
  const char* captions[5] = {"", "", "Next", "Help", "Repeat"};
  for (int i = 0; i < 5; ++i) {
    const ButtonTyp& b = *list[static_cast<size_t>(17 + i)];
    EXPECT_EQ(b.Id, 30 + i);
    EXPECT_EQ(b.X, xs[i]);
    EXPECT_EQ(b.Y, 20);
    EXPECT_EQ(b.Breit, 130);
    EXPECT_EQ(b.Hoch, 56);
    EXPECT_EQ(b.Text, captions[i]);
    EXPECT_EQ(b.State, 0);
    EXPECT_TRUE(b.Visible);
  }
  // The show-answer button waits, hidden, right of the score readouts and
  // left of the smiley's panel.
  const ButtonTyp& show = *list[22];
  EXPECT_EQ(show.Id, kShowAnswerButton);
  EXPECT_FALSE(show.Visible);
  EXPECT_EQ(show.X, 508);
  EXPECT_EQ(show.Y, 158);
  EXPECT_LE(show.X + show.Breit, Screen().PanelX);
  EXPECT_EQ(show.Text, "Show answer");
  EXPECT_EQ(show.KeyHint, "A");
  EXPECT_EQ(ButtonTyp::FindeId(18), nullptr);
}

TEST_F(AnswerButtonTest, CaptionsAndSolutionsComeFromTheListsLocalised) {
  LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
  EXPECT_EQ(ButtonTyp::FindeId(1)->Text, "Unison");
  EXPECT_EQ(ButtonTyp::FindeId(4)->Text, "Second");
  EXPECT_EQ(ButtonTyp::FindeId(4)->Loesung, "01|02");
  EXPECT_EQ(ButtonTyp::FindeId(17)->Text, "Octave");
  EXPECT_EQ(ButtonTyp::FindeId(17)->Loesung, "12");
  EXPECT_EQ(Buttons().ButtonNames[8], "Tritone");

  LoadAnswerCaptions(kChordButtonSection, kChordSolutionSection);
  EXPECT_EQ(ButtonTyp::FindeId(1)->Text, "Maj");
  EXPECT_EQ(ButtonTyp::FindeId(13)->Loesung, "04|06|10");
  // The chord table has no keys 13-16: those buttons read empty.
  for (int id = 14; id <= 17; ++id) {
    EXPECT_EQ(ButtonTyp::FindeId(id)->Text, "");
    EXPECT_EQ(ButtonTyp::FindeId(id)->Loesung, "");
  }
  // Captions follow the current language.
  SetCurrentLanguage(1);
  LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
  EXPECT_EQ(ButtonTyp::FindeId(17)->Text, Localisation().Languages[1]->Entries.at("int_16"));
  EXPECT_NE(ButtonTyp::FindeId(17)->Text, "Octave");
}

TEST_F(AnswerButtonTest, ActivationFromAllowedLists) {
  struct Case {
    const char* list;
    int adjust;
    bool chords;
    std::vector<int> active;
  };
  const Case cases[] = {
      // A multi-button replaces its components while practising ...
      {"|2|3|4|", 0, false, {4}},
      {"|2|3|4|5|6|7|", 0, false, {4, 7}},
      {"|11|12|13|14|15|16|", 0, false, {13, 16}},
      // ... but in adjust mode all of them stay.
      {"|2|3|4|", 1, false, {2, 3, 4}},
      // The plain substring test misses an Id at the very start of the list.
      {"4|2|3", 0, false, {2, 3, 4}},
      {"2|3|4", 0, false, {4}},
      // Empty and blank elements are skipped, non-numbers read as 0.
      {"||1|| |x|17|", 0, false, {1, 17}},
      // Ids that name no answer button change nothing.
      {"|0|18|30|34|-2|99999999999|", 0, false, {}},
      // Chords: no multi-button rule, only Ids 1-13.
      {"|2|3|4|", 0, true, {2, 3, 4}},
      {"|1|6|14|17|", 0, true, {1, 6}},
      {"1|6", 0, true, {1, 6}},
  };
  for (const Case& c : cases) {
    Buttons().AdjustMode = c.adjust;
    ButtonTyp::FindeId(kNextButton)->Aktiv = 0;
    if (c.chords)
      ActivateChordButtons(c.list);
    else
      ActivateIntervalButtons(c.list);
    EXPECT_EQ(ActiveAnswerIds(), c.active) << c.list << " adjust " << c.adjust;
    EXPECT_EQ(ButtonTyp::FindeId(kNextButton)->Aktiv, 0) << "control buttons keep their state";
    EXPECT_EQ(ButtonTyp::FindeId(kAdjustButton)->Aktiv, 1);
  }
}

TEST_F(AnswerButtonTest, LayoutTableForThreeActiveAndForAdjustMode) {
  Buttons().AdjustMode = 0;
  ActivateIntervalButtons("|1|5|9|");
  // k = (3 + 13) / 2 = 8, lift = (13 - 8) x 30 = 150, step = 660 / 8 = 82.
  for (const auto& b : Buttons().ButtonList) {
    if (b->Id >= 30) continue;
    const int expected = b->Id == 1 ? 500 : b->Id == 5 ? 418 : b->Id == 9 ? 336 : -200;
    EXPECT_EQ(b->Y, expected) << b->Id;
  }
  // In adjust mode all 17 are placed, active or not. 660 / 16 = 41 apart
  // would put the top one above the canvas (650 - 16 x 41 = -6): they are
  // (660 - 10) / 16 = 40 apart instead.
  LayoutAnswerButtons(1);
  for (const auto& b : Buttons().ButtonList) {
    if (b->Id >= 30) continue;
    EXPECT_EQ(b->Y, 650 - 40 * (b->Id - 1)) << b->Id;
  }
  // A taller window spreads them further apart.
  Screen().WindowHeight = 900;  // as laying out a window of 900 leaves it
  LayoutAnswerButtons(1);
  EXPECT_EQ(ButtonTyp::FindeId(2)->Y, 860 - 10 - 53);
  // Control buttons never move.
  EXPECT_EQ(ButtonTyp::FindeId(kNextButton)->Y, 20);
}

// Every placed answer button lies wholly on the canvas, at every client
// height a desktop of 768 pixels or more allows, for every number of active
// buttons practising and for all seventeen in adjust mode; neighbours
// overlap at most by the image's two rows of shadow.
TEST_F(AnswerButtonTest, EveryButtonIsOnTheCanvasAtEveryAllowedHeight) {
  for (int clientH = MinimumClientHeight(768); clientH <= 1200; clientH += 7) {
    Screen().WindowHeight = clientH;  // as laying out a window of that client height leaves it
    for (int mode : {0, 1}) {
      for (int n = 1; n <= 17; ++n) {
        // n ids from 1 up; the first without a leading "|", so that a
        // multi-button listed first keeps its components on.
        std::string list;
        for (int id = 1; id <= n; ++id) list += std::to_string(id) + "|";
        Buttons().AdjustMode = mode;
        ActivateIntervalButtons(list);
        int placed = 0, active = 0, lastY = 1 << 20;
        for (const auto& b : Buttons().ButtonList) {
          if (b->Id < 30) active += b->Aktiv;
          if (b->Id >= 30 || b->Y == -200) continue;
          ++placed;
          EXPECT_GE(b->Y, 0) << "height " << clientH << " mode " << mode << " n " << n << " id " << b->Id;
          EXPECT_LE(b->Y + b->Hoch, clientH) << "height " << clientH << " mode " << mode << " n " << n;
          EXPECT_LE(b->Y, lastY - (b->Hoch - 2)) << "height " << clientH << " mode " << mode << " n " << n;
          lastY = b->Y;
        }
        EXPECT_EQ(placed, mode == 1 ? 17 : active);
      }
    }
  }
}

TEST_F(AnswerButtonTest, ListsOfActiveButtonsAndSolutions) {
  LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
  Buttons().AdjustMode = 1;
  ActivateIntervalButtons("|2|3|4|");
  EXPECT_EQ(ButtonTyp::AktiveAlsListe(), "|2|3|4|");
  EXPECT_EQ(ButtonTyp::LoesungenAlsListe(), "01|02|");
  Buttons().AdjustMode = 0;
  ActivateIntervalButtons("|2|3|4|");
  EXPECT_EQ(ButtonTyp::AktiveAlsListe(), "|4|");
  EXPECT_EQ(ButtonTyp::LoesungenAlsListe(), "");
  ButtonTyp::AlleAus();
  EXPECT_EQ(ButtonTyp::AktiveAlsListe(), "|");
  // Names of intervals come from single buttons only.
  EXPECT_EQ(ButtonTyp::FindeNameZuIntervall(12), "Octave");
  EXPECT_EQ(ButtonTyp::FindeNameZuIntervall(1), "Minor second");
  EXPECT_EQ(ButtonTyp::FindeNameZuIntervall(9), "Major sixth");
  EXPECT_EQ(ButtonTyp::FindeNameZuIntervall(13), "");
}

// A click at a position goes through the event sink and the next frame.
TEST_F(AnswerButtonTest, AClickInsideAButtonHitsItButItsBorderDoesNot) {
  StartIntervals("|1|5|9|");
  const ButtonTyp& b = *ButtonTyp::FindeId(5);
  const int left = Screen().RightColumnX + b.X, top = b.Y;
  struct Probe {
    int x, y;
    bool hit;
  };
  const Probe probes[] = {
      {left + 1, top + 1, true},     {left, top + 20, false},     {left + 179, top + 39, true},
      {left + 180, top + 20, false}, {left + 90, top, false},     {left + 90, top + 40, false},
      {left + 90, top + 20, true},   {left - 5, top + 20, false},
  };
  for (const Probe& p : probes) {
    clicked_.clear();
    Click(p.x, p.y);
    EXPECT_EQ(clicked_, p.hit ? std::vector<int>{5} : std::vector<int>{}) << p.x - left << "," << p.y - top;
    EXPECT_EQ(Input().ClickState, 0);
  }
}

TEST_F(AnswerButtonTest, InactiveButtonsAreHitOnlyInAdjustMode) {
  StartIntervals("|1|5|9|");
  // Button 2 is off the canvas while practising; put it back for the test.
  ButtonTyp& two = *ButtonTyp::FindeId(2);
  two.Y = 100;
  Click(Screen().RightColumnX + 90, 120);
  EXPECT_TRUE(clicked_.empty());
  Buttons().AdjustMode = 1;
  Click(Screen().RightColumnX + 90, 120);
  EXPECT_EQ(clicked_, std::vector<int>{2});
  // In adjust mode a disabled control button is hit too (and then does nothing).
  ButtonTyp::FindeId(kNextButton)->Aktiv = 0;
  MoveTo(CentreX(kNextButton), CentreY(kNextButton));
  EXPECT_EQ(ButtonTyp::CheckAllButtons(), kNextButton);
  Buttons().AdjustMode = 0;
  EXPECT_EQ(ButtonTyp::CheckAllButtons(), 0);
}

TEST_F(AnswerButtonTest, OnePressGivesOneClickAndTheChordThemeRoutesToChords) {
  StartIntervals("|1|5|9|");
  Press(CentreX(9), CentreY(9));
  Tick();
  Tick();
  Press(CentreX(9), CentreY(9), 2);  // a second button while the first is held
  Tick();
  EXPECT_EQ(clicked_, std::vector<int>{9});
  Release(1);
  Release(2);
  UseTheme(2);
  Click(CentreX(9), CentreY(9), 2);
  EXPECT_EQ(chordClicked_, std::vector<int>{-9});
  // Hidden answer buttons are not clicked.
  SetDisplay({.answerButtons = false});
  Click(CentreX(9), CentreY(9));
  EXPECT_EQ(chordClicked_.size(), 1u);
}

TEST_F(AnswerButtonTest, CaptionSplitting) {
  Painter().SetFont(Resources().ButtonFont);
  struct Case {
    std::string text;
    int width;
    std::vector<std::string> lines;
    bool raised;
  };
  const Case cases[] = {
      {"Next", 130, {"Next"}, false},
      {"Practice/ Adjust", 130, {"Practice/", "Adjust"}, true},
      {"Up-and Downwards", 130, {"Up-and", "Downwards"}, true},
      {"Maj Maj7", 180, {"Maj Maj7"}, false},
      {"Unbreakablecaptionword", 130, {"Unbreakablecaptionword"}, true},
      {"one two three four five six", 130, {"one", "two three four five six"}, true},
  };
  for (const Case& c : cases) {
    const CaptionLayout layout = LayOutCaption(c.text, c.width);
    EXPECT_EQ(layout.lines, c.lines) << c.text;
    EXPECT_EQ(layout.raised, c.raised) << c.text;
  }
}

// Rows of the button's rectangle that hold pure white caption pixels.
std::vector<int> CaptionRows(int left, int top, int w, int h) {
  std::vector<int> rows;
  for (int y = top; y < top + h; ++y)
    for (int x = left; x < left + w; ++x)
      if (gui::FrameOf(App().MainCanvas).Pixel(x, y) == draw::Rgba{255, 255, 255, 255}) {
        rows.push_back(y);
        break;
      }
  return rows;
}

// Groups of consecutive rows.
int Bands(const std::vector<int>& rows) {
  int bands = 0;
  for (size_t i = 0; i < rows.size(); ++i)
    if (i == 0 || rows[i] != rows[i - 1] + 1) ++bands;
  return bands;
}

// An opaque pixel of the button picture away from its caption.
std::pair<int, int> OpaqueEdgePixel(const draw::Image& img) {
  for (int x = 2; x < 12; ++x)
    for (int y = img.Height() / 2 - 3; y < img.Height() / 2 + 3; ++y)
      if (img.Pixel(x, y).a == 255) return {x, y};
  return {-1, -1};
}

TEST_F(AnswerButtonTest, FramesShowButtonsInTheirGreyLevelsWithCaptions) {
  StartIntervals("|1|5|9|");
  Screen().MessageText = "";
  ButtonTyp::FindeId(kAdjustButton)->Text = LocalizeString("{{Practice/ Adjust}}");
  ButtonTyp::FindeId(kHelpButton)->Aktiv = 0;
  MoveTo(5, 5);
  Tick();
  const draw::Image& answerImg = *Resources().ButtonImage;
  const auto [ax, ay] = OpaqueEdgePixel(answerImg);
  ASSERT_GE(ax, 0);
  const ButtonTyp& five = *ButtonTyp::FindeId(5);
  const draw::Rgba src = answerImg.Pixel(ax, ay);
  const draw::Rgba shown = Pixel(Screen().RightColumnX + ax, five.Y + ay);
  EXPECT_NEAR(shown.r, Tint(src.r, 233), 1);
  EXPECT_NEAR(shown.g, Tint(src.g, 233), 1);
  EXPECT_NEAR(shown.b, Tint(src.b, 233), 1);

  // Held down under the mouse: full brightness.
  Press(CentreX(5), CentreY(5), 2);
  Tick();
  EXPECT_NEAR(Pixel(Screen().RightColumnX + ax, five.Y + ay).g, Tint(src.g, 255), 1);
  Release(2);

  // A disabled control button is drawn in 177.
  const draw::Image& ctrlImg = *Resources().ButtonHighImage;
  const auto [cx, cy] = OpaqueEdgePixel(ctrlImg);
  ASSERT_GE(cx, 0);
  Tick();
  const draw::Rgba csrc = ctrlImg.Pixel(cx, cy);
  EXPECT_NEAR(Pixel(445 + cx, 20 + cy).r, Tint(csrc.r, 177), 1);
  EXPECT_NEAR(Pixel(310 + cx, 20 + cy).r, Tint(csrc.r, 233), 1);

  // Captions: one band of white text on "Next", two on "Practice/ Adjust";
  // none on the disabled "Help" (drawn in 177) and on inactive answer buttons.
  EXPECT_EQ(Bands(CaptionRows(310, 20, 130, 56)), 1);
  EXPECT_EQ(Bands(CaptionRows(40, 20, 130, 56)), 2);
  EXPECT_TRUE(CaptionRows(445, 20, 130, 56).empty());
  EXPECT_EQ(Bands(CaptionRows(Screen().RightColumnX, five.Y, 180, 40)), 1);
  // The caption is centred: its white pixels lie around the button's middle.
  const std::vector<int> rows = CaptionRows(Screen().RightColumnX, five.Y, 180, 40);
  const int mid = (rows.front() + rows.back()) / 2;
  EXPECT_NEAR(mid, five.Y + 20, 4);
  // Inactive answer buttons are off the canvas; the column's background shows
  // where button 2 would be in adjust mode.
  EXPECT_EQ(Pixel(Screen().RightColumnX + 90, 650 - 41), (draw::Rgba{64, 75, 108, 255}));
}

TEST_F(AnswerButtonTest, HiddenAnswerButtonsAreNotDrawnButControlButtonsAre) {
  StartIntervals("|1|5|9|");
  SetDisplay({.buttons = true, .answerButtons = false, .instrument = false, .staff = false});
  Tick();
  const ButtonTyp& one = *ButtonTyp::FindeId(1);
  EXPECT_EQ(Pixel(Screen().RightColumnX + 5, one.Y + 20), (draw::Rgba{64, 75, 108, 255}));
  const auto [cx, cy] = OpaqueEdgePixel(*Resources().ButtonHighImage);
  ASSERT_GE(cx, 0);
  EXPECT_NE(Pixel(310 + cx, 20 + cy), (draw::Rgba{44, 55, 88, 255}));
  // Without ShowButtons nothing of them is drawn.
  SetDisplay({.buttons = false, .answerButtons = true, .instrument = false, .staff = false});
  Tick();
  EXPECT_EQ(Pixel(310 + cx, 20 + cy), (draw::Rgba{44, 55, 88, 255}));
}

}  // namespace
}  // namespace zelvio

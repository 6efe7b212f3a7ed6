// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "config/localisation.h"
#include "exercises/practice_state.h"
#include "exercises/score_display.h"
#include "screen/display.h"
#include "screen/screen_state.h"
#include "test_exercise_double.h"
#include "test_screen_support.h"

namespace zelvio {
namespace {

constexpr draw::Rgba kBackground{44, 55, 88, 255};
constexpr draw::Rgba kPanel{64, 75, 108, 255};
constexpr draw::Rgba kReadoutEdge{222, 222, 222, 255};
constexpr draw::Rgba kReadoutFace{66, 1, 1, 255};
constexpr draw::Rgba kMessagePanel{255, 235, 215, 255};

class DisplayTest : public testing::ScreenTest {
 protected:
  // A theme running, practising, with buttons but without instrument and
  // staff (which are drawn over parts of the canvas).
  void ShowExercise() {
    testing::SetTheme(1);
    Buttons().AdjustMode = 0;
    SetDisplay({.buttons = true, .answerButtons = true, .instrument = false, .staff = false});
  }
  static int Count(int x0, int y0, int x1, int y1, draw::Rgba colour) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Pixel(x, y) == colour;
    return n;
  }
  // Pixels at most this dark (the message text) in a band of rows.
  static int DarkPixels(int x0, int y0, int x1, int y1, int limit = 120) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Pixel(x, y).r <= limit;
    return n;
  }
};

TEST_F(DisplayTest, WrappingBreaksAtBlanksAndBars) {
  draw::Canvas2D& p = Painter();
  p.SetFont(Resources().MessageFont);
  EXPECT_EQ(WrapLines("Eins|Zwei", 300), (std::vector<std::string>{"Eins", "Zwei"}));
  EXPECT_EQ(WrapLines("Eins||Zwei", 300), (std::vector<std::string>{"Eins", "", "Zwei"}));
  EXPECT_EQ(WrapLines("Eins |  Zwei", 300), (std::vector<std::string>{"Eins ", "Zwei"}));
  EXPECT_TRUE(WrapLines("", 300).empty());

  const std::string words = "Start the exercise with the button next to the right of the clock and listen well";
  const std::vector<std::string> lines = WrapLines(words, 300);
  ASSERT_GE(lines.size(), 3u);
  std::string joined;
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_LE(p.TextWidth(lines[i]), 300) << lines[i];
    EXPECT_NE(lines[i].front(), ' ');
    // The line is as long as it can be: the next word would not fit.
    if (i + 1 < lines.size()) {
      const std::string next = lines[i + 1].substr(0, lines[i + 1].find(' '));
      EXPECT_GT(p.TextWidth(lines[i] + " " + next), 300) << lines[i];
    }
    joined += (i ? " " : "") + lines[i];
  }
  EXPECT_EQ(joined, words);

  // A single word wider than the width still makes progress on a line of its own.
  const std::string huge = "Hottentottenstottertrottelmutterattentaeter";
  ASSERT_GT(p.TextWidth(huge), 300);
  EXPECT_EQ(WrapLines("Kurz " + huge + " Ende", 300), (std::vector<std::string>{"Kurz", huge, "Ende"}));
  EXPECT_EQ(WrapLines(huge, 300), (std::vector<std::string>{huge}));
}

// The bounding box of the pixels a text puts on an empty framebuffer.
struct Box {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1;
};
Box InkOf(const std::function<void()>& draw) {
  draw::Framebuffer fb(400, 200);
  draw::Canvas2D& p = Painter();
  draw::Framebuffer* old = p.CurrentTarget();
  p.Target(&fb);
  p.SetColor(255, 255, 255);
  p.SetAlpha(1.0);
  draw();
  p.Target(old);
  Box b;
  for (int y = 0; y < fb.Height(); ++y)
    for (int x = 0; x < fb.Width(); ++x)
      if (fb.Pixel(x, y).r > 128) {
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
      }
  return b;
}

TEST_F(DisplayTest, CentredTextSitsOnItsPointAtEveryScale) {
  Painter().SetFont(Resources().ButtonFont);
  const std::string text = "Repeat";
  const int w = Painter().TextWidth(text), h = Painter().TextHeight(text);
  for (double scale : {1.0, 2.0}) {
    Painter().SetScale(scale, scale);
    const Box centred = InkOf([&] { DrawCentered(text, 200, 100); });
    const Box plain = InkOf([&] {
      Painter().DrawText(text, static_cast<int>(200 - (w / 2) * scale), static_cast<int>(100 - (h / 2) * scale));
    });
    EXPECT_EQ(centred.x0, plain.x0) << scale;
    EXPECT_EQ(centred.y0, plain.y0) << scale;
    EXPECT_NEAR((centred.x0 + centred.x1) / 2.0, 200, 2 * scale) << scale;
  }
  Painter().SetScale(1, 1);
}

TEST_F(DisplayTest, MessageBoxPanelShadowAndTextLines) {
  ShowExercise();
  Screen().MessageText = "Erste|Zweite||Vierte";
  Tick();
  Tick(600);  // the change has faded in
  EXPECT_EQ(Pixel(55, 285), kMessagePanel);
  EXPECT_EQ(Pixel(50 + 365, 280 + 197), kMessagePanel);
  EXPECT_NE(Pixel(50 + 366, 280 + 100), kMessagePanel);
  // The drop shadow darkens the background to the right of and below the panel.
  const draw::Rgba right = Pixel(50 + 372, 280 + 100);
  EXPECT_LT(right.r, kBackground.r);
  const draw::Rgba below = Pixel(50 + 150, 280 + 203);
  EXPECT_LT(below.b, kBackground.b);
  // Text lines from y 310, one "T" height apart; the third line is empty.
  Painter().SetFont(Resources().MessageFont);
  const int lh = Painter().TextHeight("T");
  const int x0 = 80, x1 = 380;
  EXPECT_GT(DarkPixels(x0, 310, x1, 310 + lh), 20);
  EXPECT_GT(DarkPixels(x0, 310 + lh, x1, 310 + 2 * lh), 20);
  EXPECT_EQ(DarkPixels(x0, 310 + 2 * lh + 2, x1, 310 + 3 * lh - 2), 0);
  EXPECT_GT(DarkPixels(x0, 310 + 3 * lh, x1, 310 + 4 * lh), 20);
  EXPECT_EQ(DarkPixels(x0, 310 + 4 * lh + 2, x1, 478), 0);
  // Nothing is written left of the text's margin.
  EXPECT_EQ(DarkPixels(52, 300, 79, 470), 0);
  // The darkest text pixels are the text colour (55, 55, 55).
  EXPECT_GT(Count(x0, 310, x1, 310 + lh, draw::Rgba{55, 55, 55, 255}), 5);
}

TEST_F(DisplayTest, ASixLineMessageIsCentredAndKeepsClearOfTheBottom) {
  ShowExercise();
  Screen().MessageText = "Eins|Zwei|Drei|Vier|Fünf|Sechs";
  Tick();
  Tick(600);
  Painter().SetFont(Resources().MessageFont);
  const int lh = Painter().TextHeight("T");
  const int top = 280 + (198 - 6 * lh) / 2;
  ASSERT_LT(top, 310);  // six lines from y 310 would reach the bottom edge
  const int x0 = 80, x1 = 380;
  EXPECT_EQ(DarkPixels(x0, 282, x1, top - 2), 0);
  for (int line = 0; line < 6; ++line)
    EXPECT_GT(DarkPixels(x0, top + line * lh, x1, top + (line + 1) * lh), 10) << "line " << line + 1;
  // The last row of pixels before the panel's bottom edge stays clear.
  EXPECT_EQ(DarkPixels(x0, top + 6 * lh + 2, x1, 280 + 198), 0);
}

TEST_F(DisplayTest, MessageChangesCrossFadeOneAtATime) {
  ShowExercise();
  Screen().MessageText = "A";
  Tick();
  const std::int64_t t0 = clock_.Millis();
  EXPECT_EQ(Screen().MessageShown, "A");
  EXPECT_EQ(Screen().MessageFadeUntil, t0 + 500);
  Screen().MessageText = "B";
  Tick(200);
  // The second change waits for the first fade to end.
  EXPECT_EQ(Screen().MessageShown, "A");
  clock_.Set(t0 + 500);
  Tick(0);
  EXPECT_EQ(Screen().MessageShown, "A");
  Tick(1);
  EXPECT_EQ(Screen().MessageShown, "B");
  EXPECT_EQ(Screen().MessageOld, "A");
  EXPECT_EQ(Screen().MessageFadeUntil, t0 + 501 + 500);
}

TEST_F(DisplayTest, MessageTextFadesInOverHalfASecond) {
  ShowExercise();
  Screen().MessageText = "";
  Tick(1000);
  Screen().MessageText = "Hallo Welt";
  Tick(1);  // the fade starts: the new text is still invisible
  const int first = DarkPixels(80, 310, 380, 340);
  Tick(250);
  const int half = DarkPixels(80, 310, 380, 340, 160);
  Tick(300);
  const int full = DarkPixels(80, 310, 380, 340, 160);
  EXPECT_EQ(first, 0);
  EXPECT_GT(half, 0);
  EXPECT_GT(full, half);
}

TEST_F(DisplayTest, TheAnimatedTextItem) {
  TextTyp t = TextTyp::CreateOne(20, 40, 300, Resources().LabelFont);
  EXPECT_EQ(t.X, 20);
  EXPECT_EQ(t.Y, 40);
  EXPECT_EQ(t.B, 300);
  EXPECT_EQ(t.FontHeight, 1);
  EXPECT_EQ(t.Timer, 0);
  EXPECT_TRUE(t.AktText.empty() && t.AltText.empty() && t.PText.empty());
  draw::Framebuffer fb(500, 300);
  Painter().Target(&fb);
  const std::int64_t t0 = clock_.Millis();
  t.PText = "eins";
  t.Draw();
  Painter().SetFont(Resources().LabelFont);
  EXPECT_EQ(t.FontHeight, Painter().TextHeight("T"));
  EXPECT_EQ(t.AktText, "eins");
  EXPECT_EQ(t.Timer, t0 + 500);
  // A change during the fade waits until the fade is over.
  t.PText = "zwei";
  clock_.Advance(300);
  t.Draw();
  EXPECT_EQ(t.AktText, "eins");
  clock_.Advance(201);
  t.Draw();
  EXPECT_EQ(t.AktText, "zwei");
  EXPECT_EQ(t.AltText, "eins");
  // An empty text clears both at once, without a fade.
  t.PText = "";
  t.Draw();
  EXPECT_TRUE(t.AktText.empty() && t.AltText.empty());
  // Lines under the mouse and their centres.
  const int fh = t.FontHeight;
  EXPECT_EQ(t.IsLine(40 + 2 * fh + 1), 2);
  EXPECT_EQ(t.IsLine(40 + fh - 1), 0);
  EXPECT_EQ(t.IsLine(40 - fh - 1), -1);
  EXPECT_EQ(t.GiveY(3), 40 + 3 * fh + fh / 2);
  Painter().Target(&gui::FrameOf(App().MainCanvas));
}

TEST_F(DisplayTest, SmileyFadesInAndOut) {
  ShowExercise();
  SetDisplay({.buttons = true, .answerButtons = true, .instrument = true, .staff = false});
  Practice().SmileyState = 1;
  // Frames drawn with the laughing face at a given remaining time.
  auto frameAt = [this](int remaining) {
    Practice().SmileyUntil = clock_.Millis() + remaining;
    Practice().SmileyState = 1;
    PaintCanvas();
  };
  const int x0 = Screen().PanelX + 20, y0 = 140;
  std::vector<draw::Rgba> neutral, laughing;
  frameAt(3000);  // alpha 0: only the neutral face
  for (int y = y0; y < y0 + 120; ++y)
    for (int x = x0; x < x0 + 120; ++x) neutral.push_back(Pixel(x, y));
  frameAt(1000);  // fully shown
  for (int y = y0; y < y0 + 120; ++y)
    for (int x = x0; x < x0 + 120; ++x) laughing.push_back(Pixel(x, y));
  // The pixel where the two faces differ most.
  size_t at = 0;
  for (size_t i = 0; i < neutral.size(); ++i)
    if (std::abs(neutral[i].r - laughing[i].r) > std::abs(neutral[at].r - laughing[at].r)) at = i;
  const int px = x0 + static_cast<int>(at % 120), py = y0 + static_cast<int>(at / 120);
  const int n = neutral[at].r, l = laughing[at].r;
  ASSERT_GT(std::abs(n - l), 60);
  struct Step {
    int remaining;
    double alpha;
  };
  for (const Step s : {Step{2875, 0.5}, Step{2800, 0.8}, Step{2750, 1.0}, Step{250, 1.0}, Step{125, 0.5}, Step{50, 0.2},
                       Step{0, 0.0}}) {
    frameAt(s.remaining);
    EXPECT_NEAR(Pixel(px, py).r, n + (l - n) * s.alpha, 2) << s.remaining;
  }
  // The first tick after the end puts the face back to neutral.
  Practice().SmileyUntil = clock_.Millis() + 10;
  Tick(5);
  EXPECT_EQ(Practice().SmileyState, 1);
  Tick(6);
  EXPECT_EQ(Practice().SmileyState, 0);
  // Without the instrument the smiley is not drawn.
  SetDisplay({.buttons = true, .answerButtons = true, .instrument = false, .staff = false});
  Tick();
  EXPECT_EQ(Pixel(px, py), kPanel);
}

TEST_F(DisplayTest, ReadoutsShowTheLastDigits) {
  struct Case {
    int value, digits;
    const char* text;
  };
  for (const Case& c : {Case{1234, 3, "234"}, Case{5, 3, "  5"}, Case{306, 3, "306"}, Case{0, 2, " 0"},
                        Case{-5, 3, " -5"}, Case{12, 2, "12"}, Case{ReadoutBlank, 3, ""}, Case{99999, 2, "99"}})
    EXPECT_EQ(ReadoutText(c.value, c.digits), c.text) << c.value;
}

// Lit (pure red) pixels in each digit cell of the readout at x, y.
std::vector<int> LitCells(int x, int y, int digits) {
  Painter().SetFont(Resources().DigitFont);
  const int cell = Painter().TextWidth("8");
  std::vector<int> lit;
  for (int i = 0; i < digits; ++i) {
    int n = 0;
    for (int yy = y + 1; yy < y + 64; ++yy)
      for (int xx = x + 10 + i * cell; xx < x + 10 + (i + 1) * cell && xx < x + digits * 32 + 23; ++xx)
        n += gui::FrameOf(App().MainCanvas).Pixel(xx, yy) == draw::Rgba{255, 0, 0, 255};
    lit.push_back(n);
  }
  return lit;
}

TEST_F(DisplayTest, FourReadoutsWhereAndHowTheyAreDrawn) {
  ShowExercise();
  Practice().PracticeEnd = clock_.Millis() + 50 + 306000;
  Practice().RightCount = 7;
  Practice().WrongCount = 12;
  Practice().Credits = 5;
  Tick();
  struct Readout {
    int x, digits;
    std::vector<bool> lit;
  };
  const Readout readouts[] = {
      {90, 3, {true, true, true}}, {209, 2, {false, true}}, {296, 2, {true, true}}, {383, 3, {false, false, true}}};
  for (const Readout& r : readouts) {
    SCOPED_TRACE(r.x);
    const int w = r.digits * 32;
    // A light edge of two pixels at the bottom of the dark face, and at its
    // right where the next readout (drawn 2 pixels into it) leaves it.
    EXPECT_EQ(Pixel(r.x + 3, 150 + 64), kReadoutEdge);
    EXPECT_EQ(Pixel(r.x + 3, 150 + 65), kReadoutEdge);
    EXPECT_EQ(Pixel(r.x + 3, 150 + 66), kBackground);
    EXPECT_EQ(Pixel(r.x - 1, 180), r.x == 90 ? kBackground : kReadoutFace);
    EXPECT_EQ(Pixel(r.x + 1, 151), kReadoutFace);
    // Every digit is there in dark segments; only the value's are lit.
    EXPECT_GT(Count(r.x, 150, r.x + w + 23, 214, draw::Rgba{105, 0, 0, 255}), 50);
    const std::vector<int> lit = LitCells(r.x, 150, r.digits);
    for (int i = 0; i < r.digits; ++i) EXPECT_EQ(lit[static_cast<size_t>(i)] > 20, r.lit[static_cast<size_t>(i)]) << i;
    // The caption is centred above the box.
    int sum = 0, n = 0;
    for (int y = 127; y < 147; ++y)
      for (int x = r.x; x < r.x + w + 23; ++x)
        if (Pixel(x, y).r > 180) sum += x, ++n;
    ASSERT_GT(n, 10);
    EXPECT_NEAR(static_cast<double>(sum) / n, r.x + (w + 20) / 2.0, 6);
  }
  // The last readout shows its right edge.
  EXPECT_EQ(Pixel(383 + 96 + 23, 180), kReadoutEdge);
  EXPECT_EQ(Pixel(383 + 96 + 24, 180), kReadoutEdge);
  EXPECT_EQ(Pixel(383 + 96 + 25, 180), kBackground);
  EXPECT_EQ(Readouts().SecondsLeft, 306);
}

TEST_F(DisplayTest, AFourDigitValueShowsItsLastThreeDigits) {
  ShowExercise();
  auto creditsBox = [&](int credits) {
    Practice().Credits = credits;
    Practice().PendingCredits = 0;
    Tick();
    std::vector<draw::Rgba> px;
    for (int y = 150; y < 216; ++y)
      for (int x = 383; x < 383 + 121; ++x) px.push_back(Pixel(x, y));
    return px;
  };
  EXPECT_EQ(creditsBox(1234), creditsBox(234));
  EXPECT_NE(creditsBox(1234), creditsBox(123));
}

TEST_F(DisplayTest, NoReadoutsWithoutATheme) {
  testing::SetTheme(0);
  Practice().RightCount = 3;
  Tick();
  EXPECT_EQ(Pixel(383 + 96 + 24, 180), kBackground);
  EXPECT_EQ(Pixel(209 + 3, 150 + 65), kBackground);
  EXPECT_EQ(Pixel(95, 155), kBackground);
}

TEST_F(DisplayTest, AdjustModeShowsProbabilityAndPossibilities) {
  ShowExercise();
  Buttons().AdjustMode = 1;
  Practice().Probability = 42;
  Practice().Possibilities = 17;
  Practice().Credits = -3;
  Practice().PendingCredits = 10;
  Tick();
  EXPECT_EQ(LitCells(90, 150, 3), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(LitCells(296, 150, 2), (std::vector<int>{0, 0}));
  const std::vector<int> p = LitCells(209, 150, 2);
  EXPECT_TRUE(p[0] > 20 && p[1] > 20);
  const std::vector<int> q = LitCells(383, 150, 3);
  EXPECT_TRUE(q[0] == 0 && q[1] > 20 && q[2] > 20);
  // No credit counting while adjusting; negative credits show as 0.
  EXPECT_EQ(Practice().PendingCredits, 10);
  EXPECT_EQ(Practice().Credits, 0);
  // The blank readouts have no caption.
  int captionPixels = 0;
  for (int y = 127; y < 147; ++y)
    for (int x = 85; x < 180; ++x) captionPixels += Pixel(x, y).r > 180;
  EXPECT_EQ(captionPixels, 0);
}

TEST_F(DisplayTest, CreditsCountOneAtATimeFasterWhenMoreArePending) {
  ShowExercise();
  Tick();
  Practice().PendingCredits = 10;
  Practice().Credits = 0;
  std::vector<std::int64_t> stepTimes;
  int last = 0;
  for (int ms = 0; ms < 2000; ++ms) {
    clock_.Advance(1);
    DrawStatistics();
    if (Practice().Credits != last) {
      EXPECT_EQ(Practice().Credits, last + 1);
      last = Practice().Credits;
      stepTimes.push_back(clock_.Millis());
    }
  }
  ASSERT_EQ(stepTimes.size(), 10u);
  EXPECT_EQ(Practice().PendingCredits, 0);
  // 150 / sqrt(pending) ms, truncated, then the next frame after that.
  std::vector<std::int64_t> gaps;
  for (size_t i = 1; i < stepTimes.size(); ++i) gaps.push_back(stepTimes[i] - stepTimes[i - 1]);
  EXPECT_EQ(gaps, (std::vector<std::int64_t>{48, 51, 54, 57, 62, 68, 76, 87, 107}));

  // A debt larger than the credits is used up without going below 0.
  Practice().PendingCredits = -5;
  Practice().Credits = 2;
  std::vector<int> shown;
  for (int frame = 0; frame < 10; ++frame) {
    clock_.Advance(200);
    DrawStatistics();
    shown.push_back(Practice().Credits);
  }
  EXPECT_EQ(shown, (std::vector<int>{1, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Practice().PendingCredits, 0);
}

TEST_F(DisplayTest, ThePracticeClockCountsDownToZero) {
  ShowExercise();
  Tick();
  Practice().PracticeEnd = clock_.Millis() + 306000;
  DrawStatistics();
  EXPECT_EQ(Readouts().SecondsLeft, 306);
  clock_.Advance(1500);
  DrawStatistics();
  EXPECT_EQ(Readouts().SecondsLeft, 304);
  clock_.Advance(304500 - 1);
  DrawStatistics();
  EXPECT_EQ(Readouts().SecondsLeft, 0);
  clock_.Advance(100000);
  DrawStatistics();
  EXPECT_EQ(Readouts().SecondsLeft, 0);
  ResetPracticeClock();
  DrawStatistics();
  EXPECT_EQ(Readouts().SecondsLeft, 0);
}

}  // namespace
}  // namespace zelvio

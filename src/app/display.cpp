/*
 * Draws the text and the readouts of the main window. It wraps text to a pixel width, with "|" as
 * a forced break, and cross-fades from an old text to a new one over 500 ms in the message box and
 * in each TextTyp. It also draws the smiley and the digit readouts for time, right, wrong and
 * credits, or for probability. All drawing goes through the shared Painter canvas, so each
 * function sets its own font, colour, blend and alpha first. Fades and credit steps advance only
 * when a frame is drawn, measured against sys::Millis.
 */
#include "app/display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "config/localisation.h"
#include "config/shared_state.h"
#include "platform/system/system.h"

namespace zelvio {
namespace {

// An all-blank string gives an empty view.
std::string_view TrimBlanks(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

// The break is greedy: each blank is tried in turn, and the last one whose prefix still fits wins.
// For example, if "ab cd" fits the width but "ab cd ef" does not, the line is "ab cd", the blank
// is consumed and "ef" goes on. Widths come from the canvas's current font, so the caller sets the
// font first.
std::vector<std::string> WrapLines(std::string_view text, int width) {
  const draw::Canvas2D& p = Painter();
  std::vector<std::string> lines;
  std::string_view rest = text;
  // Every pass consumes at least one character, so this always ends.
  while (!rest.empty()) {
    size_t lineLen = rest.size();
    size_t skip = 0;  // characters after the line that are consumed (the blank)
    if (p.TextWidth(rest) > width) {
      size_t fitBreak = std::string_view::npos;
      for (size_t pos = rest.find(' ');; pos = rest.find(' ', pos + 1)) {
        const size_t end = pos == std::string_view::npos ? rest.size() : pos;
        if (p.TextWidth(rest.substr(0, end)) > width) break;
        if (pos == std::string_view::npos) break;
        fitBreak = pos;
      }
      if (fitBreak != std::string_view::npos) {
        lineLen = fitBreak;
        skip = 1;
      } else {
        // A single word wider than the width stands on a line of its own.
        const size_t blank = rest.find(' ');
        lineLen = blank == std::string_view::npos ? rest.size() : blank;
        skip = blank == std::string_view::npos ? 0 : 1;
      }
    }
    // A "|" before the chosen break ends the line there instead and is consumed like the blank.
    const size_t bar = rest.find('|');
    if (bar != std::string_view::npos && bar < lineLen) {
      lineLen = bar;
      skip = 1;
    }
    lines.emplace_back(rest.substr(0, lineLen));
    const size_t next = lineLen + skip;
    // Blanks are trimmed off the remainder; a "|" right after the break
    // stays, so that "||" gives an empty line.
    rest = next >= rest.size() ? std::string_view() : TrimBlanks(rest.substr(next));
  }
  return lines;
}

void DrawWrapped(std::string_view text, int x, int y, int width) {
  draw::Canvas2D& p = Painter();
  const int lineHeight = p.TextHeight("T");
  for (const std::string& line : WrapLines(text, width)) {
    p.DrawText(line, x, y);
    y += lineHeight;
  }
}

void DrawCentered(std::string_view text, int x, int y) {
  draw::Canvas2D& p = Painter();
  // The text's half width and half height are scaled by the canvas scale, so x and y name the
  // text's centre.
  const double dx = x - (p.TextWidth(text) / 2) * p.ScaleX();
  const double dy = y - (p.TextHeight(text) / 2) * p.ScaleY();
  p.DrawText(text, static_cast<int>(dx), static_cast<int>(dy));
}

void DrawMessageBox() {
  ShellState& s = Shell();
  ResourceState& res = Resources();
  draw::Canvas2D& p = Painter();
  p.SetFont(res.MessageFont);
  s.MessageX = 50;
  s.MessageY = 280 - s.LayoutLift;
  p.SetColor(1, 1, 1);
  p.SetBlend(draw::Blend::Alpha);
  if (res.ShadowImage) {
    p.DrawSubImageRect(*res.ShadowImage, s.MessageX + 367, s.MessageY + 1, 100, 250, 620, 0, 80, 250);
    p.DrawSubImageRect(*res.ShadowImage, s.MessageX + 1, s.MessageY + 201, 366, 50, 0, 200, 300, 50);
  }
  p.SetColor(255, 235, 215);
  p.DrawRect(s.MessageX, s.MessageY, 366, 198);
  p.SetColor(55, 55, 55);
  const std::int64_t now = sys::Millis();
  // A new text waits until any running fade is over. Then the shown text becomes the old one and
  // fades out over 500 ms while the new one fades in.
  if (s.MessageShown != s.MessageText && s.MessageFadeUntil < now) {
    s.MessageOld = s.MessageShown;
    s.MessageShown = s.MessageText;
    s.MessageFadeUntil = now + 500;
  }
  if (now < s.MessageFadeUntil) {
    // The alpha a runs from 1 down to 0 over the fade; the old text takes a and the new one takes
    // 1 - a.
    const double a = static_cast<double>(s.MessageFadeUntil - now) / 500.0;
    p.SetAlpha(a);
    DrawWrapped(s.MessageOld, s.MessageX + 30, s.MessageY + 30, 300);
    p.SetAlpha(1.0 - a);
    DrawWrapped(s.MessageText, s.MessageX + 30, s.MessageY + 30, 300);
  } else {
    DrawWrapped(s.MessageText, s.MessageX + 30, s.MessageY + 30, 300);
  }
}

TextTyp TextTyp::CreateOne(int x, int y, int width, std::shared_ptr<draw::ImageFont> font) {
  TextTyp t;
  t.X = x;
  t.Y = y;
  t.B = width;
  t.Font = std::move(font);
  return t;
}

void TextTyp::Draw() {
  draw::Canvas2D& p = Painter();
  p.SetBlend(draw::Blend::Alpha);
  p.SetFont(Font);
  FontHeight = p.TextHeight("T");
  p.SetColor(55, 55, 55);
  // An empty text also clears the previous text, so nothing is drawn, not even the rest of a
  // running fade.
  if (PText.empty()) {
    AktText.clear();
    AltText.clear();
  }
  const std::int64_t now = sys::Millis();
  // A change that arrives during a running fade waits until it is over.
  if (AktText != PText && Timer < now) {
    AltText = AktText;
    AktText = PText;
    Timer = now + 500;
  }
  if (now < Timer) {
    const double a = static_cast<double>(Timer - now) / 500.0;
    p.SetAlpha(a);
    DrawWrapped(AltText, X, Y, B);
    p.SetAlpha(1.0 - a);
  }
  DrawWrapped(AktText, X, Y, B);
}

// Counts wrapped lines from Y down to the mouse. It relies on FontHeight set by Draw, and the
// floor of 1 avoids a division by zero before the first Draw.
int TextTyp::IsLine() const { return (Shell().MouseY - Y) / std::max(FontHeight, 1); }

int TextTyp::GiveY(int line) const { return Y + line * FontHeight + FontHeight / 2; }

ReadoutState& Readouts() {
  static ReadoutState state;
  return state;
}

void ResetReadoutState() { Readouts() = ReadoutState{}; }

void DrawSmiley() {
  const ShellState& s = Shell();
  const ResourceState& res = Resources();
  draw::Canvas2D& p = Painter();
  const int x = s.PanelX + 20;
  p.SetColor(255, 255, 255);
  if (res.Smileys[0]) p.DrawImage(*res.Smileys[0], x, 140);
  const std::int64_t now = sys::Millis();
  // The neutral smiley is always drawn, and the chosen one is laid over it only while SmileyUntil
  // lies ahead.
  if (now >= s.SmileyUntil) return;
  const double d = static_cast<double>(s.SmileyUntil - now);
  // Fades in during the first 250 ms of the three seconds and out during the last.
  p.SetAlpha(d > 2750 ? 1.0 - (d - 2750) / 250.0 : d / 250.0);
  if (s.SmileyState >= 0 && s.SmileyState < static_cast<int>(res.Smileys.size()) && res.Smileys[s.SmileyState])
    p.DrawImage(*res.Smileys[s.SmileyState], x, 140);
}

// Pads on the left with six blanks and keeps the last `digits` characters. For example, 7 with 3
// digits gives "  7", and 1234 with 3 digits gives "234". ReadoutBlank gives "", which lights no
// digit.
std::string ReadoutText(int value, int digits) {
  if (value == ReadoutBlank) return "";
  const std::string padded = "      " + std::to_string(value);
  const size_t n = std::min(padded.size(), static_cast<size_t>(std::max(digits, 0)));
  return padded.substr(padded.size() - n);
}

void DrawReadout(int x, int y, int value, int digits, const std::string& caption) {
  draw::Canvas2D& p = Painter();
  const ResourceState& res = Resources();
  p.SetFont(res.LabelFont);
  p.SetAlpha(1.0);
  const std::string text = ReadoutText(value, digits);
  p.SetColor(222, 222, 222);
  const int w = digits * 32;
  p.DrawText(caption, x + (w - p.TextWidth(caption) + 20) / 2, y - 23);
  p.DrawRect(x, y, w + 25, 66);
  p.SetColor(66, 1, 1);
  p.DrawRect(x, y, w + 23, 64);
  p.SetFont(res.DigitFont);
  p.SetColor(105, 0, 0);
  // Unlit "8"s stand behind the lit digits; substr caps this at six places.
  p.DrawText(std::string("888888").substr(0, static_cast<size_t>(digits)), x + 10, y + 1);
  p.SetColor(255, 0, 0);
  // A blank holds a digit's place, whatever width the font gives the blank,
  // so the lit digits stand exactly on the dark ones.
  const int cell = p.TextWidth("8");
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != ' ') p.DrawText(text.substr(i, 1), x + 10 + static_cast<int>(i) * cell, y + 1);
}

void DrawStatistics() {
  ShellState& s = Shell();
  ReadoutState& d = Readouts();
  if (s.Theme == 0) return;
  if (s.AdjustMode == 1) {
    DrawProbability();
    return;
  }
  const std::int64_t now = sys::Millis();
  if (d.CreditStepTime < now && s.PendingCredits != 0) {
    // One credit per step, faster the more are pending.
    d.CreditStepTime = now + static_cast<std::int64_t>(150.0 / std::sqrt(std::abs(s.PendingCredits)));
    const int sign = s.PendingCredits > 0 ? 1 : -1;
    s.Credits += sign;
    s.PendingCredits -= sign;
  }
  if (s.Credits < 0) s.Credits = 0;
  // The seconds left never drop below 0 once the practice time is past.
  d.SecondsLeft = static_cast<int>(std::max<std::int64_t>((s.PracticeEnd - now) / 1000, 0));
  DrawReadout(90, 150, d.SecondsLeft, 3, LocalizeString("{{Time}}"));
  DrawReadout(209, 150, s.RightCount, 2, LocalizeString("{{Right}}"));
  DrawReadout(296, 150, s.WrongCount, 2, LocalizeString("{{Wrong}}"));
  DrawReadout(383, 150, s.Credits, 3, LocalizeString("{{Credits}}"));
}

void DrawProbability() {
  ShellState& s = Shell();
  if (s.Credits < 0) s.Credits = 0;
  // Blank readouts keep the first and third frames drawn, with no digits lit.
  DrawReadout(90, 150, ReadoutBlank, 3, "");
  DrawReadout(209, 150, s.Probability, 2, LocalizeString("{{Probability in %}}"));
  DrawReadout(296, 150, ReadoutBlank, 2, "");
  DrawReadout(383, 150, s.Possibilities, 3, LocalizeString("{{Posibilities}}"));
}

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/display.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "config/localisation.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/screen_state.h"

namespace zelvio {
namespace {

std::string_view TrimBlanks(std::string_view s) {
  const auto b = s.find_first_not_of(" \t\r\n");
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(" \t\r\n");
  return s.substr(b, e - b + 1);
}

}  // namespace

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
  const double dx = x - (p.TextWidth(text) / 2) * p.ScaleX();
  const double dy = y - (p.TextHeight(text) / 2) * p.ScaleY();
  p.DrawText(text, static_cast<int>(dx), static_cast<int>(dy));
}

namespace {

constexpr int kMessageBoxHeight = 198;
constexpr int kMessageTop = 30;     // the text's usual distance from the box's top
constexpr int kMessageMargin = 20;  // the least room below its last line

// The text's top in the message box: 30 px down, unless its lines would then
// come within 20 px of the box's bottom; such a text is centred in the box.
int MessageTextTop(std::string_view text, int width) {
  const int height = static_cast<int>(WrapLines(text, width).size()) * Painter().TextHeight("T");
  if (kMessageTop + height <= kMessageBoxHeight - kMessageMargin) return kMessageTop;
  return std::max(0, (kMessageBoxHeight - height) / 2);
}

void DrawMessageText(std::string_view text) {
  constexpr int kWidth = 300;
  DrawWrapped(text, Screen().MessageX + 30, Screen().MessageY + MessageTextTop(text, kWidth), kWidth);
}

}  // namespace

void DrawMessageBox() {
  ResourceState& res = Resources();
  draw::Canvas2D& p = Painter();
  p.SetFont(res.MessageFont);
  Screen().MessageX = 50;
  Screen().MessageY = 280 - Screen().LayoutLift;
  p.SetColor(1, 1, 1);
  p.SetBlend(draw::Blend::Alpha);
  if (res.ShadowImage) {
    p.DrawSubImageRect(*res.ShadowImage, Screen().MessageX + 367, Screen().MessageY + 1, 100, 250, 620, 0, 80, 250);
    p.DrawSubImageRect(*res.ShadowImage, Screen().MessageX + 1, Screen().MessageY + 201, 366, 50, 0, 200, 300, 50);
  }
  p.SetColor(255, 235, 215);
  p.DrawRect(Screen().MessageX, Screen().MessageY, 366, kMessageBoxHeight);
  p.SetColor(55, 55, 55);
  const std::int64_t now = sys::Millis();
  if (Screen().MessageShown != Screen().MessageText && Screen().MessageFadeUntil < now) {
    Screen().MessageOld = Screen().MessageShown;
    Screen().MessageShown = Screen().MessageText;
    Screen().MessageFadeUntil = now + 500;
    if (sys::TraceEnabled()) sys::Trace("message: " + Screen().MessageShown);
  }
  if (now < Screen().MessageFadeUntil) {
    const double a = static_cast<double>(Screen().MessageFadeUntil - now) / 500.0;
    p.SetAlpha(a);
    DrawMessageText(Screen().MessageOld);
    p.SetAlpha(1.0 - a);
    DrawMessageText(Screen().MessageText);
  } else {
    DrawMessageText(Screen().MessageText);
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

int TextTyp::IsLine(int y) const { return (y - Y) / std::max(FontHeight, 1); }

int TextTyp::GiveY(int line) const { return Y + line * FontHeight + FontHeight / 2; }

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
  p.DrawText(std::string("888888").substr(0, static_cast<size_t>(digits)), x + 10, y + 1);
  p.SetColor(255, 0, 0);
  // A blank holds a digit's place, whatever width the font gives the blank,
  // so the lit digits stand exactly on the dark ones.
  const int cell = p.TextWidth("8");
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] != ' ') p.DrawText(text.substr(i, 1), x + 10 + static_cast<int>(i) * cell, y + 1);
}

}  // namespace zelvio

#include "app/display.h"

#include "config/shared_state.h"
#include "platform/system/system.h"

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

void DrawMessageBox() {
  ShellState& s = Shell();
  ResourceState& res = Resources();
  draw::Canvas2D& p = Painter();
  p.SetFont(res.MessageFont);
  s.MessageX = 50;
  s.MessageY = 280;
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
  if (s.MessageShown != s.MessageText && s.MessageFadeUntil < now) {
    s.MessageOld = s.MessageShown;
    s.MessageShown = s.MessageText;
    s.MessageFadeUntil = now + 500;
  }
  if (now < s.MessageFadeUntil) {
    const double a = static_cast<double>(s.MessageFadeUntil - now) / 500.0;
    p.SetAlpha(a);
    DrawWrapped(s.MessageOld, s.MessageX + 30, s.MessageY + 30, 300);
    p.SetAlpha(1.0 - a);
    DrawWrapped(s.MessageText, s.MessageX + 30, s.MessageY + 30, 300);
  } else {
    DrawWrapped(s.MessageText, s.MessageX + 30, s.MessageY + 30, 300);
  }
}

}  // namespace zelvio

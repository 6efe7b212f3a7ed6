// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/lists.h"

#include <climits>

namespace zelvio {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

bool OnlyBlanks(std::string_view s) {
  for (char c : s)
    if (!IsBlank(c)) return false;
  return true;
}

}  // namespace

// Example: " -42x" skips the blank, takes the minus, reads 4 then 2 and stops at x, giving -42;
// "abc" reads no digit and gives 0.
int ReadInteger(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && IsBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    // Clamping after each digit keeps v small however many digits follow, so the cast below stays
    // within int; a saturated negative reads as -INT_MAX.
    if (v > INT_MAX) v = INT_MAX;
  }
  return static_cast<int>(negative ? -v : v);
}

std::vector<std::string_view> ListElements(std::string_view list) {
  std::vector<std::string_view> out;
  size_t start = 0;
  // The <= lets a trailing "|" yield a last empty element, after which bar + 1 passes the end and
  // ends the loop. Example: "1||3|" splits into "1", "", "3", "", and only "1" and "3" are kept.
  while (start <= list.size()) {
    size_t bar = list.find('|', start);
    if (bar == std::string_view::npos) bar = list.size();
    const std::string_view element = list.substr(start, bar - start);
    // A list composed from no choice at all is a single blank: that is no element.
    if (!OnlyBlanks(element)) out.push_back(element);
    start = bar + 1;
  }
  return out;
}

std::vector<int> ReadIntList(std::string_view list) {
  std::vector<int> out;
  for (std::string_view e : ListElements(list)) out.push_back(ReadInteger(e));
  return out;
}

}  // namespace zelvio

// SPDX-License-Identifier: GPL-3.0-or-later
#include "config/localisation.h"

#include <cstdio>
#include <ctime>
#include <set>
#include <vector>

#include "config/paths.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "platform/system/system.h"

namespace zelvio {
namespace {

// Bounds against hostile language files: a chain of tokens nested deeper
// than this, or a text that grows past this size, stops expanding.
constexpr int kMaxDepth = 48;
constexpr size_t kMaxLength = 64 * 1024;
// ...and so does a text that needs more replacements than any real one.
constexpr int kMaxReplacements = 20000;

// Only A-Z change, so keys match without regard to case or locale; bytes of UTF-8 sequences pass
// unchanged.
std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (auto& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::string_view Trim(std::string_view s, std::string_view chars = " \t") {
  const auto b = s.find_first_not_of(chars);
  if (b == std::string_view::npos) return {};
  const auto e = s.find_last_not_of(chars);
  return s.substr(b, e - b + 1);
}

std::string_view StripQuotes(std::string_view s) {
  s = Trim(s);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"') s = s.substr(1, s.size() - 2);
  return s;
}

// Cuts a line's comment: before a quote follows the first "=", a ";" ends
// the content; after it, the last unescaped ";" that no quote follows does.
std::string_view CutComment(std::string_view line) {
  const auto eq = line.find('=');
  const auto firstQuoteAfterEq = eq == std::string_view::npos ? std::string_view::npos : line.find('"', eq);
  if (firstQuoteAfterEq == std::string_view::npos) {
    const auto semi = line.find(';');
    return semi == std::string_view::npos ? line : line.substr(0, semi);
  }
  const auto semi0 = line.find(';');
  if (semi0 != std::string_view::npos && semi0 < firstQuoteAfterEq) return line.substr(0, semi0);
  // Example: title = "a;b" ; note: the ";" inside the quotes lies before the last quote and is
  // kept, while the scan from the end finds the one before " note" and cuts there.
  const auto lastQuote = line.rfind('"');
  for (size_t i = line.size(); i-- > lastQuote;) {
    if (line[i] == ';' && (i == 0 || line[i - 1] != '\\')) return line.substr(0, i);
  }
  return line;
}

// Only the listed escapes are decoded; any other backslash, and one at the very end, is copied as
// it is.
std::string Unescape(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\' && i + 1 < s.size()) {
      const char n = s[i + 1];
      const char* rep = nullptr;
      switch (n) {
        case '\\': rep = "\\"; break;
        case 'r': rep = "\r"; break;
        case 'n': rep = "\n"; break;
        case ';': rep = ";"; break;
        case '#': rep = "#"; break;
        case ':': rep = ":"; break;
        case 't': rep = "\t"; break;
        default: break;
      }
      if (rep) {
        out += rep;
        ++i;
        continue;
      }
    }
    out += s[i];
  }
  return out;
}

bool ContainsNoCase(std::string_view hay, std::string_view needle) {
  return LowerAscii(hay).find(LowerAscii(needle)) != std::string::npos;
}

// Zero-pads to two digits, so day 5 of month 3 reads 05.03.<year>.
std::string Two(int v) {
  char b[8];
  std::snprintf(b, sizeof b, "%02d", v);
  return b;
}

// The engine's own tokens.
std::optional<std::string> Reserved(const std::string& lower) {
  // Checked before any language entry, so a language file cannot override these tokens; any other
  // key also reads the clock before falling through.
  if (lower == "apptitle") return Identity().AppTitle;
  if (lower == "appfile") return Identity().ExeName;
  if (lower == "appdir" || lower == "launchdir") return std::string();
  if (lower == "gcmemalloced") return std::string("0");
  const sys::LocalTime t = sys::Now();
  if (lower == "shorttime") return Two(t.hour) + ":" + Two(t.minute);
  if (lower == "longtime") return Two(t.hour) + ":" + Two(t.minute) + ":" + Two(t.second);
  if (lower == "shortdate") return Two(t.day) + "." + Two(t.month) + "." + std::to_string(t.year);
  if (lower == "longdate") return Two(t.day) + "." + Two(t.month) + "." + std::to_string(t.year);
  return std::nullopt;
}

// One instance serves one LocalizeString call, so its counters and the set of tokens being
// expanded are shared by all the recursive Runs of that call.
class Localiser {
 public:
  Localiser() = default;
  explicit Localiser(const TextEscape& escape) : escape_(&escape) {}

  std::string Run(std::string_view text) {
    // runs_ only grows, so only the outermost Run is top: the text of an entry, expanded by a
    // nested Run, is escaped with the token that brought it in.
    const bool top = ++runs_ == 1;
    std::string out;
    // Offsets in out where each still-open "{{" was written; the innermost pair closes first, so
    // inner tokens are replaced before the outer token's name is read.
    std::vector<size_t> opens;
    // Texts put in inside a token still open, not yet escaped: they are
    // escaped with the outer token's text, or at the end if it never closes.
    std::vector<std::pair<size_t, size_t>> unescaped;
    size_t i = 0;
    while (i < text.size()) {
      if (out.size() > kMaxLength) break;
      // A "}}" with no open "{{" falls to the last branch and stays plain text, and so does a "{{"
      // that never closes, with the text after it.
      if (text.compare(i, 2, "{{") == 0) {
        opens.push_back(out.size());
        out += "{{";
        i += 2;
      } else if (text.compare(i, 2, "}}") == 0 && !opens.empty()) {
        const size_t start = opens.back();
        opens.pop_back();
        // The name is what now follows the "{{", inner tokens already replaced: in {{a{{b}}}}, b
        // is replaced first and its text becomes part of the outer name.
        const std::string inner = out.substr(start + 2);
        out.resize(start);
        while (!unescaped.empty() && unescaped.back().first >= start) unescaped.pop_back();
        // Ranges inside the closed token are dropped: their text is now part of this token's name
        // or replacement, which is escaped as a whole when it is outermost.
        std::string replacement = Replacement(inner);
        if (escape_ && top) {
          if (opens.empty())
            replacement = (*escape_)(replacement);
          else
            unescaped.emplace_back(out.size(), out.size() + replacement.size());
        }
        out += replacement;
        i += 2;
      } else {
        out += text[i++];
      }
    }
    // Leftover ranges lie inside a "{{" that never closed; working from the last one back keeps
    // the earlier offsets valid while escaping changes lengths.
    for (auto it = unescaped.rbegin(); it != unescaped.rend(); ++it)
      out.replace(it->first, it->second - it->first, (*escape_)(out.substr(it->first, it->second - it->first)));
    if (out.size() > kMaxLength) out.resize(kMaxLength);
    return out;
  }

 private:
  std::string Replacement(const std::string& inner) {
    const std::string key = LowerAscii(inner);
    if (auto r = Reserved(key)) return *r;
    const std::string* entry = Lookup(key);
    // An unknown token gives its own name without the braces: {{foo}} becomes foo.
    if (!entry) return inner;
    if (++replacements_ > kMaxReplacements) return "!ERROR!";
    // A key already in active_ is expanding itself through some chain, such as a defined as {{b}}
    // and b as {{a}}; it gives !ERROR! instead of recursing.
    if (active_.count(key) || static_cast<int>(active_.size()) >= kMaxDepth) return "!ERROR!";
    active_.insert(key);
    std::string result = Run(*entry);
    active_.erase(key);
    return result;
  }

  static const std::string* Lookup(const std::string& key) {
    const LocalisationState& st = Localisation();
    if (st.Current < 0 || st.Current >= kLanguageSlots) return nullptr;
    // Run-time tokens are searched before the file's entries, so DefineToken shadows a file entry
    // of the same key.
    const auto& rt = st.RunTime[static_cast<size_t>(st.Current)];
    if (auto it = rt.find(key); it != rt.end()) return &it->second;
    const auto& lang = st.Languages[static_cast<size_t>(st.Current)];
    if (!lang) return nullptr;
    if (auto it = lang->Entries.find(key); it != lang->Entries.end()) return &it->second;
    return nullptr;
  }

  const TextEscape* escape_ = nullptr;
  int runs_ = 0;
  std::set<std::string> active_;
  int replacements_ = 0;
};

}  // namespace

// Takes the first header line the test below accepts; the body runs to the next line starting with
// "[". Keys are lower-cased, a later duplicate replaces an earlier one, and only the exact
// spelling LanguageId sets Name.
std::optional<Language> ParseLanguageText(std::string_view text) {
  const std::string_view header = "[LanguageDefinition]";
  size_t h = std::string_view::npos;
  // The header must stand as a line of its own, followed by a line break.
  for (size_t pos = text.find(header); pos != std::string_view::npos; pos = text.find(header, pos + 1)) {
    const bool lineStart = pos == 0 || text[pos - 1] == '\n' || text[pos - 1] == '\r';
    const size_t after = pos + header.size();
    if (lineStart && after < text.size() && (text[after] == '\r' || text[after] == '\n')) {
      h = after;
      break;
    }
  }
  if (h == std::string_view::npos) return std::nullopt;
  // A CRLF after the header counts as one line break, so the body starts on the next line.
  if (text[h] == '\r' && h + 1 < text.size() && text[h + 1] == '\n') ++h;
  const std::string_view body = text.substr(h + 1);
  if (!ContainsNoCase(body, "LanguageId")) return std::nullopt;

  Language lang;
  for (const std::string& raw : streams::SplitLines(body)) {
    const std::string_view lead = Trim(raw, " \t");
    if (!lead.empty() && lead.front() == '[') break;
    // The comment is cut from the raw line, before unescaping, so the backslash of an escaped ";"
    // is still there to be seen.
    const std::string_view content = Trim(CutComment(raw), " \t\r");
    if (content.empty()) continue;
    const std::string line = Unescape(content);
    const auto eq = line.find('=');
    if (eq == std::string::npos || eq == 0) continue;
    const std::string_view key = StripQuotes(std::string_view(line).substr(0, eq));
    const std::string_view value = StripQuotes(std::string_view(line).substr(eq + 1));
    if (key.empty()) continue;
    if (key == "LanguageId") lang.Name = std::string(value);
    lang.Entries[LowerAscii(key)] = std::string(value);
  }
  return lang;
}

std::optional<Language> LoadLanguageFile(const std::string& path) {
  // Language files are small; a huge file is not one.
  const auto bytes = streams::ReadBytes(path, 8u << 20);
  if (!bytes) return std::nullopt;
  return ParseLanguageText(streams::DecodeText(*bytes));
}

LocalisationState& Localisation() { return sys::Context().Get<LocalisationState>(); }

void LoadLanguageSlot(int index, const std::string& name) {
  if (index < 0 || index >= kLanguageSlots) return;
  auto& slot = Localisation().Languages[static_cast<size_t>(index)];
  // The slot is assigned only when a file loads: the data folder's copy, loaded second, wins over
  // the archive's, and with neither the slot keeps what it held.
  if (auto lang = LoadLanguageFile(Paths().ResourcePrefix + name + ".ini")) slot = std::move(lang);
  if (auto lang = LoadLanguageFile(Paths().DataFolder + name + ".ini")) slot = std::move(lang);
}

void SetCurrentLanguage(int index) { Localisation().Current = (index >= 0 && index < kLanguageSlots) ? index : -1; }

void DefineToken(int index, const std::string& token, const std::string& text) {
  if (index < 0 || index >= kLanguageSlots) return;
  Localisation().RunTime[static_cast<size_t>(index)][LowerAscii(token)] = text;
}

std::string LocalizeString(std::string_view text) { return Localiser().Run(text); }

std::string LocalizeString(std::string_view text, const TextEscape& escape) {
  if (!escape) return LocalizeString(text);
  return Localiser(escape).Run(text);
}

std::string EscapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace zelvio

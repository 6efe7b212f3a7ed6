// SPDX-License-Identifier: GPL-3.0-or-later
// The localisation engine: language files, token substitution, language slots.
#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zelvio {

// One loaded language: its name and a dictionary from lower-case token to
// text. A token defined as "" is distinct from a token not defined.
struct Language {
  std::string Name;
  std::map<std::string, std::string, std::less<>> Entries;
};

// Parses a language file's text (already decoded to UTF-8). Nothing when it
// is not a language file.
std::optional<Language> ParseLanguageText(std::string_view text);
// Loads a language file or archive entry by path.
std::optional<Language> LoadLanguageFile(const std::string& path);

inline constexpr int kLanguageSlots = 9;
// Slots 0-3 (English, German, Czech, New) are the languages a student can choose.
inline constexpr int kLastOfferedLanguage = 3;

struct LocalisationState {
  std::array<std::optional<Language>, kLanguageSlots> Languages;
  // Tokens defined at run time, per slot; they also work for an empty slot.
  std::array<std::map<std::string, std::string, std::less<>>, kLanguageSlots> RunTime;
  int LanguageIndex = 1;
  // The slot that is current, or -1 for none.
  int Current = -1;
};
LocalisationState& Localisation();

inline int LanguageIndex() { return Localisation().LanguageIndex; }

// Fills slot index from the archive's name.ini, then from the data folder's
// name.ini, which replaces it; neither keeps the slot as it was.
void LoadLanguageSlot(int index, const std::string& name);

// Makes a slot current (-1 or an empty slot: no current language).
void SetCurrentLanguage(int index);

// Adds or replaces one entry in a slot's language.
void DefineToken(int index, const std::string& token, const std::string& text);

// Replaces every {{token}} of the text in the current language.
std::string LocalizeString(std::string_view text);

// The same, with every text put in for a token passed through escape (once,
// for the outermost token), while the text's own characters stay as they
// are: so a page template keeps its markup and a language file adds none.
using TextEscape = std::function<std::string(std::string_view)>;
std::string LocalizeString(std::string_view text, const TextEscape& escape);

// Text made safe to stand in HTML, in element content and in quoted
// attribute values: & < > " become character references.
std::string EscapeHtml(std::string_view text);

}  // namespace zelvio

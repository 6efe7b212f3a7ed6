// SPDX-License-Identifier: GPL-3.0-or-later
// The language-file parser and LocalizeString: any bytes as a language file,
// made current, then texts localised with it. The parser must not fail, and
// the localised texts stay within a bounded size (time is bounded by
// libFuzzer's -timeout).
//
// Input: file bytes, then "\n--\n" and a template to localise.
#include <string>

#include "config/localisation.h"
#include "fuzz_support.h"
#include "platform/streams/streams.h"

using namespace zelvio;
using fuzzing::Check;

namespace {
// What LocalizeString gives at most, whatever the language.
constexpr size_t kMaxOutput = 64 * 1024;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  auto parts = fuzzing::Parts(data, size, 2);
  Localisation() = LocalisationState{};
  auto lang = ParseLanguageText(streams::DecodeText(parts[0]));
  std::vector<std::string> templates = {parts[1], "{{Phrase2}} '{{next}}'!", "{{Phrase34}}", "{{apptitle}}"};
  if (lang) {
    int n = 0;
    for (const auto& [key, text] : lang->Entries) {
      Check(key.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ") == std::string::npos, "keys are stored in lower case");
      if (n++ < 16) templates.push_back("{{" + key + "}}");
    }
    Localisation().Languages[1] = std::move(*lang);
  }
  SetCurrentLanguage(1);
  DefineToken(1, "AKTCHORD", parts[1].substr(0, 64));
  for (const std::string& t : templates) Check(LocalizeString(t).size() <= kMaxOutput, "bounded output");
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// The INI reader and writer: a file of any bytes, one key written, the file
// read back. The written key reads as written; every other key reads as
// before; of the old text nothing but the old value is lost; the saved
// bytes read back as the text in memory.
//
// Input: file bytes, then "\n--\n" section "\n--\n" key "\n--\n" value.
#include <string>

#include "config/ini.h"
#include "fuzz_support.h"
#include "platform/streams/streams.h"

using namespace zelvio;
using fuzzing::Check;

namespace {

bool Has(const std::string& s, const char* chars) { return s.find_first_of(chars) != std::string::npos; }

// The (section, key) pairs a reader can address: keys after each header line.
std::vector<std::pair<std::string, std::string>> Probes(const std::string& text) {
  std::vector<std::pair<std::string, std::string>> probes;
  std::string section;
  for (const std::string& line : streams::SplitLines(text)) {
    if (line.size() >= 2 && line.front() == '[' && line.find(']') != std::string::npos) {
      section = line.substr(1, line.find(']') - 1);
    } else if (const auto eq = line.find('='); eq != std::string::npos && eq > 0) {
      probes.emplace_back(section, line.substr(0, eq));
    }
    if (probes.size() >= 64) break;
  }
  return probes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  auto parts = fuzzing::Parts(data, size, 4);
  // Sections, keys and values come from the program's own texts: valid
  // UTF-8, one line each.
  auto valid = [](const std::string& s) { return streams::Utf32ToUtf8(streams::Utf8ToUtf32(s)); };
  const std::string section = valid(parts[1]);
  const std::string key = valid(parts[2]);
  const std::string value = valid(parts[3]);
  if (section.empty() || key.empty() || Has(section, "[]\r\n") || Has(key, "=\r\n") || Has(value, "\r\n") ||
      key.front() == '[')
    return -1;

  const std::string path = fuzzing::ScratchFolder() + "f.ini";
  if (!streams::WriteBytes(path, parts[0])) std::abort();
  IniClass::UpdateIniFile(path);
  IniClass& ini = IniClass::Lade(path);
  const std::string before = ini.Text;
  const bool savable = ini.Savable();
  const auto probes = Probes(before);
  std::vector<std::string> old;
  for (const auto& [s, k] : probes) old.push_back(ini.LiesSektion(s, k));
  const std::string oldValue = ini.LiesSektion(section, key);

  ini.SchreibeSektion(section, key, value);
  const std::string after = ini.Text;
  Check(ini.LiesSektion(section, key) == value, "the written key reads as written");
  for (size_t i = 0; i < probes.size(); ++i)
    if (probes[i] != std::make_pair(section, key))
      Check(ini.LiesSektion(probes[i].first, probes[i].second) == old[i], "another key kept its value");
  // The old text survives around one gap no longer than the old value.
  size_t prefix = 0;
  while (prefix < before.size() && prefix < after.size() && before[prefix] == after[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < before.size() - prefix && suffix < after.size() - prefix &&
         before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix])
    ++suffix;
  Check(before.size() - prefix - suffix <= oldValue.size(), "no old text lost but the old value");

  const bool saved = ini.Save();
  Check(saved == savable, "a file read faithfully is saved");
  if (saved) {
    IniClass::UpdateIniFile(path);
    const IniClass& again = IniClass::Lade(path);
    Check(again.Savable(), "a saved file can be saved again");
    Check(again.Text == after, "the saved bytes read back as the text");
  }
  IniClass::UpdateIniFile(path);
  return 0;
}

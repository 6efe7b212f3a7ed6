// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <fstream>

#include "config/localisation.h"
#include "config/paths.h"
#include "platform/streams/streams.h"
#include "test_support.h"

namespace zelvio {
namespace {

std::vector<std::string> UsedTokens() {
  std::ifstream in(std::string(ZELVIO_SOURCE_DIR) + "/tests/data/tokens_used.txt");
  std::vector<std::string> tokens;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!line.empty()) tokens.push_back(line);
  }
  return tokens;
}

class LanguageAssetsTest : public testing::ProgramTest {
 protected:
  std::optional<Language> Load(const std::string& entry) {
    return LoadLanguageFile(std::string(kResourcePrefix) + entry);
  }
};

TEST_F(LanguageAssetsTest, ShippedFilesLoadWithTheirNames) {
  const std::pair<const char*, const char*> files[] = {
      {"English.ini", "English"}, {"deutsch.ini", "Deutsch"}, {"Czech.Ini", "Czech"}};
  for (auto& [entry, name] : files) {
    const auto lang = Load(entry);
    ASSERT_TRUE(lang) << entry;
    EXPECT_EQ(lang->Name, name);
    const auto bytes = streams::ReadBytes(std::string(kResourcePrefix) + entry);
    EXPECT_EQ(bytes->substr(0, 3), "\xEF\xBB\xBF") << entry << " starts with a UTF-8 mark";
  }
}

TEST_F(LanguageAssetsTest, EveryTokenShownHasGermanAndCzechText) {
  const auto tokens = UsedTokens();
  ASSERT_GT(tokens.size(), 100u);
  for (const char* entry : {"deutsch.ini", "Czech.Ini"}) {
    const auto lang = Load(entry);
    ASSERT_TRUE(lang) << entry;
    for (const std::string& token : tokens) {
      std::string key = token;
      for (auto& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      const auto it = lang->Entries.find(key);
      ASSERT_NE(it, lang->Entries.end()) << entry << " lacks " << token;
      EXPECT_FALSE(it->second.empty()) << entry << " has an empty text for " << token;
    }
  }
}

TEST_F(LanguageAssetsTest, EnglishSentencesReadAsWritten) {
  Localisation().Languages[0] = Load("English.ini");
  SetCurrentLanguage(0);
  DefineToken(0, "AKTCHORD", "Fifth");
  DefineToken(0, "AKTRICHT", "");
  const std::pair<const char*, const char*> cases[] = {
      {"{{Phrase4}}", "First of all select a theme!"},
      {"{{Phrase2}}", "Start the exercise with the button"},
      {"{{Phrase19}}", "You are right."},
      {"{{Phrase20}}", "You are wrong. Try again, or see the right answer with 'Show answer' (A)."},
      {"{{Phrase12}}", "Define the interval you hear!"},
      {"{{Phrase13}}",
       "Fifth: play this interval or write it down in notes! Then check it with the smiley or the return key."},
      {"{{Time}}", "Time"},
      {"{{Probability in %}}", "Probability in %"},
  };
  for (auto& [in, want] : cases) EXPECT_EQ(LocalizeString(in), want) << in;
}

}  // namespace
}  // namespace zelvio

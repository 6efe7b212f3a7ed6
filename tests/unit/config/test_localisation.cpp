// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "config/localisation.h"
#include "config/paths.h"
#include "test_support.h"

namespace zelvio {
namespace {

using testing::WriteFile;

std::string Lang(const std::string& body) { return "[LanguageDefinition]\r\nLanguageId=Test\r\n" + body; }

const std::string* Entry(const Language& l, const std::string& key) {
  auto it = l.Entries.find(key);
  return it == l.Entries.end() ? nullptr : &it->second;
}

TEST(LanguageFileFormat, RecognisesOnlyLanguageFiles) {
  EXPECT_FALSE(ParseLanguageText("LanguageId=X\r\nOpen=Auf\r\n"));                          // no header
  EXPECT_FALSE(ParseLanguageText("[LanguageDefinition]\r\nOpen=Auf\r\n"));                  // no LanguageId
  EXPECT_FALSE(ParseLanguageText("[LanguageDefinition] LanguageId=X\r\n"));                 // header not a line
  EXPECT_FALSE(ParseLanguageText("LanguageId=X\r\n[LanguageDefinition]\r\nOpen=Auf\r\n"));  // id before the header
  auto l = ParseLanguageText("; comment\r\n[LanguageDefinition]\r\nlanguageid = Deutsch\r\n");
  ASSERT_TRUE(l);
  EXPECT_EQ(l->Name, "") << "only the exact spelling LanguageId names the language";
  EXPECT_EQ(*Entry(*l, "languageid"), "Deutsch");
}

TEST(LanguageFileFormat, EntryRules) {
  auto l =
      ParseLanguageText(Lang("Open=\" \xC3\xB6"
                             "ffnen\"\r\n"              // quotes keep the leading blank
                             "Continue=  Weiter  \r\n"  // no quotes: blanks trimmed
                             "Practice/ Adjust=\xC3\x9C"
                             "ben\r\n"     // keys with blanks and slashes
                             "Empty=\r\n"  // defined as empty
                             "; whole line comment\r\n"
                             "Cut=Text ; a comment\r\n"
                             "Quoted=\"a;b\" ; comment\r\n"
                             "Escaped=\"x\\;y\\ttab\\nnl\\\\\"\r\n"
                             "=novalue\r\n"
                             "no equals sign\r\n"
                             "Twice=first\r\nTWICE=second\r\n"
                             "  [Other]\r\n"
                             "After=ignored\r\n"));
  ASSERT_TRUE(l);
  EXPECT_EQ(l->Name, "Test");
  const std::pair<const char*, const char*> cases[] = {
      {"open",
       " \xC3\xB6"
       "ffnen"},
      {"continue", "Weiter"},
      {"practice/ adjust",
       "\xC3\x9C"
       "ben"},
      {"empty", ""},
      {"cut", "Text"},
      {"quoted", "a;b"},
      {"escaped", "x;y\ttab\nnl\\"},
      {"twice", "second"},
  };
  for (auto& [key, want] : cases) {
    const std::string* got = Entry(*l, key);
    ASSERT_NE(got, nullptr) << key;
    EXPECT_EQ(*got, want) << key;
  }
  EXPECT_EQ(Entry(*l, "after"), nullptr);
  EXPECT_EQ(Entry(*l, ""), nullptr);
  EXPECT_EQ(Entry(*l, "no equals sign"), nullptr);
}

class LocalizeTest : public testing::ProgramTest {
 protected:
  void Use(const std::string& body, int slot = 1) {
    Localisation().Languages[static_cast<size_t>(slot)] = ParseLanguageText(Lang(body));
    SetCurrentLanguage(slot);
  }
};

TEST_F(LocalizeTest, Substitution) {
  Use("Phrase2=Starten Sie die \xC3\x9C"
      "bung mit der Taste\r\nNext=weiter\r\nEmpty=\r\n"
      "Outer=[{{Inner}}]\r\nInner=in\r\nNamed={{apptitle}}!\r\n");
  const std::pair<const char*, const char*> cases[] = {
      {"{{Phrase2}} '{{next}}'!",
       "Starten Sie die \xC3\x9C"
       "bung mit der Taste 'weiter'!"},
      {"{{NEXT}}", "weiter"},    // case of the token does not matter
      {"{{Time}}", "Time"},      // no entry: the token's own text
      {"a{{Empty}}b", "ab"},     // defined as empty
      {"{{Outer}}", "[in]"},     // a translation is itself localised
      {"{{{{Inner}}}}", "in"},   // inner token first, then the outer one
      {"{{Named}}", "Zelvio!"},  // the engine's own title token
      {"open {{ never closed", "open {{ never closed"},
      {"stray }} closer", "stray }} closer"},
      {"{{Next}} }}", "weiter }}"},
      {"", ""},
  };
  for (auto& [in, want] : cases) EXPECT_EQ(LocalizeString(in), want) << in;
}

TEST_F(LocalizeTest, EscapingVariantEscapesOnlyTheTextsPutIn) {
  Use("Tag=<i>\r\nAmp=Fish & \"Chips\"\r\nOuter=<{{Inner}}>\r\nInner=in&out\r\n");
  const std::pair<const char*, const char*> cases[] = {
      {"<p class=\"x\">{{Tag}}</p>", "<p class=\"x\">&lt;i&gt;</p>"},  // the text's own markup stays
      {"{{Amp}}", "Fish &amp; &quot;Chips&quot;"},
      {"{{Outer}}", "&lt;in&amp;out&gt;"},     // a nested token's text is escaped once, with its outer one
      {"{{{{Inner}}}}", "in&amp;out"},         // an inner token first: the outer one is not defined
      {"{{x {{Tag}}", "{{x &lt;i&gt;"},        // escaped too when the outer token never closes
      {"{{Unknown<b>}}", "Unknown&lt;b&gt;"},  // a token without text shows its own, escaped
      {"a &amp; b }}", "a &amp; b }}"},
  };
  for (auto& [in, want] : cases) EXPECT_EQ(LocalizeString(in, EscapeHtml), want) << in;
  // Without an escape the texts go in as they are.
  EXPECT_EQ(LocalizeString("<p>{{Outer}}</p>"), "<p><in&out></p>");
  EXPECT_EQ(LocalizeString("<p>{{Outer}}</p>", nullptr), "<p><in&out></p>");
}

TEST_F(LocalizeTest, CyclesAndHostileFilesStayBounded) {
  Use("Self=x{{Self}}y\r\nA={{B}}\r\nB={{A}}\r\n");
  EXPECT_EQ(LocalizeString("{{Self}}"), "x!ERROR!y");
  EXPECT_EQ(LocalizeString("<{{A}}>"), "<!ERROR!>");

  // Every token doubles the next one: the expansion would be astronomically
  // long, or (ending in an empty text) astronomically slow to compute.
  for (const char* last : {"abcdefgh", ""}) {
    std::string body;
    for (int i = 0; i < 40; ++i)
      body += "T" + std::to_string(i) + "={{T" + std::to_string(i + 1) + "}}{{T" + std::to_string(i + 1) + "}}\r\n";
    body += std::string("T40=") + last + "\r\n";
    Use(body);
    const std::string out = LocalizeString("{{T0}}");
    EXPECT_LE(out.size(), 64u * 1024 + 8);
    if (*last) EXPECT_EQ(out.substr(0, 8), "abcdefgh");
  }
}

TEST_F(LocalizeTest, RunTimeTokensAndEmptySlots) {
  Use("Phrase13=Play a {{AKTCHORD}}{{AKTRICHT}}\r\n", 0);
  DefineToken(0, "AKTCHORD", "Fifth");
  DefineToken(0, "AKTRICHT", " upwards");
  EXPECT_EQ(LocalizeString("{{Phrase13}}"), "Play a Fifth upwards");
  DefineToken(0, "AKTCHORD", "Third");
  EXPECT_EQ(LocalizeString("{{Phrase13}}"), "Play a Third upwards");

  // Slot 3 holds no language: tokens show their own text, and defining a
  // run-time token there works without failing.
  SetCurrentLanguage(3);
  EXPECT_EQ(LocalizeString("{{Phrase13}}"), "Phrase13");
  DefineToken(3, "AKTCHORD", "Quinte");
  EXPECT_EQ(LocalizeString("{{AKTCHORD}}"), "Quinte");
  SetCurrentLanguage(-1);
  EXPECT_EQ(LocalizeString("{{AKTCHORD}}"), "AKTCHORD");
}

TEST_F(LocalizeTest, SlotsLoadFromArchiveThenDataFolder) {
  SetUpPaths();
  Paths().ResourcePrefix = kResourcePrefix;
  // The archive's files are found whatever the case of the request.
  LoadLanguageSlot(0, "english");
  LoadLanguageSlot(1, "DEUTSCH");
  ASSERT_TRUE(Localisation().Languages[0]);
  ASSERT_TRUE(Localisation().Languages[1]);
  EXPECT_EQ(Localisation().Languages[0]->Name, "English");
  EXPECT_EQ(Localisation().Languages[1]->Name, "Deutsch");
  SetCurrentLanguage(0);
  EXPECT_EQ(LocalizeString("{{Phrase4}}"), "First of all select a theme!");

  // A user file replaces the shipped one, "new" fills slot 3 only, and a
  // file that is not a language file changes nothing.
  WriteFile(Paths().DataFolder + "deutsch.ini", Lang("Phrase4=Eigene Fassung\r\n"));
  WriteFile(Paths().DataFolder + "new.ini", "\xEF\xBB\xBF" + Lang("Phrase4=Nov\xC3\xA9\r\n"));
  WriteFile(Paths().DataFolder + "Czech.ini", "Phrase4=no header here\r\n");
  LoadLanguageSlot(1, "deutsch");
  LoadLanguageSlot(2, "czech");
  LoadLanguageSlot(3, "new");
  SetCurrentLanguage(1);
  EXPECT_EQ(LocalizeString("{{Phrase4}}"), "Eigene Fassung");
  SetCurrentLanguage(3);
  EXPECT_EQ(LocalizeString("{{Phrase4}}"), "Nov\xC3\xA9");
  ASSERT_TRUE(Localisation().Languages[2]);
  EXPECT_EQ(Localisation().Languages[2]->Name, "Czech");
  for (int slot : {4, 5, 6, 7, 8}) EXPECT_FALSE(Localisation().Languages[static_cast<size_t>(slot)]);
}

}  // namespace
}  // namespace zelvio

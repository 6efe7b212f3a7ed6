// SPDX-License-Identifier: GPL-3.0-or-later
// The prompts that name an interval or a chord, rendered in each shipped
// language with every name they can be given: the English ones must read as
// English, the German and Czech ones must keep no English word, and the start
// prompt must name the Next button by its caption.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/mdi.h"
#include "config/localisation.h"
#include "exercises/chord_exercise.h"
#include "exercises/scoring.h"
#include "screen/screen_state.h"
#include "test_exercise_double.h"
#include "test_screen_support.h"

namespace zelvio::testing {
namespace {

constexpr int kEnglish = 0, kGerman = 1, kCzech = 2;
constexpr int kIntervalCaptions = 17, kChordCaptions = 13, kNoteNames = 17;

// One rendered prompt, the root it names (empty for an interval) and the
// caption of the answer button it was made from.
struct Prompt {
  std::string text;
  std::string root;
  std::string caption;
};

std::string Token(const char* prefix, int i) { return "{{" + std::string(prefix) + std::to_string(i) + "}}"; }

std::vector<std::string> Words(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

// A word without the quotes and punctuation around it.
std::string Bare(const std::string& word) {
  const std::string marks = "'\".,:;!?()";
  const auto b = word.find_first_not_of(marks);
  if (b == std::string::npos) return "";
  return word.substr(b, word.find_last_not_of(marks) - b + 1);
}

bool Upper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }

// Words written with a capital in the middle of an English sentence. Only the
// chord's root may stand there, alone or with a chord symbol in lower case
// ("A", "Bbm7"), and the name of the Tristan chord; the button's caption
// never does, even where it could pass for root and symbol ("Aug" after "A").
std::vector<std::string> CapitalsMidSentence(const std::string& text, const std::string& root,
                                             const std::string& caption = "") {
  const std::string captionWord = Words(caption).empty() ? "" : Words(caption)[0];
  std::vector<std::string> wrong;
  bool sentenceStart = true;
  for (const std::string& w : Words(text)) {
    const std::string bare = Bare(w);
    if (!sentenceStart && !bare.empty() && Upper(bare[0]) && bare != "Tristan") {
      bool rootWithSymbol = !root.empty() && bare.rfind(root, 0) == 0 && bare != captionWord;
      for (size_t i = root.size(); rootWithSymbol && i < bare.size(); ++i)
        rootWithSymbol =
            std::islower(static_cast<unsigned char>(bare[i])) || std::isdigit(static_cast<unsigned char>(bare[i]));
      if (!rootWithSymbol) wrong.push_back(bare);
    }
    const char last = w.back();
    sentenceStart = last == '.' || last == '!' || last == '?';
  }
  return wrong;
}

// Whether an English word is spoken with a vowel first, so that it takes "an".
// Of the note letters, A, E and F are ("an E minor chord").
bool VowelSound(const std::string& bare, const std::string& root) {
  if (bare.empty()) return false;
  if (!root.empty() && bare.rfind(root, 0) == 0) return root[0] == 'A' || root[0] == 'E' || root[0] == 'F';
  const char c = static_cast<char>(std::tolower(static_cast<unsigned char>(bare[0])));
  if (c == 'u') return bare.size() < 3 || (bare.substr(1, 2) != "ni" && bare.substr(1, 2) != "se");
  return c == 'a' || c == 'e' || c == 'i' || c == 'o';
}

// "a" before a vowel sound or "an" before a consonant, with the next word.
// A capital "A" inside a sentence is the note, not the article.
std::vector<std::string> ArticleMistakes(const std::string& text, const std::string& root) {
  std::vector<std::string> wrong;
  const std::vector<std::string> words = Words(text);
  bool sentenceStart = true;
  for (size_t i = 0; i + 1 < words.size(); ++i) {
    const std::string& w = words[i];
    const bool article = w == "a" || w == "an" || (sentenceStart && (w == "A" || w == "An"));
    sentenceStart = w.back() == '.' || w.back() == '!' || w.back() == '?';
    if (!article) continue;
    const std::string next = Bare(words[i + 1]);
    if ((w.size() == 1) == VowelSound(next, root)) wrong.push_back(w + " " + next);
  }
  return wrong;
}

// Braces, the engine's cycle mark or a token name left in a shown text.
bool Leftover(const std::string& text) {
  for (const char* mark : {"{{", "}}", "!ERROR!", "AKT", "CHN_", "CHO_", "INT_", "TON_", "Phrase"})
    if (text.find(mark) != std::string::npos) return true;
  return false;
}

class LanguagePromptsTest : public ScreenTest {
 protected:
  // The switch the settings window makes.
  static void Speak(int slot) {
    MDI::SwitchSprache(slot);
    ASSERT_EQ(Localisation().Current, slot);
    ASSERT_TRUE(Localisation().Languages[static_cast<size_t>(slot)]);
  }

  // The dictation prompt for every interval caption in both directions,
  // with the run-time tokens the interval exercise defines.
  static std::vector<Prompt> IntervalPrompts() {
    std::vector<Prompt> prompts;
    const int slot = Localisation().Current;
    for (int i = 0; i < kIntervalCaptions; ++i) {
      for (const char* direction : {" {{upwards}}", " {{downwards}}"}) {
        const std::string caption = LocalizeString(Token("INT_", i));
        DefineToken(slot, "AKTCHORD", caption);
        DefineToken(slot, "AKTRICHT", LocalizeString(direction));
        prompts.push_back({LocalizeString("{{Phrase13}}"), "", caption});
      }
    }
    return prompts;
  }

  // The dictation prompt for every chord type on every note name, named
  // the way the chord exercise names them.
  static std::vector<Prompt> ChordPrompts() {
    LoadAnswerCaptions(kChordButtonSection, kChordSolutionSection);
    std::vector<Prompt> prompts;
    const int slot = Localisation().Current;
    for (int t = 0; t < kNoteNames; ++t) {
      const std::string root = LocalizeString(Token("TON_", t));
      for (int c = 0; c < kChordCaptions; ++c) {
        DefineToken(slot, "AKTCHORD", ChordNameOnRoot(root, c));
        prompts.push_back({LocalizeString("{{Phrase7}}"), root, ButtonTyp::FindeId(c + 1)->Text});
      }
    }
    return prompts;
  }

  // The start prompt and the Next button's caption, as a practising theme
  // sets them.
  static std::pair<std::string, std::string> StartPromptAndNextCaption() {
    testing::SetTheme(1);
    LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
    ButtonTyp::FindeId(kAdjustButton)->State = 1;
    ToggleAdjustMode();
    EXPECT_EQ(Buttons().AdjustMode, 0);
    return {Screen().MessageText, ButtonTyp::FindeId(kNextButton)->Text};
  }
};

// The checks find the mistakes of texts that read "Play a A-Min-chord".
TEST(LanguagePromptChecks, FindTheMistakesTheyLookFor) {
  struct Case {
    const char* text;
    const char* root;
    const char* caption;
    std::vector<std::string> capitals;
    std::vector<std::string> articles;
  };
  const Case cases[] = {
      {"Play a Major third  upwards or write the interval down in notes!", "", "Major third", {"Major"}, {}},
      {"Play a Octave  downwards or write the interval down in notes!", "", "Octave", {"Octave"}, {"a Octave"}},
      {"Play a A-Min-chord or write the chord down in notes!", "A", "Min", {"A-Min-chord"}, {"a A-Min-chord"}},
      {"Play a F#-Maj7-chord or write the chord down in notes!", "F#", "Maj7", {"F#-Maj7-chord"}, {"a F#-Maj7-chord"}},
      {"Play the chord A Aug.", "A", "Aug", {"Aug"}, {}},
      {"Play an C major chord.", "C", "Maj", {}, {"an C"}},
      {"Play a unison, an octave or an E minor chord.", "E", "Min", {}, {}},
      {"Play a fourth and a Bbm7 chord.", "Bb", "Min7", {}, {}},
      {"An C major chord, then C augmented.", "C", "Aug", {}, {"An C"}},
      {"Play A augmented or the Tristan chord on A or an A minor chord.", "A", "Aug", {}, {}},
      {"Play Aadd9 or write it down in notes!", "A", "Add9", {}, {}},
      {"Play the Tristan chord on A. Major third upwards: play it!", "A", "Tristan", {}, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CapitalsMidSentence(c.text, c.root, c.caption), c.capitals) << c.text;
    EXPECT_EQ(ArticleMistakes(c.text, c.root), c.articles) << c.text;
  }
  EXPECT_TRUE(Leftover("Spiele {{AKTCHORD}}"));
  EXPECT_TRUE(Leftover("x!ERROR!y"));
  EXPECT_TRUE(Leftover("Play CHN_5"));
  EXPECT_FALSE(Leftover("Play Am7 or write it down in notes!"));
}

TEST_F(LanguagePromptsTest, EnglishPromptsReadAsEnglishWithEveryName) {
  Speak(kEnglish);
  std::vector<Prompt> prompts = IntervalPrompts();
  const std::vector<Prompt> chords = ChordPrompts();
  prompts.insert(prompts.end(), chords.begin(), chords.end());
  ASSERT_EQ(prompts.size(), size_t{2 * kIntervalCaptions + kNoteNames * kChordCaptions});
  std::set<std::string> distinct;
  for (const Prompt& p : prompts) {
    EXPECT_FALSE(Leftover(p.text)) << p.text;
    EXPECT_EQ(CapitalsMidSentence(p.text, p.root, p.caption), std::vector<std::string>{}) << p.text;
    EXPECT_EQ(ArticleMistakes(p.text, p.root), std::vector<std::string>{}) << p.text;
    EXPECT_EQ(p.text.find("  "), std::string::npos) << "double blank in " << p.text;
    distinct.insert(p.text);
  }
  // Every name shows: no two names give the same prompt.
  EXPECT_EQ(distinct.size(), prompts.size());
  // Spot checks of the wording musicians use.
  const std::pair<std::string, std::string> named[] = {
      {ChordNameOnRoot("A", 5), "A minor"},     {ChordNameOnRoot("Bb", 2), "Bb7"},
      {ChordNameOnRoot("C#", 3), "C#maj7"},     {ChordNameOnRoot("E", 4), "Eadd9"},
      {ChordNameOnRoot("F", 7), "Fm7"},         {ChordNameOnRoot("G", 12), "the Tristan chord on G"},
      {LocalizeString("{{INT_8}}"), "Tritone"},
  };
  for (const auto& [got, want] : named) EXPECT_EQ(got, want);
}

TEST_F(LanguagePromptsTest, GermanAndCzechPromptsKeepNoEnglishWord) {
  // The English words of the phrases that only the English file words out.
  Speak(kEnglish);
  std::set<std::string> english;
  DefineToken(kEnglish, "AKTCHORD", "");
  std::string phrases = LocalizeString("{{Phrase2}} '{{next}}'! {{Phrase7}} {{Probability in %}}");
  for (const char* direction : {" {{upwards}}", " {{downwards}}"}) {
    DefineToken(kEnglish, "AKTRICHT", LocalizeString(direction));
    phrases += " " + LocalizeString("{{Phrase13}}");
  }
  for (const std::string& w : Words(phrases)) {
    std::string bare = Bare(w);
    for (auto& c : bare) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Czech writes "interval" as English does, German "Smiley".
    if (bare.size() >= 3 && bare != "interval" && bare != "smiley") english.insert(bare);
  }
  for (const char* w : {"play", "next", "probability", "upwards", "write", "notes"}) EXPECT_TRUE(english.count(w)) << w;

  for (int slot : {kGerman, kCzech}) {
    SCOPED_TRACE(slot);
    Speak(slot);
    std::vector<Prompt> prompts = IntervalPrompts();
    const std::vector<Prompt> chords = ChordPrompts();
    prompts.insert(prompts.end(), chords.begin(), chords.end());
    prompts.push_back({StartPromptAndNextCaption().first, "", ""});
    prompts.push_back({LocalizeString("{{Probability in %}}"), "", ""});
    for (const Prompt& p : prompts) {
      EXPECT_FALSE(Leftover(p.text)) << p.text;
      for (const std::string& w : Words(p.text)) {
        std::string bare = Bare(w);
        for (auto& c : bare) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_EQ(english.count(bare), 0u) << "English \"" << bare << "\" in " << p.text;
      }
    }
  }
}

TEST_F(LanguagePromptsTest, TheStartPromptNamesTheNextButtonByItsCaption) {
  for (int slot : {kEnglish, kGerman, kCzech}) {
    SCOPED_TRACE(slot);
    Speak(slot);
    const auto [prompt, caption] = StartPromptAndNextCaption();
    ASSERT_FALSE(caption.empty());
    const auto close = prompt.rfind('\'');
    const auto open = close == std::string::npos ? close : prompt.rfind('\'', close - 1);
    ASSERT_NE(open, std::string::npos) << prompt;
    EXPECT_EQ(prompt.substr(open + 1, close - open - 1), caption) << prompt;
    EXPECT_EQ(prompt.substr(0, open), LocalizeString("{{Phrase2}} ")) << prompt;
  }
}

}  // namespace
}  // namespace zelvio::testing

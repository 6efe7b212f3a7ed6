// SPDX-License-Identifier: GPL-3.0-or-later
// The image buttons of the exercise canvas: answer buttons 1-17 (an interval,
// a pair of intervals or a chord type each) and control buttons 30-34. All
// buttons live in one list in creation order, which is also the order in
// which they are drawn and hit-tested.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "platform/draw/draw.h"

namespace zelvio {

class ButtonTyp {
 public:
  int Id = 0;  // 1-17 answer buttons, 30-34 control buttons
  int X = 0;   // answer buttons are drawn shifted right by RightColumnX
  int Y = 0;
  std::shared_ptr<draw::Image> Image;
  int Breit = 0, Hoch = 0;  // the image's size
  int Aktiv = 1;
  std::string Text;     // caption, already localised
  std::string Loesung;  // "|"-separated two-digit intervals or chord distances
  int State = 0;        // mode of control buttons 30 and 31
  bool Visible = true;  // a hidden button is neither drawn nor hit
  std::string KeyHint;  // the key that presses it, shown small on it
  int EchtX = 0, EchtY = 0, Gezeichnet = 0;

  // Appends an active button with the image's size to the list.
  static ButtonTyp& AddButton(int id, int x, int y, std::shared_ptr<draw::Image> image, const std::string& text,
                              const std::string& loesung);
  // The first button with that Id, or null.
  static ButtonTyp* FindeId(int id);
  // Every answer button off; control buttons keep their state.
  static void AlleAus();
  // "|" followed by "Id|" for every active answer button, in list order.
  static std::string AktiveAlsListe();
  // "Loesung|" for every active single answer button, in list order.
  static std::string LoesungenAlsListe();
  // Caption of the first single answer button whose solution holds the interval.
  static std::string FindeNameZuIntervall(int semitones);
  // Id of the first button under the mouse, or 0.
  static int CheckAllButtons();
  // Draws every button in ButtonFont.
  static void DrawAllButtons();

  // Id when the mouse lies strictly inside the button drawn at this offset, else 0.
  int Check(int offset) const;
  void Draw(int offset) const;
  void DrawKeyHint(int offset) const;
};

// How a caption sits on its button in the current font: a caption wider than
// the button is split at its first blank, and its first line is raised by half
// a line (also when there is no blank to split at).
struct CaptionLayout {
  std::vector<std::string> lines;
  bool raised = false;
};
CaptionLayout LayOutCaption(const std::string& text, int width);

// The four multi-buttons and their two component buttons.
struct MultiButton {
  int id, first, second;
};
inline constexpr std::array<MultiButton, 4> kMultiButtons{{{4, 2, 3}, {7, 5, 6}, {13, 11, 12}, {16, 14, 15}}};
bool IsMultiButton(int id);

inline constexpr int kAnswerButtons = 17;
// Ids 1-29 are kept for answer buttons, 30 and up are control buttons.
inline constexpr int kFirstAnswerButtonId = 1;
inline constexpr int kLastAnswerButtonId = 29;
constexpr bool IsAnswerButtonId(int id) { return id >= kFirstAnswerButtonId && id <= kLastAnswerButtonId; }
inline constexpr int kLastIntervalButton = 17;
inline constexpr int kLastChordButton = 13;
// Control buttons.
inline constexpr int kAdjustButton = 30;     // practice / adjust
inline constexpr int kDirectionButton = 31;  // play direction or melody length
inline constexpr int kNextButton = 32;
inline constexpr int kHelpButton = 33;
inline constexpr int kRepeatButton = 34;
inline constexpr int kShowAnswerButton = 35;  // shown after a wrong answer

struct ButtonState {
  std::vector<std::unique_ptr<ButtonTyp>> ButtonList;
  std::array<std::string, 22> ButtonNames;  // 0-16: localised captions of answer buttons 1-17
  // 1 while adjusting: the answer buttons choose the allowed answers, and
  // every one of them can be hit and is laid out. Button 30 shows it.
  int AdjustMode = 0;
};
ButtonState& Buttons();

// Start-up: the 17 answer buttons stacked at x 0, then control buttons 30-34
// in a row from the base position (the Ids 32-34 get their captions now),
// and the show-answer button, hidden, right of the score readouts.
void CreateButtonSet(int baseX, int baseY);

// The answer buttons the student sees, by Id, lowest first: the keys
// AnswerKey(0), AnswerKey(1), ... press them.
std::vector<int> VisibleAnswerButtons();
// The key of the n-th visible answer button: "1" to "9", "0", then letters
// away from the controls' keys; 0 past the last.
int AnswerKey(int n);
// Which visible answer button a key presses (its place in
// VisibleAnswerButtons), or -1.
int AnswerKeyIndex(int key);
// Writes each answer button laid out in the mode its key (and clears the
// others'); the layout does this whenever it places the buttons.
void LabelAnswerKeys(int mode);
// The keys of the control buttons and the show-answer caption, in the
// current language.
void LabelControlKeys();

// Sections of "Listen.ini" holding the captions and solutions.
inline constexpr const char* kIntervalButtonSection = "IntervallButton";
inline constexpr const char* kIntervalSolutionSection = "IntervallLoesung";
inline constexpr const char* kChordButtonSection = "AkkordButton";
inline constexpr const char* kChordSolutionSection = "AkkordLoesung";
// Gives answer buttons 1-17 the localised captions and the solutions of a
// section pair; ButtonNames receives the captions too.
void LoadAnswerCaptions(const std::string& buttonSection, const std::string& solutionSection);

// Switches on the listed interval buttons; while practising a listed
// multi-button replaces its two component buttons. Then lays them out.
void ActivateIntervalButtons(const std::string& list);
// Switches on the listed chord buttons and lays them out.
void ActivateChordButtons(const std::string& list);
// Stacks the answer buttons upwards from the bottom of the main window:
// the active ones while practising (mode 0), all of them in adjust mode (1),
// and writes their keys on them.
void LayoutAnswerButtons(int mode);

}  // namespace zelvio

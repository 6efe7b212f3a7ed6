// SPDX-License-Identifier: GPL-3.0-or-later
#include "screen/answer_buttons.h"

#include <algorithm>

#include "config/ini.h"
#include "config/lists.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "platform/gui/gui.h"
#include "platform/system/context.h"
#include "screen/display.h"
#include "screen/screen_state.h"

namespace zelvio {
namespace {

bool IsAnswerButton(const ButtonTyp& b) { return b.Id <= kLastAnswerButtonId; }

// Answer buttons sit in the right-hand column; control buttons where they are.
int OffsetOf(const ButtonTyp& b) { return b.Id <= kAnswerButtons ? Screen().RightColumnX : 0; }

// The last two characters of "00" followed by the number.
std::string TwoDigits(int value) {
  // Prefixing two zeros and keeping the last two characters pads to two digits: 7 gives "007" and
  // then "07", 12 gives "0012" and then "12", and 123 gives "00123" and then "23".
  const std::string s = "00" + std::to_string(value);
  return s.substr(s.size() - 2);
}

// Ids come from ReadIntList, and each one in 1..lastId switches its button on. A repeated id or an
// id with no button does nothing. This never switches anything off, so callers clear first with
// AlleAus.
void SwitchOnListed(const std::string& list, int lastId) {
  for (int id : ReadIntList(list)) {
    // Ids that name no answer button of this kind are ignored.
    if (id < 1 || id > lastId) continue;
    if (ButtonTyp* b = ButtonTyp::FindeId(id)) b->Aktiv = 1;
  }
}

}  // namespace

bool IsMultiButton(int id) {
  for (const MultiButton& m : kMultiButtons)
    if (m.id == id) return true;
  return false;
}

// The button list lives in the program context, so ResetProgramState empties it along with every
// other state.
ButtonState& Buttons() { return sys::Context().Get<ButtonState>(); }

// Width and height come from the image, so a button without one is 0 by 0, and Check's strict
// comparisons can never hit it. The returned reference points at the heap object the unique_ptr
// owns, so it stays valid when the vector grows, until the list itself is emptied.
ButtonTyp& ButtonTyp::AddButton(int id, int x, int y, std::shared_ptr<draw::Image> image, const std::string& text,
                                const std::string& loesung) {
  auto b = std::make_unique<ButtonTyp>();
  b->Id = id;
  b->X = x;
  b->Y = y;
  b->Breit = image ? image->Width() : 0;
  b->Hoch = image ? image->Height() : 0;
  b->Image = std::move(image);
  b->Text = text;
  b->Loesung = loesung;
  auto& list = Buttons().ButtonList;
  list.push_back(std::move(b));
  return *list.back();
}

// A linear scan returning the first button with this Id, or nullptr when none has it.
ButtonTyp* ButtonTyp::FindeId(int id) {
  for (auto& b : Buttons().ButtonList)
    if (b->Id == id) return b.get();
  return nullptr;
}

// Only answer buttons are cleared; control buttons keep their Aktiv value.
void ButtonTyp::AlleAus() {
  for (auto& b : Buttons().ButtonList)
    if (IsAnswerButton(*b)) b->Aktiv = 0;
}

// The list starts with "|" and each active Id is followed by "|", in list order: active 3 and 5
// give "|3|5|", and none active gives "|".
std::string ButtonTyp::AktiveAlsListe() {
  std::string out = "|";
  for (auto& b : Buttons().ButtonList)
    if (IsAnswerButton(*b) && b->Aktiv == 1) out += std::to_string(b->Id) + "|";
  return out;
}

// Unlike AktiveAlsListe, there is no leading bar and multi-buttons are left out: two active
// solutions "a" and "b" give "a|b|".
std::string ButtonTyp::LoesungenAlsListe() {
  std::string out;
  for (auto& b : Buttons().ButtonList)
    if (IsAnswerButton(*b) && !IsMultiButton(b->Id) && b->Aktiv == 1) out += b->Loesung + "|";
  return out;
}

// The interval is matched as a two-digit substring of each Loesung, and the first matching
// button's caption wins. For example, 7 looks for "07". The result is empty when no button
// matches.
std::string ButtonTyp::FindeNameZuIntervall(int semitones) {
  const std::string q = TwoDigits(semitones);
  for (auto& b : Buttons().ButtonList)
    if (IsAnswerButton(*b) && !IsMultiButton(b->Id) && b->Loesung.find(q) != std::string::npos) return b->Text;
  return "";
}

// The result is the Id of the first button under the mouse, in list order, or 0 when none is hit.
// Ids of 0 would therefore read as a miss.
int ButtonTyp::CheckAllButtons() {
  for (auto& b : Buttons().ButtonList)
    if (const int id = b->Check(OffsetOf(*b))) return id;
  return 0;
}

void ButtonTyp::DrawAllButtons() {
  // This sets the button font once, because DrawKeyHint switches to the key font and sets the
  // button font again afterwards.
  Painter().SetFont(Resources().ButtonFont);
  for (auto& b : Buttons().ButtonList) b->Draw(OffsetOf(*b));
}

int ButtonTyp::Check(int offset) const {
  if (!Visible) return 0;
  // An inactive button cannot be hit while practising; in adjust mode every one can.
  if (Aktiv + Buttons().AdjustMode == 0) return 0;
  const bool inside = Input().MouseX > offset + X && Input().MouseX < offset + X + Breit && Input().MouseY > Y &&
                      Input().MouseY < Y + Hoch;
  return inside ? Id : 0;
}

void ButtonTyp::Draw(int offset) const {
  if (!Visible) return;
  if (IsAnswerButton(*this) && !Display().AnswerButtonsOn) return;
  draw::Canvas2D& p = Painter();
  // The image tint is 177 when the button is inactive, 255 while the mouse is pressed over it, and
  // 233 otherwise.
  int grey = 233;
  if (Aktiv != 1)
    grey = 177;
  else if (Check(offset) != 0 && Input().MouseLeft + Input().MouseRight != 0)
    grey = 255;
  p.SetColor(grey, grey, grey);
  if (Image) p.DrawImage(*Image, offset + X, Y, 0);

  const int th = p.TextHeight("T");
  const CaptionLayout caption = LayOutCaption(Text, Breit);
  // A raised caption starts half a text height above the centre, so its two lines sit around the
  // middle.
  const int ty = caption.raised ? Y + Hoch / 2 - th / 2 - 1 : Y + Hoch / 2;
  const int cx = offset + X + Breit / 2 - 1;
  const int lineCount = static_cast<int>(caption.lines.size());
  p.SetColor(177, 177, 177);
  // The captions are first drawn one pixel higher in dim grey as a shadow, then drawn again at ty
  // in the face colour.
  for (int i = 0; i < lineCount; ++i) DrawCentered(caption.lines[static_cast<size_t>(i)], cx, ty - 1 + i * th);
  const int face = Aktiv == 1 ? 255 : 177;
  p.SetColor(face, face, face);
  for (int i = 0; i < lineCount; ++i) DrawCentered(caption.lines[static_cast<size_t>(i)], cx, ty + i * th);
  DrawKeyHint(offset);
}

void ButtonTyp::DrawKeyHint(int offset) const {
  const auto& font = Resources().KeyFont;
  if (KeyHint.empty() || !font) return;
  draw::Canvas2D& p = Painter();
  p.SetFont(font);
  p.SetColor(210, 230, 225);
  // Answer buttons carry their key at the left end, control buttons low on the right.
  if (IsAnswerButton(*this))
    p.DrawText(KeyHint, offset + X + 7, Y + Hoch / 2 - p.TextHeight(KeyHint) / 2);
  else
    p.DrawText(KeyHint, offset + X + Breit - 8 - p.TextWidth(KeyHint), Y + Hoch - 4 - p.TextHeight(KeyHint));
  p.SetFont(Resources().ButtonFont);
}

// A caption that fits stays on one line. Otherwise it is split once, at the first blank, and the
// second half may still be wider than the button. Text without a blank stays one line but is still
// raised.
CaptionLayout LayOutCaption(const std::string& text, int width) {
  CaptionLayout layout;
  if (Painter().TextWidth(text) <= width) {
    layout.lines = {text};
    return layout;
  }
  layout.raised = true;
  const size_t blank = text.find(' ');
  if (blank == std::string::npos)
    layout.lines = {text};
  else
    layout.lines = {text.substr(0, blank), text.substr(blank + 1)};
  return layout;
}

void CreateButtonSet(int baseX, int baseY) {
  const ResourceState& r = Resources();
  // Answer buttons start at x 0, with the right column added when drawing. They go up 46 pixels
  // per Id from y 750 (Id 1 at 750, Id 2 at 704) until LayoutAnswerButtons places them.
  for (int id = 1; id <= kAnswerButtons; ++id) ButtonTyp::AddButton(id, 0, 750 - 46 * (id - 1), r.ButtonImage, "", "");
  // Control buttons 30-34, 135 pixels apart; 32-34 are captioned here, 30
  // and 31 by the exercise controls.
  static constexpr int kOffsets[5] = {10, 145, 280, 415, 550};
  static const char* const kCaptions[5] = {"", "", "{{Next}}", "{{Help}}", "{{Repeat}}"};
  for (int i = 0; i < 5; ++i) {
    const std::string caption = kCaptions[i][0] ? LocalizeString(kCaptions[i]) : std::string();
    ButtonTyp::AddButton(kAdjustButton + i, baseX + kOffsets[i], baseY - 10, r.ButtonHighImage, caption, "");
  }
  ButtonTyp& show = ButtonTyp::AddButton(kShowAnswerButton, baseX + 478, baseY + 128, r.ButtonHighImage,
                                         LocalizeString("{{Show answer}}"), "");
  // The show-answer button starts hidden, so Check and Draw skip it until something sets Visible.
  show.Visible = false;
  show.KeyHint = "A";
  LabelControlKeys();
}

void LabelControlKeys() {
  // Each button is looked up by Id and skipped when absent. Calling this again re-applies the
  // localised hints and the show-answer caption.
  if (ButtonTyp* b = ButtonTyp::FindeId(kNextButton)) b->KeyHint = LocalizeString("{{KeyReturn}}");
  if (ButtonTyp* b = ButtonTyp::FindeId(kHelpButton)) b->KeyHint = "H";
  if (ButtonTyp* b = ButtonTyp::FindeId(kRepeatButton)) b->KeyHint = LocalizeString("{{KeySpace}}");
  if (ButtonTyp* b = ButtonTyp::FindeId(kShowAnswerButton)) b->Text = LocalizeString("{{Show answer}}");
}

namespace {
// The answer buttons laid out in a mode, by Id, lowest first.
std::vector<int> LaidOutAnswerButtons(int mode) {
  std::vector<int> ids;
  for (auto& b : Buttons().ButtonList)
    if (IsAnswerButton(*b) && (b->Aktiv == 1 || mode == 1)) ids.push_back(b->Id);
  std::sort(ids.begin(), ids.end());
  return ids;
}
}  // namespace

std::vector<int> VisibleAnswerButtons() {
  if (!Display().ShowButtons || !Display().AnswerButtonsOn) return {};
  return LaidOutAnswerButtons(Buttons().AdjustMode);
}

namespace {
// Letters of the top row, leaving out H (help) and A (show answer), and Y
// and Z, which change places between keyboard layouts.
constexpr char kAnswerKeys[] = "1234567890QWERTUIOP";
}  // namespace

// The string holds 19 keys, and sizeof also counts the terminator, hence the -1. Positions outside
// 0..18 give 0.
int AnswerKey(int n) { return n >= 0 && n < static_cast<int>(sizeof kAnswerKeys) - 1 ? kAnswerKeys[n] : 0; }

// The match is exact, so a lowercase letter is not found and gives -1.
int AnswerKeyIndex(int key) {
  for (int n = 0; kAnswerKeys[n] != 0; ++n)
    if (kAnswerKeys[n] == key) return n;
  return -1;
}

// Keys go by position among the laid-out buttons sorted by Id, so the lowest Id gets '1', the next
// '2', and so on. A button that is not laid out gets no hint.
void LabelAnswerKeys(int mode) {
  const std::vector<int> visible = LaidOutAnswerButtons(mode);
  for (auto& b : Buttons().ButtonList) {
    if (!IsAnswerButton(*b)) continue;
    const auto at = std::find(visible.begin(), visible.end(), b->Id);
    b->KeyHint = at == visible.end()
                     ? std::string()
                     : std::string(1, static_cast<char>(AnswerKey(static_cast<int>(at - visible.begin()))));
  }
}

// Ini key "i" captions button Id i+1: key "0" is button 1. ButtonNames is filled even for a
// missing button.
void LoadAnswerCaptions(const std::string& buttonSection, const std::string& solutionSection) {
  const std::string listen = Paths().ResourcePrefix + "Listen.ini";
  ButtonState& state = Buttons();
  for (int i = 0; i < kAnswerButtons; ++i) {
    const std::string key = std::to_string(i);
    state.ButtonNames[static_cast<size_t>(i)] = LocalizeString(IniClass::Lesen(listen, buttonSection, key));
    if (ButtonTyp* b = ButtonTyp::FindeId(i + 1)) {
      b->Text = state.ButtonNames[static_cast<size_t>(i)];
      b->Loesung = IniClass::Lesen(listen, solutionSection, key);
    }
  }
}

void ActivateIntervalButtons(const std::string& list) {
  ButtonTyp::AlleAus();
  SwitchOnListed(list, kLastIntervalButton);
  // When the list names a multi-button, its two component buttons are switched off again, so only
  // the combined answer stays active. This is skipped in adjust mode, where every button is shown
  // anyway.
  if (Buttons().AdjustMode == 0) {
    // A plain substring test, as the lesson files rely on: an Id at the very
    // start of a list without a leading "|" is not seen.
    for (const MultiButton& m : kMultiButtons) {
      if (list.find("|" + std::to_string(m.id)) == std::string::npos) continue;
      for (int component : {m.first, m.second})
        if (ButtonTyp* b = ButtonTyp::FindeId(component)) b->Aktiv = 0;
    }
  }
  LayoutAnswerButtons(Buttons().AdjustMode);
}

void ActivateChordButtons(const std::string& list) {
  ButtonTyp::AlleAus();
  SwitchOnListed(list, kLastChordButton);
  LayoutAnswerButtons(Buttons().AdjustMode);
}

// The stack is built from the bottom: the first laid-out button sits at h-10-lift, and each later
// one is one step higher. In practice mode, k=(n+13)/2 spreads few buttons further apart and lifts
// them. For example, n=5 gives k=9, lift=120 and step=h/9, while n=13 gives k=13 and lift 0.
void LayoutAnswerButtons(int mode) {
  const int h = Screen().WindowHeight - 40;
  auto& list = Buttons().ButtonList;
  int n = 0;
  for (auto& b : list)
    if (IsAnswerButton(*b) && (b->Aktiv == 1 || mode == 1)) ++n;
  int step = 0, lift = 0;
  if (mode == 1) {
    step = h / 16;
  } else {
    const int k = (n + 13) / 2;
    lift = (13 - k) * 30;
    step = h / k;
  }
  // On a low window (and with all seventeen in adjust mode) the stack would
  // reach above the canvas: it then fills the height from the bottom
  // button's place to the top edge instead.
  if (n > 1 && h - 10 - (n - 1) * step - lift < 0) {
    lift = 0;
    step = (h - 10) / (n - 1);
  }
  int placed = 0;
  for (auto& b : list) {
    if (!IsAnswerButton(*b)) continue;
    if (b->Aktiv != 1 && mode == 0) {
      // Inactive buttons in practice mode are parked above the canvas rather than hidden.
      b->Y = -200;  // off the canvas
    } else {
      b->Y = h - 10 - placed * step - lift;
      ++placed;
    }
  }
  // The key hints are relabelled last, so they follow the new order of laid-out buttons.
  LabelAnswerKeys(mode);
}

}  // namespace zelvio

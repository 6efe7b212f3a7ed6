// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/lesson_wizard.h"

#include <algorithm>
#include <memory>

#include "config/localisation.h"
#include "exercises/lesson_loading.h"
#include "lessons/lesson_file.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/answer_buttons.h"
#include "screen/screen_state.h"
#include "windows/lesson_browser.h"
#include "windows/secondary_window.h"

namespace zelvio {
namespace {

using LA = LektionenAssistent;

constexpr gui::Anchors kAllSides{true, true, true, true};
constexpr const char* kAllNotes = "0|1|2|3|4|5|6|7|8|9|10|11";
// Every interval button but the four multi-buttons, and every chord button.
constexpr const char* kAllIntervals = "|1|2|3|5|6|8|9|10|11|12|14|15|17|";
constexpr const char* kAllChords = "|1|2|3|4|5|6|7|8|9|10|11|12|13|";
constexpr int kKeys = 12;
constexpr int kGridRows = 5, kGridColumns = 4;
// The face of a cell of the grid picture, from the cell's corner.
constexpr int kCellInsetX = 7, kCellInsetY = 4, kCellFaceW = 137, kCellFaceH = 38, kCellShadow = 4;

// One state of the wizard: its text per kind, default option line, the
// lines a click may choose and where Back leads.
struct StepInfo {
  int step;
  std::array<const char*, 3> text;  // interval, chord, melody
  int defaultLine;
  std::vector<int> lines;
  int back;
};

const std::vector<StepInfo>& Steps() {
  static const std::vector<StepInfo> steps = {
      {0,
       {"{{EXERCISE CREATION WIZZARD}}||{{Phrase24}}", "{{EXERCISE CREATION WIZZARD}}||{{Phrase25}}",
        "{{EXERCISE CREATION WIZZARD}}||{{Phrase26}}"},
       -1,
       {},
       0},
      {1, {"{{Step}} 1 {{Phrase28}}", "{{Step}} 1 {{Phrase28}}", "{{Step}} 1 {{Phrase28}}"}, 4, {4, 6, 8}, 0},
      {2, {"{{Step}} 1b||{{Phrase29}}", "{{Step}} 1b {{Phrase29}}", "{{Step}} 1b||{{Phrase29}}"}, -1, {}, 1},
      {3, {"{{Step}} 1b||{{Phrase30}}", "{{Step}} 1b {{Phrase30}}", "{{Step}} 1b||{{Phrase30}}"}, -1, {}, 1},
      {10,
       {"{{Step}} 2 {{Phrase31}}{{Phrase311}}{{Phrase313}}{{Phrase314}}  {{Phrase315}}",
        "{{Step}} 2 {{Phrase31}}{{Phrase312}}{{Phrase313}}{{Phrase314}}  {{Phrase315}}",
        "{{Step}} 2 {{Phrase31}}{{Phrase316}}{{Phrase313}}{{Phrase314}}  {{Phrase315}}"},
       4,
       {4, 5, 7, 8, 9, 10, 11, 13},
       1},
      {11,
       {"{{Step}} 2b||{{Phrase33}}  {{Phrase315}}", "{{Step}} 2b {{Phrase32}}  {{Phrase315}}",
        "{{Step}} 2b||{{Phrase331}}  {{Phrase315}}"},
       -1,
       {},
       10},
      {20, {"{{Step}} 3 {{Phrase34}}", "{{Step}} 3 {{Phrase341}}", "{{Step}} 3 {{Phrase342}}"}, 4, {4, 6}, 10},
      {21, {"{{Step}} 3b||{{Phrase35}}", "{{Step}} 3b {{Phrase351}}", "{{Step}} 3b||{{Phrase352}}"}, -1, {}, 20},
      {30,
       {"{{Step}} 4 {{Phrase36}}{{Phrase362}}  {{Phrase315}}", "{{Step}} 4 {{Phrase361}}{{Phrase362}}  {{Phrase315}}",
        "{{Step}} 4 {{Phrase363}}{{Phrase362}}  {{Phrase315}}"},
       4,
       {4, 6, 8},
       20},
      {31,
       {"{{Step}} 4b||{{Phrase37}}  {{Phrase315}}", "{{Step}} 4b {{Phrase371}}  {{Phrase315}}",
        "{{Step}} 4b||{{Phrase372}}  {{Phrase315}}"},
       -1,
       {},
       30},
      {40, {"{{Step}} 5 {{Phrase38}}", "{{Step}} 5 {{Phrase38}}", "{{Step}} 5 {{Phrase38}}"}, -1, {}, 30},
      {50,
       {"{{Step}} 6 {{Phrase39}}• {{Upwards}}||• {{Downwards}}||• {{Up- and Downwards}}||• {{Simultaniously}}||• "
        "{{Random}}",
        "{{Step}} 6 {{Phrase39}}• {{Upwards}}||• {{Downwards}}||• {{Up- And Downwards}}||• {{Simultaniously}}||• "
        "{{Random}}",
        "{{Step}} 6 {{Phrase391}}• 3 {{Notes}}||• 4 {{Notes}}||• 5 {{Notes}}||• 6 {{Notes}}||• 7 {{Notes}}"},
       6,
       {4, 6, 8, 10, 12},
       40},
      {51,
       {"{{Step}} 7 {{Phrase40}}• {{for absolute beginners}}||• {{for intermediate learner}}||• {{for avarage "
        "musician}}||• {{for experienced musician}}||• {{for experts}}",
        "{{Step}} 7 {{Phrase40}}• {{for absolute beginners}}||• {{for intermediate learner}}||• {{for avarage "
        "musician}}||• {{for experienced musician}}||• {{for experts}}",
        "{{Step}} 7 {{Phrase40}}• {{for absolute beginners}}||• {{for intermediate learner}}||• {{for avarage "
        "musician}}||• {{for experienced musician}}||• {{for experts}}"},
       6,
       {4, 6, 8, 10, 12},
       50},
      {60, {"{{Step}} 8 {{Phrase41}}", "{{Step}} 8 {{Phrase41}}", "{{Step}} 8 {{Phrase41}}"}, -1, {}, 50},
      {70, {"{{Ready}}", "{{Ready}}", "{{Ready}}"}, -1, {}, 70},
  };
  return steps;
}

const StepInfo* FindStep(int step) {
  for (const StepInfo& s : Steps())
    if (s.step == step) return &s;
  return nullptr;
}

// The notes a line of step 2 offers, as scale degrees.
const char* ScalePreset(int line) {
  switch (line) {
    case 4: return "0";
    case 5: return kAllNotes;
    case 7: return "0|2|4|5|7|9|11";
    case 8: return "0|2|3|5|7|8|10";
    case 9: return "0|2|4|7|9";
    case 10: return "0|2|4|6|8|10";
    case 11: return "0|3|5|6|7|10";
    default: return nullptr;
  }
}

// What the lines 4, 6, 8, 10 and 12 of step 6 store as the direction:
// up, down, up-and-down, together, random.
constexpr std::array<int, 5> kDirectionOfOption{0, 1, 3, 2, 4};
constexpr int kShortestMelody = 3;

// The option (0-4) of a line of steps 6 and 7.
int OptionOf(int line) { return (line - 4) / 2; }

// A blank, then every flagged value below count followed by "|".
std::string ToggleList(const WizardState& w, int count) {
  std::string list = " ";
  for (int i = 0; i < count; ++i)
    if (w.WizardSelected[static_cast<size_t>(i)] > 0) list += std::to_string(i) + "|";
  return list;
}

bool AnyToggled(const WizardState& w, int count) {
  return std::any_of(w.WizardSelected.begin(), w.WizardSelected.begin() + count, [](int f) { return f > 0; });
}

// The grid cells a kind has: one per answer button.
int CellsOf(int kind) { return kind == 2 ? kLastChordButton : kAnswerButtons; }

const char* KindWord(int kind) {
  switch (kind) {
    case 2: return "Akkord";
    case 3: return "Melodie";
    default: return "Intervall";
  }
}

LessonKind LessonKindOf(int kind) {
  return kind == 2 ? LessonKind::Chord : kind == 3 ? LessonKind::Melody : LessonKind::Interval;
}

// The help of a step (a localisation template).
std::string HelpOf(int step) {
  switch (step) {
    case 0: return "{{WizardHelpIntro}}";
    case 2: return "{{WizardHelpKey}}";
    case 3:
    case 11:
    case 31: return "{{WizardHelpKeys}}";
    case 21: return "{{WizardHelpGrid}}";
    case 40: return "{{WizardHelpTitle}}";
    case 60: return "{{WizardHelpSave}}";
    case 70: return "{{WizardHelpReady}}";
    default: return "{{WizardHelpLines}}";
  }
}

// Whether the answers of a lesson are only the interval buttons that stand
// for either size of an interval (Second, Third, Sixth, Seventh): these
// count only together with the sizes they stand for.
bool OnlyEitherSize(const std::string& buttons, int kind) {
  if (kind == 2) return false;
  bool any = false;
  size_t at = 0;
  while (at < buttons.size()) {
    const size_t end = std::min(buttons.find('|', at), buttons.size());
    const std::string id = buttons.substr(at, end - at);
    at = end + 1;
    if (id.find_first_not_of(' ') == std::string::npos) continue;
    if (id.find_first_not_of("0123456789 ") != std::string::npos || !IsMultiButton(std::stoi(id))) return false;
    any = true;
  }
  return any;
}

bool IsPickerStep(int step) { return step == 2 || step == 3 || step == 11 || step == 21 || step == 31; }

// Saves the composed lesson; what stops it, or "" when it was written.
std::string Save() {
  WizardState& w = Wizard();
  ComposedLesson& c = Composed();
  c.NewName = gui::Text(w.TitleField);
  c.NewDescription = gui::Text(w.DescriptionArea);
  const LessonKind kind = LessonKindOf(w.Kind);
  if (!ComposedLessonPlayable(kind))
    return OnlyEitherSize(c.NewButtons, w.Kind) ? "{{WizardOnlyEitherSize}}" : "{{WizardNotPlayable}}";
  // The first free number as this copy knows it; the writer moves on to the
  // next free one when another copy of the program took it meanwhile, and
  // names an untitled lesson after the number it got.
  const WrittenLesson written = WriteComposedLesson(kind, FreeLessonNumber(KindWord(w.Kind)), [](int number) {
    return LocalizeString("{{UntitledLesson}}") + " " + std::to_string(number);
  });
  const std::string& result = written.Problem;
  const int number = written.Number;
  w.SavedLesson = result.empty() ? number : 0;
  if (!result.empty()) return result;
  sys::Trace("wizard: saved [" + LessonSection(kind, number) + "]");
  // A new lesson of this kind starts untitled.
  const size_t k = static_cast<size_t>(w.Kind - 1);
  w.KeptTitle[k].clear();
  w.KeptDescription[k].clear();
  gui::SetText(w.TitleField, "");
  gui::SetText(w.DescriptionArea, "");
  return "";
}

// Evaluates the Continue of the current step: the next state, or the same
// one with a notice saying what is missing.
int WizardContinue() {
  WizardState& w = Wizard();
  ComposedLesson& c = Composed();
  const int line = w.WizardChoice;
  switch (w.WizardStep) {
    case 0: return 1;
    case 1:
      if (line == 4) {
        c.NewScale1 = kAllNotes;
        return 10;
      }
      if (line == 6) return 2;
      if (line == 8) return 3;
      return 1;
    case 2:
      if (line < 0) {
        w.Notice = "{{WizardPickKey}}";
        return 2;
      }
      c.NewScale1 = std::to_string(line);
      return 10;
    case 3:
    case 11:
    case 31: {
      if (!AnyToggled(w, kKeys)) {
        w.Notice = "{{WizardPickKeys}}";
        return w.WizardStep;
      }
      const std::string list = ToggleList(w, kKeys);
      if (w.WizardStep == 3) {
        c.NewScale1 = list;
        return 10;
      }
      if (w.WizardStep == 11) {
        c.NewScale2 = list;
        return 20;
      }
      c.NewScale3 = list;
      return 40;
    }
    case 10:
      if (const char* preset = ScalePreset(line)) {
        c.NewScale2 = preset;
        return 20;
      }
      return line == 13 ? 11 : 10;
    case 20:
      if (line == 4) {
        c.NewButtons = w.Kind == 2 ? kAllChords : kAllIntervals;
        return 30;
      }
      return line == 6 ? 21 : 20;
    case 21: {
      const int cells = CellsOf(w.Kind);
      if (!AnyToggled(w, cells)) {
        w.Notice = "{{WizardPickAnswers}}";
        return 21;
      }
      std::string buttons = "|";
      for (int i = 0; i < cells; ++i)
        if (w.WizardSelected[static_cast<size_t>(i)] > 0) buttons += std::to_string(i + 1) + "|";
      if (OnlyEitherSize(buttons, w.Kind)) {
        w.Notice = "{{WizardOnlyEitherSize}}";
        return 21;
      }
      c.NewButtons = buttons;
      return 30;
    }
    case 30:
      if (line == 4) c.NewScale3 = kAllNotes;
      if (line == 6) c.NewScale3 = c.NewScale2;
      if (line == 4 || line == 6) return 40;
      return line == 8 ? 31 : 30;
    case 40: return 50;
    case 50:
      if (line < 4) return 50;
      if (w.Kind == 3) {
        c.NewLength = kShortestMelody + OptionOf(line);
        c.NewDirection = 0;
      } else {
        c.NewDirection = kDirectionOfOption[static_cast<size_t>(OptionOf(line))];
      }
      return 51;
    case 51:
      if (line < 4) return 51;
      c.NewLevel = c.NewDifficulty = OptionOf(line) + 1;
      return 60;
    case 60: {
      const std::string problem = Save();
      if (!problem.empty()) {
        w.Notice = problem;
        return 60;
      }
      return 70;
    }
    default: return w.WizardStep;
  }
}

// Puts the current step's text back (after a notice), choices untouched.
void ShowStepText() {
  WizardState& w = Wizard();
  const std::string text = w.WizardStep == LA::WizardLastStep
                               ? LA::ReadyText(w.Kind, w.SavedLesson, Composed().NewLevel)
                               : LA::StepText(w.WizardStep, w.Kind);
  w.WizardText.PText = LocalizeString(text);
}

// Keeps the current step's marks for when the step is shown again.
void RememberStep() {
  WizardState& w = Wizard();
  WizardState::Marks& m = w.Made[w.WizardStep];
  m.Choice = w.WizardChoice;
  m.HitX = w.WizardHitX;
  m.HitY = w.WizardHitY;
  m.Selected = w.WizardSelected;
  m.MarkX = w.WizardMarkX;
  m.MarkY = w.WizardMarkY;
}

// Shows a step with the marks it was left with in this run, or afresh
// (nothing marked, the default option chosen) when it was not shown yet.
void ShowStep() {
  WizardState& w = Wizard();
  const auto made = w.Made.find(w.WizardStep);
  if (made != w.Made.end()) {
    const WizardState::Marks& m = made->second;
    w.WizardChoice = m.Choice;
    w.WizardHitX = m.HitX;
    w.WizardHitY = m.HitY;
    w.WizardSelected = m.Selected;
    w.WizardMarkX = m.MarkX;
    w.WizardMarkY = m.MarkY;
  } else {
    w.WizardSelected.fill(0);
    w.WizardMarkX.fill(-99);
    w.WizardMarkY.fill(-99);
    w.WizardHitX = w.WizardHitY = -99;
    w.WizardChoice = LA::DefaultLine(w.WizardStep);
  }
  ShowStepText();
  gui::SetVisible(w.TitleField, w.WizardStep == 40);
  gui::SetVisible(w.DescriptionArea, w.WizardStep == 40);
}

// The notice replaces the step text until the next click.
void ShowNotice() {
  WizardState& w = Wizard();
  w.WizardText.PText = LocalizeString(w.Notice);
}

void Toggle(int index) {
  WizardState& w = Wizard();
  const size_t i = static_cast<size_t>(index);
  w.WizardChoice = index;
  w.WizardSelected[i] = w.WizardSelected[i] > 0 ? 0 : 1;
  w.WizardMarkX[i] = w.WizardHitX;
  w.WizardMarkY[i] = w.WizardHitY;
}

void DrawMarker(int cx, int cy) {
  draw::Canvas2D& p = Painter();
  p.SetColor(0, 155, 0);
  p.DrawOval(cx - 15, cy - 15, 30, 30);
}

// Hands the main loop's routing the window's buttons, its canvas and its paint.
class WizardRouting : public SecondaryWindow {
 public:
  gui::Gadget Window() const override { return Wizard().Window; }
  void Event(const gui::Event& e) override { LA::Event(e.source); }
  void Paint() override { LA::PaintCanvas(); }
  void CanvasMouse(const gui::Event& e) override {
    if (e.source != Wizard().Canvas) return;
    TrackMouse(Wizard().Mouse, e);
    if (e.kind == gui::EventKind::MouseDown && e.data == 1) LA::MausEvent();
  }
};

}  // namespace

WizardState& Wizard() { return sys::Context().Get<WizardState>(); }

const std::array<KeyRect, 12>& LektionenAssistent::Keys() {
  static const std::array<KeyRect, 12> keys{{
      {0, 12, 86, 41, 56},
      {2, 54, 86, 41, 56},
      {4, 96, 86, 41, 56},
      {5, 138, 86, 41, 56},
      {7, 180, 86, 41, 56},
      {9, 222, 86, 41, 56},
      {11, 264, 86, 41, 56},
      {1, 37, 12, 29, 74},
      {3, 82, 12, 29, 74},
      {6, 163, 12, 29, 74},
      {8, 208, 12, 29, 74},
      {10, 253, 12, 29, 74},
  }};
  return keys;
}

void LektionenAssistent::FormLoad() {
  WizardState& w = Wizard();
  if (w.Window != gui::kNone) return;
  w.Window = gui::CreateWindow("{{Create lesson}}", gui::Rect{0, 0, 640, 440}, Windows().MainWindow,
                               gui::kTitleBar | gui::kClientCoords | gui::kHidden | gui::kTool);
  gui::SetBackground(w.Window, draw::Rgba{155, 155, 155, 255});
  gui::SetAnchors(w.Window, kAllSides);
  w.Canvas = gui::CreateCanvas(gui::Rect{3, 3, 630, 380}, w.Window);
  gui::SetAnchors(w.Canvas, kAllSides);
  w.DescriptionArea = gui::CreateGadget(gui::Kind::TextArea, "", gui::Rect{50, 250, 500, 90}, w.Canvas);
  gui::SetMaxChars(w.DescriptionArea, kMaxLessonDescription);
  gui::SetVisible(w.DescriptionArea, false);
  w.TitleField = gui::CreateGadget(gui::Kind::TextField, "", gui::Rect{50, 200, 300, 20}, w.Canvas);
  gui::SetMaxChars(w.TitleField, kMaxLessonName);
  gui::SetVisible(w.TitleField, false);
  w.Buttons[BUT_OK] = gui::CreateGadget(gui::Kind::Button, "{{Continue}}", gui::Rect{500, 410, 100, 24}, w.Window);
  w.Buttons[BUT_BACK] = gui::CreateGadget(gui::Kind::Button, "{{Back}}", gui::Rect{350, 410, 100, 24}, w.Window);
  w.Buttons[BUT_HELP] = gui::CreateGadget(gui::Kind::Button, "{{Help}}", gui::Rect{100, 410, 100, 24}, w.Window);
  w.ProgressBar = gui::CreateGadget(gui::Kind::ProgressBar, "", gui::Rect{40, 385, 500, 12}, w.Window);
  gui::SetRange(w.ProgressBar, 0, WizardLastStep + 1);
  AddSecondaryWindow(std::make_unique<WizardRouting>());
}

void LektionenAssistent::ShowAs(int kind, const std::string&) {
  WizardState& w = Wizard();
  if (w.Window == gui::kNone || kind < 1 || kind > 3) return;
  // What was typed for the kind shown last stays with that kind; this
  // kind's lesson goes on with what was typed for it.
  w.KeptTitle[static_cast<size_t>(w.Kind - 1)] = gui::Text(w.TitleField);
  w.KeptDescription[static_cast<size_t>(w.Kind - 1)] = gui::Text(w.DescriptionArea);
  ShowOverMainWindow(w.Window);
  w.Kind = kind;
  w.WizardText = TextTyp::CreateOne(20, 20, 500, Resources().LabelFont);
  // The lines are hit before the first paint has measured them.
  if (w.WizardText.Font) w.WizardText.FontHeight = std::max(w.WizardText.Font->TextHeight("T"), 1);
  sys::Trace("wizard: line height " + std::to_string(w.WizardText.FontHeight));
  gui::SetText(w.TitleField, w.KeptTitle[static_cast<size_t>(kind - 1)]);
  gui::SetText(w.DescriptionArea, w.KeptDescription[static_cast<size_t>(kind - 1)]);
  // Every run chooses afresh.
  w.Made.clear();
  w.CameFrom.clear();
  w.WizardStep = 0;
  w.Notice.clear();
  ShowAssiForWas();
}

void LektionenAssistent::ShowAssiForWas() {
  WizardState& w = Wizard();
  ShowStep();
  if (!w.Notice.empty()) ShowNotice();
  gui::SetValue(w.ProgressBar, w.WizardStep + 1);
  gui::RequestPaint(w.Canvas);
  sys::Trace("ready: wizard step " + std::to_string(w.WizardStep));
}

void LektionenAssistent::Event(gui::Gadget source) {
  WizardState& w = Wizard();
  if (source == w.Buttons[BUT_OK]) {
    if (w.WizardStep == WizardLastStep) {
      HideAndReturn(w.Window);
      w.WizardStep = 0;
      return;
    }
    w.Notice.clear();
    RememberStep();
    const int from = w.WizardStep;
    w.WizardStep = WizardContinue();
    if (w.WizardStep != from) w.CameFrom.push_back(from);
    ShowAssiForWas();
  } else if (source == w.Buttons[BUT_BACK]) {
    w.Notice.clear();
    RememberStep();
    // Back to the step the teacher came from; the saved lesson stays saved.
    if (w.WizardStep != WizardLastStep && !w.CameFrom.empty()) {
      w.WizardStep = w.CameFrom.back();
      w.CameFrom.pop_back();
    } else {
      w.WizardStep = BackOf(w.WizardStep);
    }
    ShowAssiForWas();
  } else if (source == w.TitleField || source == w.DescriptionArea) {
    // Typed: the characters left are drawn beside the fields.
    gui::RequestPaint(w.Canvas);
  } else if (source == w.Buttons[BUT_HELP]) {
    // Help again, or a click, shows the step as it was.
    if (w.Notice == HelpOf(w.WizardStep)) {
      w.Notice.clear();
      ShowStepText();
    } else {
      w.Notice = HelpOf(w.WizardStep);
      ShowNotice();
    }
    gui::RequestPaint(w.Canvas);
  }
}

void LektionenAssistent::MausEvent() {
  WizardState& w = Wizard();
  const int step = w.WizardStep;
  if (!w.Notice.empty()) {
    // The click brings the step text back; on a picture it also counts.
    w.Notice.clear();
    ShowStepText();
    gui::RequestPaint(w.Canvas);
    if (!IsPickerStep(step)) return;
  }
  const int mx = w.Mouse.MouseX, my = w.Mouse.MouseY;
  if (step == 2 || step == 3 || step == 11 || step == 31) {
    int cx = 0, cy = 0;
    const int key = PickKey(mx, my, &cx, &cy);
    if (key < 0) return;
    w.WizardHitX = cx;
    w.WizardHitY = cy;
    if (step == 2)
      w.WizardChoice = key;
    else
      Toggle(key);
  } else if (step == 21) {
    w.WizardHitX = w.WizardHitY = -99;
    Toggle(PickAnswerCell(mx, my, w.Kind));
  } else {
    const std::vector<int> lines = OptionLines(step);
    const int line = w.WizardText.IsLine(my);
    if (std::find(lines.begin(), lines.end(), line) != lines.end()) w.WizardChoice = line;
  }
  gui::RequestPaint(w.Canvas);
}

void LektionenAssistent::PaintCanvas() {
  WizardState& w = Wizard();
  if (w.Canvas == gui::kNone) return;
  draw::Canvas2D& p = Painter();
  p.BeginFrame(&gui::FrameOf(w.Canvas));
  p.ResetState();
  p.SetClsColor(255, 245, 235);
  p.Cls();
  w.WizardText.Draw();
  p.SetAlpha(1.0);
  DrawWizardOverlay();
  p.EndFrame();
  gui::Flip(w.Canvas);
}

void LektionenAssistent::DrawWizardOverlay() {
  const WizardState& w = Wizard();
  draw::Canvas2D& p = Painter();
  const ResourceState& res = Resources();
  p.SetBlend(draw::Blend::Alpha);
  switch (w.WizardStep) {
    case 1:
    case 10:
    case 20:
    case 30:
    case 50:
    case 51:
      // The help stands where the lines were.
      if (w.WizardChoice < 0 || !w.Notice.empty()) break;
      p.SetColor(0, 255, 0);
      p.DrawOval(18, w.WizardText.GiveY(w.WizardChoice) - 5, 10, 10);
      break;
    case 2:
    case 3:
    case 11:
    case 31: {
      const auto& picture = w.WizardStep == 11 || w.WizardStep == 31 ? res.ScaleChoiceImage : res.PianoChoiceImage;
      p.SetColor(255, 255, 255);
      if (picture) p.DrawImage(*picture, kPictureX, kPictureY);
      if (w.WizardStep == 2) {
        if (w.WizardHitX != -99) DrawMarker(w.WizardHitX, w.WizardHitY);
        break;
      }
      for (size_t i = 0; i < kKeys; ++i)
        if (w.WizardSelected[i] > 0) DrawMarker(w.WizardMarkX[i], w.WizardMarkY[i]);
      break;
    }
    case 21: {
      p.SetFont(res.LabelFont);
      // Only the cells that are answers of the kind: the picture's others
      // would be buttons that do nothing.
      const int cells = CellsOf(w.Kind);
      for (int i = 0; i < cells; ++i) {
        const int x = (i / kGridRows) * kCellW, y = (i % kGridRows) * kCellH;
        if (res.SmallButtonImage) {
          const draw::Image& grid = *res.SmallButtonImage;
          // The cell's button with its border and shadow, which reach a
          // little past the pitch (into the gap before the next button).
          const int sw = std::min(kCellW + kCellShadow, grid.Width() - x);
          const int sh = std::min(kCellH + kCellShadow / 2, grid.Height() - y);
          p.SetColor(255, 255, 255);
          if (sw > 0 && sh > 0) p.DrawSubImageRect(grid, x + kGridX, y + kGridY, sw, sh, x, y, sw, sh);
        }
        const int cellX = x + kGridX + kCellInsetX, cellY = y + kGridY + kCellInsetY;
        if (w.WizardSelected[static_cast<size_t>(i)] > 0) {
          p.SetColor(222, 255, 212);
          p.DrawRect(cellX, cellY, kCellFaceW, kCellFaceH);
        }
        // The caption in the middle of the cell's face.
        const std::string& caption = Buttons().ButtonNames[static_cast<size_t>(i)];
        p.SetColor(5, 5, 5);
        p.DrawText(caption, cellX + (kCellFaceW - p.TextWidth(caption)) / 2,
                   cellY + (kCellFaceH - p.TextHeight(caption)) / 2);
      }
      break;
    }
    case 40: {
      // How much more the title and the description take.
      p.SetFont(res.LabelFont);
      p.SetColor(90, 90, 90);
      const gui::Rect title = gui::Shape(w.TitleField), description = gui::Shape(w.DescriptionArea);
      p.DrawText(LocalizeString("{{CharsLeft}} ") + std::to_string(TitleCharsLeft()), title.x + title.w + 10, title.y);
      p.DrawText(LocalizeString("{{CharsLeft}} ") + std::to_string(DescriptionCharsLeft()), description.x,
                 description.y + description.h + 3);
      break;
    }
    default: break;
  }
}

std::string LektionenAssistent::ReadyText(int kind, int number, int level) {
  const char* theme = kind == 2 ? "{{Chords}}" : kind == 3 ? "{{Melody}}" : "{{Intervalls}}";
  static constexpr std::array<const char*, 5> kLevels{"{{for absolute beginners}}", "{{for intermediate learner}}",
                                                      "{{for avarage musician}}", "{{for experienced musician}}",
                                                      "{{for experts}}"};
  std::string text = "{{Ready}}||{{WizardSavedAs}} " + std::to_string(number) + ":|" + theme;
  if (level >= 1 && level <= 5) text += std::string(", ") + kLevels[static_cast<size_t>(level - 1)];
  text += "||{{WizardListedUnder}}|";
  // The filters of the browser that list the lesson's level.
  static constexpr std::array<std::pair<int, const char*>, 4> kFilters{
      {{0, "{{All}}"}, {1, "{{Beginners}}"}, {3, "{{Moderates}}"}, {5, "{{Experts}}"}}};
  bool first = true;
  for (const auto& [filter, name] : kFilters) {
    if (!LektionenBrowser::Listed(level, filter)) continue;
    text += std::string(first ? "" : ", ") + "'" + name + "'";
    first = false;
  }
  return text;
}

int LektionenAssistent::TitleCharsLeft() {
  return kMaxLessonName - static_cast<int>(streams::Utf8ToUtf32(gui::Text(Wizard().TitleField)).size());
}

int LektionenAssistent::DescriptionCharsLeft() {
  return kMaxLessonDescription - static_cast<int>(streams::Utf8ToUtf32(gui::Text(Wizard().DescriptionArea)).size());
}

std::string LektionenAssistent::StepText(int step, int kind) {
  const StepInfo* s = FindStep(step);
  return s && kind >= 1 && kind <= 3 ? s->text[static_cast<size_t>(kind - 1)] : "";
}

int LektionenAssistent::DefaultLine(int step) {
  const StepInfo* s = FindStep(step);
  return s ? s->defaultLine : -1;
}

std::vector<int> LektionenAssistent::OptionLines(int step) {
  const StepInfo* s = FindStep(step);
  return s ? s->lines : std::vector<int>{};
}

int LektionenAssistent::BackOf(int step) {
  const StepInfo* s = FindStep(step);
  return s ? s->back : 0;
}

int LektionenAssistent::PickKey(int x, int y, int* centreX, int* centreY) {
  const int mx = x - kPictureX, my = y - kPictureY;
  for (const KeyRect& k : Keys()) {
    if (mx > k.x && mx < k.x + k.w && my > k.y && my < k.y + k.h) {
      if (centreX) *centreX = k.x + k.w / 2 + kPictureX;
      if (centreY) *centreY = k.y + k.h / 2 + kPictureY;
      return k.key;
    }
  }
  return -1;
}

int LektionenAssistent::PickAnswerCell(int x, int y, int kind) {
  const int dx = x - kGridX, dy = y - kGridY;
  // Truncating a negative offset would put a click above or left of the grid into its first row or column.
  if (dx < 0 || dy < 0) return kBesideGrid;
  const int row = dy / kCellH, column = dx / kCellW;
  if (row >= kGridRows || column >= kGridColumns) return kBesideGrid;
  const int cell = row + kGridRows * column;
  return cell < CellsOf(kind) ? cell : kBesideGrid;
}

}  // namespace zelvio

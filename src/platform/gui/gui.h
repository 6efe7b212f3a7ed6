// SPDX-License-Identifier: GPL-3.0-or-later
// The gadget facade: program code creates and drives windows and gadgets
// through these functions and receives their events as small records.
//
// The facade keeps every gadget's record (kind, parent, text template,
// items, selection, state, shape); a native backend mirrors the records into
// real widgets and reports user changes back. Without a backend (headless)
// the records are all there is, and tests read them and inject events.
#pragma once

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/draw/draw.h"

namespace zelvio::gui {

using Gadget = int;  // 0 = no gadget
inline constexpr Gadget kNone = 0;

enum class Kind {
  Window,
  Canvas,
  Menu,
  Button,
  Radio,
  Check,
  Label,
  Panel,
  GroupBox,
  ComboBox,
  ListBox,
  TextField,
  TextArea,
  Stepper,
  ProgressBar,
  Toolbar,
  HtmlView,
  Picture,  // shows an image (SetIcons), nothing else
};

enum class EventKind {
  None,
  TimerTick,
  CanvasPaint,
  WindowClose,
  AppTerminate,
  MenuCommand,
  GadgetAction,
  GadgetSelection,
  MouseDown,
  MouseUp,
  MouseMove,
  WindowSize,
  KeyDown,
  MouseLeave,
  FineTick,  // the fine timer between ticks, for note timing
};

// The keys of a KeyDown event (its data): letters as their capital, digits
// and the space bar as their ASCII codes, and these. Its x holds the
// modifier bits.
inline constexpr int kKeyBackspace = 8, kKeyTab = 9, kKeyReturn = 13, kKeyEscape = 27, kKeySpace = 32;
inline constexpr int kKeyF1 = 0x1001;  // F1 to F12 follow on
inline constexpr int kModShift = 1, kModControl = 2, kModAlt = 4;

struct Event {
  EventKind kind = EventKind::None;
  Gadget source = kNone;
  int data = 0;
  int x = 0;
  int y = 0;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
};

// Window style flags.
enum WindowStyle : unsigned {
  kTitleBar = 1,
  kResizable = 2,
  kMenuBar = 4,
  kStatusBar = 8,
  kClientCoords = 16,
  kHidden = 32,
  kTool = 64,
};

// Gadget style flags.
enum GadgetStyle : unsigned {
  kAlignRight = 1u << 8,      // label: text flush right
  kAlignCentre = 1u << 9,     // label: text centred
  kSunken = 1u << 10,         // label, panel: a sunken border
  kDefaultButton = 1u << 11,  // button: Return presses it
  kWhite = 1u << 12,          // toolbar, panel: white background
};

// Edges a gadget follows when its parent is resized.
struct Anchors {
  bool left = true, top = true, right = false, bottom = false;
};

struct Record {
  Kind kind = Kind::Panel;
  Gadget parent = kNone;
  std::string textTemplate;  // as given; shown localised
  std::string shownText;     // localised, as on screen
  Rect shape;
  int minW = 0, minH = 0;  // window: smallest client size the user may drag it to
  Anchors anchors;
  unsigned style = 0;
  int tag = 0;              // menu tag
  std::string accelerator;  // menu entry: its key ("Ctrl+O", "F1"), shown beside it
  bool enabled = true;
  bool visible = true;
  bool checked = false;            // check box, radio, menu check
  std::vector<std::string> items;  // list, combo, toolbar tips
  std::vector<std::string> itemTemplates;
  std::vector<int> itemData;
  int selected = -1;
  int value = 0, rangeMin = 0, rangeMax = 100;  // stepper, progress bar
  std::string htmlPath;                         // HTML view page: a file...
  std::string htmlText;                         // ...or a page given as text
  int htmlLoads = 0;                            // counts the pages given, so the same one loads afresh
  std::optional<draw::Rgba> background;         // the toolkit's colour unless set
  std::shared_ptr<draw::Framebuffer> frame;     // canvas
  std::shared_ptr<draw::Image> icons;           // toolbar strip
  std::vector<std::string> captions;            // toolbar: words below the icons, per item
  // Text field, text area: decides for each key typed whether it reaches the
  // text (key code, character); none lets every key through.
  std::function<bool(int, int)> keyFilter;
  // Text field, text area: the most characters the user may give it; 0 for
  // no limit.
  int maxChars = 0;
  bool alive = true;
};

// What a native toolkit provides. Every call mirrors a record change.
class Backend {
 public:
  virtual ~Backend() = default;
  virtual void Created(Gadget g, const Record& r) = 0;
  virtual void Changed(Gadget g, const Record& r) = 0;  // text, state, items, shape, visibility
  virtual void Destroyed(Gadget g) = 0;
  // Shows what changed in the canvas's frame (its damage, which it takes).
  virtual void Present(Gadget canvas, draw::Framebuffer& fb) = 0;
  virtual void RequestPaint(Gadget canvas) = 0;
  virtual void RefreshMenuBar(Gadget window) = 0;
  virtual void SetFocus(Gadget g) = 0;
  virtual Gadget Focused() = 0;
  virtual Rect Desktop() = 0;
  virtual Rect ClientShape(Gadget window) = 0;  // live size of a window's client area
  virtual void StartTimer(int hz) = 0;
  virtual void StartFineTimer(int intervalMs) = 0;  // 0 stops it
  // The tick timer's interval from now on (the next tick comes after it).
  virtual void SetTickInterval(int intervalMs) { StartTimer(1000 / std::max(1, intervalMs)); }
  virtual void Run() = 0;  // the event loop; returns only when quitting
  virtual bool OpenUrl(const std::string& url) = 0;
};

// Receives every event, in order, on the main thread.
using EventSink = std::function<void(const Event&)>;

// Installs the native backend (null: headless). Not owned.
void InstallBackend(Backend* backend);
Backend* CurrentBackend();
void SetEventSink(EventSink sink);
// Delivers an event to the sink (backends and tests call this).
void Dispatch(const Event& e);

// Clears every record (tests).
void Reset();

// Creation.
Gadget CreateWindow(const std::string& title, Rect shape, Gadget parent, unsigned style);
Gadget CreateCanvas(Rect shape, Gadget parent);
// A menu entry: parent is a window (top-level entry of its menu bar) or a
// menu. An empty text makes a separator.
Gadget CreateMenu(const std::string& text, int tag, Gadget parent);
Gadget CreateGadget(Kind kind, const std::string& text, Rect shape, Gadget parent, unsigned style = 0);

// The key that chooses a menu entry from anywhere in its window ("Ctrl+O",
// "F1"; empty for none), shown beside the entry.
void SetMenuAccelerator(Gadget menu, const std::string& accelerator);
// The mnemonic of each of a menu's entries: the byte index in its label of
// the letter or digit that, underlined, chooses it while the menu is open,
// or -1. Each entry takes the first of its letters that no entry before it
// took (letters regardless of case), so every language's labels get their
// own.
std::vector<int> MenuMnemonics(const std::vector<std::string>& labels);

// Access.
const Record* Find(Gadget g);
Record* FindMutable(Gadget g);
Gadget ParentOf(Gadget g);
std::vector<Gadget> Children(Gadget g);
// Gadget ids in creation order.
std::vector<Gadget> All();

// Text: given as a template, shown localised, re-localised by Relocalise();
// a text field's or area's text is the user's and is shown as given.
void SetText(Gadget g, const std::string& text);
std::string Text(Gadget g);  // what is shown (the user may have typed it)
void SetShape(Gadget g, Rect r);
Rect Shape(Gadget g);  // for windows, the live client area
// The smallest client area the window system lets the user give a window.
void SetMinClientSize(Gadget window, int w, int h);
void SetAnchors(Gadget g, Anchors a);
void SetEnabled(Gadget g, bool on);
bool Enabled(Gadget g);
void SetVisible(Gadget g, bool on);
bool Visible(Gadget g);
void SetChecked(Gadget g, bool on);
bool Checked(Gadget g);
void SetItems(Gadget g, const std::vector<std::string>& items, const std::vector<int>& data = {});
void AddItem(Gadget g, const std::string& item, int data = 0);
void ClearItems(Gadget g);
void Select(Gadget g, int index);
int Selected(Gadget g);
int ItemData(Gadget g, int index);
void SetValue(Gadget g, int value);
int Value(Gadget g);
void SetRange(Gadget g, int lo, int hi);
// Loads a page into an HTML view, again even when it is the page shown: its
// file may have been rewritten.
void SetHtmlPage(Gadget g, const std::string& path);
// Shows a page made by the program, without a file.
void SetHtmlText(Gadget g, const std::string& html);
void SetBackground(Gadget g, draw::Rgba colour);
// A key filter for a text field or area (see Record::keyFilter).
void SetKeyFilter(Gadget g, std::function<bool(int keyCode, int ch)> filter);
// Whether a key typed into the gadget reaches its text; backends ask before
// letting a key in.
bool KeyPasses(Gadget g, int keyCode, int ch);
// The most characters the user may type or paste into a text field or area
// (0: no limit). The program's own SetText is not limited.
void SetMaxChars(Gadget g, int chars);
// What a text gadget with a limit keeps when the user changed its text from
// before to after: what was typed or pasted goes in only as far as the
// limit leaves room, the rest of the text as it was; caret is the character
// position just after what went in.
struct FittedText {
  std::string text;
  int caret = 0;
};
FittedText FitTyped(const std::string& before, const std::string& after, int maxChars);
// A toolbar's icon strip (one square icon per item), or a picture's image.
void SetIcons(Gadget toolbar, std::shared_ptr<draw::Image> strip);
// Words written below a toolbar's icons, one per item ("" for none), in the
// toolkit's text colour: a colour in the icons could not suit every theme.
void SetCaptions(Gadget toolbar, const std::vector<std::string>& captions);

// Canvases.
draw::Framebuffer& FrameOf(Gadget canvas);  // sized to the canvas
void Flip(Gadget canvas);
void RequestPaint(Gadget canvas);

void RefreshMenuBar(Gadget window);
void Free(Gadget g);

// Focus: the gadget holding the keyboard focus, and its window.
void SetFocus(Gadget g);
Gadget Focused();
Gadget WindowOf(Gadget g);

Rect Desktop();
// Headless desktop size (tests).
void SetHeadlessDesktop(Rect r);

// Re-localises every gadget text given as a template (after a language change).
void Relocalise();
// The function that turns templates into shown text (the localisation engine).
void SetLocaliser(std::function<std::string(const std::string&)> localise);

void StartTimer(int hz);
// The tick timer's interval from now on, in ms; a change restarts it, so
// the next tick comes that long after the call.
void SetTickInterval(int intervalMs);
// The tick timer's interval (0 before StartTimer).
int TickInterval();
// A second timer that posts FineTick events every intervalMs; 0 stops it.
void StartFineTimer(int intervalMs);
bool FineTimerRunning();
void Run();
bool OpenUrl(const std::string& url);

}  // namespace zelvio::gui

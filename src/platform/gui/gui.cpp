// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/gui.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "platform/system/system.h"

namespace zelvio::gui {
namespace {

// One State exists per context and every function here reaches it through S(). Records sit in a
// std::map keyed by id, and next only grows until Reset, so iterating the map yields gadgets in
// creation order. Because next starts at 1, kNone (0) is never handed out.
struct State {
  std::map<Gadget, Record> records;
  Gadget next = 1;
  Backend* backend = nullptr;
  EventSink sink;
  std::function<std::string(const std::string&)> localise;
  int fineTimerMs = 0;  // 0 while the fine timer is stopped
  int tickMs = 0;       // the tick timer's interval; 0 before it starts
  Gadget focus = kNone;
  // The desktop reported while headless; Reset puts this default back.
  Rect desktop{0, 0, 1920, 1080};
};

State& S() { return sys::Context().Get<State>(); }

// Without a localiser the template is shown exactly as given.
std::string Localised(const std::string& text) {
  auto& loc = S().localise;
  return loc ? loc(text) : text;
}

// A text field or area holds what the user typed (or the program put there
// for the user to edit): shown as it is, never taken for a template.
bool HoldsUserText(const Record& r) { return r.kind == Kind::TextField || r.kind == Kind::TextArea; }

// Pushes the record's current state to the backend. Setters call it after changing the record, so
// the backend sees the final state. It does nothing while headless or for an unknown gadget.
void Mirror(Gadget g) {
  auto& s = S();
  auto it = s.records.find(g);
  if (s.backend && it != s.records.end()) s.backend->Changed(g, it->second);
}

// Ids are never reused after Free, only after Reset. At creation the template passes through the
// localiser whatever the kind.
Gadget Add(Record r) {
  auto& s = S();
  const Gadget g = s.next++;
  r.shownText = Localised(r.textTemplate);
  // A canvas's frame is made on its first use (FrameOf): a hidden window
  // that is never opened keeps no pixels.
  auto& stored = s.records[g] = std::move(r);
  // The record is stored before Created runs, so the backend can already Find it and walk its
  // parents (the wx backend does this for menus).
  if (s.backend) s.backend->Created(g, stored);
  return g;
}

}  // namespace

// The new backend runs no timers yet. Zeroing both intervals keeps StartFineTimer and
// SetTickInterval from skipping a first call whose interval matches the old value.
void InstallBackend(Backend* backend) {
  S().backend = backend;
  S().fineTimerMs = 0;
  S().tickMs = 0;
}
Backend* CurrentBackend() { return S().backend; }
void SetEventSink(EventSink sink) { S().sink = std::move(sink); }

void Dispatch(const Event& e) {
  auto& sink = S().sink;
  if (sink) sink(e);
}

// Only the records, ids, focus and headless desktop are reset. The backend, sink, localiser and
// timers stay as they are, and no Destroyed calls are made.
void Reset() {
  auto& s = S();
  s.records.clear();
  s.next = 1;
  s.focus = kNone;
  s.desktop = Rect{0, 0, 1920, 1080};
}

Gadget CreateWindow(const std::string& title, Rect shape, Gadget parent, unsigned style) {
  Record r;
  r.kind = Kind::Window;
  r.textTemplate = title;
  r.shape = shape;
  r.parent = parent;
  r.style = style;
  r.visible = !(style & kHidden);
  return Add(std::move(r));
}

Gadget CreateCanvas(Rect shape, Gadget parent) {
  Record r;
  r.kind = Kind::Canvas;
  r.shape = shape;
  r.parent = parent;
  return Add(std::move(r));
}

Gadget CreateMenu(const std::string& text, int tag, Gadget parent) {
  Record r;
  r.kind = Kind::Menu;
  r.textTemplate = text;
  r.tag = tag;
  r.parent = parent;
  return Add(std::move(r));
}

void SetMenuAccelerator(Gadget menu, const std::string& accelerator) {
  if (Record* r = FindMutable(menu)) {
    r->accelerator = accelerator;
    Mirror(menu);
  }
}

// Example: {"File", "Edit", "Format"} gives {0, 0, 1}, because "Format" finds f already taken and
// falls to 'o'. An empty label, or one whose letters are all taken, gives -1 and takes nothing.
std::vector<int> MenuMnemonics(const std::vector<std::string>& labels) {
  std::vector<int> result;
  std::string taken;
  for (const std::string& label : labels) {
    int chosen = -1;
    for (size_t i = 0; i < label.size() && chosen < 0; ++i) {
      const unsigned char c = static_cast<unsigned char>(label[i]);
      // Only ASCII letters and digits: a byte of a longer character is never one.
      if (c >= 0x80 || !std::isalnum(c)) continue;
      // Comparing lower-case bytes makes 'F' and 'f' count as one letter.
      const char lower = static_cast<char>(std::tolower(c));
      if (taken.find(lower) != std::string::npos) continue;
      taken += lower;
      chosen = static_cast<int>(i);
    }
    result.push_back(chosen);
  }
  return result;
}

Gadget CreateGadget(Kind kind, const std::string& text, Rect shape, Gadget parent, unsigned style) {
  Record r;
  r.kind = kind;
  r.textTemplate = text;
  r.shape = shape;
  r.parent = parent;
  r.style = style;
  if (kind == Kind::ProgressBar || kind == Kind::Stepper) r.rangeMax = 100;
  return Add(std::move(r));
}

const Record* Find(Gadget g) {
  auto& recs = S().records;
  auto it = recs.find(g);
  return it == recs.end() ? nullptr : &it->second;
}

Record* FindMutable(Gadget g) {
  auto& recs = S().records;
  auto it = recs.find(g);
  return it == recs.end() ? nullptr : &it->second;
}

Gadget ParentOf(Gadget g) {
  const Record* r = Find(g);
  return r ? r->parent : kNone;
}

// A linear scan over every record, so children come back in ascending id order.
std::vector<Gadget> Children(Gadget g) {
  std::vector<Gadget> out;
  for (auto& [id, r] : S().records)
    if (r.parent == g) out.push_back(id);
  return out;
}

std::vector<Gadget> All() {
  std::vector<Gadget> out;
  for (auto& [id, r] : S().records) out.push_back(id);
  return out;
}

void SetText(Gadget g, const std::string& text) {
  Record* r = FindMutable(g);
  if (!r) return;
  r->textTemplate = text;
  // A text field or area keeps the text verbatim; other kinds show its localised form.
  r->shownText = HoldsUserText(*r) ? text : Localised(text);
  Mirror(g);
}

std::string Text(Gadget g) {
  const Record* r = Find(g);
  return r ? r->shownText : std::string();
}

void SetShape(Gadget g, Rect shape) {
  Record* r = FindMutable(g);
  if (!r) return;
  r->shape = shape;
  // Only a canvas whose frame already exists is resized, and only when the size differs. Sizes are
  // clamped to at least 1, as in FrameOf, so a width of 0 gives a 1-pixel frame.
  if (r->kind == Kind::Canvas && r->frame &&
      (r->frame->Width() != std::max(1, shape.w) || r->frame->Height() != std::max(1, shape.h)))
    r->frame->Resize(std::max(1, shape.w), std::max(1, shape.h));
  Mirror(g);
}

void SetMinClientSize(Gadget window, int w, int h) {
  Record* r = FindMutable(window);
  // An unchanged minimum sends nothing to the backend.
  if (!r || (r->minW == w && r->minH == h)) return;
  r->minW = w;
  r->minH = h;
  Mirror(window);
}

Rect Shape(Gadget g) {
  const Record* r = Find(g);
  if (!r) return {};
  // The user can resize a window without its record changing, so the backend's live client area is
  // asked instead.
  if (r->kind == Kind::Window && S().backend) return S().backend->ClientShape(g);
  return r->shape;
}

void SetAnchors(Gadget g, Anchors a) {
  if (Record* r = FindMutable(g)) {
    r->anchors = a;
    Mirror(g);
  }
}

void SetEnabled(Gadget g, bool on) {
  if (Record* r = FindMutable(g)) {
    r->enabled = on;
    Mirror(g);
  }
}

bool Enabled(Gadget g) {
  const Record* r = Find(g);
  return r && r->enabled;
}

void SetVisible(Gadget g, bool on) {
  if (Record* r = FindMutable(g)) {
    r->visible = on;
    Mirror(g);
  }
}

bool Visible(Gadget g) {
  const Record* r = Find(g);
  return r && r->visible;
}

void SetChecked(Gadget g, bool on) {
  Record* r = FindMutable(g);
  if (!r) return;
  r->checked = on;
  // Radio buttons of one parent exclude each other.
  if (on && r->kind == Kind::Radio) {
    for (auto& [id, other] : S().records)
      if (id != g && other.kind == Kind::Radio && other.parent == r->parent && other.checked) {
        other.checked = false;
        Mirror(id);
      }
  }
  Mirror(g);
}

bool Checked(Gadget g) {
  const Record* r = Find(g);
  return r && r->checked;
}

void SetItems(Gadget g, const std::vector<std::string>& items, const std::vector<int>& data) {
  Record* r = FindMutable(g);
  if (!r) return;
  r->itemTemplates = items;
  r->items.clear();
  for (auto& t : items) r->items.push_back(Localised(t));
  // Data is padded with 0 or cut to the item count, so {7} for three items becomes {7, 0, 0}. The
  // selection is dropped.
  r->itemData = data;
  r->itemData.resize(items.size(), 0);
  r->selected = -1;
  Mirror(g);
}

void AddItem(Gadget g, const std::string& item, int data) {
  Record* r = FindMutable(g);
  if (!r) return;
  // The selection is kept; templates, shown items and data grow together.
  r->itemTemplates.push_back(item);
  r->items.push_back(Localised(item));
  r->itemData.push_back(data);
  Mirror(g);
}

void ClearItems(Gadget g) { SetItems(g, {}, {}); }

void Select(Gadget g, int index) {
  Record* r = FindMutable(g);
  if (!r) return;
  // Any index out of range, not only -1, clears the selection.
  r->selected = (index >= 0 && index < static_cast<int>(r->items.size())) ? index : -1;
  Mirror(g);
}

int Selected(Gadget g) {
  const Record* r = Find(g);
  return r ? r->selected : -1;
}

int ItemData(Gadget g, int index) {
  const Record* r = Find(g);
  if (!r || index < 0 || index >= static_cast<int>(r->itemData.size())) return 0;
  return r->itemData[static_cast<size_t>(index)];
}

void SetValue(Gadget g, int value) {
  Record* r = FindMutable(g);
  if (!r) return;
  // Using max(rangeMin, rangeMax) as the upper bound keeps std::clamp's lo <= hi precondition.
  // With a range of 0..100, 150 becomes 100 and -5 becomes 0.
  r->value = std::clamp(value, r->rangeMin, std::max(r->rangeMin, r->rangeMax));
  Mirror(g);
}

int Value(Gadget g) {
  const Record* r = Find(g);
  return r ? r->value : 0;
}

void SetRange(Gadget g, int lo, int hi) {
  Record* r = FindMutable(g);
  if (!r) return;
  r->rangeMin = lo;
  // A hi below lo collapses the range: SetRange(10, 5) gives 10..10 and moves the value to 10.
  r->rangeMax = std::max(lo, hi);
  r->value = std::clamp(r->value, r->rangeMin, r->rangeMax);
  Mirror(g);
}

void SetHtmlPage(Gadget g, const std::string& path) {
  if (Record* r = FindMutable(g)) {
    r->htmlPath = path;
    r->htmlText.clear();
    // Counting each load lets the backend reload even when the path is unchanged.
    ++r->htmlLoads;
    Mirror(g);
  }
}

void SetHtmlText(Gadget g, const std::string& html) {
  if (Record* r = FindMutable(g)) {
    r->htmlPath.clear();
    r->htmlText = html;
    ++r->htmlLoads;
    Mirror(g);
  }
}

void SetBackground(Gadget g, draw::Rgba colour) {
  if (Record* r = FindMutable(g)) {
    r->background = colour;
    Mirror(g);
  }
}

void SetKeyFilter(Gadget g, std::function<bool(int keyCode, int ch)> filter) {
  // Not mirrored: backends consult the filter through KeyPasses on every key.
  if (Record* r = FindMutable(g)) r->keyFilter = std::move(filter);
}

bool KeyPasses(Gadget g, int keyCode, int ch) {
  const Record* r = Find(g);
  // An unknown gadget, or one without a filter, lets every key through.
  return !r || !r->keyFilter || r->keyFilter(keyCode, ch);
}

void SetMaxChars(Gadget g, int chars) {
  // A negative limit becomes 0, which means no limit.
  if (Record* r = FindMutable(g)) r->maxChars = std::max(chars, 0);
}

FittedText FitTyped(const std::string& before, const std::string& after, int maxChars) {
  // Worked through for before "abcd", after "abXYZcd" and a limit of 5: head 2, tail 2, inserted
  // 3, room 1. The result is "abXcd" with the caret at 3. Comparison is by code point, so a limit
  // counts characters, not bytes.
  const std::u32string b = streams::Utf8ToUtf32(before), a = streams::Utf8ToUtf32(after);
  // The change lies between what after shares with before at its start and
  // at its end.
  size_t head = 0;
  while (head < a.size() && head < b.size() && a[head] == b[head]) ++head;
  // Each tail step stays below size - head in both strings, so the shared start and end never
  // overlap. For "aa" becoming "aaa" this gives head 2, tail 0, inserted 1.
  size_t tail = 0;
  while (tail < a.size() - head && tail < b.size() - head && a[a.size() - 1 - tail] == b[b.size() - 1 - tail]) ++tail;
  const size_t inserted = a.size() - head - tail;
  const size_t limit = static_cast<size_t>(std::max(maxChars, 0));
  // With no limit, or when the new text fits, the text is kept as typed and the caret lands just
  // after the inserted run.
  if (maxChars <= 0 || a.size() <= limit) return {after, static_cast<int>(head + inserted)};
  // When the unchanged parts alone exceed the limit, room is 0: nothing typed is kept, and the
  // text keeps its old length.
  const size_t room = limit > head + tail ? limit - head - tail : 0;
  const size_t taken = std::min(room, inserted);
  const std::u32string fitted = a.substr(0, head + taken) + a.substr(a.size() - tail);
  return {streams::Utf32ToUtf8(fitted), static_cast<int>(head + taken)};
}

void SetIcons(Gadget toolbar, std::shared_ptr<draw::Image> strip) {
  if (Record* r = FindMutable(toolbar)) {
    r->icons = std::move(strip);
    Mirror(toolbar);
  }
}

void SetCaptions(Gadget toolbar, const std::vector<std::string>& captions) {
  if (Record* r = FindMutable(toolbar)) {
    r->captions = captions;
    Mirror(toolbar);
  }
}

draw::Framebuffer& FrameOf(Gadget canvas) {
  // An unknown gadget or a non-canvas gets this shared 1x1 frame, so callers always have somewhere
  // to draw.
  static draw::Framebuffer none(1, 1);
  Record* r = FindMutable(canvas);
  if (!r || r->kind != Kind::Canvas) return none;
  // Made on first use at the canvas's shape, each side clamped to at least 1.
  if (!r->frame) r->frame = std::make_shared<draw::Framebuffer>(std::max(1, r->shape.w), std::max(1, r->shape.h));
  return *r->frame;
}

void Flip(Gadget canvas) {
  const Record* r = Find(canvas);
  // Nothing happens until FrameOf has made the frame.
  if (!r || !r->frame) return;
  if (S().backend)
    S().backend->Present(canvas, *r->frame);
  else
    r->frame->TakeDamage();  // headless: shown as soon as drawn
}

void RequestPaint(Gadget canvas) {
  if (S().backend && Find(canvas)) S().backend->RequestPaint(canvas);
}

void RefreshMenuBar(Gadget window) {
  if (S().backend && Find(window)) S().backend->RefreshMenuBar(window);
}

void Free(Gadget g) {
  auto& s = S();
  // Children are freed first, so the backend destroys the innermost gadgets before their parents.
  // Destroyed is only called when a record was actually erased.
  for (Gadget c : Children(g)) Free(c);
  if (s.records.erase(g) && s.backend) s.backend->Destroyed(g);
  if (s.focus == g) s.focus = kNone;
}

void SetFocus(Gadget g) {
  S().focus = g;
  if (S().backend) S().backend->SetFocus(g);
}

// With a backend, the live focus is reported; headless, it is the last gadget given to SetFocus.
Gadget Focused() { return S().backend ? S().backend->Focused() : S().focus; }

Gadget WindowOf(Gadget g) {
  // Walk up until a window is reached; guard against a cycle of parents.
  for (int guard = 0; g != kNone && guard < 1000; ++guard) {
    const Record* r = Find(g);
    if (!r) return kNone;
    if (r->kind == Kind::Window) return g;
    g = r->parent;
  }
  return kNone;
}

Rect Desktop() { return S().backend ? S().backend->Desktop() : S().desktop; }
void SetHeadlessDesktop(Rect r) { S().desktop = r; }

void Relocalise() {
  for (auto& [id, r] : S().records) {
    // User-held text stays as typed; every other text and every item is rebuilt from its template.
    // Each record is mirrored.
    if (!HoldsUserText(r)) r.shownText = Localised(r.textTemplate);
    for (size_t i = 0; i < r.itemTemplates.size() && i < r.items.size(); ++i)
      r.items[i] = Localised(r.itemTemplates[i]);
    Mirror(id);
  }
}

void SetLocaliser(std::function<std::string(const std::string&)> localise) { S().localise = std::move(localise); }

void StartTimer(int hz) {
  // An hz of 0 or below counts as 1, giving 1000 ms. Integer division turns 60 Hz into 16 ms.
  S().tickMs = 1000 / std::max(1, hz);
  if (S().backend) S().backend->StartTimer(hz);
}

void SetTickInterval(int intervalMs) {
  intervalMs = std::max(1, intervalMs);
  // An unchanged interval does not restart the timer. Intervals below 1 ms are raised to 1.
  if (S().tickMs == intervalMs) return;
  S().tickMs = intervalMs;
  if (S().backend) S().backend->SetTickInterval(intervalMs);
}

int TickInterval() { return S().tickMs; }

void StartFineTimer(int intervalMs) {
  intervalMs = std::max(0, intervalMs);
  // While headless nothing starts and fineTimerMs stays 0, so FineTimerRunning reports false. A
  // negative interval becomes 0, which stops the timer.
  if (!S().backend || S().fineTimerMs == intervalMs) return;
  S().fineTimerMs = intervalMs;
  S().backend->StartFineTimer(intervalMs);
}

bool FineTimerRunning() { return S().fineTimerMs > 0; }

void Run() {
  if (S().backend) S().backend->Run();
}

bool OpenUrl(const std::string& url) {
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
  return S().backend ? S().backend->OpenUrl(url) : sys::OpenUrl(url);
}

}  // namespace zelvio::gui

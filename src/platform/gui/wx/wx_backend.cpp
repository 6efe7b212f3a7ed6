// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/gui/wx/wx_backend.h"
#include "platform/gui/wx/wx_frame.h"

#include <wx/display.h>
#include <wx/gauge.h>
#include <wx/graphics.h>
#include <wx/html/htmlwin.h>
#include <wx/iconbndl.h>
#include <wx/imagpng.h>
#include <wx/mstream.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/utils.h>
#include <wx/wx.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/draw/contrast.h"
#include "platform/system/system.h"

namespace zelvio::gui::wxb {

class App : public wxApp {
 public:
  bool OnInit() override { return true; }
  // The program's windows end the process themselves; never quit on the last frame.
  int OnExit() override { return 0; }
};

namespace {

class WxBackend;
WxBackend* g_backend = nullptr;

// The drawing surface: shows the last presented frame and reports the mouse.
class CanvasPanel : public wxPanel {
 public:
  CanvasPanel(wxWindow* parent, Gadget id, const wxRect& r)
      : wxPanel(parent, wxID_ANY, r.GetPosition(), r.GetSize(), wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS), id_(id) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CanvasPanel::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { Mouse(EventKind::MouseDown, 1, e); });
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent& e) { Mouse(EventKind::MouseDown, 2, e); });
    Bind(wxEVT_MIDDLE_DOWN, [this](wxMouseEvent& e) { Mouse(EventKind::MouseDown, 3, e); });
    // GTK reports the second press of a quick pair only as a double click:
    // for the program it is a press like any other.
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) { Mouse(EventKind::MouseDown, 1, e); });
    Bind(wxEVT_RIGHT_DCLICK, [this](wxMouseEvent& e) { Mouse(EventKind::MouseDown, 2, e); });
    Bind(wxEVT_MIDDLE_DCLICK, [this](wxMouseEvent& e) { Mouse(EventKind::MouseDown, 3, e); });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) { Mouse(EventKind::MouseUp, 1, e); });
    Bind(wxEVT_RIGHT_UP, [this](wxMouseEvent& e) { Mouse(EventKind::MouseUp, 2, e); });
    Bind(wxEVT_MIDDLE_UP, [this](wxMouseEvent& e) { Mouse(EventKind::MouseUp, 3, e); });
    Bind(wxEVT_MOTION, [this](wxMouseEvent& e) { Mouse(EventKind::MouseMove, 0, e); });
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& e) { Mouse(EventKind::MouseLeave, 0, e); });
  }

  void Show(draw::Framebuffer& fb) {
    const std::vector<draw::PixelRect> changed = frame_.Update(fb);
    if (changed.empty()) return;
    presented_ = true;
    for (const draw::PixelRect& r : changed) RefreshRect(wxRect(r.x, r.y, r.w, r.h), false);
    Update();
  }

 private:
  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    // The toolkit's own cairo context, clipped to what needs painting.
    if (wxGraphicsContext* gc = dc.GetGraphicsContext()) frame_.PaintOn(static_cast<cairo_t*>(gc->GetNativeContext()));
    // An expose the program did not cause asks it for a fresh frame.
    if (!presented_) CallAfter([id = id_] { Dispatch(Event{EventKind::CanvasPaint, id, 0, 0, 0}); });
    presented_ = false;
  }

  void Mouse(EventKind kind, int button, wxMouseEvent& e) {
    if (kind == EventKind::MouseDown) {
      SetFocus();
      if (!HasCapture()) CaptureMouse();
      // A tap on a touchpad or screen may press where no motion was
      // reported: the press is meant at its own position.
      if (e.GetPosition() != lastMotion_) Dispatch(Event{EventKind::MouseMove, id_, 0, e.GetX(), e.GetY()});
    }
    if (kind == EventKind::MouseMove || kind == EventKind::MouseDown) lastMotion_ = e.GetPosition();
    if (kind == EventKind::MouseUp && HasCapture() && !wxGetMouseState().ButtonIsDown(wxMOUSE_BTN_ANY)) ReleaseMouse();
    Dispatch(Event{kind, id_, button, e.GetX(), e.GetY()});
    e.Skip();
  }

  Gadget id_;
  FrameSurface frame_;
  bool presented_ = false;
  wxPoint lastMotion_{-1, -1};
};

draw::Rgba ToRgba(const wxColour& c) { return draw::Rgba{c.Red(), c.Green(), c.Blue(), 255}; }
wxColour ToColour(draw::Rgba c) { return wxColour(c.r, c.g, c.b); }

// The toolkit's text colour if it is readable on the background, else black
// or white: text drawn by the program on a surface follows the theme.
wxColour TextColourOn(const wxColour& background, wxSystemColour text) {
  return ToColour(draw::ReadableOn(ToRgba(background), {ToRgba(wxSystemSettings::GetColour(text))}));
}

// A stepper of the program's size: two arrows side by side, each a half of
// the gadget (a GTK spin button needs far more room than 32 pixels). The
// value itself is shown by the program in a label beside it.
class StepperPanel : public wxPanel {
 public:
  StepperPanel(wxWindow* parent, Gadget id, const wxRect& r)
      : wxPanel(parent, wxID_ANY, r.GetPosition(), r.GetSize(), wxBORDER_SIMPLE | wxWANTS_CHARS), id_(id) {
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &StepperPanel::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent& e) { Step(e.GetX() < GetClientSize().x / 2 ? -1 : 1); });
    Bind(wxEVT_LEFT_DCLICK, [this](wxMouseEvent& e) { Step(e.GetX() < GetClientSize().x / 2 ? -1 : 1); });
    Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) {
      if (e.GetKeyCode() == WXK_LEFT || e.GetKeyCode() == WXK_DOWN)
        Step(-1);
      else if (e.GetKeyCode() == WXK_RIGHT || e.GetKeyCode() == WXK_UP)
        Step(1);
      else
        e.Skip();
    });
  }

 private:
  void Step(int by) {
    SetFocus();
    Record* r = FindMutable(id_);
    if (!r || !r->enabled) return;
    const int next = std::clamp(r->value + by, r->rangeMin, r->rangeMax);
    if (next == r->value) return;
    r->value = next;
    Dispatch(Event{EventKind::GadgetAction, id_, next, 0, 0});
  }

  void OnPaint(wxPaintEvent&) {
    wxPaintDC dc(this);
    const wxSize size = GetClientSize();
    const wxColour face = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBackground(wxBrush(face));
    dc.Clear();
    dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNSHADOW)));
    dc.DrawLine(size.x / 2, 2, size.x / 2, size.y - 2);
    // The arrows in the theme's colours, dark on light and light on dark.
    dc.SetBrush(wxBrush(IsEnabled() ? TextColourOn(face, wxSYS_COLOUR_BTNTEXT)
                                    : wxSystemSettings::GetColour(wxSYS_COLOUR_GRAYTEXT)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    const int mid = size.y / 2, half = size.x / 2;
    const wxPoint left[] = {{half - 4, mid - 5}, {half - 4, mid + 5}, {3, mid}};
    const wxPoint right[] = {{half + 4, mid - 5}, {half + 4, mid + 5}, {size.x - 3, mid}};
    dc.DrawPolygon(3, left);
    dc.DrawPolygon(3, right);
  }

  Gadget id_;
};

wxString W(const std::string& s) { return wxString::FromUTF8(s.c_str()); }
std::string U(const wxString& s) { return std::string(s.utf8_str()); }

bool IsWebAddress(const wxString& href) {
  const wxString lower = href.Lower();
  return lower.StartsWith("http://") || lower.StartsWith("https://");
}

// An HTML view: pages of the program, whose links to the web open in the
// desktop's browser, as a student expects, while links within the pages
// stay in the view.
class HtmlView : public wxHtmlWindow {
 public:
  HtmlView(wxWindow* parent, const wxRect& r) : wxHtmlWindow(parent, wxID_ANY, r.GetPosition(), r.GetSize()) {
    // The page drawn after a load is a moment the window tests wait for.
    Bind(wxEVT_PAINT, [this](wxPaintEvent& e) {
      e.Skip();
      if (drawnName_.empty()) return;
      CallAfter([name = std::exchange(drawnName_, std::string())] { sys::Trace("ready: page " + name); });
    });
  }

  void ShowPage(const Record& r) {
    // A page or image that cannot be read is the program's to tell, not a
    // dialog's.
    wxLogNull quiet;
    if (!r.htmlPath.empty()) {
      const wxFileName file(W(r.htmlPath));
      LoadFile(file);
      drawnName_ = U(file.GetFullName());
    } else {
      SetPage(W(r.htmlText));
      drawnName_ = "text";
    }
    Refresh();
  }

  void OnLinkClicked(const wxHtmlLinkInfo& link) override {
    wxLogNull quiet;
    if (IsWebAddress(link.GetHref()))
      wxLaunchDefaultBrowser(link.GetHref());
    else
      wxHtmlWindow::OnLinkClicked(link);
  }

 private:
  std::string drawnName_;  // of the page loaded and not yet drawn
};

class Frame : public wxFrame {
 public:
  Frame(wxWindow* parent, Gadget id, const wxString& title, const wxRect& r, long style)
      : wxFrame(parent, wxID_ANY, title, r.GetPosition(), wxDefaultSize, style), id_(id) {
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& e) {
      if (e.CanVeto()) e.Veto();
      Dispatch(Event{EventKind::WindowClose, id_, 0, 0, 0});
    });
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
      Dispatch(Event{EventKind::WindowSize, id_, 0, e.GetSize().x, e.GetSize().y});
      e.Skip();
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) { OnMenu(e.GetId()); });
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) { OnKey(e); });
    Bind(wxEVT_END_SESSION, [this](wxCloseEvent&) { Dispatch(Event{EventKind::AppTerminate, id_, 0, 0, 0}); });
  }
  void OnMenu(int wxId);
  Gadget Id() const { return id_; }

 private:
  // Keys reach the program whichever of the window's gadgets has the focus.
  // The window with the menu bar takes its plain keys; another window only
  // Escape. Keys with Ctrl or Alt and the function keys go on to the menus.
  void OnKey(wxKeyEvent& e) {
    // The hook of a window sees the keys of the windows it owns too: those
    // are theirs (a text typed into the wizard, Return on a dialog's button).
    // (dynamic_cast, not wxDynamicCast: that macro first casts statically to
    // the class asked for, an invalid downcast for any other object.)
    auto* origin = dynamic_cast<wxWindow*>(e.GetEventObject());
    if (origin && wxGetTopLevelParent(origin) != this) {
      e.Skip();
      return;
    }
    const int key = ProgramKey(e.GetKeyCode());
    const int mods = e.GetModifiers();
    // Escape is never a menu's: it closes or stops whatever a modifier says.
    const bool menuKey = ((mods & (wxMOD_CONTROL | wxMOD_ALT | wxMOD_META)) != 0 && key != kKeyEscape) || key >= kKeyF1;
    const bool takes = GetMenuBar() ? key != 0 : key == kKeyEscape;
    if (menuKey || !takes) {
      e.Skip();
      return;
    }
    Dispatch(Event{EventKind::KeyDown, id_, key, (mods & wxMOD_SHIFT) ? kModShift : 0, 0});
  }

  static int ProgramKey(int code) {
    if (code >= 'A' && code <= 'Z') return code;
    if (code >= '0' && code <= '9') return code;
    if (code >= WXK_NUMPAD0 && code <= WXK_NUMPAD9) return '0' + (code - WXK_NUMPAD0);
    if (code >= WXK_F1 && code <= WXK_F12) return kKeyF1 + (code - WXK_F1);
    switch (code) {
      case WXK_RETURN:
      case WXK_NUMPAD_ENTER: return kKeyReturn;
      case WXK_SPACE:
      case WXK_NUMPAD_SPACE: return kKeySpace;
      case WXK_ESCAPE: return kKeyEscape;
      default: return 0;
    }
  }

 public:
 private:
  Gadget id_;
};

class WxBackend : public Backend {
 public:
  // The icons every window gets from now on.
  void SetIcons(const wxIconBundle& icons) { icons_ = icons; }

  void Created(Gadget g, const Record& r) override {
    wxWindow* parent = WindowFor(r.parent);
    const wxRect rect(r.shape.x, r.shape.y, r.shape.w, r.shape.h);
    switch (r.kind) {
      case Kind::Window: {
        long style = wxSYSTEM_MENU | wxCLOSE_BOX | wxCAPTION | wxCLIP_CHILDREN;
        if (r.style & kResizable) style |= wxRESIZE_BORDER | wxMAXIMIZE_BOX | wxMINIMIZE_BOX;
        if (r.style & kTool) style |= wxFRAME_TOOL_WINDOW;
        auto* f = new Frame(parent, g, W(r.shownText), rect, style);
        f->SetClientSize(r.shape.w, r.shape.h);
        if (r.style & kStatusBar) f->CreateStatusBar();
        if (r.style & kMenuBar) f->SetMenuBar(new wxMenuBar);
        if (!icons_.IsEmpty()) f->SetIcons(icons_);
        Register(g, f);
        if (r.visible) f->Show();
        break;
      }
      case Kind::Canvas: Register(g, new CanvasPanel(ContentParent(parent), g, rect)); break;
      case Kind::Menu: menuDirty_[TopWindow(g)] = true; break;
      case Kind::Button: {
        auto* b = new wxButton(ContentParent(parent), wxID_ANY, W(r.shownText), rect.GetPosition(), rect.GetSize());
        if (r.style & kDefaultButton) b->SetDefault();
        Register(g, Bound(b, g));
        break;
      }
      case Kind::Radio:
        Register(g, Bound(new wxRadioButton(ContentParent(parent), wxID_ANY, W(r.shownText), rect.GetPosition(),
                                            rect.GetSize()),
                          g));
        break;
      case Kind::Check:
        Register(g, Bound(new wxCheckBox(ContentParent(parent), wxID_ANY, W(r.shownText), rect.GetPosition(),
                                         rect.GetSize()),
                          g));
        break;
      case Kind::Label: {
        long style = wxST_NO_AUTORESIZE;
        if (r.style & kAlignRight) style |= wxALIGN_RIGHT;
        if (r.style & kAlignCentre) style |= wxALIGN_CENTRE_HORIZONTAL;
        if (r.style & kSunken) style |= wxBORDER_SUNKEN;
        Register(g, new wxStaticText(ContentParent(parent), wxID_ANY, W(r.shownText), rect.GetPosition(),
                                     rect.GetSize(), style));
        break;
      }
      case Kind::Panel: {
        auto* p = new wxPanel(ContentParent(parent), wxID_ANY, rect.GetPosition(), rect.GetSize(),
                              (r.style & kSunken) ? wxBORDER_SUNKEN : wxTAB_TRAVERSAL);
        if (r.style & kWhite) p->SetBackgroundColour(*wxWHITE);
        Register(g, p);
        break;
      }
      case Kind::Picture:
        Register(g,
                 new wxStaticBitmap(ContentParent(parent), wxID_ANY, wxNullBitmap, rect.GetPosition(), rect.GetSize()));
        break;
      case Kind::GroupBox:
        Register(g,
                 new wxStaticBox(ContentParent(parent), wxID_ANY, W(r.shownText), rect.GetPosition(), rect.GetSize()));
        break;
      case Kind::ComboBox:
        Register(g, Bound(new wxChoice(ContentParent(parent), wxID_ANY, rect.GetPosition(), rect.GetSize()), g));
        break;
      case Kind::ListBox:
        Register(g, Bound(new wxListBox(ContentParent(parent), wxID_ANY, rect.GetPosition(), rect.GetSize()), g));
        break;
      case Kind::TextField:
        Register(g, Bound(new wxTextCtrl(ContentParent(parent), wxID_ANY, W(r.shownText), rect.GetPosition(),
                                         rect.GetSize()),
                          g));
        break;
      case Kind::TextArea:
        Register(g, Bound(new wxTextCtrl(ContentParent(parent), wxID_ANY, W(r.shownText), rect.GetPosition(),
                                         rect.GetSize(), wxTE_MULTILINE),
                          g));
        break;
      case Kind::Stepper: Register(g, new StepperPanel(ContentParent(parent), g, rect)); break;
      case Kind::ProgressBar:
        Register(g, new wxGauge(ContentParent(parent), wxID_ANY, 100, rect.GetPosition(), rect.GetSize()));
        break;
      case Kind::Toolbar: {
        // A window's toolbar sits above its client area, as its menu bar would.
        auto* frame = dynamic_cast<wxFrame*>(parent);
        wxToolBar* t = frame ? frame->CreateToolBar(wxTB_HORIZONTAL | wxTB_FLAT)
                             : new wxToolBar(ContentParent(parent), wxID_ANY, rect.GetPosition(), rect.GetSize(),
                                             wxTB_HORIZONTAL | wxTB_FLAT);
        if (r.style & kWhite) t->SetBackgroundColour(*wxWHITE);
        Register(g, Bound(t, g));
        break;
      }
      case Kind::HtmlView: Register(g, new HtmlView(ContentParent(parent), rect)); break;
    }
    if (r.kind != Kind::Window && r.kind != Kind::Menu) Apply(g, r);
    if (wxWindow* w = WindowFor(g)) FollowSurface(w);
  }

  void Changed(Gadget g, const Record& r) override {
    if (r.kind == Kind::Menu) {
      menuDirty_[TopWindow(g)] = true;
      return;
    }
    Apply(g, r);
  }

  void Destroyed(Gadget g) override {
    auto it = windows_.find(g);
    if (it == windows_.end()) return;
    wxWindow* w = it->second;
    windows_.erase(it);
    htmlLoaded_.erase(g);
    ids_.erase(w);
    w->Destroy();
  }

  void Present(Gadget canvas, draw::Framebuffer& fb) override {
    if (auto* c = dynamic_cast<CanvasPanel*>(WindowFor(canvas))) c->Show(fb);
  }

  void RequestPaint(Gadget canvas) override {
    if (wxWindow* w = WindowFor(canvas)) w->Refresh(false);
  }

  void RefreshMenuBar(Gadget window) override { RebuildMenus(window); }

  void SetFocus(Gadget g) override {
    wxWindow* w = WindowFor(g);
    if (!w) return;
    // A window passes the focus to its first gadget that takes it: the
    // window itself does not take keys.
    if (w->IsTopLevel())
      if (wxWindow* first = FirstFocusable(w)) w = first;
    w->SetFocus();
  }

  // Gives the focus back to the gadget of a toolbar's window that had it
  // (wx still names it while GTK has moved on to the tool), or, where that
  // one is gone with its page, to the window's first gadget that takes it.
  static void FocusGadgetsOf(wxToolBar* toolbar) {
    wxWindow* top = wxGetTopLevelParent(toolbar);
    if (!top || !top->IsShown()) return;
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus || focus == toolbar || !focus->IsShownOnScreen() || wxGetTopLevelParent(focus) != top)
      focus = FirstFocusable(top);
    if (focus) focus->SetFocus();
  }

  static wxWindow* FirstFocusable(wxWindow* parent) {
    for (wxWindow* child : parent->GetChildren()) {
      // A toolbar's tools are clicked, never typed into.
      if (child->IsTopLevel() || !child->IsShown() || !child->IsEnabled() || dynamic_cast<wxToolBar*>(child)) continue;
      if (child->AcceptsFocus()) return child;
      if (wxWindow* inner = FirstFocusable(child)) return inner;
    }
    return nullptr;
  }

  Gadget Focused() override {
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent()) {
      auto it = ids_.find(w);
      if (it != ids_.end()) return it->second;
    }
    return kNone;
  }

  Rect Desktop() override {
    const wxRect r = wxDisplay(0u).GetClientArea();
    return Rect{r.x, r.y, r.width, r.height};
  }

  Rect ClientShape(Gadget window) override {
    wxWindow* w = WindowFor(window);
    if (!w) return {};
    const wxPoint p = w->GetPosition();
    const wxSize s = w->GetClientSize();
    return Rect{p.x, p.y, s.x, s.y};
  }

  void StartTimer(int hz) override { SetTickInterval(std::max(1, 1000 / std::max(1, hz))); }

  void SetTickInterval(int intervalMs) override {
    if (!timerBound_)
      timer_.Bind(wxEVT_TIMER, [](wxTimerEvent&) { Dispatch(Event{EventKind::TimerTick, kNone, 0, 0, 0}); });
    timerBound_ = true;
    timer_.Start(intervalMs);
  }

  void StartFineTimer(int intervalMs) override {
    if (!fineTimerBound_)
      fineTimer_.Bind(wxEVT_TIMER, [](wxTimerEvent&) { Dispatch(Event{EventKind::FineTick, kNone, 0, 0, 0}); });
    fineTimerBound_ = true;
    if (intervalMs <= 0)
      fineTimer_.Stop();
    else
      fineTimer_.Start(intervalMs);
  }

  void Run() override { wxTheApp->OnRun(); }

  bool OpenUrl(const std::string& url) override {
    // The program shows no error boxes: a failure is reported to the caller,
    // which tells the student in its own way.
    wxLogNull quiet;
    return wxLaunchDefaultBrowser(W(url));
  }

  void MenuChosen(Gadget window, int wxId) {
    auto it = menuIds_.find(wxId);
    if (it == menuIds_.end()) return;
    const Record* r = Find(it->second);
    Dispatch(Event{EventKind::MenuCommand, it->second, r ? r->tag : 0, 0, 0});
  }

  void FlushMenus() {
    for (auto& [win, dirty] : menuDirty_)
      if (dirty) RebuildMenus(win);
  }

 private:
  template <typename T>
  T* Bound(T* w, Gadget g) {
    if constexpr (std::is_same_v<T, wxButton>) {
      w->Bind(wxEVT_BUTTON, [g](wxCommandEvent&) { Dispatch(Event{EventKind::GadgetAction, g, 0, 0, 0}); });
    } else if constexpr (std::is_same_v<T, wxRadioButton>) {
      w->Bind(wxEVT_RADIOBUTTON, [g](wxCommandEvent&) {
        // Its neighbours went off with it.
        SetChecked(g, true);
        Dispatch(Event{EventKind::GadgetAction, g, 1, 0, 0});
      });
    } else if constexpr (std::is_same_v<T, wxCheckBox>) {
      w->Bind(wxEVT_CHECKBOX, [g](wxCommandEvent& e) {
        if (Record* r = FindMutable(g)) r->checked = e.IsChecked();
        Dispatch(Event{EventKind::GadgetAction, g, e.IsChecked() ? 1 : 0, 0, 0});
      });
    } else if constexpr (std::is_same_v<T, wxChoice>) {
      w->Bind(wxEVT_CHOICE, [g](wxCommandEvent& e) {
        if (Record* r = FindMutable(g)) r->selected = e.GetSelection();
        Dispatch(Event{EventKind::GadgetAction, g, e.GetSelection(), 0, 0});
      });
    } else if constexpr (std::is_same_v<T, wxListBox>) {
      w->Bind(wxEVT_LISTBOX, [g](wxCommandEvent& e) {
        if (Record* r = FindMutable(g)) r->selected = e.GetSelection();
        Dispatch(Event{EventKind::GadgetSelection, g, e.GetSelection(), 0, 0});
      });
      w->Bind(wxEVT_LISTBOX_DCLICK, [g](wxCommandEvent& e) {
        Dispatch(Event{EventKind::GadgetAction, g, e.GetSelection(), 0, 0});
      });
    } else if constexpr (std::is_same_v<T, wxTextCtrl>) {
      w->Bind(wxEVT_TEXT, [g, w](wxCommandEvent&) {
        if (Record* r = FindMutable(g)) {
          std::string now = U(w->GetValue());
          if (r->maxChars > 0) {
            // More than the gadget takes: what was typed or pasted goes in
            // only as far as there is room.
            const FittedText fitted = FitTyped(r->shownText, now, r->maxChars);
            if (fitted.text != now) {
              now = fitted.text;
              w->ChangeValue(W(now));
              w->SetInsertionPoint(fitted.caret);
              wxBell();
            }
          }
          r->textTemplate = r->shownText = now;
        }
        Dispatch(Event{EventKind::GadgetAction, g, 0, 0, 0});
      });
      // A key the gadget's filter refuses never reaches GTK: Enter is
      // stopped where it is pressed, a character where it is typed.
      w->Bind(wxEVT_KEY_DOWN, [g](wxKeyEvent& e) {
        const int code = e.GetKeyCode() == WXK_NUMPAD_ENTER ? WXK_RETURN : e.GetKeyCode();
        if (code != WXK_RETURN || KeyPasses(g, code, code)) e.Skip();
      });
      w->Bind(wxEVT_CHAR, [g](wxKeyEvent& e) {
        const int ch = e.GetUnicodeKey() != WXK_NONE ? static_cast<int>(e.GetUnicodeKey()) : 0;
        if (KeyPasses(g, e.GetKeyCode(), ch)) e.Skip();
      });
    } else if constexpr (std::is_same_v<T, wxToolBar>) {
      w->Bind(wxEVT_TOOL, [g, w](wxCommandEvent& e) {
        Dispatch(Event{EventKind::GadgetAction, g, e.GetId() - 100, 0, 0});
        // GTK leaves the keyboard focus with the clicked tool, outside the
        // gadgets whose keys the window's hook hears: Escape would no longer
        // close the window. The focus goes back to the window's gadgets once
        // the click is over.
        w->CallAfter([w] { FocusGadgetsOf(w); });
      });
    }
    return w;
  }

  void Register(Gadget g, wxWindow* w) {
    windows_[g] = w;
    ids_[w] = g;
  }

  wxWindow* WindowFor(Gadget g) {
    auto it = windows_.find(g);
    return it == windows_.end() ? nullptr : it->second;
  }

  // Gadgets of a frame live on the frame itself; wx lays a single child out
  // over the whole client area, which the program does itself.
  static wxWindow* ContentParent(wxWindow* parent) { return parent; }

  Gadget TopWindow(Gadget g) {
    for (int guard = 0; g != kNone && guard < 100; ++guard) {
      const Record* r = Find(g);
      if (!r) return kNone;
      if (r->kind == Kind::Window) return g;
      g = r->parent;
    }
    return kNone;
  }

  static void ApplyBackground(wxWindow* w, const Record& r) {
    if (!r.background) return;
    const wxColour want(r.background->r, r.background->g, r.background->b);
    if (w->GetBackgroundColour() == want) return;
    w->SetBackgroundColour(want);
    // What the toolkit writes straight on it must stay readable there.
    w->SetForegroundColour(TextColourOn(want, wxSYS_COLOUR_WINDOWTEXT));
    for (wxWindow* child : w->GetChildren()) FollowSurface(child);
  }

  // A caption without a background of its own (label, check box, radio,
  // group box) on a surface the program coloured: in the toolkit's text
  // colour where that is readable there, else in black or white.
  static void FollowSurface(wxWindow* w) {
    const bool seeThrough = dynamic_cast<wxStaticText*>(w) || dynamic_cast<wxCheckBox*>(w) ||
                            dynamic_cast<wxRadioButton*>(w) || dynamic_cast<wxStaticBox*>(w);
    wxWindow* surface = w->GetParent();
    while (surface && dynamic_cast<wxStaticBox*>(surface)) surface = surface->GetParent();
    if (seeThrough && surface && surface->UseBgCol())
      w->SetForegroundColour(TextColourOn(surface->GetBackgroundColour(), wxSYS_COLOUR_WINDOWTEXT));
    if (dynamic_cast<wxStaticBox*>(w))
      for (wxWindow* child : w->GetChildren()) FollowSurface(child);
  }

  void Apply(Gadget g, const Record& r) {
    wxWindow* w = WindowFor(g);
    if (!w) return;
    ApplyBackground(w, r);
    if (r.kind == Kind::Window) {
      if (w->GetLabel() != W(r.shownText)) w->SetLabel(W(r.shownText));
      const wxPoint pos(r.shape.x, r.shape.y);
      if (w->GetPosition() != pos) w->Move(pos);
      const wxSize minimum(r.minW > 0 ? r.minW : -1, r.minH > 0 ? r.minH : -1);
      if (w->GetMinClientSize() != minimum) w->SetMinClientSize(minimum);
      const wxSize have = w->GetClientSize();
      if (have != wxSize(r.shape.w, r.shape.h)) {
        // Made smaller than allowed from outside (a window manager honours
        // the minimum; without one anybody may resize the window), GTK may
        // still take the window for the size it last asked for and send
        // nothing: ask for another size first, and for the right one once
        // that request has gone out.
        if (have.x < r.minW || have.y < r.minH) {
          w->SetClientSize(r.shape.w, r.shape.h + 1);
          w->CallAfter([w, want = wxSize(r.shape.w, r.shape.h)] { w->SetClientSize(want); });
        } else {
          w->SetClientSize(r.shape.w, r.shape.h);
        }
      }
      if (w->IsShown() != r.visible) w->Show(r.visible);
      if (w->IsEnabled() != r.enabled) w->Enable(r.enabled);
      FlushMenus();
      return;
    }
    const wxRect want(r.shape.x, r.shape.y, std::max(1, r.shape.w), std::max(1, r.shape.h));
    // A frame's toolbar is placed by the frame.
    if (r.kind != Kind::Toolbar && w->GetRect() != want) w->SetSize(want);
    if (w->IsShown() != r.visible) w->Show(r.visible);
    if (w->IsEnabled() != r.enabled) w->Enable(r.enabled);
    switch (r.kind) {
      case Kind::Button:
      case Kind::Label:
      case Kind::GroupBox:
        if (w->GetLabel() != W(r.shownText)) w->SetLabel(W(r.shownText));
        break;
      case Kind::Radio: {
        auto* b = static_cast<wxRadioButton*>(w);
        if (b->GetLabel() != W(r.shownText)) b->SetLabel(W(r.shownText));
        if (b->GetValue() != r.checked) b->SetValue(r.checked);
        break;
      }
      case Kind::Check: {
        auto* b = static_cast<wxCheckBox*>(w);
        if (b->GetLabel() != W(r.shownText)) b->SetLabel(W(r.shownText));
        if (b->GetValue() != r.checked) b->SetValue(r.checked);
        break;
      }
      case Kind::ComboBox:
      case Kind::ListBox: {
        auto* c = static_cast<wxItemContainer*>(dynamic_cast<wxControlWithItems*>(w));
        wxArrayString items;
        for (auto& s : r.items) items.Add(W(s));
        if (c->GetStrings() != items) c->Set(items);
        auto* ctl = dynamic_cast<wxControlWithItems*>(w);
        if (ctl->GetSelection() != r.selected) ctl->SetSelection(r.selected);
        break;
      }
      case Kind::TextField:
      case Kind::TextArea: {
        auto* t = static_cast<wxTextCtrl*>(w);
        if (t->GetValue() != W(r.shownText)) t->ChangeValue(W(r.shownText));
        break;
      }
      case Kind::Stepper: w->Refresh(false); break;
      case Kind::ProgressBar: {
        auto* p = static_cast<wxGauge*>(w);
        if (p->GetRange() != r.rangeMax) p->SetRange(std::max(1, r.rangeMax));
        if (p->GetValue() != r.value) p->SetValue(r.value);
        break;
      }
      case Kind::HtmlView: {
        // Every page given is loaded, the same file too: it may have been
        // written anew (the about page, in another language).
        int& loaded = htmlLoaded_[g];
        if (r.htmlLoads != loaded) {
          loaded = r.htmlLoads;
          static_cast<HtmlView*>(w)->ShowPage(r);
        }
        break;
      }
      case Kind::Toolbar: {
        auto* t = static_cast<wxToolBar*>(w);
        if (r.icons && (t->GetToolsCount() == 0 || builtCaptions_[g] != r.captions)) {
          t->ClearTools();
          BuildToolbar(t, r);
          builtCaptions_[g] = r.captions;
          // The toolbar took its height from the frame's client area: give it back.
          if (auto* frame = dynamic_cast<wxFrame*>(t->GetParent())) {
            if (const Record* owner = Find(r.parent)) frame->SetClientSize(owner->shape.w, owner->shape.h);
          }
        }
        for (std::size_t i = 0; i < r.items.size(); ++i) {
          const int id = 100 + static_cast<int>(i);
          if (t->FindById(id) && t->GetToolShortHelp(id) != W(r.items[i])) t->SetToolShortHelp(id, W(r.items[i]));
        }
        break;
      }
      case Kind::Picture: {
        auto* p = static_cast<wxStaticBitmap*>(w);
        if (r.icons.get() != pictures_[g]) {
          pictures_[g] = r.icons.get();
          p->SetBitmap(r.icons ? wxBitmap(ToWxImage(*r.icons, 0, 0, r.icons->Width(), r.icons->Height()))
                               : wxNullBitmap);
        }
        break;
      }
      default: break;
    }
  }

  static wxImage ToWxImage(const draw::Image& img, int x0, int y0, int w, int h) {
    wxImage out(w, h);
    out.InitAlpha();
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const draw::Rgba p = img.Pixel(x0 + x, y0 + y);
        out.SetRGB(x, y, p.r, p.g, p.b);
        out.SetAlpha(x, y, p.a);
      }
    return out;
  }

  // One tool per item with a text (its tip); items without one are the
  // strip's empty icons, shown as one separator between two tools.
  void BuildToolbar(wxToolBar* t, const Record& r) {
    const draw::Image& img = *r.icons;
    const int size = img.Height();
    const int count = size > 0 ? img.Width() / size : 0;
    bool gap = false;
    for (int i = 0; i < count && i < static_cast<int>(r.items.size()); ++i) {
      const wxString tip = W(r.items[static_cast<size_t>(i)]);
      if (tip.empty()) {
        gap = t->GetToolsCount() > 0;
        continue;
      }
      if (gap) t->AddSeparator();
      gap = false;
      t->SetToolBitmapSize(wxSize(size, size));
      const std::string caption = static_cast<size_t>(i) < r.captions.size() ? r.captions[static_cast<size_t>(i)] : "";
      t->AddTool(100 + i, tip, ToolBitmap(t, img, i, caption), tip);
    }
    t->Realize();
  }

  // Icon i of the strip with its caption written along its foot, in the
  // toolbar's own text colour.
  static wxBitmap ToolBitmap(const wxToolBar* t, const draw::Image& img, int i, const std::string& caption) {
    const int size = img.Height();
    wxImage icon = ToWxImage(img, i * size, 0, size, size);
    if (caption.empty()) return wxBitmap(icon);
    const wxColour text = TextColourOn(t->GetBackgroundColour(), wxSYS_COLOUR_BTNTEXT);
    {
      std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(icon));
      if (gc) {
        gc->SetFont(wxFont(wxFontInfo(wxSize(0, 11)).Family(wxFONTFAMILY_SWISS).Bold()), text);
        double w = 0, h = 0;
        gc->GetTextExtent(W(caption), &w, &h);
        gc->DrawText(W(caption), (size - w) / 2, size - 1 - h);
      }
    }  // the context writes into the image as it ends
    return wxBitmap(icon);
  }

  void RebuildMenus(Gadget window) {
    menuDirty_[window] = false;
    auto* frame = dynamic_cast<wxFrame*>(WindowFor(window));
    if (!frame || !frame->GetMenuBar()) return;
    auto* bar = new wxMenuBar;
    menuIds_.clear();
    const std::vector<Gadget> tops = MenuEntries(window);
    const std::vector<wxString> labels = Labels(tops);
    for (size_t i = 0; i < tops.size(); ++i) {
      auto* menu = new wxMenu;
      FillMenu(menu, tops[i]);
      bar->Append(menu, labels[i]);
    }
    for (size_t i = 0; i < tops.size(); ++i) {
      const Record* r = Find(tops[i]);
      bar->EnableTop(i, r && r->enabled);
    }
    wxMenuBar* old = frame->GetMenuBar();
    frame->SetMenuBar(bar);
    delete old;
  }

  // The menu entries under a window or menu, separators included.
  static std::vector<Gadget> MenuEntries(Gadget parent) {
    std::vector<Gadget> entries;
    for (Gadget g : Children(parent))
      if (const Record* r = Find(g); r && r->kind == Kind::Menu) entries.push_back(g);
    return entries;
  }

  // The entries' labels as the toolkit takes them: an "&" of the text shown
  // as it is, the entry's mnemonic underlined, its key beside it.
  static std::vector<wxString> Labels(const std::vector<Gadget>& entries) {
    std::vector<std::string> texts;
    for (Gadget g : entries) {
      const Record* r = Find(g);
      texts.push_back(r && !r->textTemplate.empty() ? r->shownText : std::string());
    }
    const std::vector<int> mnemonics = MenuMnemonics(texts);
    std::vector<wxString> labels;
    for (size_t i = 0; i < entries.size(); ++i) {
      std::string label;
      for (size_t b = 0; b < texts[i].size(); ++b) {
        if (static_cast<int>(b) == mnemonics[i]) label += '&';
        label += texts[i][b];
        if (texts[i][b] == '&') label += '&';
      }
      const Record* r = Find(entries[i]);
      if (r && !r->accelerator.empty()) label += "\t" + r->accelerator;
      labels.push_back(W(label));
    }
    return labels;
  }

  void FillMenu(wxMenu* menu, Gadget parent) {
    const std::vector<Gadget> entries = MenuEntries(parent);
    const std::vector<wxString> labels = Labels(entries);
    for (size_t i = 0; i < entries.size(); ++i) {
      const Gadget g = entries[i];
      const Record* r = Find(g);
      if (r->textTemplate.empty()) {
        menu->AppendSeparator();
        continue;
      }
      if (!MenuEntries(g).empty()) {
        auto* sub = new wxMenu;
        FillMenu(sub, g);
        wxMenuItem* item = menu->AppendSubMenu(sub, labels[i]);
        item->Enable(r->enabled);
      } else {
        const int id = nextMenuId_++;
        menuIds_[id] = g;
        wxMenuItem* item = menu->Append(id, labels[i]);
        item->Enable(r->enabled);
      }
    }
  }

  std::map<Gadget, wxWindow*> windows_;
  std::map<wxWindow*, Gadget> ids_;
  wxIconBundle icons_;
  std::map<Gadget, bool> menuDirty_;
  std::map<int, Gadget> menuIds_;
  std::map<Gadget, int> htmlLoaded_;
  std::map<Gadget, std::vector<std::string>> builtCaptions_;  // toolbar: the captions its tools show
  std::map<Gadget, const draw::Image*> pictures_;
  int nextMenuId_ = wxID_HIGHEST + 1;
  wxTimer timer_;
  wxTimer fineTimer_;
  bool fineTimerBound_ = false;
  bool timerBound_ = false;
};

void Frame::OnMenu(int wxId) {
  if (g_backend) g_backend->MenuChosen(id_, wxId);
}

}  // namespace
}  // namespace zelvio::gui::wxb

wxIMPLEMENT_APP_NO_MAIN(zelvio::gui::wxb::App);

namespace zelvio::gui::wxb {

namespace {

wxIconBundle DecodeIcons(const std::vector<std::string_view>& pngs) {
  wxIconBundle bundle;
  for (std::string_view png : pngs) {
    wxMemoryInputStream stream(png.data(), png.size());
    const wxImage image(stream, wxBITMAP_TYPE_PNG);
    if (!image.IsOk()) continue;
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    bundle.AddIcon(icon);
  }
  return bundle;
}

}  // namespace

bool Initialise(int& argc, char** argv, const DesktopIdentity& identity) {
  // GTK takes the program's name from the first argument: it becomes the
  // instance part of WM_CLASS and, on Wayland, the application id. Both must
  // be the desktop entry's name, whatever the executable is called.
  static std::string programName;
  static std::vector<char*> args;
  programName = identity.applicationId;
  args.assign(argv, argv + argc);
  args.push_back(nullptr);
  if (argc > 0 && !programName.empty()) args[0] = programName.data();
  if (!wxEntryStart(argc, args.data())) return false;
  if (!wxTheApp || !wxTheApp->CallOnInit()) return false;
  // No window of the program handles idle or update-UI events: wx need not
  // send them to every window after every event.
  wxIdleEvent::SetMode(wxIDLE_PROCESS_SPECIFIED);
  wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_SPECIFIED);
  wxTheApp->SetAppName(W(identity.applicationId));
  wxTheApp->SetClassName(W(identity.applicationId));
  // wx decodes only the image formats registered with it: the window icons
  // and every image of the HTML pages are PNG.
  if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG)) wxImage::AddHandler(new wxPNGHandler);
  static WxBackend backend;
  backend.SetIcons(DecodeIcons(identity.iconPngs));
  g_backend = &backend;
  return true;
}

Backend& Instance() { return *g_backend; }

void Shutdown() {
  if (wxTheApp) wxTheApp->OnExit();
  wxEntryCleanup();
}

}  // namespace zelvio::gui::wxb

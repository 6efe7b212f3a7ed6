// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/main_loop.h"

#include <algorithm>
#include <cstdio>

#include "app/app_state.h"
#include "app/mdi.h"
#include "app/readiness.h"
#include "app/startup.h"
#include "config/file_notices.h"
#include "config/localisation.h"
#include "entry/entry_state.h"
#include "entry/monochord.h"
#include "entry/piano_keyboard.h"
#include "entry/staff.h"
#include "exercises/chord_exercise.h"
#include "exercises/exercise.h"
#include "exercises/exercise_keys.h"
#include "exercises/interval_exercise.h"
#include "exercises/melody_exercise.h"
#include "exercises/practice_state.h"
#include "exercises/score_display.h"
#include "exercises/scoring.h"
#include "platform/system/system.h"
#include "screen/answer_buttons.h"
#include "screen/display.h"
#include "screen/screen_state.h"
#include "sound/audio_input.h"
#include "sound/device_watch.h"
#include "sound/midi.h"
#include "sound/playback_queue.h"
#include "windows/secondary_window.h"

namespace zelvio {

namespace {

// Diagnostics: how long the start took, once (the start-up benchmark reads it).
void ReportFirstFrame() {
  bool& reported = App().FirstFrameReported;
  if (reported || !sys::TraceEnabled()) return;
  reported = true;
  char line[64];
  std::snprintf(line, sizeof line, "startup: first frame after %.1f ms", sys::ProcessAgeMs());
  sys::Trace(line);
}

}  // namespace

gui::Gadget WindowOfActiveGadget() {
  const gui::Gadget focus = gui::Focused();
  return focus == gui::kNone ? gui::kNone : gui::WindowOf(focus);
}

void HandleEvent(const gui::Event& e) {
  // The sounds come after the first frame, and before anything that could
  // ask for a note: such an event waits for them. Notes that go to the MIDI
  // output need neither the audio device nor the samples until the output
  // changes.
  if (!App().SoundsLoaded && Playback().SignalOut != 1 && e.kind != gui::EventKind::CanvasPaint &&
      e.kind != gui::EventKind::WindowSize && (e.kind != gui::EventKind::TimerTick || App().FirstFrameShown))
    LoadSounds();
  HandleOneEvent(e);
  KeepFineTimer();
  KeepTickRate(e);
}

int QuietTickInterval(std::int64_t now, std::int64_t practiceEnd) {
  constexpr int kQuietMaxMs = 1000;
  // The clock shows whole seconds left: the next tick comes just after the
  // one it shows runs out.
  if (practiceEnd <= now) return kQuietMaxMs;
  return static_cast<int>((practiceEnd - now) % 1000) + 1;
}

bool SomethingUnderWay() {
  // A frame whose only news may be the clock's next second is still.
  const bool secondPassed = Readouts().SecondsLeft != App().SecondsLeftBefore;
  return (App().FrameChanged && !secondPassed) || SoundTyp::IsBussy() || Input().MouseLeft + Input().MouseRight > 0 ||
         Practice().SmileyState != 0 || MIDI::InPortExists() != 0 || AudioInput::IsOpen() || AnyWindowShown();
}

void KeepTickRate(const gui::Event& e) {
  // Twenty ticks a second while anything moves or may move. When a second
  // of them has changed nothing, with nothing sounding, held or waited
  // for, the ticks come only when the practice clock's second changes; any
  // event of the student brings the twenty back at once.
  constexpr int kTickMs = 50, kQuietAfterTicks = 20;
  if (e.kind == gui::EventKind::FineTick) return;
  AppState& app = App();
  if (e.kind != gui::EventKind::TimerTick || SomethingUnderWay())
    app.QuietTicks = 0;
  else
    ++app.QuietTicks;
  gui::SetTickInterval(app.QuietTicks >= kQuietAfterTicks ? QuietTickInterval(sys::Millis(), Practice().PracticeEnd)
                                                          : kTickMs);
}

int FineTimerMs() {
  // Between ticks the fine timer starts notes on time and enters the notes
  // of a MIDI keyboard within a few ms; with nothing queued and no MIDI
  // input the program is not woken for it.
  constexpr int kFineTimerMs = 5, kMidiPollMs = 10;
  if (SoundTyp::IsBussy()) return kFineTimerMs;
  return MIDI::InputOpen() ? kMidiPollMs : 0;
}

void KeepFineTimer() { gui::StartFineTimer(FineTimerMs()); }

void FineTickUpdate() {
  PollPlayback();
  // A note played on the MIDI keyboard is entered and drawn now, not at the
  // next tick; while the settings window is shown its monitor takes the
  // messages at the tick.
  if (!MIDI::InputOpen() || MidiTakingWindow()) return;
  MIDI::Receive();
  if (MIDI::IsAnyMessage() > 0 && MonoChord::CheckFromExternesMidi()) PaintCanvas();
}

void HandleOneEvent(const gui::Event& e) {
  switch (e.kind) {
    case gui::EventKind::TimerTick: TickUpdate(); break;
    case gui::EventKind::FineTick: FineTickUpdate(); break;
    case gui::EventKind::CanvasPaint: PaintCanvas(); break;
    case gui::EventKind::WindowClose:
      if (e.source == App().MainWindow) {
        QuitProgram();
      } else {
        // Secondary windows are hidden, never destroyed.
        HideAndReturn(e.source);
        if (SecondaryWindow* w = SecondaryWindowOf(e.source)) w->Closed();
      }
      break;
    case gui::EventKind::AppTerminate: QuitProgram(); break;
    case gui::EventKind::MenuCommand:
      gui::RequestPaint(App().MainCanvas);
      MDI::MenuAction(e.data);
      break;
    case gui::EventKind::GadgetAction:
    case gui::EventKind::GadgetSelection:
      // Each window handles its own gadgets. The gadget's own window decides,
      // not the focus: GTK gives no focus to toolbar items and list pop-ups.
      if (SecondaryWindow* w = SecondaryWindowOf(gui::WindowOf(e.source))) w->Event(e);
      break;
    case gui::EventKind::MouseDown:
    case gui::EventKind::MouseUp:
    case gui::EventKind::MouseMove:
      if (e.source == App().MainCanvas) {
        MainCanvasMouse(e);
      } else {
        // A canvas of another window (the wizard's pictures) keeps its own
        // mouse: what happens there never reaches the exercise screen.
        const gui::Record* r = gui::Find(e.source);
        if (r && r->kind == gui::Kind::Canvas)
          if (SecondaryWindow* w = SecondaryWindowOf(gui::WindowOf(e.source))) w->CanvasMouse(e);
      }
      break;
    case gui::EventKind::WindowSize: LayoutWindow(); break;
    case gui::EventKind::KeyDown:
      if (e.source == App().MainWindow) {
        MainWindowKey(e.data);
      } else if (e.data == gui::kKeyEscape && SecondaryWindowOf(e.source)) {
        // Escape closes a window as its close box does.
        HandleOneEvent(gui::Event{gui::EventKind::WindowClose, e.source, 0, 0, 0});
      }
      break;
    default: break;
  }
}

void MainCanvasMouse(const gui::Event& e) {
  InputState& mouse = Input();
  // A quick tap may come and go between two ticks: the frame sees the
  // press before the release clears it (the instrument saw it at once).
  if (e.kind == gui::EventKind::MouseUp && (e.data == 1 || e.data == 2)) SeePendingPress();
  TrackMouse(mouse, e);
  if (e.kind == gui::EventKind::MouseDown && mouse.MouseLeft + mouse.MouseRight > 0) {
    mouse.PressUnseenByFrame = true;
    // The instrument takes a key the moment it is pressed, not at the
    // next tick, and its note starts at once.
    CheckInstrument();
    PollPlayback();
  }
}

void MainWindowKey(int key) {
  // While another window is shown the main window is disabled: its keys too.
  if (AnyWindowShown()) return;
  if (key == gui::kKeyEscape) {
    StopPlayback();
    return;
  }
  if (!ExerciseKey(key)) return;
  // Its notes start now and its frame follows at once, as after a click.
  PollPlayback();
  PaintCanvas();
}

void TickUpdate() {
  App().SecondsLeftBefore = Readouts().SecondsLeft;
  audio::Poll();
  SoundTyp::CheckListe();
  const std::int64_t now = sys::Millis();
  AudioInput::Tick(now);
  if (App().MidiPollTime < now) {
    App().MidiPollTime = now + 10;
    MIDI::Receive();
    // While the settings window is shown its monitor takes the messages.
    if (SecondaryWindow* w = MidiTakingWindow())
      w->MidiMonitor();
    else
      MonoChord::CheckFromExternesMidi();
  }
  // Notes sung or played into the microphone, one per tick as from MIDI.
  if (!MidiTakingWindow()) MonoChord::CheckFromAudioIn();
  CheckInstrument();
  WatchSoundDevices(now);
  ShowFileProblem();
  ShowDeviceNotice();
  if (Practice().SmileyUntil < now) Practice().SmileyState = 0;
  PaintCanvas();
  TraceReadiness();
}

void ShowFileProblem() {
  const auto problem = TakeFileProblem();
  if (!problem) return;
  App().Notice = *problem;
  Screen().MessageText = App().Notice;
}

void ShowDeviceNotice() {
  const auto notice = TakeDeviceNotice();
  if (!notice) return;
  App().Notice = LocalizeString(*notice);
  Screen().MessageText = App().Notice;
}

void CheckInstrument() {
  if (Entry().InstrumentChoice == 0)
    KlavierTyp::Check();
  else
    MonoChord::Check();
}

void SeePendingPress() {
  if (Input().PressUnseenByFrame) PaintCanvas();
}

void PaintCanvas() {
  if (App().MainCanvas == gui::kNone) return;
  Input().PressUnseenByFrame = false;
  draw::Canvas2D& p = Painter();
  draw::Framebuffer& fb = gui::FrameOf(App().MainCanvas);
  // The scene is described anew every tick; only what changed is painted.
  p.BeginFrame(&fb);
  p.SetAlpha(1.0);
  p.SetColor(255, 255, 255);
  p.SetScale(1, 1);
  p.SetClsColor(44, 55, 88);
  p.Cls();
  p.SetColor(64, 75, 108);
  p.DrawRect(Screen().PanelX, 0, 300, 1200);
  if (Exercise* e = CurrentExercise())
    e->Click();
  else
    Screen().MessageText = !App().Notice.empty() ? App().Notice
                           // Notes that nobody would hear: the student learns why before choosing.
                           : SoundTyp::Unheard() ? LocalizeString("{{NoSoundOutput}} {{Phrase4}}")
                                                 : LocalizeString("{{Phrase4}}");
  if (Display().ShowButtons) ButtonTyp::DrawAllButtons();
  if (Display().ShowInstrument) {
    DrawSmiley();
    SmileyClick();
    KlavierTyp::Draw();
    MonoChord::Draw();
  }
  DrawMessageBox();
  DrawStatistics();
  if (Display().ShowStaff) {
    Noten::Draw();
    Noten::ChangeOneAtMaus();
  }
  p.EndFrame();
  App().FrameChanged = !fb.Damage().empty();
  gui::Flip(App().MainCanvas);
  PaintShownWindows();
  App().FirstFrameShown = true;
  ReportFirstFrame();
}

int MinimumClientHeight(int desktopHeight) {
  return std::clamp(desktopHeight - kDesktopMargin, kLowestClientHeight, kMinClientHeight);
}

int LayoutLiftFor(int clientHeight) { return std::clamp(kMinClientHeight - clientHeight, 0, kMaxLayoutLift); }

int InstrumentLiftFor(int clientHeight) { return std::clamp(kMinClientHeight - clientHeight, 0, kMaxInstrumentLift); }

void LayoutWindow() {
  // Setting the shape below makes the toolkit report a resize at once; that
  // resize is this layout's own.
  if (App().MainWindow == gui::kNone || App().LayingOut) return;
  App().LayingOut = true;
  const gui::Rect desk = gui::Desktop();
  gui::Rect win = gui::Shape(App().MainWindow);
  // The smallest height is what the desktop leaves beside the window's
  // frame, never more than the usual minimum: so a low screen still fits.
  const int minHeight = MinimumClientHeight(desk.h);
  gui::SetMinClientSize(App().MainWindow, kMinClientWidth, minHeight);
  const bool tooHigh = desk.h < win.h + kDesktopMargin;
  if (tooHigh) win.h = desk.h - kDesktopMargin;
  win.w = std::max(win.w, kMinClientWidth);
  win.h = std::max(win.h, minHeight);
  if (tooHigh) {
    // To 50, 50, or as far left as a narrow screen needs to show it whole.
    win.x = std::max(desk.x, std::min(desk.x + 50, desk.x + desk.w - win.w));
    win.y = 50;
  }
  const gui::Rect now = gui::Shape(App().MainWindow);
  if (now.x != win.x || now.y != win.y || now.w != win.w || now.h != win.h) gui::SetShape(App().MainWindow, win);
  gui::SetShape(App().MainCanvas, gui::Rect{0, 0, win.w, win.h});
  gui::RequestPaint(App().MainCanvas);
  Screen().PanelX = win.w - 350;
  Screen().RightColumnX = win.w - 200;
  // On a window lower than usual the message box, the staff and the
  // instruments move up into the room between the readouts and the box.
  Screen().LayoutLift = LayoutLiftFor(win.h);
  Noten::Raise(std::min(Screen().LayoutLift, kMaxStaffLift));
  KlavierTyp::Raise(InstrumentLiftFor(win.h));
  MonoChord::Raise(InstrumentLiftFor(win.h));
  Screen().WindowHeight = gui::Shape(App().MainWindow).h;
  LayoutAnswerButtons(Buttons().AdjustMode);
  App().LayingOut = false;
}

void QuitProgram() {
  if (App().MainCanvas != gui::kNone) {
    gui::Free(App().MainCanvas);
    App().MainCanvas = gui::kNone;
  }
  RunQuitAction();
}

void PollPlayback() {
  // Between ticks: start notes within about a millisecond of their time. The
  // horizon is a little more than the fine timer's 5 ms, which the toolkit only approximates.
  constexpr int kFinePollHorizonMs = 6;
  audio::Poll();
  WaitForDueNote(kFinePollHorizonMs);
  SoundTyp::CheckListe();
}
void StopPlayback() { SoundTyp::ResetListe(); }
void ResetPracticeClock() { Practice().PracticeEnd = 0; }
void StartTheme(int command) {
  switch (command) {
    case MDI::MENU_INTERVALL:
    case MDI::MENU_WIS_INTERVALL: StartIntervalTheme(); break;
    case MDI::MENU_AKKORD:
    case MDI::MENU_WIS_AKKORD: StartChordTheme(); break;
    case MDI::MENU_MELODIE: StartMelodyTheme(); break;
    default: break;
  }
}
void ReapplyMidiOutput() { SoundTyp::StartUp(); }

}  // namespace zelvio

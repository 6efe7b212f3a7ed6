// SPDX-License-Identifier: GPL-3.0-or-later
// CPU time of one full exercise frame: the interval exercise practising, with
// its answer and control buttons, the message box in a cross-fade, the smiley
// fading in, the four readouts counting credits, keyboard and staff, drawn
// headless into the framebuffer by PaintCanvas (median of 200 frames); the
// same frame painted whole, as after a resize; and the step that presents a
// frame: the wx canvas's own code, which copies what changed into the
// surface the toolkit paints. The X server's own work is not part of these
// figures.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "app/app_state.h"
#include "app/main_loop.h"
#include "app/startup.h"
#include "config/localisation.h"
#include "exercises/exercise.h"
#include "exercises/interval_exercise.h"
#include "exercises/practice_state.h"
#include "exercises/score_display.h"
#include "exercises/scoring.h"
#include "lessons/lesson_state.h"
#include "platform/gui/gui.h"
#include "platform/gui/wx/wx_frame.h"
#include "platform/streams/archive.h"
#include "platform/system/system.h"
#include "screen/answer_buttons.h"
#include "screen/display.h"
#include "screen/screen_state.h"

namespace {

using namespace zelvio;

sys::ManualClock& Clock() {
  static sys::ManualClock clock(100000);
  return clock;
}

void StartExercise() {
  static bool started = false;
  if (started) return;
  started = true;
  char folder[] = "/tmp/zelvio-bench-XXXXXX";
  setenv("XDG_DATA_HOME", mkdtemp(folder), 1);
  streams::RegisterArchive("DATEN.ZIP", streams::EmbeddedArchiveBytes());
  sys::InstallClock(&Clock());
  StartUp();
  SetCurrentExercise(MakeIntervalExercise());
  LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
  Lesson().LessonButtons = "|1|2|3|5|6|8|9|10|11|12|14|15|17|";
  ButtonTyp::FindeId(kAdjustButton)->State = 1;
  ToggleAdjustMode();
  Lesson().PlayDirection = 3;
  CycleDirection(0);
  SetDisplay({.buttons = true, .answerButtons = true, .instrument = true, .staff = true});
  Screen().MessageText = Screen().MessageShown = LocalizeString("{{Phrase12}}");
  Screen().MessageOld = LocalizeString("{{Phrase2}} '{{next}}'!");
  Practice().RightCount = 12;
  Practice().WrongCount = 3;
  Practice().Credits = 95;
  Practice().SmileyState = 1;
  Input().MouseX = Screen().RightColumnX + 90;
  Input().MouseY = ButtonTyp::FindeId(5)->Y + 20;
}

// Every frame mid-way through both fades, each a step further than in the
// frame before (so that no two frames in a row look alike), with credits
// still counting.
void SetUpFrame() {
  static int step = 0;
  step = (step + 1) % 4;
  Clock().Advance(50);
  const std::int64_t now = Clock().Millis();
  Screen().MessageFadeUntil = now + 200 + 50 * step;
  Practice().SmileyUntil = now + 2800 + 50 * step;
  if (Practice().PendingCredits == 0) Practice().PendingCredits = 10;
}

void BM_ExerciseFrame(benchmark::State& state) {
  StartExercise();
  for (auto _ : state) {
    state.PauseTiming();
    SetUpFrame();
    state.ResumeTiming();
    PaintCanvas();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ExerciseFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->MeasureProcessCPUTime();

// The same frame with nothing kept from the last one: every pixel painted.
void BM_WholeExerciseFrame(benchmark::State& state) {
  StartExercise();
  for (auto _ : state) {
    state.PauseTiming();
    SetUpFrame();
    gui::FrameOf(App().MainCanvas).DamageAll();
    state.ResumeTiming();
    PaintCanvas();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_WholeExerciseFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->MeasureProcessCPUTime();

// A frame that shows what the last one showed: the mouse resting, nothing
// fading or counting.
void BM_UnchangedFrame(benchmark::State& state) {
  StartExercise();
  Screen().MessageFadeUntil = 0;
  Practice().SmileyUntil = 0;
  Practice().PendingCredits = 0;
  PaintCanvas();
  for (auto _ : state) {
    PaintCanvas();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_UnchangedFrame)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();

// Whether the surface shows the frame's colours, pixel for pixel.
bool ShowsFrame(const gui::wxb::FrameSurface& surface, const draw::Framebuffer& fb) {
  cairo_surface_t* s = surface.Waiting();
  if (!s || cairo_image_surface_get_width(s) != fb.Width() || cairo_image_surface_get_height(s) != fb.Height())
    return false;
  cairo_surface_flush(s);
  const unsigned char* base = cairo_image_surface_get_data(s);
  const int stride = cairo_image_surface_get_stride(s);
  for (int y = 0; y < fb.Height(); ++y) {
    const auto* row = reinterpret_cast<const std::uint32_t*>(base + static_cast<std::size_t>(y) * stride);
    for (int x = 0; x < fb.Width(); ++x) {
      const draw::Rgba c = fb.Pixel(x, y);
      if ((row[x] & 0xFFFFFFu) != ((std::uint32_t{c.r} << 16) | (std::uint32_t{c.g} << 8) | c.b)) return false;
    }
  }
  return true;
}

// What the wx canvas does with a frame that changed everywhere (before its
// first paint: the conversion alone, without sending it to a display).
void BM_PresentFrame(benchmark::State& state) {
  StartExercise();
  // An exercise frame to convert, painted once: painted before every round,
  // its drawing would slow the round that follows.
  static bool painted = false;
  if (!painted) {
    SetUpFrame();
    PaintCanvas();
    painted = true;
  }
  draw::Framebuffer& fb = gui::FrameOf(App().MainCanvas);
  // The canvas keeps its surface from one frame to the next.
  gui::wxb::FrameSurface surface;
  if (surface.Update(fb).empty() || !ShowsFrame(surface, fb)) {
    state.SkipWithError("the surface does not show the frame");
    return;
  }
  for (auto _ : state) {
    fb.DamageAll();
    if (surface.Update(fb).empty()) state.SkipWithError("frame unchanged");
    benchmark::DoNotOptimize(surface.Waiting());
  }
}
BENCHMARK(BM_PresentFrame)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(200)
    ->ReportAggregatesOnly(true)
    ->MeasureProcessCPUTime();

// The parts of the frame this screen adds, one by one.
void BM_AllButtons(benchmark::State& state) {
  StartExercise();
  for (auto _ : state) ButtonTyp::DrawAllButtons();
}
BENCHMARK(BM_AllButtons)->Unit(benchmark::kMicrosecond);

void BM_MessageBoxFading(benchmark::State& state) {
  StartExercise();
  for (auto _ : state) {
    Screen().MessageFadeUntil = Clock().Millis() + 250;
    DrawMessageBox();
  }
}
BENCHMARK(BM_MessageBoxFading)->Unit(benchmark::kMicrosecond);

void BM_Readouts(benchmark::State& state) {
  StartExercise();
  for (auto _ : state) DrawStatistics();
}
BENCHMARK(BM_Readouts)->Unit(benchmark::kMicrosecond);

void BM_SmileyFading(benchmark::State& state) {
  StartExercise();
  for (auto _ : state) {
    Practice().SmileyUntil = Clock().Millis() + 2900;
    DrawSmiley();
  }
}
BENCHMARK(BM_SmileyFading)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();

// CPU time of one full exercise frame: the interval exercise practising, with
// its answer and control buttons, the message box in a cross-fade, the smiley
// fading in, the four readouts counting credits, keyboard and staff, drawn
// headless into the framebuffer by PaintCanvas (median of 200 frames), and
// the step that presents a frame: the wx canvas's own code, which compares it
// with the last one, keeps a copy and converts it to a 24-bit bitmap. The X
// server's own work is not part of these figures.
#include <benchmark/benchmark.h>
#include <wx/rawbmp.h>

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
  SetDisplay(1, 1, 1, 1, 1);
  Screen().MessageText = Screen().MessageShown = LocalizeString("{{Phrase12}}");
  Screen().MessageOld = LocalizeString("{{Phrase2}} '{{next}}'!");
  Practice().RightCount = 12;
  Practice().WrongCount = 3;
  Practice().Credits = 95;
  Practice().SmileyState = 1;
  Input().MouseX = Screen().RightColumnX + 90;
  Input().MouseY = ButtonTyp::FindeId(5)->Y + 20;
}

// Every frame mid-way through both fades, with credits still counting.
void SetUpFrame() {
  Clock().Advance(50);
  const std::int64_t now = Clock().Millis();
  Screen().MessageFadeUntil = now + 250;
  Practice().SmileyUntil = now + 2900;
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

// Whether the bitmap shows the frame's colours, pixel for pixel.
bool ShowsFrame(wxBitmap& bitmap, const draw::Framebuffer& fb) {
  wxNativePixelData data(bitmap);
  if (!data || bitmap.GetWidth() != fb.Width() || bitmap.GetHeight() != fb.Height()) return false;
  wxNativePixelData::Iterator row(data);
  for (int y = 0; y < fb.Height(); ++y, row.OffsetY(data, 1)) {
    wxNativePixelData::Iterator p = row;
    for (int x = 0; x < fb.Width(); ++x, ++p) {
      const draw::Rgba c = fb.Pixel(x, y);
      if (p.Red() != c.r || p.Green() != c.g || p.Blue() != c.b) return false;
    }
  }
  return true;
}

// What the wx canvas does with a frame that changed.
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
  const draw::Framebuffer& fb = gui::FrameOf(App().MainCanvas);
  std::vector<std::uint8_t> last;
  wxBitmap bitmap;
  // The canvas keeps its bitmap and last frame from one frame to the next.
  if (!gui::wxb::ConvertFrame(fb, last, bitmap) || !ShowsFrame(bitmap, fb)) {
    state.SkipWithError("the bitmap does not show the frame");
    return;
  }
  for (auto _ : state) {
    last[0] ^= 1;  // a changed frame, as the canvas sees one
    if (!gui::wxb::ConvertFrame(fb, last, bitmap)) state.SkipWithError("frame unchanged");
    benchmark::DoNotOptimize(bitmap);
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

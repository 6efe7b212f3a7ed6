// SPDX-License-Identifier: GPL-3.0-or-later
// CPU time of one frame of the main canvas after start-up (the theme prompt),
// drawn headless into the framebuffer.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>

#include "app/main_loop.h"
#include "app/startup.h"
#include "config/paths.h"
#include "platform/streams/archive.h"
#include "platform/system/context.h"

namespace {

void StartHeadless() {
  static bool started = false;
  if (started) return;
  started = true;
  char folder[] = "/tmp/zelvio-bench-XXXXXX";
  setenv("XDG_DATA_HOME", mkdtemp(folder), 1);
  zelvio::streams::RegisterArchive("DATEN.ZIP", zelvio::streams::EmbeddedArchiveBytes());
  zelvio::StartUp();
}

void BM_PaintCanvas(benchmark::State& state) {
  StartHeadless();
  for (auto _ : state) {
    zelvio::PaintCanvas();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PaintCanvas)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

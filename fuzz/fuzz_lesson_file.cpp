// SPDX-License-Identifier: GPL-3.0-or-later
// The lesson file and its list readers: any bytes as "Lektionen.ini", then
// lessons of each kind loaded, questions asked and frames drawn, as the
// exercise starters and the browser do. Every lesson either loads and can
// be asked from, or is refused.
//
// The lesson loaders reach the answer buttons and the exercise screen, so
// this target links the program's libraries (everything but the window
// toolkit); the program runs headless with a manual clock.
#include <cstdlib>
#include <string>

#include "app/main_loop.h"
#include "app/startup.h"
#include "config/ini.h"
#include "config/paths.h"
#include "exercises/chord_exercise.h"
#include "exercises/exercise.h"
#include "exercises/interval_exercise.h"
#include "exercises/lesson_loading.h"
#include "exercises/melody_exercise.h"
#include "exercises/task_generation.h"
#include "fuzz_support.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "platform/streams/archive.h"
#include "platform/streams/streams.h"
#include "platform/system/context.h"
#include "platform/system/system.h"
#include "screen/answer_buttons.h"
#include "sound/sound_state.h"

using namespace zelvio;
using fuzzing::Check;

namespace {

sys::ManualClock clock_{100000};
sys::MersenneRandom random_{1};

void StartOnce() {
  static const bool started = [] {
    setenv("XDG_DATA_HOME", (fuzzing::ScratchFolder() + "data").c_str(), 1);
    sys::ResetProgramState();
    streams::RegisterArchive("DATEN.ZIP", streams::EmbeddedArchiveBytes());
    sys::InstallClock(&clock_);
    sys::InstallRandom(&random_);
    StartUp();
    return true;
  }();
  (void)started;
}

bool Load(int kind, int n) {
  switch (kind) {
    case 1: return LoadIntervalLesson(n);
    case 2: return LoadChordLesson(n);
    default: return LoadMelodyLesson(n);
  }
}

bool Ask(int kind) {
  switch (kind) {
    case 1: return NewIntervalQuestion();
    case 2: return NewChordQuestion();
    default: return NewMelodyQuestion();
  }
}

std::unique_ptr<Exercise> MakeExercise(int kind) {
  switch (kind) {
    case 1: return MakeIntervalExercise();
    case 2: return MakeChordExercise();
    default: return MakeMelodyExercise();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  StartOnce();
  random_.Seed(size);
  const std::string path = LessonFilePath();
  if (!streams::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size))) std::abort();
  IniClass::UpdateIniFile(path);
  int loadedKind = 0;
  for (int kind = 1; kind <= 3; ++kind) {
    SetCurrentExercise(MakeExercise(kind));
    if (kind == 2)
      LoadAnswerCaptions(kChordButtonSection, kChordSolutionSection);
    else
      LoadAnswerCaptions(kIntervalButtonSection, kIntervalSolutionSection);
    for (int n : {0, 1, 2}) {
      if (!Load(kind, n)) continue;
      const int key = Lesson().KeyNote;
      Check(key >= 0 && key <= 11, "the key note is a pitch class");
      Check(Lesson().ScaleTable[1][static_cast<size_t>(key)] == 1, "the key note is one of Scala1");
      for (int q = 0; q < 3; ++q) Check(Ask(kind), "a loaded lesson can be asked from");
      loadedKind = kind;
    }
  }
  // One frame with what was loaded last (a frame costs more than the rest).
  if (loadedKind != 0) {
    SetCurrentExercise(MakeExercise(loadedKind));
    clock_.Advance(50);
    PaintCanvas();
  }
  EndExercise();
  Lesson().LoadedKind = 0;
  ResetSoundState();
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Figures of the three exercises with lesson 1 of each kind, run headless on
// the program's own frame loop with a clock stepped by the 50 ms tick:
//  - how often each interval, chord or melody step is asked in 1,000
//    questions, against the lesson's allowed set;
//  - the time from a right answer to the first note of the next question,
//    scheduled and heard (when the queue starts it), with the program's
//    5 ms fine poll and 50 ms tick.
//
//   build-*/bench/bench_exercises [questions, default 1000]
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

#include "app/main_loop.h"
#include "app/mdi.h"
#include "app/startup.h"
#include "exercises/exercise.h"
#include "exercises/interval_exercise.h"
#include "exercises/practice_state.h"
#include "exercises/scoring.h"
#include "exercises/task_generation.h"
#include "lessons/lesson_state.h"
#include "platform/gui/gui.h"
#include "platform/streams/archive.h"
#include "platform/system/system.h"
#include "sound/playback_queue.h"

namespace {

using namespace zelvio;

sys::ManualClock clock_{100000};

// 5 ms of the program's loop: the fine timer's poll of the playback queue,
// and every tenth time the 50 ms tick.
void Tick() {
  static int fine = 0;
  clock_.Advance(5);
  gui::Dispatch(gui::Event{gui::EventKind::FineTick, gui::kNone, 0, 0, 0});
  if (++fine % 10 == 0) gui::Dispatch(gui::Event{gui::EventKind::TimerTick, gui::kNone, 0, 0, 0});
}

std::string AllowedText(int entries) {
  std::string out;
  for (int i = 0; i < entries; ++i)
    if (Lesson().AllowedMask[static_cast<size_t>(i)] == 1) out += std::to_string(i) + " ";
  return out;
}

void PrintDistribution(const char* title, const std::map<int, int>& counts, int entries, int total) {
  std::printf("%s: allowed { %s}\n", title, AllowedText(entries).c_str());
  for (const auto& [value, n] : counts)
    std::printf("  %2d %s %5d  %5.1f%%\n", value,
                Lesson().AllowedMask[static_cast<size_t>(value)] ? "allowed" : "NOT   ", n, 100.0 * n / total);
}

// The first pending note start in the queue, or -1.
long long FirstNoteStart() {
  for (const auto& e : Playback().SoundQueue)
    if (e->Pending() && e->Volume >= 1 && e->Ton >= 1) return e->Zeit;
  return -1;
}

// Answers right (by the score the controls give) and ticks until the next
// question's first note has started; prints scheduled and heard delays.
void MeasureNextQuestion(const char* theme, int delay) {
  long long sumScheduled = 0, sumHeard = 0, worst = 0;
  const int rounds = 50;
  for (int r = 0; r < rounds; ++r) {
    SoundTyp::ResetListe();
    Playback().SoundQueue.clear();
    Practice().QuestionValue = 10;
    const long long answered = sys::Millis();
    ScoreAnswer(1, delay);
    long long scheduled = -1, heard = -1;
    for (int t = 0; t < 4000 && heard < 0; ++t) {
      const long long before = FirstNoteStart();
      Tick();
      if (scheduled < 0 && Practice().QuestionValue == 10) scheduled = FirstNoteStart();
      // The note left the queue during this tick: it sounded now.
      if (scheduled >= 0 && before == scheduled && FirstNoteStart() != scheduled) heard = sys::Millis();
      if (scheduled >= 0 && heard < 0 && FirstNoteStart() != scheduled && before != scheduled) heard = sys::Millis();
    }
    sumScheduled += scheduled - answered;
    sumHeard += heard - answered;
    worst = std::max(worst, heard - answered);
  }
  std::printf(
      "%s: right answer -> next question's first note: scheduled %.1f ms, heard %.1f ms (worst %lld), "
      "scored delay %d ms\n",
      theme, static_cast<double>(sumScheduled) / rounds, static_cast<double>(sumHeard) / rounds, worst, delay);
}

}  // namespace

int main(int argc, char** argv) {
  const int questions = argc > 1 ? std::atoi(argv[1]) : 1000;
  char folder[] = "/tmp/zelvio-bench-XXXXXX";
  setenv("XDG_DATA_HOME", mkdtemp(folder), 1);
  streams::RegisterArchive("DATEN.ZIP", streams::EmbeddedArchiveBytes());
  sys::InstallClock(&clock_);
  StartUp();
  sys::MersenneRandom random{2024};
  sys::InstallRandom(&random);

  MDI::MenuAction(MDI::MENU_INTERVALL);
  {
    std::map<int, int> counts;
    for (int i = 0; i < questions; ++i) {
      CurrentExercise()->Present(true, 0);
      ++counts[IntervalExercise().QuestionInterval];
    }
    PrintDistribution("intervals (semitones), lesson \"Intervall 1\"", counts, 13, questions);
  }
  MeasureNextQuestion("intervals", 2000);

  MDI::MenuAction(MDI::MENU_AKKORD);
  {
    std::map<int, int> counts;
    for (int i = 0; i < questions; ++i) {
      CurrentExercise()->Present(true, 0);
      ++counts[Generator().PickedValue];
    }
    PrintDistribution("chords (slot = button - 1), lesson \"Akkord 1\"", counts, 17, questions);
  }
  MeasureNextQuestion("chords", 3000);

  MDI::MenuAction(MDI::MENU_MELODIE);
  {
    std::map<int, int> counts;
    int steps = 0;
    for (int i = 0; i < questions; ++i) {
      CurrentExercise()->Present(true, 0);
      const auto& m = Question().MelodyNotes;
      for (int k = 1; k < Lesson().MelodyLength; ++k, ++steps)
        ++counts[std::abs(m[static_cast<size_t>(k)] - m[static_cast<size_t>(k - 1)])];
    }
    PrintDistribution("melody steps (semitones), lesson \"Melodie 1\"", counts, 13, steps);
  }
  MeasureNextQuestion("melody", Lesson().MelodyLength * 500 + 1000);
  return 0;
}

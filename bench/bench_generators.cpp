// SPDX-License-Identifier: GPL-3.0-or-later
// How many random draws the task generators need per question, for every
// lesson of the shipped lesson sets (the pickers and generators are rejection
// samplers; this shows how much they reject). Prints one line per lesson and
// the mean per kind and set.
//
//   build-*/bench/bench_generators [questions per lesson, default 5000]
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/startup.h"
#include "config/ini.h"
#include "config/lists.h"
#include "config/paths.h"
#include "counting_random.h"
#include "exercises/chord_exercise.h"
#include "exercises/exercise.h"
#include "exercises/interval_exercise.h"
#include "exercises/lesson_loading.h"
#include "exercises/melody_exercise.h"
#include "exercises/task_generation.h"
#include "lessons/lesson_file.h"
#include "platform/streams/archive.h"
#include "platform/streams/streams.h"
#include "platform/system/system.h"
#include "screen/answer_buttons.h"

namespace {

using namespace zelvio;

// Kind bundles one exercise kind: the word that prefixes its lesson sections, the caption
// sections, and functions to load lesson n, generate one question (true on success) and make the
// exercise.
struct Kind {
  const char* word;
  const char* buttons;
  const char* solutions;
  bool (*load)(int);
  bool (*generate)();
  std::unique_ptr<Exercise> (*make)();
};

// Melody lessons reuse the interval caption sections.
const Kind kKinds[] = {
    {"Intervall", kIntervalButtonSection, kIntervalSolutionSection, LoadIntervalLesson, NewIntervalQuestion,
     MakeIntervalExercise},
    {"Akkord", kChordButtonSection, kChordSolutionSection, LoadChordLesson, NewChordQuestion, MakeChordExercise},
    {"Melodie", kIntervalButtonSection, kIntervalSolutionSection, LoadMelodyLesson, NewMelodyQuestion,
     MakeMelodyExercise},
};

}  // namespace

int main(int argc, char** argv) {
  const int questions = argc > 1 ? std::atoi(argv[1]) : 5000;
  char folder[] = "/tmp/zelvio-bench-XXXXXX";
  setenv("XDG_DATA_HOME", mkdtemp(folder), 1);
  streams::RegisterArchive("DATEN.ZIP", streams::EmbeddedArchiveBytes());
  StartUp();
  // The fixed seed makes runs repeat the same draws, and the draws counter is reset per lesson.
  testing::CountingRandom random(2024);
  sys::InstallRandom(&random);
  std::printf("mean random draws per question, %d questions per lesson\n", questions);
  // Each shipped set that can be read is written over the data folder's Lektionen.ini; sets that
  // cannot be read are skipped.
  for (const char* set : {"LektionenVoll.ini.de", "Lektionen.ini.de", "Lektionen.ini.en"}) {
    const auto bytes = streams::ReadBytes(std::string(kResourcePrefix) + set);
    if (!bytes) continue;
    const std::string path = Paths().DataFolder + "Lektionen.ini";
    streams::WriteBytes(path, *bytes);
    IniClass::UpdateIniFile(path);
    for (const Kind& kind : kKinds) {
      SetCurrentExercise(kind.make());
      LoadAnswerCaptions(kind.buttons, kind.solutions);
      long long kindDraws = 0, kindQuestions = 0;
      double worst = 0;
      std::string worstName;
      for (int n = 0; n <= 99; ++n) {
        const std::string section = std::string(kind.word) + " " + std::to_string(n);
        // Sections run from "<word> 0" to "<word> 99"; a section is skipped if it has no Name or
        // its lesson fails to load.
        if (IniClass::Lesen(path, section, "Name").empty() || !kind.load(n)) continue;
        random.draws = 0;
        int made = 0;
        // The bool result counts as 1 or 0, so made falls short of questions when any generation
        // failed.
        for (int i = 0; i < questions; ++i) made += kind.generate();
        // For example, 12,000 draws over 5,000 questions gives 2.40.
        const double mean = static_cast<double>(random.draws) / questions;
        std::printf("  %-22s %-14s %7.2f%s\n", set, section.c_str(), mean, made == questions ? "" : "  (some failed)");
        kindDraws += random.draws;
        kindQuestions += questions;
        // The strict comparison keeps the first lesson that reaches the highest mean.
        if (mean > worst) worst = mean, worstName = section;
      }
      // This is printed only if at least one lesson of the kind loaded, which also avoids dividing
      // by zero.
      if (kindQuestions)
        std::printf("%-22s %-9s mean %.2f draws per question, most %.2f (%s)\n", set, kind.word,
                    static_cast<double>(kindDraws) / kindQuestions, worst, worstName.c_str());
    }
  }
  return 0;
}

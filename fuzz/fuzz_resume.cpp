// SPDX-License-Identifier: GPL-3.0-or-later
// Where the student left off, read from a settings file of any bytes and
// restored as the last step of start-up does it. What is read is a place
// the program offers or none; the theme stored is the one started, with the
// direction or melody length stored; and the place kept afterwards is the
// one now on the screen, so that the next start comes back to it.
//
// Input: the bytes of the settings file.
#include <string>

#include "app/mdi.h"
#include "config/ini.h"
#include "config/paths.h"
#include "exercises/exercise.h"
#include "exercises/resume.h"
#include "fuzz_program.h"
#include "fuzz_support.h"
#include "lessons/lesson_file.h"
#include "lessons/lesson_state.h"
#include "sound/sound_state.h"

using namespace zelvio;
using fuzzing::Check;

namespace {

bool Offered(const ResumePlace& p) {
  return (p.command == 0 || MDI::IsThemeCommand(p.command)) && p.lesson >= 0 && p.lesson <= kLastLessonNumber &&
         p.direction >= -1 && p.direction <= 4 &&
         (p.melodyLength == 0 || (p.melodyLength >= 2 && p.melodyLength <= 19));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, size_t size) {
  fuzzing::StartProgramOnce();
  fuzzing::Random().Seed(size);
  EndExercise();
  Lesson() = LessonState{};
  const std::string path = ApiClass::AppPfad() + IniClass::AppIniName();
  Check(streams::WriteBytes(path, std::string_view(reinterpret_cast<const char*>(data), size)), "the input is written");
  IniClass::UpdateIniFile(path);

  const ResumePlace place = StoredPlace(&MDI::IsThemeCommand);
  Check(Offered(place), "what is read is a place the program offers");
  Check(place.command != 0 || (place.lesson == 0 && place.direction == -1 && place.melodyLength == 0),
        "without a theme nothing else is read");
  MDI::RestorePlace();

  if (place.command == 0) {
    Check(CurrentExercise() == nullptr, "no theme is started without one stored");
  } else {
    const int theme = place.command / 10 - 1;
    Check(static_cast<int>(CurrentTheme()) == theme, "the stored theme is started");
    const LessonState& lesson = Lesson();
    if (lesson.LoadedKind == theme) {
      if (CurrentTheme() == Theme::Melody) {
        Check(place.melodyLength == 0 || lesson.MelodyLength == place.melodyLength, "the melody length is restored");
      } else {
        Check(place.direction < 0 || lesson.PlayDirection == place.direction, "the direction is restored");
      }
      // What is kept now is what is on the screen.
      {
        const ResumePlace kept = StoredPlace(&MDI::IsThemeCommand);
        Check(kept.command == place.command, "the theme is kept");
        const int current = lesson.CurrentLesson;
        Check(kept.lesson == (current >= 1 && current <= kLastLessonNumber ? current : 0), "the lesson shown is kept");
        if (CurrentTheme() != Theme::Melody)
          Check(kept.direction == (lesson.PlayDirection >= 0 && lesson.PlayDirection <= 4 ? lesson.PlayDirection : -1),
                "the direction shown is kept");
      }
    }
  }
  EndExercise();
  ResetSoundState();
  return 0;
}

// SPDX-License-Identifier: GPL-3.0-or-later
// Where the student left off, kept in the settings file (section "Resume")
// and restored at the next start: the theme and its variant (the menu
// command that started it), and for each theme its lesson, play direction
// and melody length.
#pragma once

namespace zelvio {

inline constexpr const char* kResumeSection = "Resume";

// The theme the student started now, as its menu command.
void RememberTheme(int command);
// The current theme's lesson, play direction and melody length.
void RememberLessonPlace();

struct ResumePlace {
  int command = 0;       // the stored menu command; 0 for none
  int lesson = 0;        // that theme's lesson; 0 for none
  int direction = -1;    // intervals and chords: 0-4; -1 for none
  int melodyLength = 0;  // melodies: 2-19; 0 for none
};
// What is stored for the theme the student practised last; a value the
// program does not offer reads as none.
ResumePlace StoredPlace(bool (*isThemeCommand)(int));
// With the theme just started: its stored lesson (when it can still be
// loaded; the first lesson stays otherwise), direction and length.
void RestoreLessonPlace(const ResumePlace& place);

}  // namespace zelvio

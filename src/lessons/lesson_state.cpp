// SPDX-License-Identifier: GPL-3.0-or-later
#include "lessons/lesson_state.h"

#include "platform/system/context.h"

namespace zelvio {

// The lesson state lives in the system context; every caller reaches it here.
LessonState& Lesson() { return sys::Context().Get<LessonState>(); }

}  // namespace zelvio

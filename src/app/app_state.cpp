// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/app_state.h"

#include "platform/system/context.h"

namespace zelvio {

AppState& App() { return sys::Context().Get<AppState>(); }

void SetQuitAction(std::function<void()> action) { App().QuitAction = std::move(action); }

// An empty action does nothing; unless one is set, the action ends the process with status 0.
void RunQuitAction() {
  if (App().QuitAction) App().QuitAction();
}

}  // namespace zelvio

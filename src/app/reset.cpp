#include "app/reset.h"

#include "config/ini.h"
#include "config/localisation.h"
#include "config/paths.h"
#include "config/shared_state.h"
#include "platform/gui/gui.h"

namespace zelvio {

void ResetProgramState() {
  ResetSharedState();
  IniCache().clear();
  ResetLocalisation();
  ResetPaths();
  gui::Reset();
}

}  // namespace zelvio

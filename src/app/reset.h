// Puts every piece of program state back to how start-up finds it (tests).
#pragma once

namespace zelvio {
void ResetProgramState();
}

// Connects the three exercises to the shared controls and the playback
// queue's follow-up messages. Once at start-up.
#pragma once

namespace zelvio {

void InstallExercises();

}  // namespace zelvio

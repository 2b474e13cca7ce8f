#pragma once

#include "app/app_options.h"

namespace app {

/// Builds the engine with its systems and the scene list, loads the first scene and runs
/// frames until quit. Returns the process exit code.
int RunGame(const AppOptions& options);

}  // namespace app

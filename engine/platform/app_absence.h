#pragma once

#include "engine/core/engine_system.h"

namespace engine {

/// How the application was last away, for components that tell a real absence from a
/// moment without focus: they read it in OnApplicationPause(false). The window adds it to the
/// engine the first time it goes away and fills it in just before it reports the return. A
/// host without a window has none; a return there counts as from a real absence, as a
/// phone's return from the background.
class AppAbsence final : public EngineSystem {
 public:
  /// The player could not see the app (minimised, hidden, in the background), rather than
  /// only having it on screen without focus.
  bool hidden = true;
  /// Seconds of the engine's clock from going away to coming back.
  double seconds = 0.0;
};

}  // namespace engine

#pragma once

#include "engine/core/component.h"

/// What the level controller needs of the scene's HUD: the level clock. The HUD lives in a
/// folder above the controller's, so the controller calls it through this.
class LevelHud : public engine::Component {
 public:
  /// Shows and starts the level clock.
  virtual void ActiveClock() = 0;
};

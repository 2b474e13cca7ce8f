#pragma once

#include "common/game_event.h"

/// The game's static event hub between the gameplay code and the HUD.
class EventHandle {
 public:
  /// Stars or coins changed.
  static inline GameEvent updateUI;
  /// A touch went down on the play area.
  static inline GameEvent paintStart;

  static void CallUpdateUI() { updateUI.Invoke(); }
  static void CallPaintStart() { paintStart.Invoke(); }
};

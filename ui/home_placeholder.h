#pragma once

#include "engine/core/component.h"

/// The home scene's stand-in until the real home screen exists: its play button opens the
/// furthest unlocked level.
class HomePlaceholder final : public engine::Component {
 public:
  /// Loads the game scene on the furthest unlocked level.
  void Play();
};

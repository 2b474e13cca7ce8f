#pragma once

#include "engine/core/component.h"

/// Puts its object just beyond the left or right edge of the main camera's view, whatever
/// the screen's shape.
class SetPosition final : public engine::Component {
 public:
  /// -1 beyond the left edge, 1 beyond the right edge.
  float side = 1.0f;

  void Start() override;
};

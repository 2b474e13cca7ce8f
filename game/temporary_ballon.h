#pragma once

#include "engine/core/component.h"

/// Makes a released balloon burst: a solid contact with a bee, spikes or a thorn ball
/// destroys the balloon's object. Attached when play starts, so nothing bursts before.
class TemporaryBallon final : public engine::Component {
 public:
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

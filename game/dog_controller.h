#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/physics/collision_2d.h"
#include "engine/scene/prefab.h"

/// The dog the player protects: a sting or a deadly contact ends the level in game over.
class DogController final : public engine::Component {
 public:
  /// The effect spawned where the dog dies; nothing is spawned without one.
  std::shared_ptr<engine::Prefab> deathVfx;

  /// The dog is stung: cry, hurt animation, game over. The dog stays.
  void Hurt();

  /// Lava, water, spikes or a thorn ball: game over, effect, the dog is destroyed.
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;

 private:
  bool dying_ = false;  // destroyed at the frame's end; later contacts of the step are late
};

#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {
class Sprite;
class SpriteRenderer;
}  // namespace engine

/// A breakable pane: a dog, bee or stroke that hits it starts Breaking(); it cracks after
/// a second and is gone a second later, staying solid until then.
class Glass final : public engine::Component {
 public:
  /// Seconds between the hit and the crack, and between the crack and removal.
  static constexpr float kBreakStepSeconds = 1.0f;

  /// The pane has been hit and is breaking.
  bool isBreaking = false;
  /// The pane's sprite renderer, taken on the first frame.
  engine::Ref<engine::SpriteRenderer> mSprite;
  /// The cracked look shown a second after the hit.
  std::shared_ptr<engine::Sprite> breakingSprite;

  /// The breaking sequence: wait, crack with the break sound, wait, sound again, remove.
  engine::Routine Breaking();

  void Start() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;
};

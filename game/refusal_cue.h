#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class SpriteRenderer;
}  // namespace engine

/// The mark that shows where a stroke was turned down (a touch that began on an obstacle):
/// it pops up at the spot, holds a moment and fades out. Lives on an inactive object with a
/// sprite renderer; Show activates it.
class RefusalCue final : public engine::Component {
 public:
  /// Seconds from the pop to the end of the fade.
  static constexpr float kSeconds = 0.7f;
  /// Seconds the pop takes, and the fade at the end.
  static constexpr float kPopSeconds = 0.12f;
  static constexpr float kFadeSeconds = 0.3f;

  /// Size of the mark once popped (world units across).
  float size = 0.9f;

  /// Shows the mark at a world point, starting over when it is already showing.
  void Show(engine::Vector2 at);
  /// Seconds since the last Show.
  float age() const { return age_; }

  void Update() override;

 private:
  void Apply();

  engine::Ref<engine::SpriteRenderer> sprite_;
  float age_ = 0.0f;
};

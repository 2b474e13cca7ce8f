#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"

/// Shows a list of sprites one after another on a sprite renderer: a bee's wing flap, a
/// death puff that goes away when it has played.
class FrameAnimation final : public engine::Component {
 public:
  /// The renderer that shows the frames.
  engine::Ref<engine::SpriteRenderer> spriteRenderer;
  /// The frames, in order.
  std::vector<std::shared_ptr<engine::Sprite>> frames;
  /// Seconds of game time each frame shows.
  float frameTime = 0.1f;
  /// Starts again after the last frame.
  bool loop = true;
  /// Destroys the object after the last frame (when not looping).
  bool destroyAtEnd = false;

  void Start() override;

 private:
  engine::Routine Play();
};

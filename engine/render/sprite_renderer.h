#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"

namespace engine {

/// Draws a sprite at its object's pose: placed by the sprite's pivot, sized by its pixels
/// per unit and the object's scale, rotated with it. Flips mirror around the pivot.
class SpriteRenderer final : public Renderer {
 public:
  /// Nothing is drawn without one.
  std::shared_ptr<Sprite> sprite;
  /// Multiplies the sprite's texels.
  Color color = Color::White();
  /// Mirror horizontally / vertically.
  bool flipX = false;
  bool flipY = false;

  void Draw(const RenderView& view, DrawList& list) override;
  /// The world-space box the sprite covers (unrotated size around its pivot), or an empty
  /// rectangle at the object's position without a sprite.
  Rect bounds() const;
};

}  // namespace engine

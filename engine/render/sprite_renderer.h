#pragma once

#include <memory>

#include "engine/core/math.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_mesh.h"
#include "engine/scene/type_registry.h"

namespace engine {

/// How a sprite covers its object's scaled size: stretched whole, nine-sliced (its borders
/// keep their size) or repeated at its own size (the last copy cut off).
enum class SpriteDrawMode { Simple, Sliced, Tiled };

/// Draws a sprite at its object's pose: placed by the sprite's pivot, sized by its pixels
/// per unit and the object's scale, rotated with it. Flips mirror around the pivot. Sliced
/// and tiled sprites cover the same box, so a scaled strip or wall never looks stretched.
class SpriteRenderer final : public Renderer {
 public:
  /// Nothing is drawn without one.
  std::shared_ptr<Sprite> sprite;
  /// Multiplies the sprite's texels.
  Color color = Color::White();
  /// Mirror horizontally / vertically.
  bool flipX = false;
  bool flipY = false;
  SpriteDrawMode drawMode = SpriteDrawMode::Simple;

  void Draw(const RenderView& view, DrawList& list) override;
  /// The world-space box the sprite covers (unrotated size around its pivot), or an empty
  /// rectangle at the object's position without a sprite.
  Rect bounds() const;

 private:
  /// Builds the sliced or tiled mesh around the pivot (world units) for this box size.
  void BuildMesh(Vector2 size);

  SpriteMesh mesh_;
  std::shared_ptr<Sprite> meshSprite_;
  SpriteDrawMode meshMode_ = SpriteDrawMode::Simple;
  Vector2 meshSize_;
};

template <>
struct FieldCodec<SpriteDrawMode> {
  static void Read(const Json& v, SpriteDrawMode& out, ReadContext& ctx);
  static Json Write(const SpriteDrawMode& v, WriteContext& ctx);
};
template <>
struct FieldOpsOf<SpriteDrawMode> {
  static const FieldOps& Get();
};

}  // namespace engine

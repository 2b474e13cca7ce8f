#include "engine/render/sprite_renderer.h"

#include <cmath>

#include "engine/core/transform.h"
#include "engine/scene/serialization.h"

namespace engine {

DG_REGISTER_COMPONENT(SpriteRenderer, "SpriteRenderer") {
  type.Base<Renderer>()
      .Field("sprite", &SpriteRenderer::sprite)
      .Field("color", &SpriteRenderer::color)
      .Field("flipX", &SpriteRenderer::flipX)
      .Field("flipY", &SpriteRenderer::flipY);
}

void SpriteRenderer::Draw(const RenderView& view, DrawList& list) {
  if (!sprite || !sprite->texture() || color.a <= 0.0f) {
    return;
  }
  const Transform& t = transform();
  const Vector3 scale = t.lossyScale();
  const Vector2 size = sprite->worldSize();
  const float w = size.x * std::fabs(scale.x) * view.pixelsPerUnit;
  const float h = size.y * std::fabs(scale.y) * view.pixelsPerUnit;
  if (w <= 0.0f || h <= 0.0f) {
    return;
  }
  const Vector2 at = view.WorldToOutput(t.position());
  if (!view.Visible(at, w + h)) {
    return;
  }
  const bool fx = flipX != (scale.x < 0.0f);
  const bool fy = flipY != (scale.y < 0.0f);
  Vector2 pivot = sprite->pivot();
  if (fx) {
    pivot.x = 1.0f - pivot.x;
  }
  if (fy) {
    pivot.y = 1.0f - pivot.y;
  }
  // Output rows run downwards, so the pivot's offset from the top edge is 1 - pivot.y.
  const Vector2 center{pivot.x * w, (1.0f - pivot.y) * h};
  const Rect dest{at.x - center.x, at.y - center.y, w, h};
  list.AddCopy(*sprite->texture(), sprite->rect(), dest, Color32::From(color), -t.rotation(),
               center, fx, fy);
}

Rect SpriteRenderer::bounds() const {
  const Vector3 p = transform().position();
  if (!sprite) {
    return {p.x, p.y, 0.0f, 0.0f};
  }
  const Vector3 scale = transform().lossyScale();
  const Vector2 size = sprite->worldSize();
  const float w = size.x * std::fabs(scale.x);
  const float h = size.y * std::fabs(scale.y);
  return {p.x - sprite->pivot().x * w, p.y - sprite->pivot().y * h, w, h};
}

}  // namespace engine

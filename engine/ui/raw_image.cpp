/*
 * Draws a texture, or a plain coloured rectangle when there is none, by adding one command to the
 * UI draw list.
 */
#include "engine/ui/raw_image.h"

#include "engine/scene/type_registry.h"

namespace engine {

DG_REGISTER_COMPONENT(RawImage, "RawImage") {
  type.Base<Graphic>().Field("texture", &RawImage::texture).Field("uvRect", &RawImage::uvRect);
}

void RawImage::Populate(const UiDrawContext& context, Rect screenRect) {
  const Color32 c = Color32::From(drawColor());
  if (c.a == 0 || screenRect.width <= 0.0f || screenRect.height <= 0.0f) {
    return;
  }
  const Rect dest = context.ToOutput(screenRect);
  if (!texture) {
    context.list->AddFillRect(dest, c);
    return;
  }
  const float w = static_cast<float>(texture->width());
  const float h = static_cast<float>(texture->height());
  // uvRect's fractions become texels: on a 200 by 100 texture, {0.5, 0, 0.5, 1} selects {100, 0,
  // 100, 100}.
  const Rect source{uvRect.x * w, uvRect.y * h, uvRect.width * w, uvRect.height * h};
  context.list->AddCopy(*texture, source, dest, c);
}

}  // namespace engine

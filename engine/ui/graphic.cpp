/*
 * Maps UI geometry from design pixels to output pixels, applying the accumulated button scale
 * before the letterbox, and combines a graphic's own colour with its state tint.
 */
#include "engine/ui/graphic.h"

#include "engine/core/game_object.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {

DG_REGISTER_COMPONENT(Graphic, "Graphic") {
  type.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
}

Vector2 UiDrawContext::ToOutput(Vector2 design) const {
  return letterbox->DesignToOutput(design * visualScale + visualOffset);
}

Rect UiDrawContext::ToOutput(Rect design) const {
  // Output y runs down, so the design rectangle's top edge, y + height, supplies the output
  // corner.
  const Vector2 topLeft = ToOutput(Vector2{design.x, design.y + design.height});
  const float s = outputScale();
  return {topLeft.x, topLeft.y, design.width * s, design.height * s};
}

UiDrawContext UiDrawContext::ScaledAround(Vector2 c, float factor) const {
  UiDrawContext out = *this;
  // p -> c + (p - c) * factor, then the existing mapping.
  out.visualScale = visualScale * factor;
  // Keeps c fixed on screen. With no earlier scaling, c = 100 and factor 0.9 give an offset of 10,
  // so 100 stays at 100 and 200 moves to 190. Multiplying by the old visualScale lets nested calls
  // stack.
  out.visualOffset = visualOffset + c * (1.0f - factor) * visualScale;
  return out;
}

RectTransform* Graphic::rectTransform() const {
  return GetComponent<RectTransform>();
}

Color Graphic::drawColor() const {
  return {color.r * tint_.r, color.g * tint_.g, color.b * tint_.b, color.a * tint_.a};
}

}  // namespace engine

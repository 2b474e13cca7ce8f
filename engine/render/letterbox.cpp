/*
 * Works out one uniform scale and two offsets that place a design screen inside an output, then
 * uses those stored numbers to carry points either way, flipping y as it goes.
 */
#include "engine/render/letterbox.h"

#include <algorithm>
#include <cmath>

namespace engine {

Letterbox Letterbox::Fit(float designWidth, float designHeight, float outputWidth,
                         float outputHeight) {
  Letterbox box;
  box.designWidth = designWidth;
  box.designHeight = designHeight;
  box.outputWidth = outputWidth;
  box.outputHeight = outputHeight;
  if (designWidth <= 0.0f || designHeight <= 0.0f || outputWidth <= 0.0f || outputHeight <= 0.0f) {
    box.scale = 0.0f;
    return box;
  }
  // The smaller ratio lets both sides fit: 800x600 in 1920x1080 gives min(2.4, 1.8) = 1.8, so the
  // area is 1440 wide with offsetX 240 and offsetY 0.
  box.scale = std::min(outputWidth / designWidth, outputHeight / designHeight);
  // Whole-pixel offsets keep one-pixel features on pixel boundaries.
  box.offsetX = std::floor((outputWidth - designWidth * box.scale) * 0.5f);
  box.offsetY = std::floor((outputHeight - designHeight * box.scale) * 0.5f);
  return box;
}

Letterbox Letterbox::Identity(float designWidth, float designHeight) {
  return Fit(designWidth, designHeight, designWidth, designHeight);
}

Vector2 Letterbox::OutputToDesign(Vector2 output) const {
  // Fit leaves scale 0 for an empty size, and dividing by it must not happen. ContainsOutput tests
  // scale again because this origin would otherwise pass as inside.
  if (scale <= 0.0f) {
    return {};
  }
  return {(output.x - offsetX) / scale, designHeight - (output.y - offsetY) / scale};
}

Vector2 Letterbox::DesignToOutput(Vector2 design) const {
  return {offsetX + design.x * scale, offsetY + (designHeight - design.y) * scale};
}

bool Letterbox::ContainsOutput(Vector2 output) const {
  const Vector2 d = OutputToDesign(output);
  return scale > 0.0f && d.x >= 0.0f && d.x <= designWidth && d.y >= 0.0f && d.y <= designHeight;
}

Rect Letterbox::DesignArea() const {
  return {offsetX, offsetY, designWidth * scale, designHeight * scale};
}

}  // namespace engine

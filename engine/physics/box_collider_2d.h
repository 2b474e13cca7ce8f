#pragma once

#include "engine/physics/collider_2d.h"

namespace engine {

/// A rectangle centred on the offset, optionally with rounded corners.
class BoxCollider2D final : public Collider2D {
 public:
  /// Width and height in local units, before scaling.
  Vector2 size() const { return size_; }
  void SetSize(Vector2 size);
  /// Radius of the rounding added around the rectangle (world units); 0 for the default skin.
  float edgeRadius() const { return edgeRadius_; }
  void SetEdgeRadius(float radius);

 protected:
  void BuildShapes() override;

 private:
  Vector2 size_{1.0f, 1.0f};
  float edgeRadius_ = 0.0f;
};

}  // namespace engine

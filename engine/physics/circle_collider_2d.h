#pragma once

#include "engine/physics/collider_2d.h"

namespace engine {

/// A circle around the offset; the radius grows with the larger of the transform's scales.
class CircleCollider2D final : public Collider2D {
 public:
  /// Radius in local units, before scaling.
  float radius() const { return radius_; }
  void SetRadius(float radius);

 protected:
  void BuildShapes() override;

 private:
  float radius_ = 0.5f;
};

}  // namespace engine

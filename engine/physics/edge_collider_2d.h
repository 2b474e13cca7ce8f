#pragma once

#include <span>
#include <vector>

#include "engine/physics/collider_2d.h"

namespace engine {

/// An open polyline of two-sided segments. Segments have no area, so they add no mass.
class EdgeCollider2D final : public Collider2D {
 public:
  EdgeCollider2D();

  /// The polyline in local units; fewer than two points give no shape.
  const std::vector<Vector2>& points() const { return points_; }
  void SetPoints(std::span<const Vector2> points);
  /// Thickness added around every segment (world units).
  float edgeRadius() const { return edgeRadius_; }
  void SetEdgeRadius(float radius);

 protected:
  void BuildShapes() override;

 private:
  std::vector<Vector2> points_;
  float edgeRadius_ = 0.0f;
};

}  // namespace engine

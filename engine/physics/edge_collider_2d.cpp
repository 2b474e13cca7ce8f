/*
 * Turns a polyline into Box2D edge shapes, one for each pair of neighbouring points. The setters
 * store their value and call RebuildShapes, which leads back to BuildShapes. Registered properties
 * use the same setters, so loaded values take that path too.
 */
#include "engine/physics/edge_collider_2d.h"

#include <cmath>

#include "engine/physics/physics_internal.h"
#include "engine/scene/type_registry.h"

namespace engine {
namespace {

bool Finite(Vector2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

EdgeCollider2D::EdgeCollider2D() : points_{{-0.5f, 0.0f}, {0.5f, 0.0f}} {}

void EdgeCollider2D::SetPoints(std::span<const Vector2> points) {
  points_.assign(points.begin(), points.end());
  RebuildShapes();
}

void EdgeCollider2D::SetEdgeRadius(float radius) {
  if (radius == edgeRadius_) {
    return;
  }
  edgeRadius_ = std::max(0.0f, radius);
  RebuildShapes();
}

void EdgeCollider2D::BuildShapes() {
  // Comparing i + 1 avoids size() - 1, which would wrap around on an empty list.
  for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
    const Vector2 a = frame().Apply(points_[i] + offset());
    const Vector2 b = frame().Apply(points_[i + 1] + offset());
    // The backend needs a direction for every segment.
    if (!Finite(a) || !Finite(b) || (b - a).SqrMagnitude() < b2_linearSlop * b2_linearSlop) {
      // Only this segment is dropped and its neighbours are not joined up; one non-finite point
      // therefore removes the segments on both sides of it.
      continue;
    }
    b2EdgeShape shape;
    shape.SetTwoSided(physics_detail::ToB2(a), physics_detail::ToB2(b));
    // Not passed through frame(), so the object's scale does not change the thickness.
    shape.m_radius = edgeRadius_;
    AddShape(shape);
  }
}

DG_REGISTER_COMPONENT(EdgeCollider2D, "EdgeCollider2D") {
  type.Base<Collider2D>()
      .Property<std::vector<Vector2>>(
          "points", [](const EdgeCollider2D& c) { return c.points(); },
          [](EdgeCollider2D& c, const std::vector<Vector2>& v) { c.SetPoints(v); })
      .Property<float>(
          "edgeRadius", [](const EdgeCollider2D& c) { return c.edgeRadius(); },
          [](EdgeCollider2D& c, float v) { c.SetEdgeRadius(v); });
}

}  // namespace engine

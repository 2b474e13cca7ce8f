#include "engine/physics/circle_collider_2d.h"

#include <cmath>

#include "engine/physics/physics_internal.h"
#include "engine/scene/type_registry.h"

namespace engine {

void CircleCollider2D::SetRadius(float radius) {
  if (radius == radius_) {
    return;
  }
  radius_ = std::max(0.0f, radius);
  RebuildShapes();
}

void CircleCollider2D::BuildShapes() {
  b2CircleShape shape;
  const Vector2 center = frame().Apply(offset());
  shape.m_p = physics_detail::ToB2(center);
  // A radius of 0.5 under scale (2, 3) becomes 1.5.
  shape.m_radius = radius_ * frame().MaxScale();
  // The negated comparison also rejects a NaN radius.
  if (!(shape.m_radius > 0.0f) || !std::isfinite(shape.m_radius) || !std::isfinite(center.x) ||
      !std::isfinite(center.y)) {
    return;  // a point has no shape
  }
  AddShape(shape);
}

DG_REGISTER_COMPONENT(CircleCollider2D, "CircleCollider2D") {
  type.Base<Collider2D>().Property<float>(
      "radius", [](const CircleCollider2D& c) { return c.radius(); },
      [](CircleCollider2D& c, float v) { c.SetRadius(v); });
}

}  // namespace engine

#include "engine/physics/box_collider_2d.h"

#include <array>
#include <cmath>

#include "engine/physics/physics_internal.h"
#include "engine/physics/polygon_decomposition.h"
#include "engine/scene/type_registry.h"

namespace engine {

void BoxCollider2D::SetSize(Vector2 size) {
  if (size == size_) {
    return;
  }
  // NaN ends as 0 too: the comparison inside std::max fails and its first argument is kept.
  size_ = {std::max(0.0f, size.x), std::max(0.0f, size.y)};
  RebuildShapes();
}

void BoxCollider2D::SetEdgeRadius(float radius) {
  if (radius == edgeRadius_) {
    return;
  }
  edgeRadius_ = std::max(0.0f, radius);
  RebuildShapes();
}

void BoxCollider2D::BuildShapes() {
  const Vector2 h = size_ * 0.5f;
  const Vector2 o = offset();
  // With size (2, 1), no offset and an identity frame the corners run (-1, -0.5), (1, -0.5), (1,
  // 0.5), (-1, 0.5).
  const std::array<Vector2, 4> corners = {
      frame().Apply(o + Vector2{-h.x, -h.y}), frame().Apply(o + Vector2{h.x, -h.y}),
      frame().Apply(o + Vector2{h.x, h.y}), frame().Apply(o + Vector2{-h.x, h.y})};
  ConvexPolygon polygon;
  if (!MakeConvexPiece(corners, polygon)) {
    return;  // a flat box has no shape
  }
  std::array<b2Vec2, kMaxPieceVertices> vertices{};
  for (int i = 0; i < polygon.count; ++i) {
    vertices[i] = physics_detail::ToB2(polygon.points[i]);
  }
  b2PolygonShape shape;
  shape.Set(vertices.data(), polygon.count);
  // At 0 the shape keeps the skin radius that b2PolygonShape starts with.
  if (edgeRadius_ > 0.0f) {
    shape.m_radius = edgeRadius_;
  }
  AddShape(shape);
}

DG_REGISTER_COMPONENT(BoxCollider2D, "BoxCollider2D") {
  type.Base<Collider2D>()
      .Property<Vector2>(
          "size", [](const BoxCollider2D& c) { return c.size(); },
          [](BoxCollider2D& c, Vector2 v) { c.SetSize(v); })
      .Property<float>(
          "edgeRadius", [](const BoxCollider2D& c) { return c.edgeRadius(); },
          [](BoxCollider2D& c, float v) { c.SetEdgeRadius(v); });
}

}  // namespace engine

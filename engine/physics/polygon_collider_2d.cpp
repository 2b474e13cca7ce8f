#include "engine/physics/polygon_collider_2d.h"

#include <algorithm>

#include "engine/physics/physics_internal.h"
#include "engine/scene/serialization.h"

namespace engine {

void PolygonCollider2D::SetPath(std::span<const Vector2> points) {
  points_.assign(points.begin(), points.end());
  std::vector<OutlinePiece> next = DecomposeOutline(points_);
  lastRebuilt_ = 0;
  if (!attached()) {
    pieces_ = std::move(next);
    return;
  }
  // Pieces are matched by position in the outline: a line that grows keeps its old
  // pieces bit for bit, so only the changed tail is rebuilt.
  bool changed = false;
  const std::size_t kept = std::min(pieces_.size(), next.size());
  for (std::size_t i = 0; i < kept; ++i) {
    if (pieces_[i] == next[i]) {
      continue;
    }
    if (pieceShapes_[i] != nullptr) {
      RemoveShape(*pieceShapes_[i]);
    }
    pieceShapes_[i] = CreatePiece(next[i]);
    ++lastRebuilt_;
    changed = true;
  }
  for (std::size_t i = next.size(); i < pieces_.size(); ++i) {
    if (pieceShapes_[i] != nullptr) {
      RemoveShape(*pieceShapes_[i]);
    }
    changed = true;
  }
  pieceShapes_.resize(next.size(), nullptr);
  for (std::size_t i = kept; i < next.size(); ++i) {
    pieceShapes_[i] = CreatePiece(next[i]);
    ++lastRebuilt_;
    changed = true;
  }
  pieces_ = std::move(next);
  if (changed) {
    NotifyShapesChanged();
  }
}

int PolygonCollider2D::pieceCount() const {
  return static_cast<int>(pieces_.size());
}

b2Fixture* PolygonCollider2D::CreatePiece(const OutlinePiece& piece) {
  std::array<Vector2, kMaxPieceVertices> placed{};
  for (int i = 0; i < piece.count; ++i) {
    placed[i] = frame().Apply(piece.points[i] + offset());
  }
  ConvexPolygon polygon;
  if (!MakeConvexPiece(
          std::span<const Vector2>(placed.data(), static_cast<std::size_t>(piece.count)),
          polygon)) {
    return nullptr;  // degenerate: collinear, tiny or not finite
  }
  std::array<b2Vec2, kMaxPieceVertices> vertices{};
  for (int i = 0; i < polygon.count; ++i) {
    vertices[i] = physics_detail::ToB2(polygon.points[i]);
  }
  b2PolygonShape shape;
  shape.Set(vertices.data(), polygon.count);
  return AddShape(shape);
}

void PolygonCollider2D::BuildShapes() {
  pieceShapes_.assign(pieces_.size(), nullptr);
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    pieceShapes_[i] = CreatePiece(pieces_[i]);
  }
}

void PolygonCollider2D::OnShapesCleared() {
  pieceShapes_.clear();
}

void PolygonCollider2D::OnShapeLost(b2Fixture& fixture) {
  std::replace(pieceShapes_.begin(), pieceShapes_.end(), &fixture,
               static_cast<b2Fixture*>(nullptr));
}

DG_REGISTER_COMPONENT(PolygonCollider2D, "PolygonCollider2D") {
  type.Base<Collider2D>().Property<std::vector<Vector2>>(
      "points", [](const PolygonCollider2D& c) { return c.points(); },
      [](PolygonCollider2D& c, const std::vector<Vector2>& v) { c.SetPath(v); });
}

}  // namespace engine

#pragma once

#include <span>
#include <vector>

#include "engine/physics/collider_2d.h"
#include "engine/physics/polygon_decomposition.h"

namespace engine {

/// A closed outline of any length, concave or crossing itself, split into convex pieces
/// (see DecomposeOutline). A thick-line outline (one side, then the other reversed) becomes
/// one piece per segment, so it collides wherever it is drawn. Setting a path rebuilds only
/// the pieces that differ from the previous path, so growing a drawn line costs the new
/// segment, not the whole line.
class PolygonCollider2D final : public Collider2D {
 public:
  /// The outline in local units.
  const std::vector<Vector2>& points() const { return points_; }
  void SetPath(std::span<const Vector2> points);
  /// Convex pieces the outline currently has shapes for.
  int pieceCount() const;
  /// Pieces created by the last SetPath (the ones that changed); a profiling aid.
  int lastRebuiltPieces() const { return lastRebuilt_; }

 protected:
  void BuildShapes() override;
  void OnShapesCleared() override;
  void OnShapeLost(b2Fixture& fixture) override;

 private:
  b2Fixture* CreatePiece(const OutlinePiece& piece);

  std::vector<Vector2> points_;
  std::vector<OutlinePiece> pieces_;
  std::vector<b2Fixture*> pieceShapes_;  // parallel to pieces_; nullptr for unusable pieces
  int lastRebuilt_ = 0;
};

}  // namespace engine

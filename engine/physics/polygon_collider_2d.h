#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "engine/physics/collider_2d.h"
#include "engine/physics/polygon_decomposition.h"

namespace engine {

/// A closed outline of any length, concave or crossing itself, split into convex pieces
/// (see DecomposeOutline). A thick-line outline (one side, then the other reversed) becomes
/// one piece per segment, so it collides wherever it is drawn. Setting a path rebuilds only
/// the pieces that differ from the previous path; a thick line can also be given by its two
/// sides and changed from a rung on (SetRibbonTail), so growing a drawn line costs the new
/// segment, not the whole line.
class PolygonCollider2D final : public Collider2D {
 public:
  /// The outline in local units.
  const std::vector<Vector2>& points() const;
  void SetPath(std::span<const Vector2> points);
  /// Sets a thick line's outline by its two sides: minus[k] and plus[k] are the ends of
  /// rung k, from the line's first point to its last, and the outline is the minus side
  /// reversed followed by the plus side. Rungs before from are kept as they are and the
  /// given ones replace the rest. The shapes are those SetPath with the whole outline
  /// makes, but only the rungs from from on are looked at, so appending to a line costs the
  /// same at any length. The two tails must have the same length (else an error is logged
  /// and nothing changes); a from past the last rung appends.
  void SetRibbonTail(std::size_t from, std::span<const Vector2> minusTail,
                     std::span<const Vector2> plusTail);
  /// Convex pieces the outline currently has shapes for.
  int pieceCount() const;
  /// Pieces created by the last SetPath or SetRibbonTail (the ones that changed); a
  /// profiling aid.
  int lastRebuiltPieces() const { return lastRebuilt_; }

 protected:
  void BuildShapes() override;
  void OnShapesCleared() override;
  void OnShapeLost(b2Fixture& fixture) override;

 private:
  b2Fixture* CreatePiece(const OutlinePiece& piece);
  /// Makes the outline held as two sides, if it can be (an even number of points).
  bool HoldAsSides();
  /// Re-runs the ribbon test of the middle rungs from rung first on.
  void CheckRungsFrom(std::size_t first);
  /// Whether the held sides pass the ribbon test (as IsRibbonOutline on the outline).
  bool SidesAreRibbon() const;
  /// Replaces pieces from index first on by next, rebuilding the shapes of those that differ.
  void ReplacePiecesFrom(std::size_t first, std::vector<OutlinePiece> next);

  // The outline is held either as points (pointsCurrent_) or as two sides (sides_), and
  // the other form is made when asked for.
  mutable std::vector<Vector2> points_;
  mutable bool pointsCurrent_ = true;
  bool sides_ = false;
  std::vector<Vector2> minus_;
  std::vector<Vector2> plus_;
  // Ribbon test of rung k against the segment to rung k + 1, for every rung but the last.
  std::vector<std::uint8_t> middleFits_;
  std::size_t middleMisfits_ = 0;
  // pieces_ are the ribbon quads of minus_ and plus_, one per segment.
  bool ribbonPieces_ = false;

  std::vector<OutlinePiece> pieces_;
  std::vector<b2Fixture*> pieceShapes_;  // parallel to pieces_; nullptr for unusable pieces
  int lastRebuilt_ = 0;
};

}  // namespace engine

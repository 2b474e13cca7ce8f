/*
 * Turns an outline into convex physics shapes and keeps them in step with it as it changes.
 * SetPath and SetRibbonTail both end in ReplacePiecesFrom, which compares new pieces with old ones
 * by index and rebuilds the shapes that differ. While the collider is detached only pieces_ is
 * updated, and BuildShapes makes the shapes from it later. The outline is held as points, as two
 * sides or as both; pointsCurrent_ and sides_ tell which form may be read.
 */
#include "engine/physics/polygon_collider_2d.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/scene/type_registry.h"

namespace engine {

// Joins the sides on demand: with three rungs the order is minus 2, 1, 0, then plus 0, 1, 2. The
// reference is to a member that later edits rewrite, so copy the result to keep it.
const std::vector<Vector2>& PolygonCollider2D::points() const {
  if (!pointsCurrent_) {
    const std::size_t n = minus_.size();
    points_.resize(2 * n);
    for (std::size_t k = 0; k < n; ++k) {
      points_[n - 1 - k] = minus_[k];
      points_[n + k] = plus_[k];
    }
    pointsCurrent_ = true;
  }
  return points_;
}

void PolygonCollider2D::SetPath(std::span<const Vector2> points) {
  points_.assign(points.begin(), points.end());
  pointsCurrent_ = true;
  // minus_ and plus_ are stale from here on; HoldAsSides refills them if a tail edit follows.
  sides_ = false;
  const bool ribbon = IsRibbonOutline(points_);
  ReplacePiecesFrom(0, ribbon ? DecomposeRibbon(points_) : DecomposeOutline(points_));
  ribbonPieces_ = ribbon;
}

void PolygonCollider2D::SetRibbonTail(std::size_t from, std::span<const Vector2> minusTail,
                                      std::span<const Vector2> plusTail) {
  if (minusTail.size() != plusTail.size()) {
    LogError("PolygonCollider2D.SetRibbonTail on '{}': the sides have {} and {} points",
             gameObject().name(), minusTail.size(), plusTail.size());
    return;
  }
  if (!HoldAsSides()) {
    // An odd outline has no sides to keep: the given rungs are the whole line.
    minus_.clear();
    plus_.clear();
    middleFits_.clear();
    middleMisfits_ = 0;
    sides_ = true;
    from = 0;
  }
  from = std::min(from, minus_.size());
  // Read before the flag is set again below: pieces in front of the tail can be kept only if they
  // already are ribbon quads.
  const bool keptRibbon = ribbonPieces_;
  minus_.resize(from);
  plus_.resize(from);
  minus_.insert(minus_.end(), minusTail.begin(), minusTail.end());
  plus_.insert(plus_.end(), plusTail.begin(), plusTail.end());
  pointsCurrent_ = false;
  // Rung from - 1 is tested against the segment to rung from, which changed.
  CheckRungsFrom(from > 0 ? from - 1 : 0);
  if (!SidesAreRibbon()) {
    ReplacePiecesFrom(0, DecomposeOutline(points()));
    ribbonPieces_ = false;
    return;
  }
  // Piece j lies between rungs j and j + 1: those before from - 1 are unchanged.
  const std::size_t first = keptRibbon && from > 0 ? from - 1 : 0;
  const std::size_t n = minus_.size();
  std::vector<OutlinePiece> next;
  // SidesAreRibbon guarantees n >= 2, and first is at most n - 1, so this can't wrap. With 5 rungs
  // held and two appended at from = 5, first is 4 and just pieces 4 and 5 are built.
  next.reserve(n - 1 - first);
  for (std::size_t j = first; j + 1 < n; ++j) {
    next.push_back(RibbonPiece(minus_, plus_, j));
  }
  ReplacePiecesFrom(first, std::move(next));
  ribbonPieces_ = true;
}

bool PolygonCollider2D::HoldAsSides() {
  if (sides_) {
    return true;
  }
  if (points_.size() % 2 != 0) {
    return false;
  }
  const std::size_t n = points_.size() / 2;
  minus_.resize(n);
  plus_.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    minus_[k] = points_[n - 1 - k];
    plus_[k] = points_[n + k];
  }
  middleFits_.clear();
  middleMisfits_ = 0;
  sides_ = true;
  CheckRungsFrom(0);
  return true;
}

// Takes the dropped results out of middleMisfits_ before truncating, so the count matches
// middleFits_ without a rescan of the earlier rungs.
void PolygonCollider2D::CheckRungsFrom(std::size_t first) {
  first = std::min(first, middleFits_.size());
  for (std::size_t k = first; k < middleFits_.size(); ++k) {
    middleMisfits_ -= middleFits_[k] != 0 ? 0 : 1;
  }
  middleFits_.resize(first);
  const std::size_t n = minus_.size();
  for (std::size_t k = first; k + 1 < n; ++k) {
    const Vector2 segment =
        RibbonRungMiddle(minus_[k + 1], plus_[k + 1]) - RibbonRungMiddle(minus_[k], plus_[k]);
    const bool fits = RibbonRungFits(minus_[k], plus_[k], segment);
    middleFits_.push_back(fits ? 1 : 0);
    middleMisfits_ += fits ? 0 : 1;
  }
}

bool PolygonCollider2D::SidesAreRibbon() const {
  const std::size_t n = minus_.size();
  if (n < 2 || middleMisfits_ > 0) {
    return false;
  }
  // The last rung shares the direction of the segment before it.
  const Vector2 segment =
      RibbonRungMiddle(minus_[n - 1], plus_[n - 1]) - RibbonRungMiddle(minus_[n - 2], plus_[n - 2]);
  return RibbonRungFits(minus_[n - 1], plus_[n - 1], segment);
}

void PolygonCollider2D::ReplacePiecesFrom(std::size_t first, std::vector<OutlinePiece> next) {
  lastRebuilt_ = 0;
  first = std::min(first, pieces_.size());
  const std::size_t total = first + next.size();
  if (!attached()) {
    pieces_.resize(first);
    pieces_.insert(pieces_.end(), next.begin(), next.end());
    return;
  }
  // Pieces are matched by position in the outline: a line that grows keeps its old
  // pieces bit for bit, so only the changed tail is rebuilt.
  bool changed = false;
  // With 5 old pieces, first = 4 and two new ones, total is 6 and kept is 5: piece 4 is compared,
  // piece 5 is created.
  const std::size_t kept = std::min(pieces_.size(), total);
  for (std::size_t i = first; i < kept; ++i) {
    const OutlinePiece& piece = next[i - first];
    if (pieces_[i] == piece) {
      continue;
    }
    if (pieceShapes_[i] != nullptr) {
      RemoveShape(*pieceShapes_[i]);
    }
    pieceShapes_[i] = CreatePiece(piece);
    ++lastRebuilt_;
    changed = true;
  }
  for (std::size_t i = total; i < pieces_.size(); ++i) {
    if (pieceShapes_[i] != nullptr) {
      RemoveShape(*pieceShapes_[i]);
    }
    changed = true;
  }
  pieceShapes_.resize(total, nullptr);
  for (std::size_t i = kept; i < total; ++i) {
    pieceShapes_[i] = CreatePiece(next[i - first]);
    ++lastRebuilt_;
    changed = true;
  }
  // pieces_ has to hold the old outline until here, because the loops above compare against it and
  // use its size.
  if (first == 0) {
    pieces_ = std::move(next);
  } else {
    pieces_.resize(first);
    pieces_.insert(pieces_.end(), next.begin(), next.end());
  }
  if (changed) {
    NotifyShapesChanged();
  }
}

int PolygonCollider2D::pieceCount() const {
  return static_cast<int>(pieces_.size());
}

// Places the piece first and takes the hull afterwards, so the size and winding checks see the
// final coordinates.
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

// Degenerate pieces keep a nullptr entry, so that index i means the same piece in both vectors.
void PolygonCollider2D::BuildShapes() {
  pieceShapes_.assign(pieces_.size(), nullptr);
  for (std::size_t i = 0; i < pieces_.size(); ++i) {
    pieceShapes_[i] = CreatePiece(pieces_[i]);
  }
}

// Drops the pointers alone; pieces_ stays, so BuildShapes can recreate the shapes without
// decomposing again.
void PolygonCollider2D::OnShapesCleared() {
  pieceShapes_.clear();
}

// Clears the entry instead of erasing it, which would shift later shapes away from their pieces.
// ReplacePiecesFrom then won't remove a fixture that is already gone.
void PolygonCollider2D::OnShapeLost(b2Fixture& fixture) {
  std::replace(pieceShapes_.begin(), pieceShapes_.end(), &fixture,
               static_cast<b2Fixture*>(nullptr));
}

DG_REGISTER_COMPONENT(PolygonCollider2D, "PolygonCollider2D") {
  // Writing the property goes through SetPath, so the pieces follow; reading it returns a copy.
  type.Base<Collider2D>().Property<std::vector<Vector2>>(
      "points", [](const PolygonCollider2D& c) { return c.points(); },
      [](PolygonCollider2D& c, const std::vector<Vector2>& v) { c.SetPath(v); });
}

}  // namespace engine

#pragma once

#include <array>
#include <span>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// The most vertices one convex physics piece may have (the backend's polygon limit).
inline constexpr int kMaxPieceVertices = 8;

/// One piece of a decomposed outline: up to kMaxPieceVertices points in outline
/// coordinates. A piece from a ribbon is the quad between two rungs and may be twisted;
/// MakeConvexPiece turns any piece into the convex polygon the physics uses.
struct OutlinePiece {
  std::array<Vector2, kMaxPieceVertices> points{};
  int count = 0;

  /// Exact comparison: two pieces are equal when every coordinate is bit-for-bit equal,
  /// which is what lets an unchanged part of an outline keep its physics shapes.
  bool operator==(const OutlinePiece& other) const;
};

/// A convex polygon, counter-clockwise, welded and without collinear vertices.
struct ConvexPolygon {
  std::array<Vector2, kMaxPieceVertices> points{};
  int count = 0;
};

/// The two ends of one rung of a ribbon: its points on the minus and on the plus side.
struct RibbonRung {
  Vector2 minus;
  Vector2 plus;
};

/// The rule of a thick drawn line: rung i of the ribbon around centre (two points at
/// least) crosses point i perpendicular to the segment to the next point (the last point
/// reuses the segment before it), as long as the width there, which runs evenly from
/// widthStart at the first point to widthEnd at the last. IsRibbonOutline recognises the
/// outline of such rungs.
RibbonRung RibbonRungAt(std::span<const Vector2> centre, std::size_t i, float widthStart,
                        float widthEnd);

/// The closed outline of the ribbon around centre (rungs by RibbonRungAt): the minus side
/// from the last point back to the first, then the plus side from the first to the last.
/// Fewer than two points give no outline.
std::vector<Vector2> RibbonOutline(std::span<const Vector2> centre, float widthStart,
                                   float widthEnd);

/// Whether the closed outline is a ribbon: 2n points where point n-1-j and point n+j are
/// the two ends of a rung across a centre line, each rung perpendicular to the centre
/// line's segment (the shape a thick drawn line gives: one side, then the other reversed).
bool IsRibbonOutline(std::span<const Vector2> outline);

/// Whether one rung of a ribbon, from its minus-side point to its plus-side point, stands
/// perpendicular (within the ribbon tolerance) to segment, the centre line's segment at it.
/// IsRibbonOutline is this test for every rung.
bool RibbonRungFits(Vector2 minus, Vector2 plus, Vector2 segment);

/// The midpoint of a ribbon rung: where the centre line passes.
Vector2 RibbonRungMiddle(Vector2 minus, Vector2 plus);

/// Piece j of a ribbon held as its two sides (minus[k] and plus[k] the ends of rung k): the
/// quad between rungs j and j + 1, exactly as DecomposeOutline gives it for the outline.
OutlinePiece RibbonPiece(std::span<const Vector2> minus, std::span<const Vector2> plus,
                         std::size_t j);

/// The pieces of an outline IsRibbonOutline accepts: one quad per centre-line segment, as
/// DecomposeOutline gives them for it.
std::vector<OutlinePiece> DecomposeRibbon(std::span<const Vector2> outline);

/// Splits a closed outline of any length into pieces of at most kMaxPieceVertices points
/// whose union covers the outline's area: a ribbon gives one quad per centre-line segment
/// (so a ribbon that crosses itself covers both crossing parts); any other outline is
/// triangulated by ear clipping and the triangles merged into convex pieces. Degenerate
/// outlines give no pieces. Pieces may still be degenerate; MakeConvexPiece decides.
std::vector<OutlinePiece> DecomposeOutline(std::span<const Vector2> outline);

/// The convex hull of a piece after welding points closer than the physics tolerance.
/// Returns false for a piece the physics cannot use (non-finite, fewer than three distinct
/// points, or an area too small to carry a shape).
bool MakeConvexPiece(std::span<const Vector2> points, ConvexPolygon& out);

/// The signed area of a closed outline: positive when counter-clockwise.
float SignedArea(std::span<const Vector2> outline);

}  // namespace engine

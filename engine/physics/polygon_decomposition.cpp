/*
 * Splits outlines into small convex pieces and checks each piece before it becomes a backend
 * polygon. DecomposeOutline first tries the ribbon layout, which gives one quad per segment; other
 * outlines are cleaned, turned counter-clockwise, ear-clipped and merged into larger convex
 * pieces. MakeConvexPiece is a separate last step that callers run on a piece once it is placed.
 * The ribbon helpers share one rung order, so an outline and its two separate sides give identical
 * quads.
 */
#include "engine/physics/polygon_decomposition.h"

#include <box2d/b2_common.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <unordered_map>

namespace engine {
namespace {

// The backend welds polygon points closer than half its linear slop and asserts on what is
// left degenerate; welding at the full slop keeps every edge it sees clear of that.
constexpr float kWeldDistance = b2_linearSlop;
// Distances are compared squared, which spares a square root per point.
constexpr float kWeldDistanceSq = kWeldDistance * kWeldDistance;
// Smaller pieces carry no useful shape and make the backend's centroid ill-conditioned.
constexpr float kMinPieceArea = b2_linearSlop * b2_linearSlop;
// A rung may lean this much (sine of the angle) off the perpendicular of its segment and
// still count as a ribbon: the offsets come from float trigonometry.
constexpr float kRibbonTolerance = 0.02f;
// A rung stands at a quarter turn from its segment's direction.
constexpr float kQuarterTurn = 1.57079632679f;
// Sine of the angle under which three outline points count as one straight line.
constexpr float kCollinearSine = 1e-4f;

// Positive when b turns counter-clockwise from a: (1, 0) and (0, 1) give 1. The corner, ear and
// hull tests below rely on this sign.
float Cross(Vector2 a, Vector2 b) {
  return a.x * b.y - a.y * b.x;
}

bool Finite(Vector2 p) {
  return std::isfinite(p.x) && std::isfinite(p.y);
}

float DistanceSq(Vector2 a, Vector2 b) {
  return (a - b).SqrMagnitude();
}

// Drops non-finite points, welds neighbours and removes points that add no area (straight
// runs and zero-width spikes), so ear clipping only sees real corners.
std::vector<Vector2> CleanOutline(std::span<const Vector2> outline) {
  std::vector<Vector2> out;
  out.reserve(outline.size());
  for (const Vector2 p : outline) {
    if (!Finite(p)) {
      continue;
    }
    // Compares with the last kept point, not the last input point, so a dense run of tiny steps
    // still leaves points at least the weld distance apart.
    if (!out.empty() && DistanceSq(p, out.back()) < kWeldDistanceSq) {
      continue;
    }
    out.push_back(p);
  }
  bool changed = true;
  // Removing a point gives its neighbours a new corner, which may itself be flat, so passes repeat
  // until one removes nothing. Each repeat follows a removal, so the loop ends.
  while (changed && out.size() >= 3) {
    changed = false;
    // The first loop never compared the last point with the first, although they are neighbours in
    // a closed outline.
    while (out.size() > 1 && DistanceSq(out.front(), out.back()) < kWeldDistanceSq) {
      out.pop_back();
      changed = true;
    }
    for (std::size_t i = 0; i < out.size() && out.size() >= 3;) {
      const Vector2 prev = out[(i + out.size() - 1) % out.size()];
      const Vector2 next = out[(i + 1) % out.size()];
      const Vector2 a = out[i] - prev;
      const Vector2 b = next - out[i];
      const bool weldsNext = DistanceSq(out[i], next) < kWeldDistanceSq;
      // Scaling by both lengths makes this a test of the angle, not of size. A spike is caught
      // too: going (1, 0) and then back (-1, 0) has a cross product of 0. After an erase i stays
      // put, as the next point has moved into its place.
      if (weldsNext || std::fabs(Cross(a, b)) <= kCollinearSine * a.Magnitude() * b.Magnitude()) {
        out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
        changed = true;
        continue;
      }
      ++i;
    }
  }
  // An outline that shrinks to a line or a point comes back empty, which DecomposeGeneral turns
  // into no pieces.
  if (out.size() < 3) {
    out.clear();
  }
  return out;
}

bool SamePoint(Vector2 a, Vector2 b) {
  return a.x == b.x && a.y == b.y;
}

// Inclusive of the boundary: a vertex touching a diagonal blocks the ear.
bool InTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  // Needs a, b, c counter-clockwise. isEar makes sure of that by refusing corners that don't turn
  // left before it calls this.
  return Cross(b - a, p - a) >= 0.0f && Cross(c - b, p - b) >= 0.0f && Cross(a - c, p - c) >= 0.0f;
}

using Triangle = std::array<int, 3>;

// Ear clipping of a counter-clockwise outline. When no ear exists (the outline crosses
// itself) the sharpest convex corner is cut anyway, so the loop always ends.
std::vector<Triangle> EarClip(const std::vector<Vector2>& pts) {
  // prev and next form a circular linked list over the indices, so cutting a vertex is two writes
  // and pts is never changed.
  const int n = static_cast<int>(pts.size());
  std::vector<int> prev(n);
  std::vector<int> next(n);
  for (int i = 0; i < n; ++i) {
    prev[i] = (i + n - 1) % n;
    next[i] = (i + 1) % n;
  }
  auto corner = [&](int i) { return Cross(pts[i] - pts[prev[i]], pts[next[i]] - pts[i]); };
  auto isEar = [&](int i) {
    if (corner(i) <= 0.0f) {
      return false;
    }
    const Vector2 a = pts[prev[i]];
    const Vector2 b = pts[i];
    const Vector2 c = pts[next[i]];
    for (int j = next[next[i]]; j != prev[i]; j = next[j]) {
      const Vector2 p = pts[j];
      // Compared by position, not index: an outline may pass through the same spot twice, and such
      // a twin of a corner would otherwise block the ear.
      if (SamePoint(p, a) || SamePoint(p, b) || SamePoint(p, c)) {
        continue;
      }
      if (InTriangle(p, a, b, c)) {
        return false;
      }
    }
    return true;
  };
  std::vector<Triangle> out;
  out.reserve(static_cast<std::size_t>(n));
  int remaining = n;
  int i = 0;
  int misses = 0;
  // Unlinks v and returns the vertex before it, whose corner has just changed and may now be an
  // ear. A flat or reflex v is dropped without a triangle, so the output has no clockwise or
  // zero-area ones.
  auto cut = [&](int v) {
    if (corner(v) > 0.0f) {
      out.push_back({prev[v], v, next[v]});
    }
    next[prev[v]] = next[v];
    prev[next[v]] = prev[v];
    --remaining;
    misses = 0;
    return prev[v];
  };
  while (remaining > 3) {
    if (isEar(i)) {
      i = cut(i);
      continue;
    }
    i = next[i];
    // misses counts failures in a row since the last cut. With 5 vertices left, the fifth miss
    // means a full round found no ear, and the forced cut below takes over.
    if (++misses < remaining) {
      continue;
    }
    int best = i;
    float bestCorner = corner(i);
    for (int j = next[i]; j != i; j = next[j]) {
      if (corner(j) > bestCorner) {
        best = j;
        bestCorner = corner(j);
      }
    }
    i = cut(best);
  }
  // Three vertices remain, so any of them names the last triangle. An outline of n points yields
  // at most n - 2 triangles.
  if (corner(i) > 0.0f) {
    out.push_back({prev[i], i, next[i]});
  }
  return out;
}

// Expects a counter-clockwise loop. Straight corners pass, since only a right turn fails.
bool IsConvexLoop(const std::vector<int>& poly, const std::vector<Vector2>& pts) {
  const std::size_t n = poly.size();
  for (std::size_t k = 0; k < n; ++k) {
    const Vector2 a = pts[poly[(k + n - 1) % n]];
    const Vector2 b = pts[poly[k]];
    const Vector2 c = pts[poly[(k + 1) % n]];
    if (Cross(b - a, c - b) < 0.0f) {
      return false;
    }
  }
  return true;
}

// Packs a directed edge, so 1->2 and 2->1 get different keys. The casts through 32 bits keep a
// sign from spilling into the upper half.
std::uint64_t EdgeKey(int from, int to) {
  return (static_cast<std::uint64_t>(static_cast<std::uint32_t>(from)) << 32) |
         static_cast<std::uint32_t>(to);
}

// Joins p and q across their shared edge u->v (v->u in q).
std::vector<int> MergeAcross(const std::vector<int>& p, const std::vector<int>& q, int u, int v) {
  // For p = {0, 1, 2}, q = {2, 1, 3}, u = 1 and v = 2, p is read from v as 2, 0, 1 and q adds 3,
  // giving {2, 0, 1, 3}. u and v appear once each, hence the 2 taken off the reserved size.
  const auto pAt = static_cast<std::size_t>(std::find(p.begin(), p.end(), v) - p.begin());
  const auto qAt = static_cast<std::size_t>(std::find(q.begin(), q.end(), u) - q.begin());
  std::vector<int> merged;
  merged.reserve(p.size() + q.size() - 2);
  for (std::size_t k = 0; k < p.size(); ++k) {
    merged.push_back(p[(pAt + k) % p.size()]);  // v ... u
  }
  for (std::size_t k = 1; k + 1 < q.size(); ++k) {
    merged.push_back(q[(qAt + k) % q.size()]);  // after u, before v
  }
  return merged;
}

// Hertel-Mehlhorn: removes diagonals while both sides stay one convex piece that the
// backend can hold.
std::vector<std::vector<int>> MergeTriangles(const std::vector<Triangle>& triangles,
                                             const std::vector<Vector2>& pts) {
  std::vector<std::vector<int>> polys;
  polys.reserve(triangles.size());
  std::unordered_map<std::uint64_t, int> owner;
  owner.reserve(triangles.size() * 3);
  for (const Triangle& t : triangles) {
    const int id = static_cast<int>(polys.size());
    polys.push_back({t[0], t[1], t[2]});
    for (int k = 0; k < 3; ++k) {
      // Both triangles run counter-clockwise, so they cross a shared diagonal in opposite
      // directions. The neighbour across u->v is therefore found under v->u, and an outline edge
      // finds none.
      owner[EdgeKey(t[k], t[(k + 1) % 3])] = id;
    }
  }
  std::vector<bool> alive(polys.size(), true);
  for (std::size_t p = 0; p < polys.size(); ++p) {
    bool merged = true;
    while (merged) {
      merged = false;
      const std::vector<int>& poly = polys[p];
      for (std::size_t k = 0; k < poly.size() && !merged; ++k) {
        const int u = poly[k];
        const int v = poly[(k + 1) % poly.size()];
        const auto it = owner.find(EdgeKey(v, u));
        if (it == owner.end() || it->second == static_cast<int>(p) || !alive[it->second]) {
          continue;
        }
        // Copied out because the erases below may invalidate the iterator.
        const int q = it->second;
        // The two shared vertices are counted once: pieces of 5 and 5 make 8, while 6 and 5 make
        // 9. The size is checked before the costlier join.
        if (poly.size() + polys[q].size() - 2 > static_cast<std::size_t>(kMaxPieceVertices)) {
          continue;
        }
        std::vector<int> joined = MergeAcross(poly, polys[q], u, v);
        if (!IsConvexLoop(joined, pts)) {
          continue;
        }
        owner.erase(EdgeKey(u, v));
        owner.erase(EdgeKey(v, u));
        const std::vector<int>& other = polys[q];
        for (std::size_t e = 0; e < other.size(); ++e) {
          const auto key = EdgeKey(other[e], other[(e + 1) % other.size()]);
          if (const auto found = owner.find(key); found != owner.end()) {
            // The outer edges of q now lead to p, so later lookups from other neighbours reach the
            // joined piece.
            found->second = static_cast<int>(p);
          }
        }
        alive[q] = false;
        polys[p] = std::move(joined);
        // Ends the scan over k: poly refers to polys[p], which has just been replaced, so its
        // edges have to be walked again from the start.
        merged = true;
      }
    }
  }
  std::vector<std::vector<int>> out;
  for (std::size_t p = 0; p < polys.size(); ++p) {
    if (alive[p]) {
      out.push_back(std::move(polys[p]));
    }
  }
  return out;
}

std::vector<OutlinePiece> DecomposeGeneral(std::span<const Vector2> outline) {
  std::vector<Vector2> pts = CleanOutline(outline);
  if (pts.empty()) {
    return {};
  }
  // Ear clipping and the convexity test both read a left turn as convex, so a clockwise outline
  // has to be reversed first.
  if (SignedArea(pts) < 0.0f) {
    std::reverse(pts.begin(), pts.end());
  }
  std::vector<std::vector<int>> polys;
  std::vector<int> whole(pts.size());
  for (std::size_t i = 0; i < pts.size(); ++i) {
    whole[i] = static_cast<int>(i);
  }
  // A small convex outline becomes one piece directly, without triangulation.
  if (pts.size() <= static_cast<std::size_t>(kMaxPieceVertices) && IsConvexLoop(whole, pts)) {
    polys.push_back(std::move(whole));
  } else {
    polys = MergeTriangles(EarClip(pts), pts);
  }
  std::vector<OutlinePiece> pieces;
  pieces.reserve(polys.size());
  for (const std::vector<int>& poly : polys) {
    OutlinePiece piece;
    for (const int index : poly) {
      piece.points[static_cast<std::size_t>(piece.count++)] = pts[static_cast<std::size_t>(index)];
    }
    pieces.push_back(piece);
  }
  return pieces;
}

}  // namespace

// Exact comparison, in order: the same polygon started at another vertex counts as different. The
// collider relies on this to keep shapes whose points haven't changed at all.
bool OutlinePiece::operator==(const OutlinePiece& other) const {
  if (count != other.count) {
    return false;
  }
  for (int i = 0; i < count; ++i) {
    if (!SamePoint(points[static_cast<std::size_t>(i)],
                   other.points[static_cast<std::size_t>(i)])) {
      return false;
    }
  }
  return true;
}

// Positive for counter-clockwise outlines. The unit square from (0, 0) sums 1 + 1 = 2 over its fan
// of two triangles, giving 1. Lobes of opposite winding cancel out.
float SignedArea(std::span<const Vector2> outline) {
  if (outline.size() < 3) {
    return 0.0f;
  }
  // Relative to the first point, so far-away outlines keep their precision.
  const Vector2 origin = outline[0];
  float twice = 0.0f;
  for (std::size_t i = 1; i + 1 < outline.size(); ++i) {
    twice += Cross(outline[i] - origin, outline[i + 1] - origin);
  }
  return 0.5f * twice;
}

Vector2 RibbonRungMiddle(Vector2 minus, Vector2 plus) {
  return (minus + plus) * 0.5f;
}

bool RibbonRungFits(Vector2 minus, Vector2 plus, Vector2 segment) {
  const Vector2 rung = plus - minus;
  const float rungSq = rung.SqrMagnitude();
  const float segmentSq = segment.SqrMagnitude();
  if (!(rungSq > 0.0f) || !(segmentSq > 0.0f)) {
    return false;  // also refuses non-finite points
  }
  // The dot product of rung and segment, divided by both lengths, is the sine of the lean;
  // squaring both sides avoids roots. For rung (0, 2), segment (10, 0.1) gives 0.04 against a
  // limit of about 0.16 and fits, while (10, 0.3) gives 0.36 and fails.
  const float along = Vector2::Dot(rung, segment);
  return !(along * along > kRibbonTolerance * kRibbonTolerance * rungSq * segmentSq);
}

// Needs at least two centre points: the last rung borrows the segment before it, and t divides by
// count - 1. Width goes by index, not by length along the line: with 5 points and widths 2 to 4,
// rung 1 has t = 0.25 and width 2.5. For a line from (0, 0) to (10, 0) of width 2, rung 0 has
// minus at (0, 1) and plus at (0, -1).
RibbonRung RibbonRungAt(std::span<const Vector2> centre, std::size_t i, float widthStart,
                        float widthEnd) {
  const std::size_t count = centre.size();
  const std::size_t from = i + 1 < count ? i : i - 1;
  const Vector2 a = centre[from];
  const Vector2 b = centre[from + 1];
  const float angle = std::atan2(a.y - b.y, a.x - b.x) + kQuarterTurn;
  const float t = Clamp01(static_cast<float>(i) / static_cast<float>(count - 1));
  const float half = (widthStart + (widthEnd - widthStart) * t) * 0.5f;
  const Vector2 offset = Vector2{std::cos(angle), std::sin(angle)} * half;
  return {centre[i] - offset, centre[i] + offset};
}

std::vector<Vector2> RibbonOutline(std::span<const Vector2> centre, float widthStart,
                                   float widthEnd) {
  const std::size_t n = centre.size();
  if (n < 2) {
    return {};
  }
  std::vector<Vector2> outline(2 * n);
  for (std::size_t i = 0; i < n; ++i) {
    const RibbonRung rung = RibbonRungAt(centre, i, widthStart, widthEnd);
    // With n = 3, rung 0 fills the middle slots 2 and 3, and rung 2 the outer slots 0 and 5.
    outline[n - 1 - i] = rung.minus;
    outline[n + i] = rung.plus;
  }
  return outline;
}

// Keep this corner order the same as in DecomposeRibbon. Pieces are compared corner by corner, so
// a different order would make a tail edit rebuild quads that SetPath had already made.
OutlinePiece RibbonPiece(std::span<const Vector2> minus, std::span<const Vector2> plus,
                         std::size_t j) {
  OutlinePiece piece;
  piece.points[0] = minus[j];
  piece.points[1] = minus[j + 1];
  piece.points[2] = plus[j + 1];
  piece.points[3] = plus[j];
  piece.count = 4;
  return piece;
}

// Pairs points from the middle of the list outwards. The rectangle (0, 0), (4, 0), (4, 2), (0, 2)
// passes: its rungs are the sides at x = 4 and x = 0, and the segment between their middles is
// (-4, 0). The collider's rung checks have to agree with this test.
bool IsRibbonOutline(std::span<const Vector2> outline) {
  if (outline.size() < 4 || outline.size() % 2 != 0) {
    return false;
  }
  const std::size_t n = outline.size() / 2;
  auto minus = [&](std::size_t j) { return outline[n - 1 - j]; };
  auto plus = [&](std::size_t j) { return outline[n + j]; };
  Vector2 previousMid = RibbonRungMiddle(minus(0), plus(0));
  Vector2 segment;
  for (std::size_t j = 0; j < n; ++j) {
    if (j + 1 < n) {
      const Vector2 nextMid = RibbonRungMiddle(minus(j + 1), plus(j + 1));
      segment = nextMid - previousMid;
      previousMid = nextMid;
    }
    // The last rung shares the direction of the segment before it.
    if (!RibbonRungFits(minus(j), plus(j), segment)) {
      return false;
    }
  }
  return true;
}

// Doesn't test the layout itself; callers check IsRibbonOutline first. Six points are three rungs
// and make two quads, the first from indices 2, 1, 4, 3.
std::vector<OutlinePiece> DecomposeRibbon(std::span<const Vector2> outline) {
  const std::size_t n = outline.size() / 2;
  if (n < 2) {
    return {};
  }
  // Piece j is RibbonPiece of the sides, read straight from the outline.
  std::vector<OutlinePiece> pieces(n - 1);
  for (std::size_t j = 0; j + 1 < n; ++j) {
    OutlinePiece& piece = pieces[j];
    piece.points[0] = outline[n - 1 - j];
    piece.points[1] = outline[n - 2 - j];
    piece.points[2] = outline[n + j + 1];
    piece.points[3] = outline[n + j];
    piece.count = 4;
  }
  return pieces;
}

std::vector<OutlinePiece> DecomposeOutline(std::span<const Vector2> outline) {
  // Tried first because a thick line that crosses itself is still a clean row of quads here,
  // whereas ear clipping would have to force cuts through the crossing.
  if (IsRibbonOutline(outline)) {
    return DecomposeRibbon(outline);
  }
  return DecomposeGeneral(outline);
}

// Builds the counter-clockwise hull, so the input may have either winding. out is written only on
// success.
bool MakeConvexPiece(std::span<const Vector2> points, ConvexPolygon& out) {
  if (points.size() > static_cast<std::size_t>(kMaxPieceVertices)) {
    return false;
  }
  std::array<Vector2, kMaxPieceVertices> unique{};
  int count = 0;
  for (const Vector2 p : points) {
    if (!Finite(p)) {
      return false;
    }
    bool welded = false;
    for (int j = 0; j < count && !welded; ++j) {
      // Checks against every kept point, not just the previous one, because the hull ignores the
      // input order and any close pair could end up adjacent.
      welded = DistanceSq(p, unique[static_cast<std::size_t>(j)]) < kWeldDistanceSq;
    }
    if (!welded) {
      unique[static_cast<std::size_t>(count++)] = p;
    }
  }
  if (count < 3) {
    return false;
  }
  // At most eight points: insertion sort by x, then y.
  for (int i = 1; i < count; ++i) {
    const Vector2 p = unique[static_cast<std::size_t>(i)];
    int j = i - 1;
    while (j >= 0 && (unique[static_cast<std::size_t>(j)].x > p.x ||
                      (unique[static_cast<std::size_t>(j)].x == p.x &&
                       unique[static_cast<std::size_t>(j)].y > p.y))) {
      unique[static_cast<std::size_t>(j + 1)] = unique[static_cast<std::size_t>(j)];
      --j;
    }
    unique[static_cast<std::size_t>(j + 1)] = p;
  }
  // Andrew's monotone chain; collinear points are dropped.
  std::array<Vector2, 2 * kMaxPieceVertices> hull{};
  int h = 0;
  for (int i = 0; i < count; ++i) {
    const Vector2 p = unique[static_cast<std::size_t>(i)];
    while (h >= 2 && Cross(hull[h - 1] - hull[h - 2], p - hull[h - 2]) <= 0.0f) {
      --h;
    }
    hull[static_cast<std::size_t>(h++)] = p;
  }
  // Stops the upper chain from popping the rightmost point or anything else in the lower chain.
  // That point is already in the hull, so the loop starts at count - 2.
  const int lower = h + 1;
  for (int i = count - 2; i >= 0; --i) {
    const Vector2 p = unique[static_cast<std::size_t>(i)];
    while (h >= lower && Cross(hull[h - 1] - hull[h - 2], p - hull[h - 2]) <= 0.0f) {
      --h;
    }
    hull[static_cast<std::size_t>(h++)] = p;
  }
  --h;  // the first point closes the chain
  if (h < 3 || h > kMaxPieceVertices) {
    return false;
  }
  // A long sliver can pass the weld test and still enclose almost nothing, so area is checked
  // separately.
  if (SignedArea(std::span<const Vector2>(hull.data(), static_cast<std::size_t>(h))) <=
      kMinPieceArea) {
    return false;
  }
  out.count = h;
  std::copy(hull.begin(), hull.begin() + h, out.points.begin());
  return true;
}

}  // namespace engine

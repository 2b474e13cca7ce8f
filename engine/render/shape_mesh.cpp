#include "engine/render/shape_mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
// Consecutive points closer than this (pixels) are one point.
constexpr float kMinSegment = 0.05f;
// A rim miter longer than this many feathers is cut short (sharp spikes).
constexpr float kMaxMiter = 3.0f;

Vector2 Perp(Vector2 v) {
  return {-v.y, v.x};
}

float Cross(Vector2 a, Vector2 b) {
  return a.x * b.y - a.y * b.x;
}

Vector2 FromAngle(float a) {
  return {std::cos(a), std::sin(a)};
}

/// Radii of the solid core and of the faded rim, and how opaque a hairline is.
struct Radii {
  float inner;
  float outer;
  float alpha;
};

Radii StrokeRadii(float halfWidth, float feather) {
  const float half = feather * 0.5f;
  if (halfWidth >= half) {
    return {halfWidth - half, halfWidth + half, 1.0f};
  }
  // Thinner than the feather: keep the footprint, fade the colour instead.
  return {0.0f, feather, std::max(halfWidth, 0.0f) * 2.0f / feather};
}

/// A fan around centre sweeping `sweep` radians from the unit direction `from`: solid core
/// out to inner, faded out to outer. The first spoke lies exactly on `from` and the last
/// exactly on `to` (when given), so the fan shares its edges with the bands beside it.
void AppendFan(DrawList& list, Vector2 centre, Vector2 from, float sweep, Radii r, Color32 color,
               const Vector2* to = nullptr) {
  const int segments = ArcSegments(r.outer, std::fabs(sweep));
  const Color32 core = color.Faded(r.alpha);
  const Color32 clear = color.Faded(0.0f);
  const float a0 = std::atan2(from.y, from.x);
  const int base = list.BeginMesh(nullptr);
  list.PushVertex(centre, core);
  for (int i = 0; i <= segments; ++i) {
    Vector2 d = i == 0
                    ? from
                    : FromAngle(a0 + sweep * static_cast<float>(i) / static_cast<float>(segments));
    if (i == segments && to != nullptr) {
      d = *to;
    }
    list.PushVertex(centre + d * r.inner, core);
    list.PushVertex(centre + d * r.outer, clear);
  }
  for (int i = 0; i < segments; ++i) {
    const int in0 = base + 1 + 2 * i;
    const int out0 = in0 + 1;
    const int in1 = in0 + 2;
    const int out1 = in0 + 3;
    list.PushTriangle(base, in0, in1);
    list.PushTriangle(in0, out0, out1);
    list.PushTriangle(in0, out1, in1);
  }
}

/// One segment as a solid band with faded rims on both long sides; its ends stay open for
/// the joins and caps. The band is split along its centre line, so the joins' spokes meet
/// it at shared vertices (no T-junctions, no cracks on any rasteriser).
void AppendSegment(DrawList& list, const StrokePoint& a, const StrokePoint& b, float feather) {
  const Vector2 n = Perp((b.position - a.position).Normalized());
  const Radii ra = StrokeRadii(a.halfWidth, feather);
  const Radii rb = StrokeRadii(b.halfWidth, feather);
  const Color32 ca = a.color.Faded(ra.alpha);
  const Color32 cb = b.color.Faded(rb.alpha);
  const int base = list.BeginMesh(nullptr);
  // 0..3 along side +n (outer a, inner a, inner b, outer b), 4..7 along side -n, 8 and 9
  // the centre line.
  list.PushVertex(a.position + n * ra.outer, ca.Faded(0.0f));
  list.PushVertex(a.position + n * ra.inner, ca);
  list.PushVertex(b.position + n * rb.inner, cb);
  list.PushVertex(b.position + n * rb.outer, cb.Faded(0.0f));
  list.PushVertex(a.position - n * ra.outer, ca.Faded(0.0f));
  list.PushVertex(a.position - n * ra.inner, ca);
  list.PushVertex(b.position - n * rb.inner, cb);
  list.PushVertex(b.position - n * rb.outer, cb.Faded(0.0f));
  list.PushVertex(a.position, ca);
  list.PushVertex(b.position, cb);
  list.PushTriangle(base + 0, base + 1, base + 2);
  list.PushTriangle(base + 0, base + 2, base + 3);
  list.PushTriangle(base + 8, base + 1, base + 2);
  list.PushTriangle(base + 8, base + 2, base + 9);
  list.PushTriangle(base + 8, base + 9, base + 6);
  list.PushTriangle(base + 8, base + 6, base + 5);
  list.PushTriangle(base + 5, base + 4, base + 7);
  list.PushTriangle(base + 5, base + 7, base + 6);
}

/// The outer wedge of a join between the segment arriving along d0 and leaving along d1.
void AppendJoin(DrawList& list, const StrokePoint& p, Vector2 d0, Vector2 d1, float feather) {
  const float turn = Cross(d0, d1);
  const float dot = Vector2::Dot(d0, d1);
  const float angle = std::atan2(std::fabs(turn), dot);
  if (angle < 1e-3f) {
    return;
  }
  // A left turn opens the right side, and the other way round.
  const Vector2 n0 = turn > 0.0f ? -Perp(d0) : Perp(d0);
  const Vector2 n1 = turn > 0.0f ? -Perp(d1) : Perp(d1);
  AppendFan(list, p.position, n0, turn > 0.0f ? angle : -angle, StrokeRadii(p.halfWidth, feather),
            p.color, &n1);
}

/// A half-disc cap at p facing along `out`.
void AppendCap(DrawList& list, const StrokePoint& p, Vector2 out, float feather) {
  const Vector2 n = Perp(out);
  const Vector2 end = -n;
  AppendFan(list, p.position, n, -kPi, StrokeRadii(p.halfWidth, feather), p.color, &end);
}

float SignedArea(std::span<const Vector2> p) {
  float area = 0.0f;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    area += Cross(p[j], p[i]);
  }
  return area * 0.5f;
}

bool InsideTriangle(Vector2 p, Vector2 a, Vector2 b, Vector2 c) {
  const float d1 = Cross(b - a, p - a);
  const float d2 = Cross(c - b, p - b);
  const float d3 = Cross(a - c, p - c);
  return d1 >= 0.0f && d2 >= 0.0f && d3 >= 0.0f;
}

}  // namespace

int ArcSegments(float radius, float radians) {
  if (radius <= 0.25f) {
    return std::max(1, static_cast<int>(std::ceil(radians / (kPi / 2.0f))));
  }
  const float step = 2.0f * std::acos(std::max(0.0f, 1.0f - 0.25f / radius));
  const int n = static_cast<int>(std::ceil(radians / std::max(step, 0.05f)));
  return std::clamp(n, 1, 64);
}

void StrokeMesh::Append(DrawList& list, std::span<const StrokePoint> points, bool closed,
                        float feather) {
  const auto same = [](const StrokePoint& a, const StrokePoint& b) {
    return a.position == b.position && a.halfWidth == b.halfWidth && a.color == b.color;
  };
  const bool unchanged =
      builds_ > 0 && closed == closed_ && feather == feather_ &&
      std::equal(points.begin(), points.end(), points_.begin(), points_.end(), same);
  if (!unchanged) {
    mesh_.Clear();
    AppendStroke(mesh_, points, closed, feather);
    points_.assign(points.begin(), points.end());
    closed_ = closed;
    feather_ = feather;
    ++builds_;
  }
  list.ReferenceMesh(mesh_);
}

void StrokeMesh::AppendKept(DrawList& list, Vector2 axisX, Vector2 axisY, Vector2 offset) {
  const Placement placement{axisX, axisY, offset, builds_};
  if (placements_ == 0 || !(placement == placedWith_)) {
    const std::vector<DrawVertex>& from = mesh_.vertices();
    placed_.resize(from.size());
    for (std::size_t i = 0; i < from.size(); ++i) {
      DrawVertex v = from[i];
      v.x = offset.x + axisX.x * from[i].x + axisY.x * from[i].y;
      v.y = offset.y + axisX.y * from[i].x + axisY.y * from[i].y;
      placed_[i] = v;
    }
    placedWith_ = placement;
    ++placements_;
  }
  list.ReferenceMesh(mesh_, placed_);
}

void AppendStroke(DrawList& list, std::span<const StrokePoint> input, bool closed, float feather) {
  std::vector<StrokePoint> points;
  points.reserve(input.size());
  for (const StrokePoint& p : input) {
    if (points.empty() || Vector2::Distance(points.back().position, p.position) > kMinSegment) {
      points.push_back(p);
    }
  }
  if (closed && points.size() > 2 &&
      Vector2::Distance(points.front().position, points.back().position) <= kMinSegment) {
    points.pop_back();
  }
  if (points.empty()) {
    return;
  }
  if (points.size() == 1) {
    AppendDisc(list, points[0].position, points[0].halfWidth, points[0].color, feather);
    return;
  }
  const std::size_t n = points.size();
  const std::size_t segments = closed ? n : n - 1;
  auto direction = [&](std::size_t s) {
    return (points[(s + 1) % n].position - points[s].position).Normalized();
  };
  for (std::size_t s = 0; s < segments; ++s) {
    AppendSegment(list, points[s], points[(s + 1) % n], feather);
  }
  for (std::size_t s = 1; s < segments; ++s) {
    AppendJoin(list, points[s], direction(s - 1), direction(s), feather);
  }
  if (closed) {
    AppendJoin(list, points[0], direction(segments - 1), direction(0), feather);
    return;
  }
  AppendCap(list, points.front(), -direction(0), feather);
  AppendCap(list, points.back(), direction(segments - 1), feather);
}

void AppendDisc(DrawList& list, Vector2 centre, float radius, Color32 color, float feather) {
  const Vector2 right{1.0f, 0.0f};
  AppendFan(list, centre, right, 2.0f * kPi, StrokeRadii(radius, feather), color, &right);
}

std::vector<int> Triangulate(std::span<const Vector2> polygon) {
  std::vector<int> out;
  const int n = static_cast<int>(polygon.size());
  if (n < 3) {
    return out;
  }
  std::vector<int> ring(static_cast<std::size_t>(n));
  // Work counter-clockwise whatever the input winding.
  const bool ccw = SignedArea(polygon) >= 0.0f;
  for (int i = 0; i < n; ++i) {
    ring[static_cast<std::size_t>(i)] = ccw ? i : n - 1 - i;
  }
  out.reserve(static_cast<std::size_t>(n - 2) * 3);
  int guard = 0;
  std::size_t i = 0;
  while (ring.size() > 3) {
    const std::size_t m = ring.size();
    const int ia = ring[(i + m - 1) % m];
    const int ib = ring[i % m];
    const int ic = ring[(i + 1) % m];
    const Vector2 a = polygon[static_cast<std::size_t>(ia)];
    const Vector2 b = polygon[static_cast<std::size_t>(ib)];
    const Vector2 c = polygon[static_cast<std::size_t>(ic)];
    bool ear = Cross(b - a, c - b) > 0.0f;
    for (std::size_t k = 0; ear && k < m; ++k) {
      const int ik = ring[k];
      if (ik != ia && ik != ib && ik != ic &&
          InsideTriangle(polygon[static_cast<std::size_t>(ik)], a, b, c)) {
        ear = false;
      }
    }
    // A self-crossing outline may have no ear left: cut one anyway rather than loop.
    if (ear || guard > static_cast<int>(m)) {
      out.insert(out.end(), {ia, ib, ic});
      ring.erase(ring.begin() + static_cast<std::ptrdiff_t>(i % m));
      guard = 0;
      continue;
    }
    ++guard;
    i = (i + 1) % m;
  }
  out.insert(out.end(), {ring[0], ring[1], ring[2]});
  return out;
}

void AppendPolygon(DrawList& list, std::span<const Vector2> outline, std::span<const int> triangles,
                   Color32 color, float feather) {
  const std::size_t n = outline.size();
  if (n < 3 || triangles.empty()) {
    return;
  }
  const int base = list.BeginMesh(nullptr);
  for (const Vector2& p : outline) {
    list.PushVertex(p, color);
  }
  for (std::size_t t = 0; t + 2 < triangles.size(); t += 3) {
    list.PushTriangle(base + triangles[t], base + triangles[t + 1], base + triangles[t + 2]);
  }
  // The rim: a band outside every edge fading to clear, mitred at the corners.
  const float outward = SignedArea(outline) >= 0.0f ? -1.0f : 1.0f;
  const Color32 clear = color.Faded(0.0f);
  const int rim = base + static_cast<int>(n);
  for (std::size_t i = 0; i < n; ++i) {
    const Vector2 prev = outline[(i + n - 1) % n];
    const Vector2 here = outline[i];
    const Vector2 next = outline[(i + 1) % n];
    const Vector2 n0 = Perp((here - prev).Normalized()) * outward;
    const Vector2 n1 = Perp((next - here).Normalized()) * outward;
    Vector2 miter = (n0 + n1).Normalized();
    const float cosHalf = Vector2::Dot(miter, n1);
    const float length = cosHalf > 1.0f / kMaxMiter ? feather / cosHalf : feather * kMaxMiter;
    if (miter.SqrMagnitude() < 0.5f) {
      miter = n1;  // a spike folding straight back
    }
    list.PushVertex(here + miter * length, clear);
  }
  for (std::size_t i = 0; i < n; ++i) {
    const int j = static_cast<int>((i + 1) % n);
    const int k = static_cast<int>(i);
    list.PushTriangle(base + k, base + j, rim + j);
    list.PushTriangle(base + k, rim + j, rim + k);
  }
}

}  // namespace engine

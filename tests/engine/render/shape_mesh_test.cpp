#include "engine/render/shape_mesh.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine {
namespace {

float TriangleArea(Vector2 a, Vector2 b, Vector2 c) {
  return std::fabs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) * 0.5f;
}

float PolygonArea(const std::vector<Vector2>& p) {
  float a = 0.0f;
  for (std::size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) {
    a += p[j].x * p[i].y - p[i].x * p[j].y;
  }
  return std::fabs(a) * 0.5f;
}

struct PolygonCase {
  const char* name;
  std::vector<Vector2> points;
};

const PolygonCase kPolygons[] = {
    {"squareCounterClockwise", {{0, 0}, {4, 0}, {4, 4}, {0, 4}}},
    {"squareClockwise", {{0, 0}, {0, 4}, {4, 4}, {4, 0}}},
    {"lShape", {{0, 0}, {4, 0}, {4, 2}, {2, 2}, {2, 4}, {0, 4}}},
    {"comb",
     {{0, 0},
      {6, 0},
      {6, 3},
      {5, 3},
      {5, 1},
      {4, 1},
      {4, 3},
      {3, 3},
      {3, 1},
      {2, 1},
      {2, 3},
      {0, 3}}},
    {"collinearPoints", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}},
};

class Triangulation : public ::testing::TestWithParam<PolygonCase> {};

TEST_P(Triangulation, CoversThePolygonExactlyOnce) {
  const std::vector<Vector2>& p = GetParam().points;
  const std::vector<int> tris = Triangulate(p);
  ASSERT_EQ(tris.size(), (p.size() - 2) * 3);
  float sum = 0.0f;
  for (std::size_t t = 0; t < tris.size(); t += 3) {
    sum += TriangleArea(p[tris[t]], p[tris[t + 1]], p[tris[t + 2]]);
  }
  EXPECT_NEAR(sum, PolygonArea(p), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Shapes, Triangulation, ::testing::ValuesIn(kPolygons),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Triangulation, RefusesFewerThanThreePoints) {
  EXPECT_TRUE(Triangulate(std::vector<Vector2>{{0, 0}, {1, 1}}).empty());
}

/// Arcs are polygons whose chords stay within a quarter pixel of the circle: this much area
/// may be missing from a full circle of radius r.
float ArcSlack(float r) {
  return 2.0f * 3.14159f * r * 0.25f;
}

/// The box around every fully opaque vertex.
Rect CoreBounds(const DrawList& list) {
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (const DrawVertex& v : list.vertices()) {
    if (v.color.a == 255) {
      x0 = std::min(x0, v.x);
      y0 = std::min(y0, v.y);
      x1 = std::max(x1, v.x);
      y1 = std::max(y1, v.y);
    }
  }
  return {x0, y0, x1 - x0, y1 - y0};
}

/// Sum of the areas of triangles whose three corners are fully opaque: the solid core.
float CoreArea(const DrawList& list) {
  float area = 0.0f;
  const auto& v = list.vertices();
  const auto& idx = list.indices();
  for (const DrawList::Command& c : list.commands()) {
    for (int i = 0; i < c.indexCount; i += 3) {
      const DrawVertex& a = v[c.firstVertex + idx[c.firstIndex + i]];
      const DrawVertex& b = v[c.firstVertex + idx[c.firstIndex + i + 1]];
      const DrawVertex& d = v[c.firstVertex + idx[c.firstIndex + i + 2]];
      if (a.color.a == 255 && b.color.a == 255 && d.color.a == 255) {
        area += TriangleArea({a.x, a.y}, {b.x, b.y}, {d.x, d.y});
      }
    }
  }
  return area;
}

TEST(Stroke, AStraightStrokeIsABandWithTwoRoundCaps) {
  DrawList list;
  const Color32 black{0, 0, 0, 255};
  const std::vector<StrokePoint> line{{{0, 0}, 10.0f, black}, {{100, 0}, 10.0f, black}};
  AppendStroke(list, line, false, 1.0f);
  // Core radius 9.5 (half the feather inside): a 100 x 19 band and one full disc.
  const float r = 9.5f;
  EXPECT_NEAR(CoreArea(list), 100.0f * 2.0f * r + 3.14159f * r * r, ArcSlack(r));
  // The caps face outwards: the core reaches r past both ends.
  const Rect box = CoreBounds(list);
  EXPECT_NEAR(box.x, -r, 0.01f);
  EXPECT_NEAR(box.x + box.width, 100.0f + r, 0.01f);
  EXPECT_NEAR(box.height, 2.0f * r, 0.01f);
}

TEST(Stroke, JoinsFillOnlyTheOuterWedgeOfATurn) {
  DrawList list;
  const Color32 black{0, 0, 0, 255};
  // A right-angle turn: two bands overlapping in one square on the inside, plus a quarter
  // disc on the outside, plus two half-disc caps.
  const std::vector<StrokePoint> bend{
      {{0, 0}, 10.0f, black}, {{100, 0}, 10.0f, black}, {{100, 100}, 10.0f, black}};
  AppendStroke(list, bend, false, 1.0f);
  const float r = 9.5f;
  const float expected = 2.0f * 100.0f * 2.0f * r + 3.14159f * r * r * 1.25f;
  EXPECT_NEAR(CoreArea(list), expected, ArcSlack(r) * 1.25f);
  // The wedge rounds the outer corner: nothing reaches the square corner at (100 + r, -r).
  const Rect box = CoreBounds(list);
  EXPECT_NEAR(box.x + box.width, 100.0f + r, 0.01f);
  EXPECT_NEAR(box.y, -r, 0.01f);
  for (const DrawVertex& v : list.vertices()) {
    EXPECT_LE(std::hypot(std::max(0.0f, v.x - 100.0f), std::min(0.0f, v.y)), 10.5f + 1e-3f);
  }
}

TEST(Stroke, OnePointIsADotAndRepeatedPointsAreOne) {
  DrawList single;
  const Color32 black{0, 0, 0, 255};
  AppendStroke(single, std::vector<StrokePoint>{{{5, 5}, 4.0f, black}}, false);
  DrawList repeated;
  AppendStroke(repeated, std::vector<StrokePoint>{{{5, 5}, 4.0f, black}, {{5, 5}, 4.0f, black}},
               false);
  EXPECT_GT(single.triangleCount(), 0);
  EXPECT_NEAR(CoreArea(single), 3.14159f * 3.5f * 3.5f, ArcSlack(3.5f));
  EXPECT_NEAR(CoreArea(repeated), CoreArea(single), 1e-3f);
}

TEST(Stroke, AHairlineFadesInsteadOfThickening) {
  DrawList list;
  const std::vector<StrokePoint> line{{{0, 0}, 0.25f, {0, 0, 0, 255}},
                                      {{50, 0}, 0.25f, {0, 0, 0, 255}}};
  AppendStroke(list, line, false, 1.0f);
  int maxAlpha = 0;
  for (const DrawVertex& v : list.vertices()) {
    maxAlpha = std::max(maxAlpha, static_cast<int>(v.color.a));
  }
  EXPECT_LE(maxAlpha, 128);  // half a pixel wide: about half covered
  EXPECT_GT(maxAlpha, 100);
}

TEST(Stroke, ConsecutiveSegmentsShareTheirVerticesWithTheJoins) {
  // No T-junctions: every vertex on a segment's end edge (centre and core corners) is also
  // a vertex of the join there, so no rasteriser leaves a crack between them.
  DrawList list;
  const Color32 black{0, 0, 0, 255};
  const std::vector<StrokePoint> bend{
      {{0, 0}, 6.0f, black}, {{40, 0}, 6.0f, black}, {{60, 30}, 6.0f, black}};
  AppendStroke(list, bend, false, 1.0f);
  const auto& v = list.vertices();
  auto count = [&](float x, float y) {
    int n = 0;
    for (const DrawVertex& p : v) {
      n += (p.x == x && p.y == y) ? 1 : 0;
    }
    return n;
  };
  EXPECT_GE(count(40, 0), 3);         // two segment centre lines and the join's hub
  EXPECT_EQ(count(40.0f, -5.5f), 2);  // the outer core corner: segment and join
}

// ---- kept stroke triangles ----

/// Every triangle a list draws, in drawing order, with its texture: what the device sees,
/// whichever batches hold them and wherever their vertices are kept.
struct DrawnTriangle {
  const Texture* texture;
  DrawVertex corners[3];
};

std::vector<DrawnTriangle> Drawn(const DrawList& list) {
  std::vector<DrawnTriangle> out;
  for (const DrawList::Command& c : list.commands()) {
    if (c.kind != DrawList::Command::Kind::Triangles) {
      continue;
    }
    const DrawVertex* v = list.VerticesOf(c);
    const int* idx = list.IndicesOf(c);
    for (int i = 0; i + 2 < c.indexCount; i += 3) {
      out.push_back({c.texture, {v[idx[i]], v[idx[i + 1]], v[idx[i + 2]]}});
    }
  }
  return out;
}

bool SameList(const DrawList& a, const DrawList& b) {
  const std::vector<DrawnTriangle> x = Drawn(a);
  const std::vector<DrawnTriangle> y = Drawn(b);
  const auto same = [](const DrawnTriangle& p, const DrawnTriangle& q) {
    for (int k = 0; k < 3; ++k) {
      const DrawVertex& s = p.corners[k];
      const DrawVertex& t = q.corners[k];
      if (s.x != t.x || s.y != t.y || !(s.color == t.color) || s.u != t.u || s.v != t.v) {
        return false;
      }
    }
    return p.texture == q.texture;
  };
  return !x.empty() && std::equal(x.begin(), x.end(), y.begin(), y.end(), same);
}

struct StrokeInput {
  std::vector<StrokePoint> points;
  bool closed = false;
  float feather = 1.0f;
};

struct KeptStrokeCase {
  const char* name;
  void (*change)(StrokeInput&);
  bool rebuilt;
};

const KeptStrokeCase kKeptStrokeCases[] = {
    {"NothingChanged", [](StrokeInput&) {}, false},
    {"APointMoved", [](StrokeInput& s) { s.points[1].position.y += 0.5f; }, true},
    {"APointAdded",
     [](StrokeInput& s) {
       s.points.push_back({{80, 40}, 6.0f, {0, 0, 0, 255}});
     },
     true},
    {"AWidth", [](StrokeInput& s) { s.points[2].halfWidth = 9.0f; }, true},
    {"AColour",
     [](StrokeInput& s) {
       s.points[0].color = {255, 0, 0, 255};
     },
     true},
    {"Closed", [](StrokeInput& s) { s.closed = true; }, true},
    {"TheFeather", [](StrokeInput& s) { s.feather = 2.0f; }, true},
};

class KeptStroke : public ::testing::TestWithParam<KeptStrokeCase> {};

// Each frame a disc comes before the stroke and one after it: what follows kept triangles
// must not end up in them.
TEST_P(KeptStroke, DrawsWhatAFreshStrokeDrawsAndBuildsOnlyWhenItsInputChanged) {
  StrokeInput input;
  input.points = {{{0, 0}, 6.0f, {0, 0, 0, 255}},
                  {{50, 0}, 6.0f, {0, 0, 0, 255}},
                  {{50, 40}, 6.0f, {0, 0, 0, 255}}};
  StrokeMesh kept;
  DrawList frame;
  AppendDisc(frame, {-20, -20}, 5.0f, {0, 0, 255, 255});
  kept.Append(frame, input.points, input.closed, input.feather);
  AppendDisc(frame, {90, 20}, 5.0f, {0, 255, 0, 255});
  GetParam().change(input);
  frame.Clear();
  AppendDisc(frame, {-20, -20}, 5.0f, {0, 0, 255, 255});
  kept.Append(frame, input.points, input.closed, input.feather);
  AppendDisc(frame, {90, 20}, 5.0f, {0, 255, 0, 255});

  DrawList fresh;
  AppendDisc(fresh, {-20, -20}, 5.0f, {0, 0, 255, 255});
  AppendStroke(fresh, input.points, input.closed, input.feather);
  AppendDisc(fresh, {90, 20}, 5.0f, {0, 255, 0, 255});
  EXPECT_TRUE(SameList(frame, fresh));
  EXPECT_EQ(kept.builds(), GetParam().rebuilt ? 2 : 1);
}

INSTANTIATE_TEST_SUITE_P(Stroke, KeptStroke, ::testing::ValuesIn(kKeptStrokeCases),
                         [](const ::testing::TestParamInfo<KeptStrokeCase>& info) {
                           return info.param.name;
                         });

}  // namespace
}  // namespace engine

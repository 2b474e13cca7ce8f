/*
 * Checks how a closed outline is cut into convex pieces, and how a polygon collider turns outlines
 * into shapes that carry, block and keep contacts. The first tests call DecomposeOutline directly
 * and judge the pieces largely with geometry helpers written here. The later ones run a scene: a
 * centre line goes through Sampled and RibbonOutline into SetPath or SetRibbonTail, and balls,
 * rays or debug drawing show what was built. A ribbon outline lists one side backwards, then the
 * other forwards, and several tests index points by that layout.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "engine/physics/polygon_decomposition.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

constexpr float kPi = 3.14159265f;

// Even-odd rule: inside a simple or self-touching outline.
bool InsideOutline(const std::vector<Vector2>& outline, Vector2 p) {
  // Casts a ray from p towards +x and flips the flag at each edge it crosses. j trails i by one
  // and starts at the last point, which closes the outline; for an empty outline the loop never
  // runs, so the wrapped index is not used.
  bool inside = false;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    const Vector2 a = outline[i];
    const Vector2 b = outline[j];
    // One end must be above p and the other not. That skips horizontal edges, so b.y - a.y is
    // never zero in the division.
    if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

// Needs a counter-clockwise polygon and asks that p lie at least margin to the left of each edge.
// The cross product is that distance times the edge length, hence the scaled margin. In a unit
// square, margin 0.01 rejects x = 0.005, while -0.01 still accepts x = -0.005.
bool InsideConvex(const ConvexPolygon& polygon, Vector2 p, float margin) {
  for (int i = 0; i < polygon.count; ++i) {
    const Vector2 a = polygon.points[i];
    const Vector2 b = polygon.points[(i + 1) % polygon.count];
    const Vector2 edge = b - a;
    if ((edge.x * (p.y - a.y) - edge.y * (p.x - a.x)) < margin * edge.Magnitude()) {
      return false;
    }
  }
  return true;
}

bool IsConvexCounterClockwise(const ConvexPolygon& polygon) {
  for (int i = 0; i < polygon.count; ++i) {
    const Vector2 a = polygon.points[i];
    const Vector2 b = polygon.points[(i + 1) % polygon.count];
    const Vector2 c = polygon.points[(i + 2) % polygon.count];
    if ((b.x - a.x) * (c.y - b.y) - (b.y - a.y) * (c.x - b.x) <= 0.0f) {
      return false;
    }
  }
  return true;
}

std::vector<Vector2> Star(int tips, float outer, float inner) {
  std::vector<Vector2> out;
  for (int i = 0; i < tips * 2; ++i) {
    const float r = i % 2 == 0 ? outer : inner;
    const float a = kPi * static_cast<float>(i) / static_cast<float>(tips);
    out.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return out;
}

// Walks the base to the right, then the toothed edge back to the left. Comb(2) is (0,0), (2,0),
// (2,1), (1.5,2), (1,1), (0.5,2), (0,1): a base one high with a triangle of area 0.5 on each unit.
std::vector<Vector2> Comb(int teeth) {
  std::vector<Vector2> out = {{0, 0}, {static_cast<float>(teeth), 0}};
  for (int i = teeth; i > 0; --i) {
    out.push_back({static_cast<float>(i), 1});
    out.push_back({static_cast<float>(i) - 0.5f, 2});
  }
  out.push_back({0, 1});
  return out;
}

std::vector<Vector2> Reversed(std::vector<Vector2> v) {
  std::reverse(v.begin(), v.end());
  return v;
}

struct OutlineCase {
  std::string name;
  std::vector<Vector2> outline;
  float area;  // of the region; 0 for an outline that must give no piece
};

// The areas are worked out without SignedArea. The L is 2 x 1 plus 1 x 1; the star is ten
// triangles from its centre, each half of 2.0 * 0.8 * sin 36 degrees, about 4.70 in all; the comb
// is a 12 x 1 base plus 12 teeth of 0.5.
std::vector<OutlineCase> OutlineCases() {
  return {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1.0f},
      {"L", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 3.0f},
      {"L clockwise", Reversed({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}), 3.0f},
      {"star", Star(5, 2.0f, 0.8f), 10.0f * 0.5f * 2.0f * 0.8f * std::sin(kPi / 5.0f)},
      {"comb of 12 teeth", Comb(12), 12.0f + 6.0f},
      {"duplicate and collinear points",
       {{0, 0}, {0.5f, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0.5f}, {0, 0}},
       1.0f},
      {"two squares touching at a corner",
       {{0, 0}, {1, 0}, {1, 1}, {2, 1}, {2, 2}, {1, 2}, {1, 1}, {0, 1}},
       2.0f},
      {"collinear", {{0, 0}, {1, 0}, {2, 0}}, 0.0f},
      {"two points", {{0, 0}, {1, 1}}, 0.0f},
      {"empty", {}, 0.0f},
  };
}

// Area and sampling complete each other: overlapping pieces could cover the outline but would add
// up to too much area, and misplaced pieces could have the right area but would fail at the sample
// points.
TEST(PolygonDecomposition, PiecesAreConvexSmallAndCoverExactlyTheOutline) {
  for (const OutlineCase& c : OutlineCases()) {
    SCOPED_TRACE(c.name);
    const std::vector<OutlinePiece> pieces = DecomposeOutline(c.outline);
    std::vector<ConvexPolygon> convex;
    float area = 0.0f;
    for (const OutlinePiece& piece : pieces) {
      ASSERT_LE(piece.count, kMaxPieceVertices);
      ConvexPolygon polygon;
      ASSERT_TRUE(
          MakeConvexPiece(std::span<const Vector2>(piece.points.data(), piece.count), polygon));
      EXPECT_TRUE(IsConvexCounterClockwise(polygon));
      // A piece taken as its hull must not grow: it was convex already.
      const float hullArea =
          SignedArea(std::span<const Vector2>(polygon.points.data(), polygon.count));
      EXPECT_NEAR(hullArea,
                  std::fabs(SignedArea(std::span<const Vector2>(piece.points.data(), piece.count))),
                  1e-4f);
      area += hullArea;
      convex.push_back(polygon);
    }
    if (c.area == 0.0f) {
      EXPECT_TRUE(convex.empty());
      continue;
    }
    EXPECT_NEAR(area, c.area, 1e-3f * c.area);
    // Sample away from the edges: inside the outline exactly when inside a piece.
    for (float x = -3.0f; x < 13.0f; x += 0.137f) {
      for (float y = -3.0f; y < 3.0f; y += 0.113f) {
        const Vector2 p{x, y};
        bool inPiece = false;
        for (const ConvexPolygon& polygon : convex) {
          inPiece = inPiece || InsideConvex(polygon, p, 0.01f);
        }
        if (inPiece) {
          EXPECT_TRUE(InsideOutline(c.outline, p)) << "piece outside at " << x << "," << y;
        }
        bool deepInPiece = false;
        for (const ConvexPolygon& polygon : convex) {
          // The looser of the two tests. The margin of 0.01 above wants p well inside a piece
          // before calling it covered; this one lets p be up to 0.01 outside, so a sample on the
          // seam between two pieces is not taken for a hole.
          deepInPiece = deepInPiece || InsideConvex(polygon, p, -0.01f);
        }
        if (InsideOutline(c.outline, p) && !deepInPiece) {
          ADD_FAILURE() << "hole at " << x << "," << y;
        }
      }
    }
  }
}

// The centre line turns sharply and its third leg crosses the first near (0.9, 0), so the outline
// overlaps itself and still has to be cut rung by rung.
TEST(PolygonDecomposition, ARibbonBecomesOneQuadPerSegmentWhereverItTurns) {
  const std::vector<Vector2> centre =
      Sampled({{0, 0}, {2, 0}, {2.1f, 1.5f}, {0.5f, -0.5f}, {3, -1}}, 0.1f);
  const std::vector<Vector2> outline = RibbonOutline(centre, 0.2f, 0.2f);
  ASSERT_TRUE(IsRibbonOutline(outline));
  const std::vector<OutlinePiece> pieces = DecomposeOutline(outline);
  ASSERT_EQ(pieces.size(), centre.size() - 1);
  for (std::size_t i = 0; i + 1 < centre.size(); ++i) {
    ConvexPolygon polygon;
    ASSERT_TRUE(MakeConvexPiece(std::span<const Vector2>(pieces[i].points.data(), 4), polygon));
    const Vector2 middle = (centre[i] + centre[i + 1]) * 0.5f;
    // Holds only if the pieces come in the order of the segments, each quad around its own stretch
    // of the centre line.
    EXPECT_TRUE(InsideConvex(polygon, middle, 0.0f)) << "segment " << i;
  }
  // Not every even outline is a ribbon.
  EXPECT_FALSE(IsRibbonOutline(Star(5, 2.0f, 0.8f)));
  EXPECT_FALSE(IsRibbonOutline(Comb(12)));
}

// A U of a thick drawn line, 1.2 wide and 1 deep, on a dynamic body.
GameObject& MakeU(Engine& engine, Vector2 at) {
  GameObject& u = engine.CreateGameObject("Drawing0");
  u.transform().SetPosition(at);
  auto& body = u.AddComponent<Rigidbody2D>();
  body.SetMass(5.0f);
  const std::vector<Vector2> centre =
      Sampled({{-0.6f, 1.0f}, {-0.6f, 0.0f}, {0.6f, 0.0f}, {0.6f, 1.0f}}, 0.1f);
  // The stroke reaches 0.1 to each side of its centre line, so walls centred on x = -0.6 and 0.6
  // leave the inside clear from -0.5 to 0.5, above a floor at 0.1.
  u.AddComponent<PolygonCollider2D>().SetPath(RibbonOutline(centre, 0.2f, 0.2f));
  return u;
}

TEST_F(PhysicsTest, AUShapedStrokeCarriesABallDroppedIntoIt) {
  MakeGround(engine);
  GameObject& u = MakeU(engine, {0.0f, 0.2f});
  GameObject& ball = MakeBall(engine, {0.0f, 3.0f}, 0.2f);
  scene.RunSeconds(2.0);
  auto inside = [&] {
    const Vector2 rel = Position(ball) - Position(u);
    return std::fabs(rel.x) < 0.5f && rel.y > 0.0f && rel.y < 1.0f;
  };
  ASSERT_TRUE(inside()) << "ball at " << Position(ball).x << "," << Position(ball).y;

  // Carry it away: up and sideways.
  auto& body = *u.GetComponent<Rigidbody2D>();
  body.SetBodyType(RigidbodyType2D::Kinematic);
  body.SetVelocity({2.0f, 0.5f});
  for (int frame = 0; frame < 120; ++frame) {
    scene.RunFrames(1);
    ASSERT_TRUE(inside()) << "lost at frame " << frame;
  }
  EXPECT_GT(Position(ball).x, 3.5f);
  EXPECT_GT(Position(ball).y, 1.0f);
}

// A figure eight: the stroke crosses itself at the origin, lobes left and right.
std::vector<Vector2> FigureEight() {
  std::vector<Vector2> points;
  // The full curve would close at its right tip (2, 0); leaving out 0.05 at both ends keeps the
  // line open there. Each lobe is highest and lowest at x = 1.22 or -1.22, with y = 0.707 and
  // -0.707.
  for (float t = 0.05f; t < 2.0f * kPi - 0.05f; t += 0.002f) {
    const float d = 1.0f + std::sin(t) * std::sin(t);
    const Vector2 p{2.0f * std::cos(t) / d, 2.0f * std::sin(t) * std::cos(t) / d};
    // Keeping a point only when it is more than 0.1 from the last kept one gives nearly even
    // spacing, whatever the curve's speed in t. The empty test comes first because back() needs an
    // element.
    if (points.empty() || Vector2::Distance(points.back(), p) > 0.1f) {
      points.push_back(p);
    }
  }
  return points;
}

TEST_F(PhysicsTest, AStrokeThatCrossesItselfCollidesOnBothLobes) {
  MakeGround(engine, -5.0f);
  GameObject& loop = engine.CreateGameObject("Drawing0");
  loop.AddComponent<PolygonCollider2D>().SetPath(RibbonOutline(FigureEight(), 0.2f, 0.2f));
  // One ball inside each lobe falls onto the bottom of its lobe, about y = -0.71.
  GameObject& left = MakeBall(engine, {-1.22f, 0.2f}, 0.15f, RigidbodyType2D::Dynamic, "Left");
  GameObject& right = MakeBall(engine, {1.22f, 0.2f}, 0.15f, RigidbodyType2D::Dynamic, "Right");
  scene.RunSeconds(3.0);
  for (GameObject* ball : {&left, &right}) {
    SCOPED_TRACE(ball->name());
    EXPECT_NEAR(Position(*ball).y, -0.707f + 0.1f + 0.15f, 0.05f);
  }
  // From above, a ray meets the top of each lobe first.
  for (const float x : {-1.22f, 1.22f}) {
    const RaycastHit2D hit = world.Raycast({x, 3.0f}, {0.0f, -1.0f});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.collider.Get(), loop.GetComponent<Collider2D>());
    // The ray meets the upper face, half a width above the centre line, at 0.807. The lower stroke
    // of the lobe is more than a unit further down.
    EXPECT_NEAR(hit.point.y, 0.707f + 0.1f, 0.03f);
  }
}

// The line starts with 31 points from x = -1 to 2 and grows to x = 5, while one ball rests on its
// unchanged part.
TEST_F(PhysicsTest, ExtendingAStrokeRebuildsOnlyItsNewEnd) {
  GameObject& stroke = engine.CreateGameObject("Drawing0");
  stroke.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Kinematic);
  auto& polygon = stroke.AddComponent<PolygonCollider2D>();
  std::vector<Vector2> centre = Sampled({{-1.0f, 0.0f}, {2.0f, 0.0f}}, 0.1f);
  polygon.SetPath(RibbonOutline(centre, 0.2f, 0.2f));
  GameObject& ball = MakeBall(engine, {-0.5f, 1.0f}, 0.2f);
  auto& recorder = ball.AddComponent<ContactRecorder>();
  scene.RunSeconds(1.0);
  ASSERT_EQ(recorder.collisions.size(), 1u);

  for (int i = 0; i < 30; ++i) {
    centre.push_back(centre.back() + Vector2{0.1f, 0.0f});
    // The whole outline is passed each time, so the collider itself has to find which quads are
    // unchanged.
    polygon.SetPath(RibbonOutline(centre, 0.2f, 0.2f));
    // The new quad, and at most the old last one (its end turns to the new segment).
    EXPECT_GE(polygon.lastRebuiltPieces(), 1);
    EXPECT_LE(polygon.lastRebuiltPieces(), 2);
    EXPECT_EQ(polygon.shapeCount(), static_cast<int>(centre.size()) - 1);
    scene.RunFrames(1);
  }
  // The ball resting on the unchanged start never saw its contact end and begin again.
  EXPECT_EQ(recorder.collisions.size(), 1u);
  // The new end is solid too.
  GameObject& late = MakeBall(engine, {4.8f, 1.0f}, 0.2f);
  scene.RunSeconds(1.0);
  EXPECT_NEAR(Position(late).y, 0.1f + 0.2f, 0.02f);
}

// The world-space polygons of one collider's shapes, sorted, as DebugDraw gives them.
class PolygonsOf final : public DebugDrawSink {
 public:
  explicit PolygonsOf(const Collider2D& collider) : collider_(&collider) {}
  void DrawCircle(const Collider2D&, Vector2, float, Vector2, Color) override {}
  void DrawSegment(const Collider2D&, Vector2, Vector2, float, Color) override {}
  void DrawPolygon(const Collider2D& c, std::span<const Vector2> vertices, float, Color) override {
    if (&c != collider_) {
      return;
    }
    // Flattened to x, y, x, y because std::sort needs an ordering, and vectors of floats compare
    // element by element.
    std::vector<float> flat;
    for (const Vector2 v : vertices) {
      flat.push_back(v.x);
      flat.push_back(v.y);
    }
    polygons.push_back(std::move(flat));
  }
  std::vector<std::vector<float>> Sorted() {
    std::sort(polygons.begin(), polygons.end());
    return polygons;
  }
  std::vector<std::vector<float>> polygons;

 private:
  const Collider2D* collider_;
};

std::vector<std::vector<float>> ShapesOf(const PhysicsWorld& world, const Collider2D& collider) {
  PolygonsOf sink(collider);
  world.DebugDraw(sink);
  return sink.Sorted();
}

// One change of a ribbon: rungs from `from` on become the rungs of the centre points from
// `from` on, with the given width (0: a broken rung with both ends at the centre).
struct RibbonStep {
  // Rungs before this index keep what the previous step left, so the steps of a case depend on
  // their order.
  std::size_t from;
  std::vector<Vector2> centre;  // the whole centre line after the step
  std::vector<float> widths;    // per point
};

// Builds the ribbon layout. Three rungs give m2 m1 m0 p0 p1 p2, so rung i of n has its ends at n -
// 1 - i and n + i.
std::vector<Vector2> Outline(const std::vector<Vector2>& minus, const std::vector<Vector2>& plus) {
  std::vector<Vector2> outline(minus.rbegin(), minus.rend());
  outline.insert(outline.end(), plus.begin(), plus.end());
  return outline;
}

struct RibbonTailCase {
  const char* name;
  std::vector<RibbonStep> steps;
};

std::vector<RibbonTailCase> RibbonTailCases() {
  // A line that runs right, then turns up: grown one point at a time.
  std::vector<Vector2> turn = Sampled({{-1.0f, 0.0f}, {1.0f, 0.0f}}, 0.1f);
  const std::vector<Vector2> up = Sampled({{1.0f, 0.0f}, {1.0f, 1.0f}}, 0.1f);
  turn.insert(turn.end(), up.begin() + 1, up.end());
  std::vector<RibbonStep> growing;
  std::vector<RibbonStep> tapering;
  for (std::size_t n = 1; n <= turn.size(); ++n) {
    const std::vector<Vector2> centre(turn.begin(), turn.begin() + static_cast<long>(n));
    // The tail starts one rung before the new point, because the former end rung turns towards the
    // new segment. With n = 5, rungs 0 to 2 are kept and 3 and 4 are sent.
    growing.push_back({n >= 2 ? n - 2 : 0, centre, std::vector<float>(n, 0.2f)});
    std::vector<float> widths;
    for (std::size_t i = 0; i < n; ++i) {
      // The width depends on n as well as i, so each new point changes the earlier rungs: rung 5
      // is 0.2 wide at n = 10 but 0.15 at n = 20. Hence the tail from 0.
      widths.push_back(0.1f + 0.2f * static_cast<float>(i) / static_cast<float>(n));
    }
    tapering.push_back({0, centre, widths});
  }
  const std::vector<Vector2> straight = Sampled({{0.0f, 0.0f}, {2.0f, 0.0f}}, 0.1f);
  std::vector<float> broken(straight.size(), 0.2f);
  broken[7] = 0.0f;
  // Twelve points with a tail from 10 keep rungs 0 to 9 and supply two, so the rungs after 11 must
  // go.
  const std::vector<Vector2> shorter(straight.begin(), straight.begin() + 12);
  return {
      {"growing at its end", growing},
      {"a width that runs along it", tapering},
      {"a rung broken, then mended, then cut short",
       {{0, straight, std::vector<float>(straight.size(), 0.2f)},
        {7, straight, broken},
        {6, straight, std::vector<float>(straight.size(), 0.2f)},
        {10, shorter, std::vector<float>(shorter.size(), 0.2f)}}},
  };
}

// Two colliders get the same ribbon in each step, one by its tail and one as a whole path. The
// second is the reference: a tail update may leave nothing behind that the whole path would not
// give.
TEST_F(PhysicsTest, ARibbonSetByItsTailHasTheShapesOfItsWholeOutline) {
  for (const RibbonTailCase& c : RibbonTailCases()) {
    SCOPED_TRACE(c.name);
    GameObject& tailed = engine.CreateGameObject("Drawing0");
    tailed.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Kinematic);
    auto& byTail = tailed.AddComponent<PolygonCollider2D>();
    GameObject& whole = engine.CreateGameObject("Drawing1");
    whole.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Kinematic);
    auto& byPath = whole.AddComponent<PolygonCollider2D>();
    for (std::size_t s = 0; s < c.steps.size(); ++s) {
      SCOPED_TRACE(s);
      const RibbonStep& step = c.steps[s];
      const std::vector<Vector2> outline = RibbonOutline(step.centre, 1.0f, 1.0f);
      const std::size_t n = step.centre.size();
      std::vector<Vector2> minus(n);
      std::vector<Vector2> plus(n);
      // A single point has no direction and so no rung; the n >= 2 test keeps the loop from
      // indexing points that such an outline does not provide.
      for (std::size_t i = 0; n >= 2 && i < n; ++i) {
        // The unit ribbon's rung, scaled to the point's width about the centre.
        const Vector2 half = (outline[n + i] - outline[n - 1 - i]) * (0.5f * step.widths[i]);
        minus[i] = step.centre[i] - half;
        plus[i] = step.centre[i] + half;
      }
      if (n < 2) {
        minus.clear();
        plus.clear();
      }
      const std::size_t from = std::min(step.from, minus.size());
      byTail.SetRibbonTail(step.from, std::span(minus).subspan(from),
                           std::span(plus).subspan(from));
      const std::vector<Vector2> full = Outline(minus, plus);
      byPath.SetPath(full);
      EXPECT_EQ(byTail.points(), full);
      EXPECT_EQ(byTail.pieceCount(), byPath.pieceCount());
      // Compared without tolerance, so both ways have to arrive at the very same floats.
      EXPECT_EQ(ShapesOf(world, byTail), ShapesOf(world, byPath));
      scene.RunFrames(1);
    }
    Destroy(tailed);
    Destroy(whole);
    scene.RunFrames(1);
  }
}

TEST_F(PhysicsTest, RibbonSidesOfDifferentLengthsChangeNothing) {
  GameObject& o = engine.CreateGameObject("Drawing0");
  auto& polygon = o.AddComponent<PolygonCollider2D>();
  const std::vector<Vector2> outline = RibbonOutline(Sampled({{0, 0}, {1, 0}}, 0.1f), 0.2f, 0.2f);
  polygon.SetPath(outline);
  const std::vector<Vector2> two = {{0, 0}, {1, 0}};
  const std::vector<Vector2> one = {{0, 1}};
  testing::LogCapture log;
  // Two minus ends and one plus end cannot be paired into rungs. The call is refused as a whole:
  // it logs an error, and the old outline with its ten quads stays.
  polygon.SetRibbonTail(0, two, one);
  EXPECT_EQ(polygon.points(), outline);
  EXPECT_EQ(polygon.shapeCount(), 10);
  EXPECT_TRUE(log.ContainsError("SetRibbonTail"));
}

TEST_F(PhysicsTest, DegenerateOutlinesGiveNoShapesAndNoFault) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<Vector2> withNaN = RibbonOutline(Sampled({{0, 0}, {2, 0}}, 0.1f), 0.2f, 0.2f);
  // Of the 42 outline points, index 5 is the minus end of rung 15. Only the quads next to that
  // rung are affected, so the case still expects some shapes.
  withNaN[5] = {nan, nan};
  struct Case {
    const char* name;
    std::vector<Vector2> path;
    bool someShapes;
  };
  const Case cases[] = {
      {"zero-width stroke", RibbonOutline(Sampled({{0, 0}, {2, 0}}, 0.1f), 0.0f, 0.0f), false},
      {"collinear points", {{0, 0}, {1, 0}, {2, 0}, {3, 0}}, false},
      {"one point repeated", {{1, 1}, {1, 1}, {1, 1}}, false},
      {"tiny triangle", {{0, 0}, {0.001f, 0}, {0, 0.001f}}, false},
      {"a stroke with one broken point", withNaN, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = engine.CreateGameObject("Shape");
    auto& polygon = o.AddComponent<PolygonCollider2D>();
    polygon.SetPath(c.path);
    EXPECT_EQ(polygon.shapeCount() > 0, c.someShapes);
    scene.RunFrames(2);
    Destroy(o);
  }
}

TEST_F(PhysicsTest, APathSetBeforeTheObjectIsActiveIsBuiltWhenItWakes) {
  MakeGround(engine, -5.0f);
  GameObject& shelf = engine.CreateGameObject("Shelf");
  shelf.SetActive(false);
  auto& polygon = shelf.AddComponent<PolygonCollider2D>();
  polygon.SetPath(RibbonOutline(Sampled({{-1, 0}, {1, 0}}, 0.1f), 0.2f, 0.2f));
  // An inactive object has no shapes, but its path is kept: activation builds the 20 quads of the
  // 21 points without another SetPath.
  EXPECT_EQ(polygon.shapeCount(), 0);
  shelf.SetActive(true);
  EXPECT_EQ(polygon.shapeCount(), 20);
  GameObject& ball = MakeBall(engine, {0.0f, 1.0f}, 0.2f);
  scene.RunSeconds(1.5);
  EXPECT_NEAR(Position(ball).y, 0.3f, 0.02f);
}

}  // namespace
}  // namespace engine::physics_test

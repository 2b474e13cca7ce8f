/*
 * Plays touches into the real game scene and checks what the drawing manager makes of them. A
 * touch first has to travel past a start distance; then points are taken by spacing, segments into
 * obstacles are refused, and the release or the end of the ink turns the points into a falling
 * body, switches the manager off and starts play. The tests follow that order: start of a stroke,
 * accepted points, the body with its outline and mass, then ink and stars. Touches are queued and
 * then played by RunTouches() or frame by frame, so a check made before the frames have run sees
 * the old state. The last test repeats one stroke and compares the results bit for bit.
 */
#include "game/drawing_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ads/base_ads_manager.h"
#include "engine/core/log.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/edge_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_material_2d.h"
#include "engine/physics/polygon_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/polygon_renderer.h"
#include "game/event_handle.h"
#include "game/target.h"
#include "tests/game/level_fixture.h"

namespace game_test {
namespace {

using engine::Vector3;

// Tolerance in world units for a position that went through screen coordinates and back.
constexpr float kPointerNear = 1e-3f;

bool ManagerOn(DrawingManager& d) {
  return d.gameObject().activeSelf();
}

bool BlockLineShown(DrawingManager& d) {
  return d.blockLine->gameObject().activeSelf();
}

// Passes null through, so a lookup that found no object and an object without a body both end in
// one null check at the caller.
engine::Rigidbody2D* BodyOf(engine::GameObject* object) {
  return object != nullptr ? object->GetComponent<engine::Rigidbody2D>() : nullptr;
}

// A screen point whose world distance from the world point of s0 is exactly `distance` in
// single precision, as the manager measures it; NaN when the search finds none.
Vector2 ScreenPointAtDistance(engine::testing::PlayHarness& h, Vector2 s0, float distance) {
  // Converts s0 the way the manager does and walks over neighbouring floats until a point measures
  // the exact distance. Simply adding the distance in pixels would miss it by rounding, and the
  // test needs the limit itself.
  const Vector2 w0 = h.ScreenToWorld(s0);
  // Pixels per world unit, measured by projecting a point one unit to the right.
  const float ppu = h.WorldToScreen(w0 + Vector2{1.0f, 0.0f}).x - s0.x;
  // x runs from 0.6 to 0.8 of the distance, so y runs from 0.8 down to 0.6. Both parts stay well
  // away from zero and the square root below stays real.
  const float end = s0.x + 0.8f * distance * ppu;
  for (float sx = s0.x + 0.6f * distance * ppu; sx < end;
       sx = std::nextafter(sx, std::numeric_limits<float>::infinity())) {
    const float x = h.ScreenToWorld({sx, s0.y}).x - w0.x;
    // The y that completes the distance by Pythagoras, correct up to rounding. The loops after it
    // step back 4 floats and then try 8 in a row, from 4 below to 3 above the estimate.
    float sy = s0.y + std::sqrt(distance * distance - x * x) * ppu;
    for (int i = 0; i < 4; ++i) {
      sy = std::nextafter(sy, 0.0f);
    }
    for (int i = 0; i < 8; ++i, sy = std::nextafter(sy, std::numeric_limits<float>::infinity())) {
      if (Vector2::Distance(h.ScreenToWorld({sx, sy}), w0) == distance) {
        return {sx, sy};
      }
    }
  }
  // NaN marks a failed search; the caller has to test for it before using the point.
  return {std::numeric_limits<float>::quiet_NaN(), 0.0f};
}

// Whether a segment of the polyline passes through the rectangle (sampled finely).
bool StrokeEnters(const std::vector<Vector2>& points, engine::Rect area) {
  // A segment of 0.1 is sampled every 0.0005, fine enough for the walls used here. Fewer than two
  // points make no segment and give false.
  constexpr int kSamples = 200;
  for (std::size_t i = 1; i < points.size(); ++i) {
    for (int k = 0; k <= kSamples; ++k) {
      const float t = static_cast<float>(k) / kSamples;
      if (area.Contains(Vector2::Lerp(points[i - 1], points[i], t))) {
        return true;
      }
    }
  }
  return false;
}

// ---- when a stroke starts ----

struct StartCase {
  const char* name;
  float distance;
  bool starts;
};

class StrokeStart : public LevelFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StrokeStart, AFingerMovingTheStartDistanceStaysATapAndJustOverStartsAStroke) {
  Play();
  const Vector2 s0 = h().WorldToScreen({0.0f, 0.0f});
  const Vector2 s1 = ScreenPointAtDistance(h(), s0, GetParam().distance);
  ASSERT_FALSE(std::isnan(s1.x)) << "no screen point gives the distance exactly";
  h().TouchScreen().DownAt(s0).MoveTo(s1);
  RunTouches();
  // Makes sure the manager's own touch-down point gives the exact distance too; without that the
  // case would test some value near the limit.
  ASSERT_EQ(Vector2::Distance(h().ScreenToWorld(s1), drawing().touchDownPosition),
            GetParam().distance);
  h().RunFrames(10);

  EXPECT_EQ(drawing().isBeginDrawOnTouch, GetParam().starts);
  EXPECT_EQ(h().Find("Drawing0") != nullptr, GetParam().starts);
  // A finger still short of the start distance is undecided, not refused.
  EXPECT_TRUE(drawing().canDraw);
}

// The second distance is the very next float above 0.05, so together the cases pin the rule to
// strictly more than 0.05.
INSTANTIATE_TEST_SUITE_P(StrokeInput, StrokeStart,
                         ::testing::Values(StartCase{"exactly", 0.05f, false},
                                           StartCase{"just_over", std::nextafter(0.05f, 1.0f),
                                                     true}),
                         [](const auto& info) { return std::string(info.param.name); });

class StrokeInput : public LevelFixture {};

TEST_F(StrokeInput, APointIsAddedOnlyWhenThePointerIsMoreThanTheSpacingFromTheLastOne) {
  Play();
  engine::testing::TouchGesture touch = h().Touch();
  touch.DownAt({0.0f, 2.0f}).MoveTo({0.1f, 2.0f});
  RunTouches();
  ASSERT_TRUE(drawing().isBeginDrawOnTouch);
  ASSERT_EQ(drawing().newVerticies_.size(), 1u);
  const Vector2 first = drawing().newVerticies_[0];
  EXPECT_NEAR(first.x, 0.1f, kPointerNear) << "the stroke starts where the finger is";

  struct Step {
    float offset;
    std::size_t points;
  };
  // Offsets count from the first point, not from the previous step. 0.099 adds nothing however
  // long the finger rests there; 0.101 adds the second point.
  for (const Step step : {Step{0.099f, 1}, Step{0.101f, 2}}) {
    SCOPED_TRACE(step.offset);
    touch.MoveTo(first + Vector2{step.offset, 0.0f});
    RunTouches();
    // The pointer trails the finger, so it gets time to arrive; otherwise a missing point could
    // just mean it was still on its way.
    h().RunFrames(40);
    ASSERT_NEAR(Pointer().x, first.x + step.offset, 1e-4f) << "the pointer settles at the finger";
    EXPECT_EQ(drawing().newVerticies_.size(), step.points);
  }
  // Taken on the way, as soon as the pointer was past the spacing.
  EXPECT_GT(Vector2::Distance(drawing().newVerticies_[1], first), 0.1f);
  EXPECT_LT(Vector2::Distance(drawing().newVerticies_[1], first), 0.101f + 1e-4f);
  // One less than the number of points: it stands at the index of the last one, while the line
  // renderer counts both.
  EXPECT_EQ(drawing().posCount, 1);
  EXPECT_EQ(drawing().pathLineRenderer->positionCount(), 2);
}

TEST_F(StrokeInput, ASegmentIntoAWallIsRefusedWithTheIndicatorAndDrawingResumesFromTheLastPoint) {
  Play();
  // The wall as a rectangle from its lower left corner: centre (1, 2) and size 0.2 by 4 give x
  // from 0.9 to 1.1 and y from 0 to 4.
  const engine::Rect wallArea{0.9f, 0.0f, 0.2f, 4.0f};
  AddWall("Wall", {1.0f, 2.0f}, {0.2f, 4.0f});
  engine::testing::TouchGesture touch = h().Touch();
  touch.DownAt({-1.0f, 2.0f}).MoveTo({3.0f, 2.0f}, 40);
  RunTouches();
  h().RunFrames(20);

  // A copy, because the list goes on growing and is compared with this state further down.
  const std::vector<Vector2> before = drawing().newVerticies_;
  ASSERT_GE(before.size(), 5u);
  EXPECT_FALSE(StrokeEnters(before, wallArea));
  EXPECT_GT(before.back().x, 0.7f) << "the stroke reached the wall";
  EXPECT_NEAR(Pointer().x, 3.0f, kPointerNear) << "the pointer passes through the wall";
  ASSERT_TRUE(BlockLineShown(drawing()));
  const engine::LineRenderer& indicator = *drawing().blockLine;
  ASSERT_EQ(indicator.positionCount(), 2);
  // The indicator runs from the last accepted point to the pointer, so it shows the segment that
  // was refused.
  EXPECT_EQ(indicator.GetPosition(0), (Vector3{before.back().x, before.back().y, 0.0f}));
  EXPECT_NEAR(indicator.GetPosition(1).x, 3.0f, kPointerNear);
  EXPECT_NEAR(indicator.GetPosition(1).y, 2.0f, kPointerNear);

  // Back on this side of the wall: the segment from the last point is clear again.
  touch.MoveTo({0.3f, 5.0f}, 30);
  RunTouches();
  h().RunFrames(10);
  const std::vector<Vector2>& after = drawing().newVerticies_;
  ASSERT_GT(after.size(), before.size());
  // The old end must stay where it was, so the refused stretch leaves neither extra points nor a
  // cut in the stroke.
  EXPECT_EQ(after[before.size() - 1], before.back()) << "drawing resumes from the last point";
  EXPECT_FALSE(StrokeEnters(after, wallArea));
  // The last point may lag behind the pointer by up to the spacing of 0.1, hence the wide
  // tolerance.
  EXPECT_NEAR(after.back().x, 0.3f, 0.15f);
  EXPECT_NEAR(after.back().y, 5.0f, 0.15f);
  EXPECT_FALSE(BlockLineShown(drawing()));
}

struct CrossingCase {
  const char* name;
  // An object on the way, or none when the stroke crosses itself.
  const char* objectName;
  bool target;
  std::vector<Vector2> path;
};

class StrokeCrossing : public LevelFixture, public ::testing::WithParamInterface<CrossingCase> {};

TEST_P(StrokeCrossing, ASegmentThroughAStrokeOrATargetIsAccepted) {
  const CrossingCase& c = GetParam();
  Play();
  if (c.objectName != nullptr) {
    engine::GameObject& object = AddWall(c.objectName, {0.0f, 0.0f}, {0.2f, 3.0f});
    // The marker component alone has to open the way: the same box named Goal without it would be
    // an ordinary wall.
    if (c.target) {
      object.AddComponent<Target>();
    }
  }
  engine::testing::TouchGesture touch = h().Touch();
  touch.DownAt(c.path.front());
  for (std::size_t i = 1; i < c.path.size(); ++i) {
    touch.MoveTo(c.path[i], 30);
  }
  bool everRefused = false;
  while (!h().input().PointerIdle()) {
    h().RunFrames(1);
    // Polled each frame because the indicator hides again as soon as the way is clear; a single
    // look at the end would miss a short refusal.
    everRefused = everRefused || BlockLineShown(drawing());
  }
  h().RunFrames(20);
  everRefused = everRefused || BlockLineShown(drawing());

  EXPECT_FALSE(everRefused);
  EXPECT_NEAR(drawing().newVerticies_.back().x, c.path.back().x, 0.15f);
  EXPECT_NEAR(drawing().newVerticies_.back().y, c.path.back().y, 0.15f);
}

// The first path crosses its own first leg at (0, 0). The second goes through a box that differs
// from a refused wall by the word Drawing in its name.
INSTANTIATE_TEST_SUITE_P(
    StrokeInput, StrokeCrossing,
    ::testing::Values(
        CrossingCase{"itself", nullptr, false, {{-2, 0}, {2, 0}, {2, 2}, {0, 2}, {0, -2}}},
        CrossingCase{"object_named_drawing", "OldDrawing7", false, {{-2, 0}, {2, 0}}},
        CrossingCase{"target_marker", "Goal", true, {{-2, 0}, {2, 0}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The level whose target band lies where its lid belongs (level 12).
constexpr int kBandLevel = 11;
// How far in from the band's ends the player's lid runs, and the frames it takes.
constexpr float kLidInset = 0.2f;
// Slow enough for points to be taken all along the band.
constexpr int kLidFrames = 30;
// The level clock's length and a margin for the result to be decided.
constexpr int kResultFrames = 900;

// The touch begins inside the target's collider, so both the touch-down and the segments along the
// band must treat it as free space.
TEST_F(StrokeInput, ALidDrawnAlongALevelsTargetBandFromInsideItIsDrawnAndWins) {
  Play([](GameDataManager& data) { data.currentLevel = kBandLevel; });
  const auto* band = controller().currentLevel->gameObject().GetComponentInChildren<Target>();
  ASSERT_NE(band, nullptr);
  const engine::Rect b = band->gameObject().GetComponent<engine::Collider2D>()->bounds();
  // The middle of the band's height, so the lid keeps the same margin above and below.
  const float y = b.y + b.height / 2.0f;
  h().Touch().DownAt({b.x + kLidInset, y}).MoveTo({b.x + b.width - kLidInset, y}, kLidFrames).Up();
  RunTouches();

  ASSERT_TRUE(drawing().refusalCue);
  EXPECT_FALSE(drawing().refusalCue->gameObject().activeSelf()) << "the touch was refused";
  ASSERT_NE(h().Find("Drawing0"), nullptr) << "no lid was drawn";
  // The lid runs the band's width less both insets; 0.3 more is allowed for the start distance and
  // the spacing at the ends.
  EXPECT_GT(PolylineLength(drawing().lastStroke), b.width - 2.0f * kLidInset - 0.3f);
  const auto decided = [this] {
    return controller().currentState == GameController::STATE::FINISH ||
           controller().currentState == GameController::STATE::GAMEOVER;
  };
  // Waits for either result, so a lost level fails at the next line with its state and not as a
  // time-out.
  ASSERT_TRUE(h().RunUntil(decided, kResultFrames));
  EXPECT_EQ(controller().currentState, GameController::STATE::FINISH);
}

TEST_F(StrokeInput, ATapMakesADotAndLeavesDrawingOnForALaterStroke) {
  Play();
  h().Touch().DownAt({0.0f, 2.0f}).Up();
  RunTouches();
  engine::GameObject* dot = h().Find("Dot(Clone)");
  ASSERT_NE(dot, nullptr);
  EXPECT_NEAR(dot->transform().position().x, 0.0f, kPointerNear);
  EXPECT_NEAR(dot->transform().position().y, 2.0f, kPointerNear);
  EXPECT_EQ(dot->transform().position().z, 0.0f);
  // A tap does not use up the drawing: the manager stays on, and only the stroke that follows
  // switches it off.
  EXPECT_TRUE(ManagerOn(drawing()));
  EXPECT_EQ(h().Find("Drawing0"), nullptr);

  h().Touch().DownAt({-2.0f, 4.0f}).MoveTo({2.0f, 4.0f}, 30).Up();
  RunTouches();
  engine::Rigidbody2D* body = BodyOf(h().Find("Drawing0"));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->bodyType(), engine::RigidbodyType2D::Dynamic);
  EXPECT_FALSE(ManagerOn(drawing()));
}

TEST_F(StrokeInput, ATouchThatLandsOnAnObstacleStartsTheStrokeWhereTheFingerLeavesIt) {
  Play();
  // The ground's top is at y = -6.7; the finger rises 0.05 a frame from inside it.
  engine::testing::TouchGesture touch = h().Touch();
  // Lands 0.3 below the ground's top, so drawing is not allowed yet, but the touch stays alive and
  // is looked at again as it moves.
  touch.DownAt({-3.0f, -7.0f});
  RunTouches();
  EXPECT_FALSE(drawing().canDraw);
  touch.MoveTo({-3.0f, -5.0f}, 40);
  RunTouches();

  ASSERT_TRUE(drawing().isBeginDrawOnTouch);
  const Vector2 first = drawing().newVerticies_.front();
  EXPECT_NEAR(first.x, -3.0f, kPointerNear);
  // The first point must lie within 0.1 above the edge. A stroke begun at the touch-down point
  // would start inside the ground, at -7.
  EXPECT_GE(first.y, -6.7f - 1e-3f);
  EXPECT_LT(first.y, -6.6f) << "the stroke starts on the first frame off the obstacle";
  // From -6.7 to -5 is 1.7 units; at a point every 0.1 to 0.15 that makes 11 or more.
  EXPECT_GT(drawing().newVerticies_.size(), 10u);
}

TEST_F(StrokeInput, ALiftWithoutMovingOnAnObstacleSwitchesDrawingOffAndStartsPlay) {
  Play();
  engine::Rigidbody2D* dog = BodyOf(h().FindWithTag("Dog"));
  ASSERT_NE(dog, nullptr);
  // The dog hangs as a kinematic body while drawing, so its change to dynamic below shows that
  // play has really begun.
  ASSERT_EQ(dog->bodyType(), engine::RigidbodyType2D::Kinematic);
  // Unlike a tap on free space this makes no dot: nothing can be drawn there, and the lift alone
  // ends the drawing phase.
  h().Touch().DownAt({-3.0f, -7.0f}).Up();
  RunTouches();

  EXPECT_FALSE(ManagerOn(drawing()));
  EXPECT_EQ(controller().currentState, GameController::STATE::PLAYING);
  EXPECT_EQ(dog->bodyType(), engine::RigidbodyType2D::Dynamic);
  EXPECT_EQ(h().Find("Drawing0"), nullptr);
  EXPECT_EQ(h().Find("Dot(Clone)"), nullptr);
}

TEST_F(StrokeInput, TheFirstStrokeIsDrawing0AndAReloadStartsTheCountAgain) {
  Play();
  // The second round repeats the first after a reload. The counter is static and would carry on at
  // 1 if the new scene did not reset it.
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt);
    h().Touch().DownAt({-2.0f, 3.0f}).MoveTo({2.0f, 3.0f}, 30).Up();
    RunTouches();
    EXPECT_NE(h().Find("Drawing0"), nullptr);
    EXPECT_EQ(h().Find("Drawing1"), nullptr);
    EXPECT_EQ(DrawingManager::cloneNumber, 1);

    engine::Scenes(engine()).LoadScene("Level");
    h().RunFrames(2);
    // Asked for again because the reload replaces the manager; a reference from before it would
    // point to the old one.
    ASSERT_NE(DrawingManager::Instance.Get(), nullptr);
    EXPECT_EQ(DrawingManager::cloneNumber, 0);
    EXPECT_EQ(h().Find("Drawing0"), nullptr);
  }
}

TEST_F(StrokeInput, AStrokeThatNeverPassesItsFirstPointBecomesADotAndGivesItsNumberBack) {
  Play();
  engine::testing::TouchGesture touch = h().Touch();
  // 0.08 lies between the two limits: past the start distance of 0.05, so a stroke begins, but
  // short of the spacing of 0.1, so no second point follows.
  touch.DownAt({0.0f, 2.0f}).MoveTo({0.08f, 2.0f});
  RunTouches();
  h().RunFrames(20);
  ASSERT_NE(h().Find("Drawing0"), nullptr);
  ASSERT_EQ(drawing().newVerticies_.size(), 1u);
  touch.Up();
  RunTouches();
  h().RunFrames(1);

  EXPECT_EQ(h().Find("Drawing0"), nullptr);
  // The number goes back with the discarded stroke, so the count matches the strokes that exist.
  EXPECT_EQ(DrawingManager::cloneNumber, 0);
  engine::GameObject* dot = h().Find("Dot(Clone)");
  ASSERT_NE(dot, nullptr);
  // Here drawing ends, although what is left is a dot as after a tap: the touch had already begun
  // a stroke.
  EXPECT_FALSE(ManagerOn(drawing()));
}

TEST_F(StrokeInput, TouchesOverTheUiAreIgnoredUntilThePlayAreaWasTouched) {
  Play();
  engine::GameObject& button = engine().CreateGameObject("Button");
  const Vector2 centre = h().WorldToScreen({0.0f, 6.0f});
  // Registers a screen area of 200 by 100 pixels around the touch, so the touch counts as being on
  // the UI without a real button being built.
  h().input().uiHits().Register(&button, {centre.x - 100.0f, centre.y - 50.0f, 200.0f, 100.0f});
  engine::testing::LogCapture log;
  h().Touch().DownAt({0.0f, 6.0f}).MoveTo({0.3f, 6.0f}, 5).Up();
  RunTouches();
  // One frame down, five moving and one up make seven.
  EXPECT_EQ(log.Count("Touched the UI"), 7) << "every frame of the touch";
  EXPECT_FALSE(drawing().isStartDraw);
  EXPECT_TRUE(ManagerOn(drawing()));
  EXPECT_EQ(h().Find("Dot(Clone)"), nullptr);

  // After a tap on the play area a touch on the UI is read like any other: it may not draw,
  // and its release ends the drawing.
  h().Touch().DownAt({0.0f, 2.0f}).Up();
  RunTouches();
  // This flag is what lifts the UI filter: it is set by the first touch on the play area and not
  // cleared by lifting the finger.
  ASSERT_TRUE(drawing().isStartDraw);
  ASSERT_TRUE(ManagerOn(drawing()));
  log.Clear();
  h().Touch().DownAt({0.0f, 6.0f}).Up();
  RunTouches();
  EXPECT_EQ(log.Count("Touched the UI"), 0);
  EXPECT_FALSE(drawing().canDraw);
  // With the filter lifted, the release over the button is taken as the end of the drawing, where
  // the earlier one had no effect.
  EXPECT_FALSE(ManagerOn(drawing()));
}

// ---- the stroke body ----

class StrokeBody : public LevelFixture {
 protected:
  // Plays the touch drawn so far, holds the finger still, then lifts it; the points
  // accepted before the release.
  std::vector<Vector2> DrawAndRelease(engine::testing::TouchGesture& touch) {
    RunTouches();
    // Lets the trailing pointer catch up, so the last accepted point lies near the finger.
    h().RunFrames(10);
    // Copied before the lift, since the release appends one more point that has no part in the
    // mass or the outline.
    std::vector<Vector2> accepted = drawing().newVerticies;
    touch.Up();
    RunTouches();
    return accepted;
  }
  // The centre of a uniform L from start along y = start.y to corner, then down to end.
  static Vector2 CentreOfL(Vector2 start, Vector2 corner, Vector2 end) {
    // Weighs the middle of each leg by its length. For (-3, 4), (2, 4), (2, 3) the legs are 5 and
    // 1, which gives about (-0.08, 3.92).
    const float top = Vector2::Distance(start, corner);
    const float side = Vector2::Distance(corner, end);
    const Vector2 topMiddle = (start + corner) * 0.5f;
    const Vector2 sideMiddle = (corner + end) * 0.5f;
    return (topMiddle * top + sideMiddle * side) / (top + side);
  }
};

// While the finger draws, the stroke's polygon is the outline rule over every accepted
// point, whether one width or a width that runs along the line.
struct GrowingOutlineCase {
  const char* name;
  float endWidthFactor;
  float laterWidth;  // both widths partway through the stroke; 0 keeps them
};

class GrowingOutline : public LevelFixture,
                       public ::testing::WithParamInterface<GrowingOutlineCase> {};

TEST_P(GrowingOutline, WhileDrawingThePolygonIsTheOutlineOfAllPoints) {
  Play();
  // Set before the touch, so the stroke grows with this width from its first segment.
  drawing().widthEnd = drawing().widthStart * GetParam().endWidthFactor;
  engine::testing::TouchGesture touch = h().Touch();
  touch.DownAt({-3.0f, 4.0f}).MoveTo({0.0f, 4.0f}, 24).MoveTo({0.0f, 2.5f}, 12);
  int checked = 0;
  while (!h().input().PointerIdle()) {
    h().RunFrames(1);
    const std::vector<Vector2>& p = drawing().newVerticies;
    auto* polygon = drawing().pathPolygonCollider.Get();
    // Skips the frames before the collider exists or before two points make a segment.
    if (polygon == nullptr || p.size() < 2) {
      continue;
    }
    // One outline point on either side of each accepted point.
    ASSERT_EQ(polygon->points().size(), 2 * p.size());
    const std::size_t n = p.size();
    for (std::size_t i = 0; i < n; ++i) {
      // A point takes the direction of the segment that leaves it; the last has none and takes the
      // one that arrives.
      const Vector2 a = i + 1 < n ? p[i] : p[i - 1];
      const Vector2 b = i + 1 < n ? p[i + 1] : p[i];
      // The direction turned a quarter clockwise. For a line to the right it points down, so minus
      // lies on the upper side and plus on the lower.
      const Vector2 across = Vector2{b.y - a.y, a.x - b.x}.Normalized();
      // The width runs evenly by index, not by length: with three points and a factor of 2 the
      // middle one gets 1.5 times the start width.
      const float width = drawing().widthStart + (drawing().widthEnd - drawing().widthStart) *
                                                     static_cast<float>(i) /
                                                     static_cast<float>(n - 1);
      const Vector2 minus = p[i] - across * (width * 0.5f);
      const Vector2 plus = p[i] + across * (width * 0.5f);
      // The minus side is stored backwards and the plus side forwards, so the outline is one
      // closed ring. With n = 3, point 0 has its minus at index 2 and its plus at index 3.
      EXPECT_NEAR(polygon->points()[n - 1 - i].x, minus.x, 1e-5f) << i << " of " << n;
      EXPECT_NEAR(polygon->points()[n - 1 - i].y, minus.y, 1e-5f) << i << " of " << n;
      EXPECT_NEAR(polygon->points()[n + i].x, plus.x, 1e-5f) << i << " of " << n;
      EXPECT_NEAR(polygon->points()[n + i].y, plus.y, 1e-5f) << i << " of " << n;
    }
    EXPECT_EQ(polygon->pieceCount(), static_cast<int>(n) - 1) << "one quad per segment";
    // Changes the width after ten checked frames. The points taken before must follow, so an
    // outline that is merely extended at its end would fail.
    if (++checked == 10 && GetParam().laterWidth > 0.0f) {
      drawing().widthStart = drawing().widthEnd = GetParam().laterWidth;
    }
  }
  // Keeps the test from passing when the collider appears late or not at all.
  EXPECT_GT(checked, 20);
  touch.Up();
  RunTouches();
}

INSTANTIATE_TEST_SUITE_P(StrokeBody, GrowingOutline,
                         ::testing::Values(GrowingOutlineCase{"OneWidth", 1.0f, 0.0f},
                                           GrowingOutlineCase{"WidthAlongTheLine", 2.0f, 0.0f},
                                           GrowingOutlineCase{"WidthChangedPartway", 1.0f, 0.35f}),
                         [](const ::testing::TestParamInfo<GrowingOutlineCase>& info) {
                           return info.param.name;
                         });

TEST_F(StrokeBody, AReleasedStrokeIsASolidBodyWeighingItsPointsWithItsCentreOnTheLine) {
  Play();
  // Read from the template, because the stroke's mass starts from it and the scene may set any
  // value there.
  const float templateMass = BodyOf(drawing().path.Get())->mass();
  // An L: most of the length is on the long leg, so the centre sits there.
  engine::testing::TouchGesture touch = h().Touch();
  touch.DownAt({-3.0f, 4.0f}).MoveTo({2.0f, 4.0f}, 40).MoveTo({2.0f, 3.0f}, 10);
  const std::vector<Vector2> accepted = DrawAndRelease(touch);

  engine::GameObject* stroke = h().Find("Drawing0");
  ASSERT_NE(stroke, nullptr);
  engine::Rigidbody2D* body = BodyOf(stroke);
  auto* polygon = stroke->GetComponent<engine::PolygonCollider2D>();
  ASSERT_NE(polygon, nullptr);
  const std::size_t n = accepted.size();
  ASSERT_GT(n, 20u);
  EXPECT_EQ(drawing().newVerticies.size(), n + 1) << "the release point is kept";
  // With a template mass of 1 and 50 points this would be 51 x 0.05 = 2.55. The release point is
  // not counted.
  EXPECT_FLOAT_EQ(body->mass(), (templateMass + static_cast<float>(n)) * drawing().massScale);
  EXPECT_FLOAT_EQ(drawing().massScale, 0.05f) << "the scene's lineMass";

  // Every hundredth of a unit is a sample, plus one per segment.
  const float length = PolylineLength(accepted);
  // For a line of 6 units the count lies above 600 and at most 600 + n, as cutting each segment to
  // whole hundredths loses less than one sample apiece.
  EXPECT_GT(drawing().centerOfMassCount, static_cast<int>(length * 100.0f));
  EXPECT_LE(drawing().centerOfMassCount, static_cast<int>(length * 100.0f) + static_cast<int>(n));
  // Evenly spaced points weigh the line by its length: the centre of the L drawn.
  const Vector2 centre = CentreOfL(accepted.front(), {2.0f, 4.0f}, accepted.back());
  EXPECT_NEAR(body->centerOfMass().x, centre.x, 0.03f);
  EXPECT_NEAR(body->centerOfMass().y, centre.y, 0.03f);
  // The weighted centre is near 3.92, while the middle of the outline's height would be about 3.5,
  // so 3.8 tells the two apart.
  EXPECT_GT(body->centerOfMass().y, 3.8f) << "on the long leg, not at the middle of the outline";

  EXPECT_EQ(body->bodyType(), engine::RigidbodyType2D::Dynamic);
  EXPECT_FALSE(polygon->isTrigger());
  // Two outline points for each accepted point; the release point is in the list but not in the
  // shape.
  EXPECT_EQ(polygon->points().size(), 2 * n);
  EXPECT_EQ(polygon->sharedMaterial(), drawing().material);
  EXPECT_EQ(stroke->layer(), engine().tags().NameToLayer("Drawing"));
  EXPECT_TRUE(stroke->CompareTag("Line"));
  EXPECT_EQ(stroke->GetComponent<engine::EdgeCollider2D>(), nullptr);
  EXPECT_TRUE(drawing().mousePointer->GetComponent<engine::CircleCollider2D>()->isTrigger());

  // The release charges the gap between the last accepted point and the pointer.
  const float drawn = PolylineLength(drawing().newVerticies);
  EXPECT_GT(drawn, PolylineLength(accepted));
  // The ink left is the budget less the full length, with the stretch to the release point
  // included, even though that stretch is neither solid nor weighed.
  EXPECT_FLOAT_EQ(drawing().currentPathDistance, drawing().maxPathDistance - drawn);

  // It falls as one body.
  const float y0 = body->position().y;
  h().RunFrames(30);
  EXPECT_LT(body->position().y, y0 - 0.5f);
}

// Whether the collider has a shape over the world point.
bool Covers(const engine::Collider2D& collider, Vector2 world) {
  // Asks the physics world and not the outline's points, so it sees the pieces the outline was
  // really split into. Other colliders at the point are ignored.
  const std::vector<engine::Collider2D*> hits = engine::Physics2D::OverlapPointAll(world);
  return std::find(hits.begin(), hits.end(), &collider) != hits.end();
}

TEST_F(StrokeBody, AReleasedStrokeThatTurnsSharplyAndCrossesItselfIsSolidWhereItWasDrawn) {
  Play();
  // Right, a hairpin up and back, then down through its own first leg: a closed square
  // from (0, 4) to (2, 6) with the line crossing itself at (0, 4).
  engine::testing::TouchGesture touch = h().Touch();
  touch.DownAt({-2.0f, 4.0f})
      .MoveTo({2.0f, 4.0f}, 40)
      .MoveTo({2.0f, 6.0f}, 20)
      .MoveTo({0.0f, 6.0f}, 20)
      .MoveTo({0.0f, 2.5f}, 35);
  const std::vector<Vector2> accepted = DrawAndRelease(touch);

  engine::GameObject* stroke = h().Find("Drawing0");
  ASSERT_NE(stroke, nullptr);
  ASSERT_GT(accepted.size(), 60u);
  // Makes sure the crossing was drawn; without it the square would be open and the checks below
  // would mean little.
  ASSERT_LT(accepted.back().y, 3.0f) << "drawn down through the first leg";
  const auto* polygon = stroke->GetComponent<engine::PolygonCollider2D>();
  ASSERT_NE(polygon, nullptr);
  ASSERT_FALSE(polygon->isTrigger());
  const engine::Transform& frame = stroke->transform();
  // The stroke has been falling since the release, so points noted while drawing must go through
  // its transform to find where they are now.
  auto world = [&](Vector2 local) {
    const Vector3 w = frame.TransformPoint({local.x, local.y, 0.0f});
    return Vector2{w.x, w.y};
  };
  // Solid along every drawn segment, the last one and the crossing included...
  for (std::size_t i = 0; i + 1 < accepted.size(); ++i) {
    // Midpoints of segments, where a piece missing from the shape shows up as a hole.
    EXPECT_TRUE(Covers(*polygon, world((accepted[i] + accepted[i + 1]) * 0.5f)))
        << "segment " << i << " of " << accepted.size() - 1;
  }
  EXPECT_TRUE(Covers(*polygon, world({0.0f, 4.0f}))) << "where it crosses itself";
  // ...and not over the square it closes or the corner it turns.
  for (const Vector2 open : {Vector2{1.0f, 5.0f}, Vector2{0.5f, 4.5f}, Vector2{1.6f, 5.6f},
                             Vector2{-1.0f, 5.0f}, Vector2{1.0f, 3.0f}}) {
    // The first three points lie inside the closed square and the other two outside next to the
    // line. A shape that filled the loop, or bridged the corner, would cover some of them.
    EXPECT_FALSE(Covers(*polygon, world(open))) << open.x << "," << open.y;
  }

  // A ball in the square stays shut in it while the stroke falls and lands.
  engine::GameObject& ball = engine().CreateGameObject("Ball");
  ball.SetLayer(engine().tags().NameToLayer("Obstacle"));
  // The middle of the square, one unit from each side, so the ball of radius 0.3 starts clear of
  // the line.
  const Vector2 start = world({1.0f, 5.0f});
  ball.transform().SetPosition({start.x, start.y, 0.0f});
  ball.AddComponent<engine::Rigidbody2D>();
  ball.AddComponent<engine::CircleCollider2D>().SetRadius(0.3f);
  for (int frame = 0; frame < 120; ++frame) {
    h().RunFrames(1);
    // Measured in the stroke's own frame, since the square falls and turns with it. There it stays
    // from 0 to 2 in x and from 4 to 6 in y.
    const Vector3 p = stroke->transform().InverseTransformPoint(ball.transform().position());
    ASSERT_TRUE(p.x > 0.0f && p.x < 2.0f && p.y > 4.0f && p.y < 6.0f)
        << "out at frame " << frame << ": " << p.x << "," << p.y;
  }
  // Without a real fall the ball would have had no reason to leave, and the loop above would prove
  // little.
  EXPECT_LT(stroke->transform().position().y, -0.5f) << "the stroke fell with the ball in it";
}

struct CentreCase {
  const char* name;
  std::vector<Vector2> points;  // accepted points; the release point is added
  int samples;
  Vector2 centre;
};

class StrokeCentre : public LevelFixture, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(StrokeCentre, SegmentsWeighOneSamplePlusOnePerHundredthOfTheirLength) {
  const CentreCase& c = GetParam();
  Play();
  DrawingManager& d = drawing();
  d.newVerticies = c.points;
  // Stands in for the point a release adds. The expected samples leave it out, so counting its 0.2
  // units would show as 20 or more extra.
  d.newVerticies.push_back(c.points.back() + Vector2{0.2f, 0.0f});
  d.centerOfMass = {};
  d.centerOfMassCount = 0;
  // Called directly on hand-made points, with the sum and the count cleared first because the
  // method adds to them. The argument is the number of points without the release point.
  d.CalculatesPrevCenterOfMassAndMass(static_cast<float>(c.points.size()));

  EXPECT_EQ(d.centerOfMassCount, c.samples);
  // The field holds the sum of the samples, not their mean, until it is divided by the count.
  const Vector2 centre = d.centerOfMass / static_cast<float>(d.centerOfMassCount);
  EXPECT_NEAR(centre.x, c.centre.x, 1e-5f);
  EXPECT_NEAR(centre.y, c.centre.y, 1e-5f);
}

// In long_leg the lengths 1 and 3 give 101 and 301 samples around 0.5 and 2.5, together 402 with a
// centre near x = 2.0. A segment of no length still gives one sample, so the count is not zero
// when it divides the sum.
INSTANTIATE_TEST_SUITE_P(
    StrokeBody, StrokeCentre,
    ::testing::Values(
        CentreCase{"long_leg", {{0, 0}, {1, 0}, {4, 0}}, 402, {(0.5f * 101 + 2.5f * 301) / 402, 0}},
        CentreCase{"quarter_unit", {{0, 0}, {0.25f, 0}}, 26, {0.125f, 0}},
        CentreCase{"zero_length", {{1, 1}, {1, 1}}, 1, {1, 1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StrokeBody, ADotWeighsFiveTimesItsAutomaticMass) {
  Play();
  // The template is changed before the tap, because the dot is a clone of it.
  auto* circle = drawing().dot->GetComponent<engine::CircleCollider2D>();
  ASSERT_NE(circle, nullptr);
  // Density for an automatic mass of 0.2 at the template's radius.
  circle->SetDensity(0.2f / (3.14159265f * circle->radius() * circle->radius()));
  h().Touch().DownAt({0.0f, 2.0f}).Up();
  RunTouches();

  engine::GameObject* dot = h().Find("Dot(Clone)");
  ASSERT_NE(dot, nullptr);
  engine::Rigidbody2D* body = BodyOf(dot);
  // The mass has to be fixed: with the automatic mass on, the collider's 0.2 would apply and not
  // five times that.
  EXPECT_FALSE(body->useAutoMass());
  EXPECT_NEAR(body->mass(), 1.0f, 1e-4f);
  EXPECT_EQ(dot->GetComponent<engine::PolygonRenderer>()->color, drawing().colorStart);
  EXPECT_EQ(dot->GetComponent<engine::Collider2D>()->sharedMaterial(), drawing().material);
}

// ---- ink and stars ----

class InkAndStars : public LevelFixture {
 protected:
  // Stars for what is left of a budget of 10.
  static int StarsForTen(float inkLeft) {
    // Both limits belong to the better side: exactly 6.6 left is still three stars and exactly 3.3
    // still two.
    if (inkLeft >= 6.6f) {
      return 3;
    }
    return inkLeft >= 3.3f ? 2 : 1;
  }
};

TEST_F(InkAndStars, TenUnitsLoseAStarAtSixPointSixAndThreePointThreeLeftAndEndPastTen) {
  PlayWithInk(10.0f);
  EXPECT_FLOAT_EQ(drawing().threeStarDistance, 10.0f * 0.66f);
  EXPECT_FLOAT_EQ(drawing().twoStarDistance, 10.0f * 0.33f);
  // The ink bar shows the share that is left, so a full budget is 1.
  EXPECT_FLOAT_EQ(drawing().GetInk(), 1.0f);
  int updates = 0;
  const GameEvent::Subscription id = EventHandle::updateUI.Add([&] { ++updates; });

  // A slow zigzag of 16 units: one point a frame, so no frame crosses two limits.
  h().Touch()
      .DownAt({-4.0f, 5.0f})
      .MoveTo({4.0f, 5.0f}, 120)
      .MoveTo({4.0f, 3.0f}, 30)
      .MoveTo({-4.0f, 3.0f}, 120);
  bool ended = false;
  while (!h().input().PointerIdle() && !ended) {
    h().RunFrames(1);
    const float left = drawing().currentPathDistance;
    ended = !ManagerOn(drawing());
    if (!ended) {
      // Compared in each frame, so a star lost a frame late would show up.
      ASSERT_EQ(controller().Star(), StarsForTen(left)) << "ink left " << left;
      ASSERT_GE(left, 0.0f);
    }
  }
  // The event is static and the callback refers to a local counter, so it must be removed before
  // the test ends.
  EventHandle::updateUI.Remove(id);

  ASSERT_TRUE(ended) << "the stroke ends once the ink runs out";
  EXPECT_EQ(controller().Star(), 1);
  // One update for each star lost, from 3 to 2 and from 2 to 1; a refresh in every frame would
  // give far more.
  EXPECT_EQ(updates, 2);
  EXPECT_LT(drawing().currentPathDistance, 0.0f);
  EXPECT_GT(PolylineLength(drawing().newVerticies), 10.0f);
  // The stroke may pass the budget by the segment that used up the ink, but it must stop there.
  EXPECT_LT(PolylineLength(drawing().newVerticies), 10.5f);
  EXPECT_EQ(controller().currentState, GameController::STATE::PLAYING);
  engine::Rigidbody2D* body = BodyOf(h().Find("Drawing0"));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->bodyType(), engine::RigidbodyType2D::Dynamic);
  // The share is not cut off at zero, so whoever draws the bar gets a slightly negative number
  // here.
  EXPECT_LT(drawing().GetInk(), 0.0f);
}

// The ink is summed on from the last measured point while the stroke grows; a list changed
// some other way is measured afresh.
TEST_F(InkAndStars, TheInkIsTheLengthOfThePointsAsTheyStandAfterAnyChange) {
  PlayWithInk(50.0f);
  h().Touch().DownAt({-4.0f, 5.0f}).MoveTo({2.0f, 5.0f}, 40);
  while (!h().input().PointerIdle()) {
    h().RunFrames(1);
    // Exact equality on purpose: the running sum adds the same segments in the same order as a
    // full measurement, so even the rounding must agree.
    ASSERT_EQ(drawing().CalculatePathDistance(), PolylineLength(drawing().newVerticies));
  }
  // The manager's own list, not a copy, so the changes below happen behind its back.
  std::vector<Vector2>& points = drawing().newVerticies;
  ASSERT_GT(points.size(), 10u);
  struct Change {
    const char* name;
    std::function<void(std::vector<Vector2>&)> apply;
  };
  // The changes build on one another in this order. The first keeps the number of points, so
  // remembering the count alone would not notice it; the moved first point leaves the end alone,
  // which defeats a check of the last point.
  const Change changes[] = {
      {"the same count, all moved",
       [](std::vector<Vector2>& p) {
         for (Vector2& v : p) {
           v = v * 2.0f + Vector2{0.0f, 1.0f};
         }
       }},
      {"the last point moved",
       [](std::vector<Vector2>& p) {
         p.back() += Vector2{0.0f, 3.0f};
       }},
      {"the first point moved",
       [](std::vector<Vector2>& p) {
         p.front() += Vector2{0.0f, 1.0f};
       }},
      {"several added at once",
       [](std::vector<Vector2>& p) {
         for (int i = 1; i <= 5; ++i) {
           p.push_back(p.back() + Vector2{0.3f, 0.1f * static_cast<float>(i)});
         }
       }},
      {"cut short", [](std::vector<Vector2>& p) { p.resize(3); }},
      {"cleared", [](std::vector<Vector2>& p) { p.clear(); }},
      {"one point",
       [](std::vector<Vector2>& p) {
         p = {{1.0f, 1.0f}};
       }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    // Measuring first makes the manager remember exactly this list, so the change that follows is
    // what it has to notice.
    ASSERT_EQ(drawing().CalculatePathDistance(), PolylineLength(points));  // measured as it is
    c.apply(points);
    EXPECT_EQ(drawing().CalculatePathDistance(), PolylineLength(points));
  }
  h().Touch().Up();
  RunTouches();
}

TEST_F(InkAndStars, AJumpAcrossBothLimitsShowsTwoStarsForOneFrameThenOne) {
  PlayWithInk(10.0f);
  // A wall holds the stroke at about 3 units while the pointer goes on; removing it lets the
  // whole gap in as one point.
  engine::GameObject& wall = AddWall("Wall", {-0.9f, 3.0f}, {0.2f, 4.0f});
  h().Touch().DownAt({-4.5f, 3.0f}).MoveTo({-1.5f, 3.0f}, 30).MoveTo({2.8f, 3.0f}, 20);
  RunTouches();
  h().RunFrames(20);
  ASSERT_GE(drawing().currentPathDistance, drawing().threeStarDistance);
  ASSERT_EQ(controller().Star(), 3);

  // The pointer waits at x = 2.8, so with the wall gone one segment of nearly 4 units is added.
  // About 7.3 units are then drawn and 2.7 left, below both limits of 6.6 and 3.3.
  engine::DestroyImmediate(wall);
  h().RunFrames(1);
  ASSERT_LT(drawing().currentPathDistance, drawing().twoStarDistance);
  ASSERT_GE(drawing().currentPathDistance, 0.0f);
  // At most one star goes in a frame: the same ink shows two stars now and one in the next frame.
  EXPECT_EQ(controller().Star(), 2);
  h().RunFrames(1);
  EXPECT_EQ(controller().Star(), 1);
  EXPECT_TRUE(ManagerOn(drawing()));
}

TEST_F(InkAndStars, AReleaseThatSpendsTheLastInkEndsTheStrokeOnce) {
  PlayWithInk(4.5f);
  // A wall holds the accepted points at about 3.5 units, one star left; the release then
  // charges the 3.8 units to the pointer and runs out of ink in the releasing frame.
  AddWall("Wall", {-0.9f, 3.0f}, {0.2f, 4.0f});
  engine::testing::TouchGesture touch = h().Touch();
  touch.DownAt({-4.5f, 3.0f}).MoveTo({-1.5f, 3.0f}, 30).MoveTo({2.8f, 3.0f}, 20);
  RunTouches();
  h().RunFrames(20);
  ASSERT_EQ(controller().Star(), 1);
  ASSERT_GT(drawing().currentPathDistance, 0.0f);
  const float templateMass = BodyOf(drawing().path.Get())->mass();
  // Counted before the lift, as the release point must not add to the mass.
  const std::size_t accepted = drawing().newVerticies.size();

  touch.Up();
  RunTouches();
  // Release and end of ink meet in one frame, so two reasons to finish the stroke are present at
  // once.
  ASSERT_LT(drawing().currentPathDistance, 0.0f);
  engine::Rigidbody2D* body = BodyOf(h().Find("Drawing0"));
  ASSERT_NE(body, nullptr);
  // Finishing the stroke twice would add the points to the mass twice.
  EXPECT_FLOAT_EQ(body->mass(), (templateMass + static_cast<float>(accepted)) * drawing().massScale)
      << "the stroke's points weigh once";
  EXPECT_EQ(h().Find("Drawing1"), nullptr);
  EXPECT_EQ(controller().currentState, GameController::STATE::PLAYING);
}

// Pays a rewarded video out on the frame after it was asked for.
class PayingAdsManager : public BaseAdsManager {
 public:
  // Just notes the request. The payout waits for Update(), which leaves a frame in which the test
  // can see that nothing has been granted yet.
  void PlayerRewardAds() override { pending_ = true; }
  bool RewardedAdsIsReady() override { return true; }
  void Update() override {
    if (!pending_) {
      return;
    }
    pending_ = false;
    if (rewardCallback) {
      // The callback is taken out and the field cleared before the call, so it pays once, and a
      // new request made from inside the reward is not wiped out afterwards.
      std::function<void()> reward = std::move(rewardCallback);
      rewardCallback = nullptr;
      reward();
    }
  }

 private:
  bool pending_ = false;
};

TEST_F(InkAndStars, AfterTheExtraInkRewardTheStrokeKeepsItsStarsPastTheBudget) {
  engine::GameObject& ads = engine().CreateGameObject("PayingAds");
  // Added before the boot, so it holds the static instance already when the managers of the scenes
  // arrive and give way.
  PayingAdsManager& paying = ads.AddComponent<PayingAdsManager>();
  ASSERT_EQ(BaseAdsManager::INSTANCE.Get(), &paying);
  PlayWithInk(10.0f);
  ASSERT_EQ(BaseAdsManager::INSTANCE.Get(), &paying) << "the scene copies removed themselves";

  engine::testing::TouchGesture touch = h().Touch();
  touch.DownAt({-4.0f, 5.0f}).MoveTo({0.0f, 5.0f}, 50);
  RunTouches();
  h().RunFrames(10);
  // Four of ten units are drawn, so about 6 are left, which is below 6.6.
  ASSERT_EQ(controller().Star(), 2);

  drawing().ObtainInfiniteInk();
  EXPECT_EQ(BaseAdsManager::rewardType, BaseAdsManager::RewardType::Get_Ink);
  // Asking for the ink is not getting it: it turns unlimited when the video has paid, one frame
  // later.
  EXPECT_FALSE(drawing().isInfinite);
  h().RunFrames(1);
  ASSERT_TRUE(drawing().isInfinite);
  const float inkBar = drawing().GetInk();

  // Adds 4, 3 and 8 units to the first 4, about 19 in all, which would have ended a stroke with a
  // budget of 10.
  touch.MoveTo({4.0f, 5.0f}, 50).MoveTo({4.0f, 2.0f}, 40).MoveTo({-4.0f, 2.0f}, 100);
  RunTouches();
  EXPECT_GT(PolylineLength(drawing().newVerticies), 15.0f);
  EXPECT_EQ(controller().Star(), 2);
  EXPECT_TRUE(ManagerOn(drawing()));
  EXPECT_EQ(drawing().GetInk(), inkBar) << "the ink bar stops moving";

  touch.Up();
  RunTouches();
  EXPECT_EQ(controller().Star(), 2);
  EXPECT_NE(h().Find("Drawing0"), nullptr);
}

TEST_F(InkAndStars, ABudgetOfZeroShowsAnEmptyBarAndEndsTheStrokeWithinThreeFrames) {
  PlayWithInk(0.0f);
  // Zero ink of a zero budget must read as 0; a plain division would give a value that is not a
  // number.
  EXPECT_EQ(drawing().GetInk(), 0.0f);
  h().Touch().DownAt({-2.0f, 3.0f}).MoveTo({2.0f, 3.0f}, 40);
  // Stops in the first frame with any length. Both star limits are 0 as well, so that frame
  // already takes the first star.
  const bool started = h().RunUntil([&] { return drawing().CalculatePathDistance() > 0.0f; }, 60);
  ASSERT_TRUE(started);
  EXPECT_EQ(controller().Star(), 2);
  // The next frame takes the second star, and by the one after it the manager must be off.
  h().RunFrames(2);
  EXPECT_EQ(controller().Star(), 1);
  EXPECT_FALSE(ManagerOn(drawing()));
  EXPECT_EQ(controller().currentState, GameController::STATE::PLAYING);
  // Now a negative rest meets a budget of zero, which would divide to minus infinity.
  EXPECT_TRUE(std::isfinite(drawing().GetInk()));
  EXPECT_EQ(drawing().GetInk(), 0.0f);
}

struct BudgetCase {
  const char* name;
  std::vector<float> budgets;
  int level;
  float expected;
  const char* line;
  bool error;
};

class InkBudget : public LevelFixture, public ::testing::WithParamInterface<BudgetCase> {};

TEST_P(InkBudget, TheLevelsBudgetComesFromTheLevelDataOrIsFifty) {
  const BudgetCase& c = GetParam();
  // Capturing starts before Play(), as the line is written while the level is being set up.
  engine::testing::LogCapture log;
  Play([&c](GameDataManager& data) {
    data.currentLevel = c.level;
    data.levelData->levelInk = c.budgets;
  });
  EXPECT_EQ(controller().levelIndex, c.level);
  EXPECT_EQ(drawing().maxPathDistance, c.expected);
  EXPECT_EQ(drawing().currentPathDistance, c.expected);
  // The missing budget has to be logged as an error, while a configured one needs just an ordinary
  // line.
  EXPECT_EQ(c.error ? log.ContainsError(c.line) : log.Contains(c.line), true) << c.line;
}

// Levels count from 0, so level 1 reads the second entry, 10. With a single entry the same index
// lies past the end and the default of 50 applies.
INSTANTIATE_TEST_SUITE_P(
    InkAndStars, InkBudget,
    ::testing::Values(
        BudgetCase{"configured", {12.5f, 10.0f}, 1, 10.0f, "第1关卡墨水已配置,为10", false},
        BudgetCase{"past_the_array",
                   {12.5f},
                   1,
                   50.0f,
                   "第1关未配置墨水，请在level data中配置需要的墨水量,否则为50 建议配置",
                   true}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- determinism ----

class StrokeDeterminism : public LevelFixture {};

TEST_F(StrokeDeterminism, TheSameStrokeFallsToTheSameBitsTwice) {
  std::vector<std::uint32_t> runs[2];
  for (int run = 0; run < 2; ++run) {
    if (run > 0) {
      // Ends the first engine and starts a new one by hand, so the second run begins as a fresh
      // start and not from what the first has left behind.
      TearDown();
      SetUp();
    }
    Play();
    h().Touch().DownAt({-3.0f, 4.0f}).MoveTo({1.0f, 2.0f}, 40).MoveTo({2.5f, 4.5f}, 20).Up();
    RunTouches();
    h().RunFrames(180);
    engine::Rigidbody2D* body = BodyOf(h().Find("Drawing0"));
    ASSERT_NE(body, nullptr);
    // The bits are compared, not the values, so a difference in the last digit or in the sign of
    // zero fails too.
    runs[run] = {std::bit_cast<std::uint32_t>(body->position().x),
                 std::bit_cast<std::uint32_t>(body->position().y),
                 std::bit_cast<std::uint32_t>(body->rotation())};
  }
  EXPECT_EQ(runs[0], runs[1]);
}

}  // namespace
}  // namespace game_test

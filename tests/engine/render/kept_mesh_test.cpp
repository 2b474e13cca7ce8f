// Lines and polygons keep their triangles between frames and the frame's draw list refers
// to them instead of copying them: whatever changes after that must still be drawn as it
// is now, in its place in the drawing order.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/line_renderer.h"
#include "engine/render/polygon_renderer.h"
#include "engine/render/render_test_world.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

using test::Near;
using test::RenderTestWorld;

using test::kBlue;
using test::kGreen;
using test::kRed;
using test::Square;
const Color32 kWhite{255, 255, 255, 255};
// Black is the expected colour of the red ground once it has a green sprite: colour and texel are
// multiplied, and red times green leaves nothing in any channel.
const Color32 kBlack{0, 0, 0, 255};

/// A red square of ground (-1..1) and above it a green stroke local to its object, lying
/// across the ground at y 0.5 from x -2 to 2, drawn for a few frames so both are kept.
struct Scene {
  // The pointers below refer to objects created in this world, so they can be used only while it
  // lives.
  RenderTestWorld world;
  GameObject* ground = nullptr;
  GameObject* stroke = nullptr;
  PolygonRenderer* poly = nullptr;
  LineRenderer* line = nullptr;

  Scene() {
    world.AddCamera();
    ground = &world.engine().CreateGameObject("Ground");
    poly = &ground->AddComponent<PolygonRenderer>();
    // Index 2 is the top right corner, the one the AGroundPoint case moves.
    poly->points = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
    poly->color = {1, 0, 0, 1};
    stroke = &world.engine().CreateGameObject("Stroke");
    stroke->transform().SetPosition({0.0f, 0.5f, 0.0f});
    line = &stroke->AddComponent<LineRenderer>();
    line->useWorldSpace = false;
    line->positions = {{-2, 0, 0}, {2, 0, 0}};
    line->startWidth = line->endWidth = 0.4f;
    line->startColor = line->endColor = {0, 1, 0, 1};
    // The stroke has to win where the two overlap: the test first expects green at (0, 0.5), which
    // lies inside the ground as well.
    line->sortingOrder = 1;
    world.RunFrames(3);
  }
  /// The pixel at a world point (one unit is 100 design pixels, the origin at the centre).
  Color32 At(Vector2 world_) {
    return world.DesignPixel({540.0f + world_.x * 100.0f, 960.0f + world_.y * 100.0f});
  }
};

struct Seen {
  Vector2 at;
  Color32 color;
};

struct KeptMeshCase {
  const char* name;
  // Runs after the first frames are drawn, and may run more frames itself when the case needs the
  // meshes to rest between two changes.
  std::function<void(Scene&)> change;
  std::vector<Seen> after;
};

// The points are picked so that the picture from before the change would fail. Turned by 45
// degrees, the ground's corner reaches down to about -1.41, so (0, -1.3) becomes red, while (0.9,
// -0.9) falls outside.
const KeptMeshCase kKeptMeshCases[] = {
    {"NothingChanged", [](Scene&) {}, {{{0, 0.5f}, kGreen}, {{0, -0.5f}, kRed}, {{0, 3}, kBlue}}},
    {"AGroundPoint",
     [](Scene& s) {
       // The top edge now runs from (1, 3) to (-1, 1) and is at y 2.8 where x is 0.8, so (0.8,
       // 2.5) is newly covered.
       s.poly->points[2] = {1, 3};
     },
     {{{0.8f, 2.5f}, kRed}}},
    {"TheGroundsColour",
     [](Scene& s) {
       s.poly->color = {1, 1, 1, 1};
     },
     {{{0, -0.5f}, kWhite}}},
    {"TheGroundsSprite",
     [](Scene& s) { s.poly->sprite = Square(kGreen); },
     {{{0, -0.5f}, kBlack}, {{0.5f, -0.5f}, kBlack}, {{0.07f, -0.93f}, kBlack}}},
    {"TheGroundMoved",
     [](Scene& s) {
       s.ground->transform().SetPosition({3, 0, 0});
     },
     {{{3, -0.5f}, kRed}, {{0, -0.5f}, kBlue}}},
    {"TheGroundTurned",
     [](Scene& s) { s.ground->transform().SetRotation(45.0f); },
     {{{0, -1.3f}, kRed}, {{0.9f, -0.9f}, kBlue}}},
    {"TheGroundDisabled", [](Scene& s) { s.poly->SetEnabled(false); }, {{{0, -0.5f}, kBlue}}},
    {"TheGroundDeactivated", [](Scene& s) { s.ground->SetActive(false); }, {{{0, -0.5f}, kBlue}}},
    {"TheGroundOnTop", [](Scene& s) { s.poly->sortingOrder = 2; }, {{{0, 0.5f}, kRed}}},
    {"TheStrokesWidth",
     [](Scene& s) { s.line->startWidth = s.line->endWidth = 1.0f; },
     {{{0, 0.9f}, kGreen}}},
    {"TheStrokesColour",
     [](Scene& s) {
       s.line->startColor = s.line->endColor = {1, 1, 1, 1};
     },
     {{{0, 0.5f}, kWhite}}},
    {"AStrokePoint",
     [](Scene& s) {
       // The points are local and the object sits at y 0.5, so the end lands at (2, 2.5) in the
       // world. At x 1.8 the stroke has risen to y 2.4 and leaves (1.8, 0.5) empty.
       s.line->positions[1] = {2, 2, 0};
     },
     {{{2, 2.5f}, kGreen}, {{1.8f, 0.5f}, kBlue}}},
    {"TheStrokeMoved",
     [](Scene& s) {
       // The old place is checked at x 1.8, beyond the ground's edge at 1, so the background shows
       // there instead of the ground.
       s.stroke->transform().SetPosition({0, -3, 0});
     },
     {{{0, -3}, kGreen}, {{1.8f, 0.5f}, kBlue}}},
    {"TheStrokeMovedAgainAfterResting",
     [](Scene& s) {
       s.stroke->transform().SetPosition({0, -3, 0});
       // The frames between the moves let the stroke be kept at its new place, so the second move
       // starts from a mesh already at rest.
       s.world.RunFrames(3);
       s.stroke->transform().SetPosition({0, 3, 0});
     },
     {{{0, 3}, kGreen}, {{0, -3}, kBlue}}},
    {"TheStrokeRecolouredThenMovedAsBefore",
     [](Scene& s) {
       s.stroke->transform().SetPosition({0, -3, 0});
       s.world.RunFrames(2);
       s.stroke->transform().SetPosition({0, 0.5f, 0});
       s.world.RunFrames(2);
       s.line->startColor = s.line->endColor = {1, 1, 1, 1};
       s.world.RunFrames(2);
       // This position was already drawn with green triangles. Coming back to it must give white,
       // not the triangles placed here before the colour changed.
       s.stroke->transform().SetPosition({0, -3, 0});
     },
     {{{0, -3}, kWhite}, {{0, 0.5f}, kRed}}},
    {"TheStrokeTurned",
     [](Scene& s) { s.stroke->transform().SetRotation(90.0f); },
     {{{0, 2}, kGreen}, {{1.8f, 0.5f}, kBlue}}},
    {"TheStrokeDisabled", [](Scene& s) { s.line->SetEnabled(false); }, {{{0, 0.5f}, kRed}}},
    {"TheStrokeUnderTheGround", [](Scene& s) { s.line->sortingOrder = -1; }, {{{0, 0.5f}, kRed}}},
};

class KeptMesh : public ::testing::TestWithParam<KeptMeshCase> {};

TEST_P(KeptMesh, AChangeAfterTheTrianglesAreKeptIsDrawnInTheNextFrame) {
  Scene s;
  // Checks the starting picture first, since a case means nothing if the scene was wrong before
  // its change.
  ASSERT_PRED2(Near, s.At({0, 0.5f}), kGreen);
  ASSERT_PRED2(Near, s.At({0, -0.5f}), kRed);
  GetParam().change(s);
  // A single frame, so a change that shows up one frame late fails.
  s.world.RunFrames(1);
  for (const Seen& seen : GetParam().after) {
    EXPECT_PRED2(Near, s.At(seen.at), seen.color) << "at " << seen.at.x << ", " << seen.at.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, KeptMesh, ::testing::ValuesIn(kKeptMeshCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(KeptMesh, AStrokeAtRestIsNotMovedAgainEachFrame) {
  Scene s;
  s.stroke->transform().SetPosition({0, -3, 0});
  // One frame lets the move take effect before the counters are read; the four frames after it
  // must add nothing to either.
  s.world.RunFrames(1);
  const int builds = s.line->meshBuilds();
  const int placements = s.line->meshPlacements();
  s.world.RunFrames(4);
  EXPECT_EQ(s.line->meshBuilds(), builds);
  EXPECT_EQ(s.line->meshPlacements(), placements);
  s.stroke->transform().SetPosition({0, -2, 0});
  s.world.RunFrames(1);
  EXPECT_EQ(s.line->meshPlacements(), placements + 1);
}

}  // namespace
}  // namespace engine

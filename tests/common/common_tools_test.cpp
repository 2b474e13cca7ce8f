/*
 * Pins the numeric helpers with tables of cases, and the scene, container and camera helpers
 * against a headless engine. The helpers take no engine argument and find the current scene and
 * main camera themselves, so a test has to set up the host before calling them. Pointer tests use
 * a play harness instead: it feeds input, runs frames so that the input and colliders take effect,
 * and then asks what lies under the pointer. Several tests pin details that a tidy rewrite could
 * lose, such as crossed clamp ends and world-space movement.
 */
#include "common/common_tools.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/render/camera.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/play_harness.h"

namespace Assets::Scripts::Common {
namespace {

using engine::GameObject;
using engine::Transform;
using engine::Vector3;

// The ends of either range may be given in falling order; inLeft always corresponds to outLeft,
// not to the smaller output.
struct RemapCase {
  float inval, inLeft, inRight, outLeft, outRight, expected;
};

class LinearRemapTable : public ::testing::TestWithParam<RemapCase> {};

TEST_P(LinearRemapTable, MapsAndClampsForEitherOrderOfEnds) {
  const RemapCase& c = GetParam();
  EXPECT_FLOAT_EQ(CommonTools::LinearRemap(c.inval, c.inLeft, c.inRight, c.outLeft, c.outRight),
                  c.expected)
      << "LinearRemap(" << c.inval << ", " << c.inLeft << ", " << c.inRight << ", " << c.outLeft
      << ", " << c.outRight << ")";
}

// Worked case: 2.5 on a range from 10 to 0 has covered 7.5 of 10, so on 0 to 100 it gives 75. 12
// lies before the left end 10 and is held at outLeft, 0. With both input ends at 5 there is no
// width to divide by: 4 gives the left output and 6 the right one.
INSTANTIATE_TEST_SUITE_P(
    CommonTools, LinearRemapTable,
    ::testing::Values(RemapCase{5, 0, 10, 100, 0, 50}, RemapCase{-3, 0, 10, 100, 0, 100},
                      RemapCase{12, 10, 0, 0, 100, 0}, RemapCase{2.5f, 10, 0, 0, 100, 75},
                      RemapCase{-1, 10, 0, 0, 100, 100}, RemapCase{7, 0, 10, 0, 100, 70},
                      RemapCase{11, 0, 10, 0, 100, 100}, RemapCase{4, 5, 5, 1, 2, 1},
                      RemapCase{6, 5, 5, 1, 2, 2}));

struct ClampCase {
  float inval, inMin, inMax, outMin, outMax, expected;
};

TEST(CommonTools, RemapHoldsTheOutputEndsOutsideTheInputRange) {
  // 2.5 is a quarter of 0 to 10, so it gives 20 + 0.25 * 20 = 25. For the empty range 3 to 3, the
  // end itself gives outMin and anything above it gives outMax.
  const ClampCase cases[] = {
      {-1, 0, 10, 20, 40, 20}, {0, 0, 10, 20, 40, 20}, {2.5f, 0, 10, 20, 40, 25},
      {10, 0, 10, 20, 40, 40}, {3, 3, 3, 7, 9, 7},     {4, 3, 3, 7, 9, 9},
  };
  for (const ClampCase& c : cases) {
    EXPECT_FLOAT_EQ(CommonTools::Remap(c.inval, c.inMin, c.inMax, c.outMin, c.outMax), c.expected)
        << "Remap(" << c.inval << ", " << c.inMin << ", " << c.inMax << ")";
  }
}

// std::clamp cannot replace this helper: its behaviour is undefined when the lower end is above
// the upper one, as in the last case.
TEST(CommonTools, ClampTestsTheUpperEndFirst) {
  EXPECT_EQ(CommonTools::Clamp(5, 0, 10), 5);
  EXPECT_EQ(CommonTools::Clamp(-5, 0, 10), 0);
  EXPECT_EQ(CommonTools::Clamp(15, 0, 10), 10);
  EXPECT_EQ(CommonTools::Clamp(5, 8, 2), 2);  // crossed ends: max wins when val > max
}

class CommonToolsScene : public ::testing::Test {
 protected:
  engine::testing::HeadlessEngine host;
  // Refers into host, so it must be declared after it.
  engine::Engine& engine = host.engine();
};

TEST_F(CommonToolsScene, FindSceneRootTakesTheFirstRootByNameAndIgnoresChildren) {
  GameObject& parent = engine.CreateGameObject("Parent");
  GameObject& child = engine.CreateGameObject("Child");
  child.transform().SetParent(&parent.transform());
  GameObject& first = engine.CreateGameObject("Twin");
  engine.CreateGameObject("Twin");
  // The first twin is switched off to show that inactive roots are found too, and that the active
  // second twin does not take precedence.
  first.SetActive(false);
  EXPECT_EQ(CommonTools::FindSceneRoot("Child"), nullptr);
  EXPECT_EQ(CommonTools::FindSceneRoot("Twin"), &first);
  EXPECT_EQ(CommonTools::FindSceneRoot("twin"), nullptr);
  EXPECT_EQ(CommonTools::FindSceneRoot("Parent"), &parent);
}

TEST_F(CommonToolsScene, FindSceneRootSkipsObjectsKeptAcrossLoads) {
  GameObject& kept = engine.CreateGameObject("Manager");
  // The kept object no longer counts as a root of the loaded scene, so a caller cannot reach such
  // managers through FindSceneRoot.
  engine.DontDestroyOnLoad(kept);
  EXPECT_EQ(CommonTools::FindSceneRoot("Manager"), nullptr);
}

TEST_F(CommonToolsScene, QuickDestroyHidesAtOnceKeepsThePoseAndIsGoneNextFrame) {
  GameObject& parent = engine.CreateGameObject("Parent");
  parent.transform().SetPosition({5, 5, 0});
  GameObject& item = engine.CreateGameObject("Item");
  item.transform().SetParent(&parent.transform());
  item.transform().SetPosition({6, 7, 0});
  // The plain reference item dangles once the object is destroyed, so it is read only before the
  // next frame; ref can still be tested afterwards.
  engine::Ref<GameObject> ref = item;
  CommonTools::QuickDestroy(parent.transform(), "Item");
  EXPECT_EQ(parent.transform().childCount(), 0);
  EXPECT_EQ(engine.Find("Item"), nullptr);
  // The item changes parent, yet its world position stays (6, 7, 0); keeping the local position
  // (1, 2, 0) instead would have moved it.
  EXPECT_EQ(item.transform().position(), Vector3(6, 7, 0));
  ASSERT_NE(item.transform().parent(), nullptr);
  // The holder's name is compared letter for letter, so its spelling is part of the behaviour.
  EXPECT_EQ(item.transform().parent()->gameObject().name(), "_Destory");
  host.RunFrames(1);
  EXPECT_FALSE(ref);
  CommonTools::QuickDestroy(parent.transform(), "Missing");  // no child by that name: nothing
}

TEST_F(CommonToolsScene, ClearingAContainerTakesEveryChildAtOnce) {
  // Both clearing functions must pass the same checks, so they run through one loop with a new
  // container each time.
  for (auto clear : {&CommonTools::StableClearContainerGo, &CommonTools::ClearContainerGo}) {
    GameObject& container = engine.CreateGameObject("Container");
    std::vector<engine::Ref<GameObject>> children;
    for (int i = 0; i < 5; ++i) {
      GameObject& c = engine.CreateGameObject("Slot" + std::to_string(i));
      c.transform().SetParent(&container.transform());
      children.emplace_back(c);
    }
    clear(container.transform());
    EXPECT_EQ(container.transform().childCount(), 0);
    // A forward loop by index over a shrinking list would take slots 0, 2 and 4 and leave 1 and 3,
    // so slot 3 is a telling one to look at.
    EXPECT_FALSE(children[3]->activeInHierarchy());
    host.RunFrames(1);
    for (const auto& c : children) {
      EXPECT_FALSE(c);
    }
  }
}

TEST_F(CommonToolsScene, ChildrenAreListedInOrderAndDeactivated) {
  GameObject& container = engine.CreateGameObject("Container");
  std::vector<Transform*> made;
  for (const char* name : {"A", "B", "C"}) {
    GameObject& c = engine.CreateGameObject(name);
    c.transform().SetParent(&container.transform());
    made.push_back(&c.transform());
  }
  EXPECT_EQ(CommonTools::GetAllChildren(container.transform()), made);
  CommonTools::ChildrenUnactive(container.transform());
  for (Transform* t : made) {
    EXPECT_FALSE(t->gameObject().activeSelf());
  }
  EXPECT_TRUE(container.activeSelf());
}

TEST_F(CommonToolsScene, MoveUpMovesInWorldSpace) {
  GameObject& parent = engine.CreateGameObject("Parent");
  // The scale separates the two readings of "up 3": in world units y goes from 1 to 4, while in
  // the parent's units it would reach 7.
  parent.transform().SetLocalScale({2, 2, 1});
  GameObject& item = engine.CreateGameObject("Item");
  item.transform().SetParent(&parent.transform());
  item.transform().SetPosition({1, 1, 0});
  CommonTools::MoveUp(item.transform(), 3);
  EXPECT_EQ(item.transform().position(), Vector3(1, 4, 0));
}

TEST_F(CommonToolsScene, CameraHelpersConvertThroughTheMainCamera) {
  GameObject& cam = engine.CreateGameObject("Main Camera");
  cam.SetTag("MainCamera");
  cam.transform().SetPosition({2, 3, -10});
  cam.AddComponent<engine::Camera>().orthographicSize = 9.6f;  // 100 pixels a unit
  // The camera at (2, 3) shows its own position at the screen centre, (540, 960). The point is one
  // unit right and one up, so it lands 100 pixels further on both axes.
  const Vector3 screen = CommonTools::ScreenPosition({3, 4, 0});
  EXPECT_NEAR(screen.x, 640, 1e-3);
  EXPECT_NEAR(screen.y, 1060, 1e-3);
  EXPECT_EQ(CommonTools::GetScreenPosition({3, 4, 0}), screen);
  const Vector3 world = CommonTools::CamWorldPosition({640, 1060, 10});
  EXPECT_NEAR(world.x, 3, 1e-4);
  EXPECT_NEAR(world.y, 4, 1e-4);
  // The second argument replaces the depth in the point's z: 4 units in front of a camera at z -10
  // is -6, where the depth of 10 would give 0.
  EXPECT_NEAR(CommonTools::CamWorldPosition({640, 1060, 10}, 4).z, -6, 1e-4);
}

// A missing camera is no exception: the helpers return the zero vector and log an error that names
// the tag.
TEST_F(CommonToolsScene, CameraHelpersWithoutACameraLogAndGiveZero) {
  engine::testing::LogCapture log;
  EXPECT_EQ(CommonTools::ScreenPosition({3, 4, 0}), Vector3{});
  EXPECT_EQ(CommonTools::CamWorldPosition({3, 4, 0}), Vector3{});
  EXPECT_TRUE(log.ContainsError("MainCamera"));
}

class PointerHits : public ::testing::Test {
 protected:
  PointerHits() { harness.AddMainCamera({0, 0, -10}, 9.6f); }
  // Each box is 2 by 2 around its position, so it reaches one unit to every side.
  GameObject& Box(const char* name, Vector3 at) {
    GameObject& o = harness.engine().CreateGameObject(name);
    o.transform().SetPosition(at);
    o.AddComponent<engine::BoxCollider2D>().SetSize({2, 2});
    return o;
  }
  engine::testing::PlayHarness harness;
};

TEST_F(PointerHits, MainCamRayHitGivesEveryColliderUnderThePointer) {
  GameObject& wide = Box("Wide", {0, 0, 0});
  GameObject& ring = harness.engine().CreateGameObject("Ring");
  ring.transform().SetPosition({0.5f, 0, 0});
  // A trigger has to be reported as well, so the search must not be limited to solid colliders.
  ring.AddComponent<engine::CircleCollider2D>().SetIsTrigger(true);
  GameObject& far = Box("Far", {6, 6, 0});
  // This point is inside Wide, which spans -1 to 1, and about 0.14 from the ring's centre; Far
  // starts at 5 on both axes.
  harness.Touch().DownAt({0.4f, 0.1f});
  harness.RunFrames(2);
  const std::vector<engine::Collider2D*> hits = CommonTools::MainCamRayHit();
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_TRUE(CommonTools::MainCamHitTar(wide));
  EXPECT_TRUE(CommonTools::MainCamHitTar(ring));
  EXPECT_FALSE(CommonTools::MainCamHitTar(far));
}

TEST_F(PointerHits, MainCamRayHitFollowsAHoveringPointer) {
  GameObject& far = Box("Far", {6, 6, 0});
  // The pointer moves without a press. (6.5, 5.5) is off Far's centre but inside its span of 5 to
  // 7.
  harness.input().PushPointerMove(harness.WorldToScreen({6.5f, 5.5f}));
  harness.RunFrames(1);
  EXPECT_TRUE(CommonTools::MainCamHitTar(far));
  harness.input().PushPointerMove(harness.WorldToScreen({0, 0}));
  harness.RunFrames(1);
  EXPECT_TRUE(CommonTools::MainCamRayHit().empty());
}

}  // namespace
}  // namespace Assets::Scripts::Common

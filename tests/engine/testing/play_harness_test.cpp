/*
 * Drives PlayHarness the way a game test would: load a scene or spawn a prefab, write touch
 * gestures, run frames, then look at the objects. A recorder component in the test scene turns
 * each frame's first touch into a letter and a world point, so a whole gesture can be compared as
 * a short string. The fixture writes its scene and prefab into a temporary assets folder and
 * points the engine there through the setup hook. The last tests build harnesses without that
 * fixture to check the default systems, the clock and the physics option.
 */
#include "engine/testing/play_harness.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/input/input.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/camera.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/testing/temp_data_folder.h"

namespace engine::testing {
namespace {

// Records the first touch each frame, in world units, as the game would read it.
class WorldTouchRecorder : public Component {
 public:
  // One letter for each update, with '-' for a frame without a touch. `points` grows only on
  // frames with a touch, so the two share indices only until the first '-'.
  std::string phases;
  std::vector<Vector2> points;
  int updates = 0;
  void Update() override {
    ++updates;
    if (Input::touchCount() == 0) {
      phases += '-';
      return;
    }
    const Touch t = Input::GetTouch(0);
    // The phase's numeric value picks the letter, so the string must keep the order of the enum:
    // value 0 gives B and value 3 gives E.
    phases += "BMSEC"[static_cast<int>(t.phase)];
    // Needs a main camera whenever a touch is present; the scene that holds the recorder supplies
    // one.
    points.push_back(Camera::main()->ScreenToWorldPoint(t.position));
  }
};

// Registration lets the scene JSON below create the component by its type name.
DG_REGISTER_COMPONENT(WorldTouchRecorder, "WorldTouchRecorder") {}

constexpr float kNear = 1e-3f;

void ExpectNear(Vector2 got, Vector2 want) {
  EXPECT_NEAR(got.x, want.x, kNear);
  EXPECT_NEAR(got.y, want.y, kNear);
}

// An assets folder of its own, removed afterwards.
class AssetFolder {
 public:
  const std::filesystem::path& root() const { return folder_.path(); }
  void Write(const std::string& relative, const std::string& text) const {
    const auto path = folder_ / relative;
    // Opening a stream does not create directories, so "scenes" and "prefabs" must exist first.
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }

 private:
  TempDataFolder folder_{"play-harness"};
};

// The camera stands at (1, 2) instead of the origin, so a conversion between screen and world that
// ignored its position would fail the gesture tests.
constexpr const char* kScene = R"({
  "objects": [
    {"name": "Main Camera", "tag": "MainCamera", "position": [1, 2, -10],
     "components": [{"type": "Camera", "orthographicSize": 4}]},
    {"name": "Recorder", "tag": "Dog", "components": [{"type": "WorldTouchRecorder"}]}
  ]
})";

constexpr const char* kPrefab = R"({
  "root": {"name": "Crate", "tag": "Bee", "position": [0, 3],
           "children": [{"name": "Lid", "position": [0, 1]}]}
})";

class PlayHarnessTest : public ::testing::Test {
 protected:
  // The harness is already built when this body runs, and its setup hook has set the asset root.
  // That order works because the hook only names the folder; the files are needed first when a
  // test loads them.
  PlayHarnessTest() {
    folder.Write("scenes/play.json", kScene);
    folder.Write("prefabs/crate.json", kPrefab);
  }
  AssetFolder folder;
  // Must stay below `folder`: members are built in order of declaration, and the hook reads the
  // folder's path while the harness is being constructed.
  PlayHarness harness{
      PlayOptions{.setup = [this](Engine& e) { engine::Assets(e).SetRoot(folder.root()); }}};
};

TEST_F(PlayHarnessTest, LoadsASceneFileAndFindsItsObjectsAndComponents) {
  ASSERT_TRUE(harness.LoadScene("scenes/play.json"));
  // The scene takes its name from the file, without directory or extension.
  EXPECT_EQ(engine::Scenes(harness.engine()).activeScene().name, "play");
  EXPECT_NE(harness.Find("Main Camera"), nullptr);
  EXPECT_NE(harness.Get<WorldTouchRecorder>("Recorder"), nullptr);
  EXPECT_EQ(harness.FindWithTag("Dog"), harness.Find("Recorder"));
  EXPECT_EQ(harness.FindObjectOfType<WorldTouchRecorder>(),
            harness.Get<WorldTouchRecorder>("Recorder"));
  EXPECT_EQ(Camera::main(), harness.Get<Camera>("Main Camera"));
}

TEST_F(PlayHarnessTest, MissingSceneFailsWithALoggedReason) {
  LogCapture log;
  EXPECT_FALSE(harness.LoadScene("scenes/none.json"));
  EXPECT_TRUE(log.ContainsError("none.json"));
}

TEST_F(PlayHarnessTest, WorldGestureReachesTheGameAtTheWorldPointsGiven) {
  ASSERT_TRUE(harness.LoadScene("scenes/play.json"));
  // One frame down, two moving, one held and one for the release: 1 + 2 + 1 + 1 = 5. The extra
  // frame run afterwards has no touch and adds the final '-'.
  harness.Touch().DownAt({0, 0}).MoveTo({2, 1}, 2).Hold(1).Up();
  const int frames = harness.RunTouches();
  harness.RunFrames(1);
  const auto& rec = *harness.Get<WorldTouchRecorder>("Recorder");
  EXPECT_EQ(frames, 5);
  EXPECT_EQ(rec.phases, "BMMSE-");
  ASSERT_EQ(rec.points.size(), 5u);
  ExpectNear(rec.points[0], {0, 0});
  // After the first of two move frames the finger is halfway from (0, 0) to (2, 1).
  ExpectNear(rec.points[1], {1, 0.5f});
  ExpectNear(rec.points[2], {2, 1});
  ExpectNear(rec.points[4], {2, 1});
}

TEST_F(PlayHarnessTest, ScreenGestureUsesPixels) {
  ASSERT_TRUE(harness.LoadScene("scenes/play.json"));
  harness.TouchScreen().DownAt({540, 960}).Up();
  harness.RunTouches();
  const auto& rec = *harness.Get<WorldTouchRecorder>("Recorder");
  ASSERT_EQ(rec.points.size(), 2u);
  ExpectNear(rec.points[0], {1, 2});  // the screen centre is the camera's position
}

TEST_F(PlayHarnessTest, GestureWrittenAcrossRunsContinuesFromTheNextFrame) {
  ASSERT_TRUE(harness.LoadScene("scenes/play.json"));
  TouchGesture gesture = harness.Touch();
  gesture.DownAt({0, 0});
  // The press takes the first frame and the finger rests for the other two, giving "BSS". The move
  // and release written afterwards add "ME".
  harness.RunFrames(3);
  gesture.MoveTo({1, 0}).Up();
  harness.RunTouches();
  EXPECT_EQ(harness.Get<WorldTouchRecorder>("Recorder")->phases, "BSSME");
}

TEST_F(PlayHarnessTest, GesturesWrittenTogetherPlayOneAfterTheOther) {
  ASSERT_TRUE(harness.LoadScene("scenes/play.json"));
  harness.Touch().DownAt({0, 0}).Up();
  // Written before any frame has run, yet it queues behind the first tap instead of replacing it.
  // The second press follows the first release with no empty frame between.
  harness.Touch().DownAt({1, 1}).Up();
  harness.RunTouches();
  EXPECT_EQ(harness.Get<WorldTouchRecorder>("Recorder")->phases, "BEBE");
}

TEST_F(PlayHarnessTest, WorldGestureWithoutACameraIsReported) {
  LogCapture log;
  // No scene is loaded, so there is no camera to convert the point. The error comes from DownAt
  // itself, before any frame, and no touch is queued.
  harness.Touch().DownAt({0, 0});
  EXPECT_TRUE(log.ContainsError("MainCamera"));
  EXPECT_TRUE(harness.input().PointerIdle());
}

TEST_F(PlayHarnessTest, SpawnsPrefabsWhereAsked) {
  // The position given replaces the root's own (0, 3), and the child keeps its offset: the lid
  // ends at 5 + 1 = 6. The later spawn without a position stays at (0, 3).
  GameObject* crate = harness.Spawn("prefabs/crate.json", {4, 5, 0});
  ASSERT_NE(crate, nullptr);
  EXPECT_EQ(harness.FindWithTag("Bee"), crate);
  EXPECT_EQ(crate->name(), "Crate(Clone)");
  GameObject* lid = harness.Find("Crate(Clone)/Lid");
  ASSERT_NE(lid, nullptr);
  EXPECT_EQ(lid->transform().position(), Vector3(4, 6, 0));
  GameObject* second = harness.Spawn("prefabs/crate.json");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->transform().position(), Vector3(0, 3, 0));
  EXPECT_EQ(harness.FindAllWithTag("Bee").size(), 2u);
}

TEST_F(PlayHarnessTest, RunUntilStopsWhenThePredicateHolds) {
  ASSERT_TRUE(harness.LoadScene("scenes/play.json"));
  const auto& rec = *harness.Get<WorldTouchRecorder>("Recorder");
  EXPECT_TRUE(harness.RunUntil([&] { return rec.updates == 7; }, 100));
  EXPECT_EQ(rec.updates, 7);
  // A predicate that never holds uses up all five frames, so the count goes from 7 to 12.
  EXPECT_FALSE(harness.RunUntil([] { return false; }, 5));
  EXPECT_EQ(rec.updates, 12);
}

TEST_F(PlayHarnessTest, ChangesToASceneBuiltInCode) {
  ASSERT_TRUE(harness.LoadScene("scenes/play.json"));
  // Only registers the builder; the marker appears when the scene is loaded by name.
  harness.AddScene("Empty", [](Engine& e) { e.CreateGameObject("Marker"); });
  ASSERT_TRUE(harness.LoadScene("Empty"));
  EXPECT_EQ(harness.Find("Recorder"), nullptr);
  EXPECT_NE(harness.Find("Marker"), nullptr);
  engine::Scenes(harness.engine()).LoadScene("play");
  // The scene manager's own LoadScene is given a frame to take effect before the objects are
  // looked up.
  harness.RunFrames(1);
  EXPECT_NE(harness.Find("Recorder"), nullptr);
}

TEST(PlayHarness, HasInputAndTheProjectTagsAndRunsTheSetupHook) {
  bool ran = false;
  // The hook runs inside the constructor, with the input system already added, so `ran` can be
  // checked straight away.
  PlayHarness harness{
      PlayOptions{.setup = [&](Engine& e) { ran = e.GetSystem<InputSystem>() != nullptr; }}};
  EXPECT_TRUE(ran);
  EXPECT_TRUE(harness.engine().tags().HasTag("ThornBall"));
  // Sixty frames make one second, so each advances the clock by 1/60 s; the tolerance absorbs
  // rounding in the sum.
  harness.RunFrames(60);
  EXPECT_NEAR(Time::time(), 1.0, 1e-9);
}

TEST(PlayHarness, StepsPhysicsOnTheFixedClock) {
  PlayHarness harness;
  ASSERT_NE(harness.physics(), nullptr);
  EXPECT_EQ(harness.engine().GetSystem<PhysicsWorld>(), harness.physics());
  GameObject& ball = harness.engine().CreateGameObject("Ball");
  ball.AddComponent<Rigidbody2D>();
  ball.AddComponent<CircleCollider2D>();
  harness.RunSeconds(1.0);
  // One second of free fall from rest: about g/2 = 4.9 m, give or take the integrator.
  EXPECT_NEAR(ball.transform().position().y, -4.9f, 0.3f);
}

TEST(PlayHarness, CanLeavePhysicsOut) {
  PlayHarness harness{PlayOptions{.physics = false}};
  EXPECT_EQ(harness.physics(), nullptr);
  EXPECT_EQ(harness.engine().GetSystem<PhysicsWorld>(), nullptr);
}

}  // namespace
}  // namespace engine::testing

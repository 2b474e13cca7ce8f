/*
 * Writes small JSON assets into a temporary folder, loads them by name through the engine's asset
 * system, and checks the physics components that come out. Materials are tested one field at a
 * time, including the logged reason when a load fails. A whole prefab is then instantiated,
 * compared with its JSON and run, so that a setting which is read but not applied shows up as
 * wrong motion. The last test copies a live object instead of a file. Assets must be written
 * before the load that refers to them.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/physics/hinge_joint_2d.h"
#include "engine/physics/physics_material_2d.h"
#include "engine/physics/target_joint_2d.h"
#include "engine/scene/prefab.h"
#include "engine/testing/temp_data_folder.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

class PhysicsFilesTest : public PhysicsTest {
 protected:
  // Asset names are relative to this root, so the tests can load "toy.json" without knowing the
  // folder.
  void SetUp() override { engine::Assets(engine).SetRoot(dir); }
  void TearDown() override { std::filesystem::remove_all(dir); }
  void Write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // following Load reads it.
    std::ofstream(dir / name) << text;
  }
  // Must stay above dir: members are initialised in order of declaration, and dir is read from
  // this one.
  engine::testing::TempDataFolder dirOwner{"physics"};
  std::filesystem::path dir = dirOwner.path();
};

TEST_F(PhysicsFilesTest, MaterialFilesLoadOrLogWhyNot) {
  // The two numbers are compared only when loads is true, the error text only when it is false.
  struct Case {
    const char* text;
    bool loads;
    float friction;
    float bounciness;
    const char* error;
  };
  // An empty object is valid and gives the defaults 0.4 and 0; a field left out keeps its default
  // even when the other is given.
  const Case cases[] = {
      {R"({"friction": 0.2, "bounciness": 0.8})", true, 0.2f, 0.8f, ""},
      {R"({})", true, 0.4f, 0.0f, ""},
      {R"({"bounciness": 1})", true, 0.4f, 1.0f, ""},
      {R"({"friction": -1})", false, 0, 0, "\"friction\" must be a number of 0 or more"},
      {R"({"friction": "high"})", false, 0, 0, "\"friction\" must be a number"},
      {R"({"fricton": 0.1})", false, 0, 0, "unknown field 'fricton'"},
      {R"([0.1, 0.2])", false, 0, 0, "needs an object"},
      {R"({"friction": 0.1,)", false, 0, 0, "not valid JSON"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // A new name per case keeps one load from standing in for another, and lets the error check
    // prove that the message names this very file.
    const std::string name = "material" + std::to_string(n++) + ".json";
    Write(name, c.text);
    testing::LogCapture log;
    const auto material = engine::Assets(engine).Load<PhysicsMaterial2D>(name);
    // Stops the test on a mismatch, since the checks below dereference the material.
    ASSERT_EQ(material != nullptr, c.loads);
    if (c.loads) {
      EXPECT_FLOAT_EQ(material->friction(), c.friction);
      EXPECT_FLOAT_EQ(material->bounciness(), c.bounciness);
      EXPECT_EQ(material->assetPath(), name);
    } else {
      EXPECT_TRUE(log.ContainsError(name)) << "the error names the file";
      EXPECT_TRUE(log.ContainsError(c.error));
    }
  }
  EXPECT_FALSE(engine::Assets(engine).Load<PhysicsMaterial2D>("missing.json"));
}

// The hinge's {"ref": 2} points at the Rigidbody2D with "id": 2 on Anchor. Bob's hinge anchor [-1,
// 0] from [1, 3] lands on [0, 3], where Anchor sits, so the arm is 1 m long.
constexpr const char* kToyPrefab = R"({"root":
  {"name": "Toy", "components": [
     {"type": "EdgeCollider2D", "points": [[-5, 0], [5, 0]], "sharedMaterial": "bouncy.json"}],
   "children": [
     {"id": 1, "name": "Anchor", "position": [0, 3],
      "components": [{"type": "Rigidbody2D", "id": 2, "bodyType": 2},
                     {"type": "BoxCollider2D", "size": [0.4, 0.4]}]},
     {"name": "Bob", "position": [1, 3],
      "components": [{"type": "Rigidbody2D", "mass": 2, "gravityScale": 1, "drag": 0.1},
                     {"type": "CircleCollider2D", "radius": 0.2, "density": 3},
                     {"type": "HingeJoint2D", "connectedBody": {"ref": 2}, "anchor": [-1, 0]}]},
     {"name": "Ball", "position": [-2, 2],
      "components": [{"type": "Rigidbody2D", "useAutoMass": true, "constraints": 4},
                     {"type": "CircleCollider2D", "radius": 0.25, "sharedMaterial": "bouncy.json"}]},
     {"name": "Drawing0", "position": [3, 1],
      "components": [{"type": "Rigidbody2D", "bodyType": 1},
                     {"type": "PolygonCollider2D", "isTrigger": true,
                      "points": [[0, -0.1], [1, -0.1], [1, 0.1], [0, 0.1]]}]},
     {"name": "Pointer", "position": [-3, 1],
      "components": [{"type": "Rigidbody2D", "gravityScale": 0},
                     {"type": "CircleCollider2D", "radius": 0.1},
                     {"type": "TargetJoint2D", "target": [-3, 4], "maxForce": 500,
                      "frequency": 8, "dampingRatio": 0.7}]}
   ]}
})";

TEST_F(PhysicsFilesTest, PrefabsWithPhysicsComponentsLoadAndRun) {
  // The prefab names this material, so it has to exist before toy.json is loaded.
  Write("bouncy.json", R"({"friction": 0.3, "bounciness": 1})");
  Write("toy.json", kToyPrefab);
  const auto prefab = engine::Assets(engine).Load<Prefab>("toy.json");
  ASSERT_NE(prefab, nullptr);
  GameObject* toy = Instantiate(*prefab);
  ASSERT_NE(toy, nullptr);
  // The name must be that of a child in kToyPrefab, because the result is dereferenced at once.
  auto find = [&](const char* name) -> GameObject& {
    return toy->transform().Find(name)->gameObject();
  };

  auto& bob = *find("Bob").GetComponent<Rigidbody2D>();
  // The mass given wins over the density of 3 on the collider, since useAutoMass is not set.
  EXPECT_FLOAT_EQ(bob.mass(), 2.0f);
  EXPECT_FLOAT_EQ(bob.drag(), 0.1f);
  auto& hinge = *find("Bob").GetComponent<HingeJoint2D>();
  EXPECT_EQ(hinge.connectedBody.Get(), find("Anchor").GetComponent<Rigidbody2D>());
  auto& ball = *find("Ball").GetComponent<Rigidbody2D>();
  EXPECT_TRUE(ball.useAutoMass());
  EXPECT_TRUE(ball.freezeRotation());
  // Area times a density of 1: pi x 0.25 x 0.25, about 0.196.
  EXPECT_NEAR(ball.mass(), 3.14159265f * 0.0625f, 1e-5f);
  auto* edge = toy->GetComponent<EdgeCollider2D>();
  // Equal pointers: two mentions of one material file give one shared object.
  EXPECT_EQ(edge->sharedMaterial(), find("Ball").GetComponent<Collider2D>()->sharedMaterial());
  auto& stroke = *find("Drawing0").GetComponent<PolygonCollider2D>();
  EXPECT_TRUE(stroke.isTrigger());
  EXPECT_EQ(stroke.shapeCount(), 1);
  EXPECT_TRUE(find("Drawing0").GetComponent<Rigidbody2D>()->isKinematic());

  // The first second is left out so that the starting height of 2 cannot count as a rebound. The
  // ball falls 1.75 m in about 0.6 s, so its first peak comes near 1.2 s, inside the 90 frames
  // watched.
  float ballTop = 0.0f;
  scene.RunSeconds(1.0);
  for (int frame = 0; frame < 90; ++frame) {
    scene.RunFrames(1);
    ballTop = std::max(ballTop, Position(find("Ball")).y);
  }
  // The bob swings on its hinge 1 m from the static anchor.
  EXPECT_NEAR(Vector2::Distance(Position(find("Bob")), Position(find("Anchor"))), 1.0f, 0.01f);
  // It started level with the anchor at 3, so a lower position shows that the hinge lets it swing.
  EXPECT_LT(Position(find("Bob")).y, 2.9f);
  EXPECT_EQ(Position(find("Anchor")), (Vector2{0.0f, 3.0f}));
  // The bouncy ball on the bouncy ground keeps bouncing back up to about where it started.
  EXPECT_GT(ballTop, 1.7f);
  // The pointer went to its target.
  EXPECT_LT(Vector2::Distance(Position(find("Pointer")), {-3.0f, 4.0f}), 0.05f);
}

TEST_F(PhysicsFilesTest, AClonedBodyKeepsItsSettingsAndSharedMaterial) {
  auto material = std::make_shared<PhysicsMaterial2D>(0.1f, 0.5f);
  GameObject& original = MakeBall(engine, {0, 5}, 0.3f, RigidbodyType2D::Kinematic);
  original.GetComponent<Rigidbody2D>()->SetMass(4.0f);
  original.GetComponent<Rigidbody2D>()->SetGravityScale(-1.0f);
  original.GetComponent<Collider2D>()->SetSharedMaterial(material);
  GameObject& clone = Instantiate(original, Vector3{2, 5, 0}, 0.0f);
  auto& body = *clone.GetComponent<Rigidbody2D>();
  EXPECT_TRUE(body.isKinematic());
  EXPECT_FLOAT_EQ(body.mass(), 4.0f);
  EXPECT_FLOAT_EQ(body.gravityScale(), -1.0f);
  // The clone shares the material object and does not get a copy of it.
  EXPECT_EQ(clone.GetComponent<Collider2D>()->sharedMaterial(), material);
  EXPECT_FLOAT_EQ(clone.GetComponent<CircleCollider2D>()->radius(), 0.3f);
  // Asked before a step has run: the clone's shape is in the world at once. The original is 2 m
  // away with a radius of 0.3, so it cannot be the one found.
  EXPECT_EQ(world.OverlapPoint({2, 5}), clone.GetComponent<Collider2D>());
}

}  // namespace
}  // namespace engine::physics_test

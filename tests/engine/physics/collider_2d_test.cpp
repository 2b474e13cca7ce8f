#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "engine/physics/physics_material_2d.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

TEST(Collider2D, BallDroppedOnAnEdgeRestsOnItsRadius) {
  struct Case {
    float radius;
    float groundY;
  };
  for (const Case c : {Case{0.25f, 0.0f}, Case{0.5f, 0.0f}, Case{1.0f, -2.0f}}) {
    SCOPED_TRACE(::testing::Message() << "radius " << c.radius << " ground " << c.groundY);
    PhysicsScene scene;
    MakeGround(scene.engine, c.groundY);
    GameObject& ball = MakeBall(scene.engine, {0.0f, c.groundY + 3.0f}, c.radius);
    scene.RunSeconds(3.0);
    EXPECT_NEAR(Position(ball).y, c.groundY + c.radius, 0.01f);
    EXPECT_NEAR(ball.GetComponent<Rigidbody2D>()->velocity().y, 0.0f, 0.01f);
  }
}

// The highest the ball gets after its first touch of the ground.
float ReboundHeight(float bounciness) {
  PhysicsScene scene;
  MakeGround(scene.engine);
  GameObject& ball = MakeBall(scene.engine, {0.0f, 2.25f}, 0.25f);
  ball.GetComponent<Collider2D>()->SetSharedMaterial(
      std::make_shared<PhysicsMaterial2D>(0.4f, bounciness));
  auto& recorder = ball.AddComponent<ContactRecorder>();
  EXPECT_TRUE(scene.host.RunUntil([&] { return !recorder.collisions.empty(); }, 120));
  float highest = 0.0f;
  for (int frame = 0; frame < 120; ++frame) {
    scene.RunFrames(1);
    highest = std::max(highest, Position(ball).y - 0.25f);
  }
  return highest;
}

TEST(Collider2D, BouncinessDecidesHowHighABallRebounds) {
  struct Case {
    float bounciness;
    float minHeight;
    float maxHeight;
  };
  // Dropped from 2 m above the ground. A discrete body sinks in up to one step's travel
  // before the contact pushes it out, so an elastic ball may come back a little higher.
  for (const Case c : {Case{0.0f, 0.0f, 0.05f}, Case{0.5f, 0.3f, 0.7f}, Case{1.0f, 1.7f, 2.35f}}) {
    SCOPED_TRACE(::testing::Message() << "bounciness " << c.bounciness);
    const float height = ReboundHeight(c.bounciness);
    EXPECT_GE(height, c.minHeight);
    EXPECT_LE(height, c.maxHeight);
  }
}

TEST_F(PhysicsTest, ChangingASharedMaterialChangesEveryColliderThatUsesIt) {
  MakeGround(engine);
  auto shared = std::make_shared<PhysicsMaterial2D>(0.4f, 0.0f);
  auto own = std::make_shared<PhysicsMaterial2D>(0.4f, 0.0f);
  GameObject& a = MakeBall(engine, {-2.0f, 2.25f}, 0.25f, RigidbodyType2D::Dynamic, "A");
  GameObject& b = MakeBall(engine, {0.0f, 2.25f}, 0.25f, RigidbodyType2D::Dynamic, "B");
  GameObject& c = MakeBall(engine, {2.0f, 2.25f}, 0.25f, RigidbodyType2D::Dynamic, "C");
  a.GetComponent<Collider2D>()->SetSharedMaterial(shared);
  b.GetComponent<Collider2D>()->SetSharedMaterial(shared);
  c.GetComponent<Collider2D>()->SetSharedMaterial(own);
  scene.RunSeconds(0.2);
  shared->SetBounciness(1.0f);  // in flight: both users bounce, the other ball does not

  float highest[3] = {0.0f, 0.0f, 0.0f};
  scene.RunSeconds(0.5);  // down
  for (int frame = 0; frame < 90; ++frame) {
    scene.RunFrames(1);
    highest[0] = std::max(highest[0], Position(a).y);
    highest[1] = std::max(highest[1], Position(b).y);
    highest[2] = std::max(highest[2], Position(c).y);
  }
  EXPECT_GT(highest[0], 1.5f);
  EXPECT_GT(highest[1], 1.5f);
  EXPECT_LT(highest[2], 0.35f);
  EXPECT_FLOAT_EQ(a.GetComponent<Collider2D>()->bounciness(), 1.0f);
}

TEST(Collider2D, ShapesFollowTheTransformScale) {
  struct Case {
    const char* shape;
    Vector3 scale;
    float restingCentreY;  // on ground at 0
  };
  const Case cases[] = {
      {"box", {1.0f, 1.0f, 1.0f}, 0.5f},
      {"box", {2.0f, 3.0f, 1.0f}, 1.5f},
      {"circle", {0.5f, 0.5f, 1.0f}, 0.25f},
      {"circle", {1.0f, 3.0f, 1.0f}, 1.5f},  // the larger scale wins
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.shape << " scale " << c.scale.x << "x" << c.scale.y);
    PhysicsScene scene;
    MakeGround(scene.engine);
    GameObject& o = scene.engine.CreateGameObject("Scaled");
    o.transform().SetPosition({0.0f, 5.0f});
    o.transform().SetLocalScale(c.scale);
    o.AddComponent<Rigidbody2D>().SetFreezeRotation(true);
    if (std::string(c.shape) == "box") {
      o.AddComponent<BoxCollider2D>();
    } else {
      o.AddComponent<CircleCollider2D>();
    }
    scene.RunSeconds(3.0);
    EXPECT_NEAR(Position(o).y, c.restingCentreY, 0.02f);
  }
}

TEST_F(PhysicsTest, ScalingAtRunTimeResizesTheShape) {
  MakeGround(engine);
  GameObject& ball = MakeBall(engine, {0.0f, 1.0f}, 0.5f);
  scene.RunSeconds(2.0);
  ASSERT_NEAR(Position(ball).y, 0.5f, 0.02f);
  ball.transform().SetLocalScale({2.0f, 2.0f, 1.0f});
  scene.RunSeconds(2.0);
  EXPECT_NEAR(Position(ball).y, 1.0f, 0.02f);
}

// Each step compares a collider's pose and scale with what its shapes were made from, and a
// root object's own values stand for its world ones. A change made by hand after steps,
// on the object or on a parent above it, still reaches the shapes at the next step.
struct HandChangeCase {
  const char* name;
  bool onChild;       // the collider's object is a child of a holder, which is changed
  bool withBody;      // a kinematic Rigidbody2D on the collider's object
  bool scale;         // scaled three times, else moved 5 m to the right
  bool bodyOnHolder;  // the body is on the holder instead, and the child itself is changed
};

class HandChange : public PhysicsTest, public ::testing::WithParamInterface<HandChangeCase> {};

TEST_P(HandChange, ReachesTheShapesAtTheNextStep) {
  const HandChangeCase& c = GetParam();
  GameObject& holder = engine.CreateGameObject("Holder");
  GameObject& object = engine.CreateGameObject("Box");
  if (c.onChild) {
    object.transform().SetParent(&holder.transform(), false);
  }
  if (c.withBody) {
    GameObject& bodyObject = c.bodyOnHolder ? holder : object;
    bodyObject.AddComponent<Rigidbody2D>().SetBodyType(RigidbodyType2D::Kinematic);
  }
  auto& box = object.AddComponent<BoxCollider2D>();
  scene.RunFrames(5);  // what the shapes were made from is known
  ASSERT_EQ(world.OverlapPoint({0.0f, 0.0f}), &box);
  ASSERT_EQ(world.OverlapPoint({1.2f, 0.0f}), nullptr);

  Transform& changed = c.onChild && !c.bodyOnHolder ? holder.transform() : object.transform();
  if (c.scale) {
    changed.SetLocalScale({3.0f, 3.0f, 1.0f});
  } else {
    changed.SetPosition({5.0f, 0.0f});
  }
  scene.RunFrames(2);  // at least one step
  if (c.scale) {
    EXPECT_EQ(world.OverlapPoint({1.2f, 0.0f}), &box);
    EXPECT_EQ(world.OverlapPoint({1.6f, 0.0f}), nullptr);
  } else {
    EXPECT_EQ(world.OverlapPoint({0.0f, 0.0f}), nullptr);
    EXPECT_EQ(world.OverlapPoint({5.0f, 0.0f}), &box);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Collider2D, HandChange,
    ::testing::Values(HandChangeCase{"StaticRootMoved", false, false, false, false},
                      HandChangeCase{"StaticRootScaled", false, false, true, false},
                      HandChangeCase{"StaticChildMovedByItsParent", true, false, false, false},
                      HandChangeCase{"StaticChildScaledByItsParent", true, false, true, false},
                      HandChangeCase{"BodyRootMoved", false, true, false, false},
                      HandChangeCase{"BodyRootScaled", false, true, true, false},
                      HandChangeCase{"BodyChildMovedByItsParent", true, true, false, false},
                      HandChangeCase{"BodyChildScaledByItsParent", true, true, true, false},
                      HandChangeCase{"ChildOfTheBodyMoved", true, true, false, true},
                      HandChangeCase{"ChildOfTheBodyScaled", true, true, true, true}),
    [](const ::testing::TestParamInfo<HandChangeCase>& info) { return info.param.name; });

TEST_F(PhysicsTest, ChildColliderIsAShapeOfTheParentBody) {
  MakeGround(engine);
  GameObject& parent = engine.CreateGameObject("Parent");
  parent.transform().SetPosition({0.0f, 3.0f});
  auto& body = parent.AddComponent<Rigidbody2D>();
  body.SetFreezeRotation(true);
  GameObject& child = engine.CreateGameObject("Child");
  child.transform().SetParent(&parent.transform(), false);
  child.transform().SetLocalPosition({0.0f, -1.0f});
  auto& box = child.AddComponent<BoxCollider2D>();

  EXPECT_EQ(box.attachedRigidbody(), &body);
  scene.RunSeconds(3.0);
  // The child's box (its centre 1 below the parent) rests on the ground.
  EXPECT_NEAR(Position(child).y, 0.5f, 0.02f);
  EXPECT_NEAR(Position(parent).y, 1.5f, 0.02f);
}

TEST_F(PhysicsTest, ADisabledColliderOrInactiveObjectDropsOutOfTheWorld) {
  MakeGround(engine, -5.0f);
  GameObject& shelf = MakeWall(engine, {0.0f, 0.0f}, {4.0f, 1.0f}, "Shelf");
  GameObject& ball = MakeBall(engine, {0.0f, 1.0f}, 0.25f);
  scene.RunSeconds(1.0);
  ASSERT_NEAR(Position(ball).y, 0.75f, 0.02f);
  EXPECT_EQ(world.OverlapPoint({0.0f, 0.0f}), shelf.GetComponent<Collider2D>());

  shelf.GetComponent<Collider2D>()->SetEnabled(false);
  EXPECT_EQ(world.OverlapPoint({0.0f, 0.0f}), nullptr);
  EXPECT_EQ(shelf.GetComponent<Collider2D>()->shapeCount(), 0);
  scene.RunSeconds(0.3);
  EXPECT_LT(Position(ball).y, 0.4f);  // falling through where the shelf was

  shelf.GetComponent<Collider2D>()->SetEnabled(true);
  ball.SetActive(false);
  const Vector2 parked = Position(ball);
  scene.RunSeconds(0.5);
  EXPECT_EQ(Position(ball), parked);  // an inactive body does not move
  ball.transform().SetPosition({0.0f, 2.0f});
  ball.SetActive(true);
  scene.RunSeconds(2.0);
  EXPECT_NEAR(Position(ball).y, 0.75f, 0.02f);  // back, from where it was put, onto the shelf
}

}  // namespace
}  // namespace engine::physics_test

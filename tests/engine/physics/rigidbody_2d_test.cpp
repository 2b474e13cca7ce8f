/*
 * Runs small physics scenes and compares the motion of bodies with numbers worked out by hand. A
 * test builds its objects, sets the body up, lets the scene run, then reads velocity, position or
 * contacts. The time step is 0.02 s, so a second is 50 steps, and the expected values follow sums
 * over steps where these differ from the closed formulas. Pusher gives a test a hook inside the
 * step, and RigidbodyTest switches gravity off so that it does not blur the effect of a push.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

constexpr float kPi = 3.14159265f;

// Calls its hook every physics step, as game code that pushes a body would.
class Pusher : public Component {
 public:
  std::function<void(Rigidbody2D&)> onFixedUpdate;
  int steps = 0;
  void FixedUpdate() override {
    // Counted before the hook runs, so the hook sees 1 in the first step.
    ++steps;
    // Calling an empty std::function throws, and a test may set the hook to nullptr to stop
    // pushing.
    if (onFixedUpdate) {
      onFixedUpdate(*GetComponent<Rigidbody2D>());
    }
  }
};

class RigidbodyTest : public PhysicsTest {
 protected:
  void SetUp() override { world.SetGravity({0.0f, 0.0f}); }
};

TEST_F(RigidbodyTest, SwitchingBodyTypeKeepsAnExplicitMassAndCentreOfMass) {
  // Each path begins with the type the body has before it gets its collider and mass, and ends as
  // Dynamic, so that the pushes below can show the mass and centre.
  const std::vector<std::vector<RigidbodyType2D>> paths = {
      {RigidbodyType2D::Kinematic, RigidbodyType2D::Dynamic},
      {RigidbodyType2D::Static, RigidbodyType2D::Dynamic},
      {RigidbodyType2D::Dynamic, RigidbodyType2D::Kinematic, RigidbodyType2D::Static,
       RigidbodyType2D::Dynamic},
  };
  for (const auto& path : paths) {
    SCOPED_TRACE(::testing::Message() << "starting as " << static_cast<int>(path.front()));
    PhysicsScene s;
    s.world.SetGravity({0.0f, 0.0f});
    GameObject& o = s.engine.CreateGameObject("Plank");
    auto& body = o.AddComponent<Rigidbody2D>();
    body.SetBodyType(path.front());
    o.AddComponent<BoxCollider2D>().SetSize({2.0f, 0.5f});
    body.SetMass(7.0f);
    body.SetCenterOfMass({0.5f, 0.0f});
    s.RunFrames(3);
    for (const RigidbodyType2D type : path) {
      body.SetBodyType(type);
      s.RunFrames(2);
    }
    EXPECT_FLOAT_EQ(body.mass(), 7.0f);
    EXPECT_EQ(body.centerOfMass(), (Vector2{0.5f, 0.0f}));

    // Pushing at the chosen centre accelerates by F / m and does not turn the plank.
    auto& pusher = o.AddComponent<Pusher>();
    // 14 N on 7 kg is 2 m/s^2, so 50 steps give 2 m/s. A mass recomputed from the collider would
    // change the speed, and a centre moved back to the origin would be pushed along with no lever
    // but fail the check above.
    pusher.onFixedUpdate = [](Rigidbody2D& b) {
      b.AddForceAtPosition({0.0f, 14.0f}, b.worldCenterOfMass());
    };
    const Vector2 start = Position(o);
    s.RunSeconds(1.0);
    ASSERT_EQ(pusher.steps, 50);
    EXPECT_NEAR(body.velocity().y, 2.0f, 1e-3f);
    EXPECT_NEAR(body.angularVelocity(), 0.0f, 1e-3f);
    EXPECT_NEAR(o.transform().rotation(), 0.0f, 1e-3f);
    EXPECT_NEAR(Position(o).x, start.x, 1e-4f);
    // Pushing at the transform's origin instead turns it: the centre is really off it.
    pusher.onFixedUpdate = [&o](Rigidbody2D& b) {
      // The origin is 0.5 to the left of the centre of mass, so the same upward push now has a
      // lever of -0.5 and a torque of -7.
      b.AddForceAtPosition({0.0f, 14.0f}, o.transform().position());
    };
    s.RunSeconds(0.2);
    // Torque -7 N m on the plank's inertia scaled to 7 kg and moved to the centre:
    // 7 (4 + 0.25) / 12 + 7 * 0.5^2 = 4.229 kg m^2, for 10 steps.
    const float expected = -7.0f / 4.229f * 0.2f * kRad2Deg;
    // About -0.331 rad/s, converted because angularVelocity() is in degrees: near -19 per second.
    EXPECT_NEAR(body.angularVelocity(), expected, 0.03f * std::fabs(expected));
  }
}

TEST_F(RigidbodyTest, SwitchingKinematicToDynamicKeepsTheVelocity) {
  GameObject& o = MakeBall(engine, {0, 0}, 0.25f, RigidbodyType2D::Kinematic);
  auto& body = *o.GetComponent<Rigidbody2D>();
  body.SetVelocity({3.0f, 1.0f});
  scene.RunSeconds(0.5);
  EXPECT_NEAR(Position(o).x, 1.5f, 1e-3f);
  body.SetBodyType(RigidbodyType2D::Dynamic);
  EXPECT_EQ(body.velocity(), (Vector2{3.0f, 1.0f}));
  scene.RunSeconds(0.5);
  EXPECT_NEAR(Position(o).x, 3.0f, 1e-3f);
}

TEST_F(RigidbodyTest, AutomaticMassComesFromColliderAreaAndDensity) {
  struct Case {
    const char* name;
    std::function<void(GameObject&)> addShapes;
    float expected;
  };
  // Mass is area times density, with the transform's scale counted in: the 1 x 2 box at scale 2 is
  // 2 x 4, so 8 * 0.5 = 4. The shapes of one body add up, as pi + 1 in the third case. With no
  // area at all the mass is 1 and not 0.
  const Case cases[] = {
      {"circle r 0.5 density 2",
       [](GameObject& o) {
         auto& c = o.AddComponent<CircleCollider2D>();
         c.SetDensity(2.0f);
       },
       2.0f * kPi * 0.25f},
      {"box 1 x 2 density 0.5, scaled twice",
       [](GameObject& o) {
         o.transform().SetLocalScale({2.0f, 2.0f, 1.0f});
         o.AddComponent<BoxCollider2D>().SetSize({1.0f, 2.0f});
         o.GetComponent<BoxCollider2D>()->SetDensity(0.5f);
       },
       4.0f},
      {"circle and box",
       [](GameObject& o) {
         o.AddComponent<CircleCollider2D>().SetRadius(1.0f);
         o.AddComponent<BoxCollider2D>().SetOffset({3.0f, 0.0f});
       },
       kPi + 1.0f},
      {"an edge has no area", [](GameObject& o) { o.AddComponent<EdgeCollider2D>(); }, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GameObject& o = engine.CreateGameObject("Body");
    auto& body = o.AddComponent<Rigidbody2D>();
    c.addShapes(o);
    body.SetUseAutoMass(true);
    EXPECT_NEAR(body.mass(), c.expected, 1e-4f);
    // A tap's dot: read the automatic mass, switch it off, use five times that.
    const float automatic = body.mass();
    body.SetUseAutoMass(false);
    body.SetMass(automatic * 5.0f);
    EXPECT_NEAR(body.mass(), c.expected * 5.0f, 1e-3f);
    body.AddForce({10.0f, 0.0f}, ForceMode2D::Impulse);
    // An impulse changes the velocity in the call itself, so no step is run. In the first case the
    // mass is 1.571 * 5 = 7.854, which gives 1.273.
    EXPECT_NEAR(body.velocity().x, 10.0f / (c.expected * 5.0f), 1e-4f);
    DestroyImmediate(o);
  }
}

TEST(Rigidbody2D, GravityScaleMultipliesGravityAndNegativeValuesRise) {
  for (const float scale : {1.0f, 0.0f, -2.0f, 3.0f}) {
    SCOPED_TRACE(scale);
    PhysicsScene s;
    GameObject& o = MakeBall(s.engine, {0, 0}, 0.25f);
    o.GetComponent<Rigidbody2D>()->SetGravityScale(scale);
    s.RunSeconds(1.0);  // 50 steps
    EXPECT_NEAR(o.GetComponent<Rigidbody2D>()->velocity().y, -9.81f * scale, 1e-3f);
    // The velocity is updated before the position, so step k moves 9.81 * 0.02 * k * 0.02. The
    // numbers 1 to 50 add up to 1275, which gives 5.003 at scale 1 and not the 4.905 of g t^2 / 2.
    EXPECT_NEAR(Position(o).y, -9.81f * scale * 0.02f * 0.02f * 1275.0f, 1e-3f);
  }
}

TEST_F(RigidbodyTest, AForcePushesForOneStepAndAnImpulseAtOnce) {
  GameObject& o = MakeBall(engine, {0, 0}, 0.25f);
  auto& body = *o.GetComponent<Rigidbody2D>();
  body.SetMass(2.0f);
  auto& pusher = o.AddComponent<Pusher>();
  pusher.onFixedUpdate = [&](Rigidbody2D& b) {
    // The count starts at 1 here, so this pushes in 25 of the 50 steps: half a second at 5 m/s^2,
    // or 2.5 m/s.
    if (pusher.steps <= 25) {
      b.AddForce({10.0f, 0.0f});
    }
  };
  scene.RunSeconds(1.0);
  EXPECT_NEAR(body.velocity().x, 10.0f / 2.0f * 0.5f, 1e-4f);  // 25 steps of 0.02 s

  pusher.onFixedUpdate = nullptr;
  body.AddForce({0.0f, 10.0f});  // outside a step: used by the next step only
  scene.RunSeconds(1.0);
  // One step at 5 m/s^2 leaves 0.1 m/s; a force kept for the whole second would leave 5.
  EXPECT_NEAR(body.velocity().y, 10.0f / 2.0f * 0.02f, 1e-5f);

  body.AddForce({0.0f, -4.0f}, ForceMode2D::Impulse);
  EXPECT_NEAR(body.velocity().y, 0.1f - 2.0f, 1e-5f);
}

TEST_F(RigidbodyTest, DragSlowsABodyDown) {
  GameObject& o = MakeBall(engine, {0, 0}, 0.25f);
  auto& body = *o.GetComponent<Rigidbody2D>();
  body.SetVelocity({4.0f, 0.0f});
  body.SetDrag(1.0f);
  scene.RunSeconds(1.0);
  // Each step divides the velocity by 1 + drag * 0.02, so 50 steps leave 4 / 1.02^50 = 1.486. The
  // exponential 4 / e would be 1.472, outside the tolerance.
  EXPECT_NEAR(body.velocity().x, 4.0f * std::pow(1.0f / 1.02f, 50.0f), 1e-3f);
}

TEST_F(PhysicsTest, MovingATransformTeleportsItsBody) {
  MakeGround(engine);
  GameObject& shelf = MakeWall(engine, {0.0f, 0.5f}, {2.0f, 1.0f}, "Shelf");
  GameObject& ball = MakeBall(engine, {0.0f, 2.0f}, 0.25f);
  scene.RunSeconds(1.5);
  ASSERT_NEAR(Position(ball).y, 1.25f, 0.02f);

  // Game code moves the static shelf and the ball: both bodies follow.
  shelf.transform().SetPosition({6.0f, 2.5f});
  ball.transform().SetPosition({6.0f, 5.0f});
  scene.RunFrames(2);  // at least one step
  EXPECT_EQ(world.OverlapPoint({0.0f, 0.5f}), nullptr);
  EXPECT_EQ(world.OverlapPoint({6.0f, 2.5f}), shelf.GetComponent<Collider2D>());
  scene.RunSeconds(2.0);
  EXPECT_NEAR(Position(ball).x, 6.0f, 1e-3f);
  // Shelf centre 2.5, half its height 0.5 and the radius 0.25. The unchanged x shows that the jump
  // gave the ball no sideways speed.
  EXPECT_NEAR(Position(ball).y, 3.25f, 0.02f);
}

TEST(Rigidbody2D, FrozenRotationKeepsATiltedBoxTilted) {
  for (const bool freeze : {false, true}) {
    SCOPED_TRACE(freeze);
    PhysicsScene s;
    MakeGround(s.engine);
    GameObject& box = s.engine.CreateGameObject("Box");
    box.transform().SetPosition({0.0f, 2.0f});
    box.transform().SetRotation(30.0f);
    box.AddComponent<Rigidbody2D>().SetFreezeRotation(freeze);
    box.AddComponent<BoxCollider2D>();
    s.RunSeconds(3.0);
    const float r = box.transform().rotation();
    if (freeze) {
      EXPECT_NEAR(r, 30.0f, 1e-4f);
      EXPECT_FLOAT_EQ(box.GetComponent<Rigidbody2D>()->inertia(), 0.0f);
    } else {
      // The box may settle on any side; remainder() takes the distance to the nearest multiple of
      // 90, so 89.8 and 180.2 become -0.2 and 0.2.
      EXPECT_NEAR(std::remainder(r, 90.0f), 0.0f, 0.5f);  // toppled flat onto a side
    }
  }
}

TEST_F(RigidbodyTest, FrozenPositionAxisDoesNotMove) {
  GameObject& o = MakeBall(engine, {0, 0}, 0.25f);
  auto& body = *o.GetComponent<Rigidbody2D>();
  body.SetConstraints(RigidbodyConstraints2D::FreezePositionX);
  body.SetVelocity({5.0f, 1.0f});
  scene.RunSeconds(1.0);
  EXPECT_EQ(Position(o).x, 0.0f);
  EXPECT_NEAR(Position(o).y, 1.0f, 1e-3f);
}

// The wall is a line without thickness. From x = -5 the ball gets to -2 in one step and to 1 in
// the next, so it overlaps the wall at neither position and only a sweep between them finds the
// crossing. Unstopped, it reaches 25 in ten steps.
TEST(Rigidbody2D, OnlyAContinuousBodyIsStoppedByAThinWallItWouldJumpOver) {
  for (const auto mode :
       {CollisionDetectionMode2D::Discrete, CollisionDetectionMode2D::Continuous}) {
    SCOPED_TRACE(static_cast<int>(mode));
    PhysicsScene s;
    s.world.SetGravity({0.0f, 0.0f});
    GameObject& wall = s.engine.CreateGameObject("Wall");
    const std::vector<Vector2> edge = {{0.0f, -2.0f}, {0.0f, 2.0f}};
    wall.AddComponent<EdgeCollider2D>().SetPoints(edge);
    GameObject& shot = MakeBall(s.engine, {-5.0f, 0.0f}, 0.05f);
    auto& body = *shot.GetComponent<Rigidbody2D>();
    body.SetCollisionDetectionMode(mode);
    body.SetVelocity({150.0f, 0.0f});  // 3 m per step
    s.RunSeconds(0.2);
    if (mode == CollisionDetectionMode2D::Continuous) {
      EXPECT_LT(Position(shot).x, 0.0f);
    } else {
      EXPECT_GT(Position(shot).x, 5.0f);
    }
  }
}

// A drawn stroke flung sideways at 3 m per step at something in its way.
struct FlungStroke {
  // Becomes the end of the test's name, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  bool dogInTheWay;  // else a thin static wall
  CollisionDetectionMode2D mode;
  bool stops;
};

class FlungStrokeTest : public ::testing::TestWithParam<FlungStroke> {};

TEST_P(FlungStrokeTest, OnlyAContinuousStrokeStopsAtAThinWallOrADog) {
  const FlungStroke& c = GetParam();
  PhysicsScene s;
  s.world.SetGravity({0.0f, 0.0f});
  GameObject& obstacle = s.engine.CreateGameObject(c.dogInTheWay ? "Dog" : "Wall");
  if (c.dogInTheWay) {
    obstacle.AddComponent<Rigidbody2D>();
    obstacle.AddComponent<BoxCollider2D>().SetSize({0.78f, 0.93f});
  } else {
    const std::vector<Vector2> edge = {{0.0f, -2.0f}, {0.0f, 2.0f}};
    obstacle.AddComponent<EdgeCollider2D>().SetPoints(edge);
  }
  GameObject& stroke = s.engine.CreateGameObject("Drawing0");
  stroke.transform().SetPosition({-5.0f, 0.0f});
  auto& body = stroke.AddComponent<Rigidbody2D>();
  body.SetCollisionDetectionMode(c.mode);
  // An upright stroke 0.2 wide. Unstopped, its centre goes from -2 to 1 in the second step, so
  // neither the wall nor the dog, which reaches 0.39 to each side of 0, is touched at either
  // position.
  stroke.AddComponent<PolygonCollider2D>().SetPath(
      RibbonOutline(Sampled({{0.0f, -0.5f}, {0.0f, 0.5f}}, 0.1f), 0.2f, 0.2f));
  body.SetVelocity({150.0f, 0.0f});
  s.RunSeconds(0.2);
  if (c.stops) {
    // The dog is a dynamic body that the hit may push along, so the stroke is compared with where
    // the obstacle is now.
    EXPECT_LT(Position(stroke).x, Position(obstacle).x);
  } else {
    EXPECT_GT(Position(stroke).x, 5.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rigidbody2D, FlungStrokeTest,
    ::testing::Values(
        FlungStroke{"DiscreteThroughAWall", false, CollisionDetectionMode2D::Discrete, false},
        FlungStroke{"ContinuousAtAWall", false, CollisionDetectionMode2D::Continuous, true},
        FlungStroke{"DiscreteThroughADog", true, CollisionDetectionMode2D::Discrete, false},
        FlungStroke{"ContinuousAtADog", true, CollisionDetectionMode2D::Continuous, true}),
    [](const ::testing::TestParamInfo<FlungStroke>& info) { return info.param.name; });

TEST(Rigidbody2D, AContinuousStrokeRestingOnAThinWallIsHeldWhenShovedIntoIt) {
  PhysicsScene s;
  s.world.SetGravity({0.0f, 0.0f});
  GameObject& wall = s.engine.CreateGameObject("Wall");
  const std::vector<Vector2> edge = {{-3.0f, 0.0f}, {3.0f, 0.0f}};
  wall.AddComponent<EdgeCollider2D>().SetPoints(edge);
  GameObject& stroke = s.engine.CreateGameObject("Drawing0");
  auto& body = stroke.AddComponent<Rigidbody2D>();
  body.SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
  // The centre line is 0.1 up and the stroke 0.2 wide, so its lower face lies on the wall from the
  // beginning.
  stroke.AddComponent<PolygonCollider2D>().SetPath(
      RibbonOutline(Sampled({{-1.0f, 0.1f}, {1.0f, 0.1f}}, 0.1f), 0.2f, 0.2f));
  body.SetVelocity({0.0f, -1.0f});
  s.RunSeconds(0.5);
  ASSERT_NEAR(Position(stroke).y, 0.0f, 0.02f) << "resting on the wall";
  // Touching pairs are left to the solver, which must hold this one.
  body.SetVelocity({0.0f, -150.0f});
  s.RunSeconds(0.2);
  EXPECT_GT(Position(stroke).y, -0.05f);
}

TEST(Rigidbody2D, AContinuousBodyOfTriggersOnlyLeavesOtherBodiesDiscrete) {
  for (const bool trigger : {true, false}) {
    SCOPED_TRACE(trigger);
    PhysicsScene s;
    s.world.SetGravity({0.0f, 0.0f});
    GameObject& wall = s.engine.CreateGameObject("Wall");
    const std::vector<Vector2> edge = {{0.0f, -2.0f}, {0.0f, 2.0f}};
    wall.AddComponent<EdgeCollider2D>().SetPoints(edge);
    // Far away, still: a pointer that passes through everything, or a solid one.
    GameObject& pointer = MakeBall(s.engine, {0.0f, 50.0f}, 0.1f);
    pointer.GetComponent<Rigidbody2D>()->SetCollisionDetectionMode(
        CollisionDetectionMode2D::Continuous);
    // The one difference between the two runs. The pointer stays 50 away from the shot's path, so
    // it affects the shot only through how the world treats continuous bodies.
    pointer.GetComponent<CircleCollider2D>()->SetIsTrigger(trigger);
    GameObject& shot = MakeBall(s.engine, {-5.0f, 0.0f}, 0.05f);
    shot.GetComponent<Rigidbody2D>()->SetVelocity({150.0f, 0.0f});
    s.RunSeconds(0.2);
    if (trigger) {
      EXPECT_GT(Position(shot).x, 5.0f) << "a discrete body jumps the wall";
    } else {
      // A solid continuous body makes every dynamic one swept against static shapes.
      EXPECT_LT(Position(shot).x, 0.0f);
    }
  }
}

TEST_F(PhysicsTest, AnUnsimulatedOrDisabledBodyStaysOutOfTheWorld) {
  MakeGround(engine);
  GameObject& ball = MakeBall(engine, {0.0f, 1.0f}, 0.25f);
  auto& body = *ball.GetComponent<Rigidbody2D>();
  body.SetSimulated(false);
  scene.RunSeconds(0.5);
  // Exact equality: a body outside the simulation must not move by even one step of gravity.
  EXPECT_EQ(Position(ball), (Vector2{0.0f, 1.0f}));
  EXPECT_EQ(world.OverlapPoint({0.0f, 1.0f}), nullptr);
  body.SetSimulated(true);
  // No step runs between the two switches, so the body passes from one reason for being out of the
  // world to the other without falling.
  body.SetEnabled(false);
  scene.RunSeconds(0.5);
  EXPECT_EQ(Position(ball), (Vector2{0.0f, 1.0f}));
  body.SetEnabled(true);
  scene.RunSeconds(1.0);
  EXPECT_NEAR(Position(ball).y, 0.25f, 0.02f);
}

TEST_F(PhysicsTest, ContactsListTheTouchingSolidPointsWithNormalsTowardsTheBody) {
  // The ground's top is at 0, the lower box fills 0 to 1 and the upper one 1 to 2, so they touch
  // from the start.
  MakeWall(engine, {0.0f, -0.5f}, {10.0f, 1.0f});
  GameObject& lower = engine.CreateGameObject("Lower");
  lower.transform().SetPosition({0.0f, 0.5f});
  auto& lowerBody = lower.AddComponent<Rigidbody2D>();
  lower.AddComponent<BoxCollider2D>().SetSize({1.0f, 1.0f});
  GameObject& upper = engine.CreateGameObject("Upper");
  upper.transform().SetPosition({0.0f, 1.5f});
  auto& upperBody = upper.AddComponent<Rigidbody2D>();
  upper.AddComponent<BoxCollider2D>().SetSize({1.0f, 1.0f});
  GameObject& sensor = engine.CreateGameObject("Sensor");
  sensor.transform().SetPosition({0.0f, 0.5f});
  sensor.AddComponent<BoxCollider2D>().SetIsTrigger(true);
  GameObject& apart = MakeBall(engine, {6.0f, 4.0f}, 0.5f);
  scene.RunSeconds(0.5);

  // Starts with one element, so an empty result shows that GetContacts replaces the list and does
  // not add to it.
  std::vector<ContactPoint2D> contacts = {{}};
  apart.GetComponent<Rigidbody2D>()->GetContacts(contacts);
  EXPECT_TRUE(contacts.empty()) << "a falling ball touches nothing";

  // The lower box: two points on the ground pushing up, two under the upper box pushing
  // down; the trigger around it is no contact.
  lowerBody.GetContacts(contacts);
  ASSERT_EQ(contacts.size(), 4u);
  int up = 0;
  int down = 0;
  for (const ContactPoint2D& c : contacts) {
    // Height tells the two kinds apart: the ground's points lie at y = 0 with normals up, the
    // upper box's at y = 1 with normals down. Points of a wrong height or direction are counted in
    // neither sum.
    up += c.normal.y > 0.99f && std::fabs(c.point.y) < 0.02f ? 1 : 0;
    down += c.normal.y < -0.99f && std::fabs(c.point.y - 1.0f) < 0.02f ? 1 : 0;
  }
  EXPECT_EQ(up, 2);
  EXPECT_EQ(down, 2);
  upperBody.GetContacts(contacts);
  // The same touching faces seen from the upper box, so the normals now point up. The size is
  // asserted because two elements are indexed next.
  ASSERT_EQ(contacts.size(), 2u);
  EXPECT_GT(contacts[0].normal.y, 0.99f);
  EXPECT_GT(contacts[1].normal.y, 0.99f);
}

}  // namespace
}  // namespace engine::physics_test

/*
 * Checks that a TargetJoint2D pulls its body's anchor point to a target, limited by its maximum
 * force, and that it does nothing on an object without a body. Gravity stays on, so the joint has
 * to carry the body's weight as well as move it.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/target_joint_2d.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

TEST(TargetJoint2D, PullsABodyToItsTargetWithinItsForce) {
  struct Case {
    float maxForce;
    bool reaches;
  };
  // The body weighs 9.81 N: a weaker joint cannot hold it up.
  for (const Case c : {Case{1000.0f, true}, Case{50.0f, true}, Case{5.0f, false}}) {
    SCOPED_TRACE(c.maxForce);
    PhysicsScene s;
    GameObject& ball = MakeBall(s.engine, {0, 0}, 0.25f);
    // Lets the body live in the world for a while before the joint arrives.
    s.RunFrames(5);
    auto& joint = ball.AddComponent<TargetJoint2D>();  // added while the game runs
    joint.SetMaxForce(c.maxForce);
    joint.SetTarget({3.0f, 2.0f});
    s.RunSeconds(3.0);
    const float miss = Vector2::Distance(Position(ball), {3.0f, 2.0f});
    EXPECT_TRUE(joint.isActive());
    if (c.reaches) {
      EXPECT_LT(miss, 0.05f);
    } else {
      // With 5 N against a weight of 9.81 N at least 4.81 N always pull down, so the ball keeps
      // falling away.
      EXPECT_GT(miss, 1.0f);
    }
  }
}

TEST_F(PhysicsTest, ATargetSetEveryStepIsFollowed) {
  GameObject& pointer = MakeBall(engine, {0, 0}, 0.1f);
  auto& joint = pointer.AddComponent<TargetJoint2D>();
  joint.SetMaxForce(1000.0f);
  joint.SetFrequency(10.0f);
  Vector2 target;
  float time = 0.0f;
  class Mover : public Component {
   public:
    std::function<void()> step;
    // Calls the function without a check, so it has to be set before the first step runs.
    void FixedUpdate() override { step(); }
  };
  pointer.AddComponent<Mover>().step = [&] {
    // Advances by the length of one step, so the target runs round the unit circle at 1 m/s, and a
    // miss of 0.1 m is a lag of about 0.1 s.
    time += 0.02f;
    target = {std::cos(time), std::sin(time)};
    joint.SetTarget(target);
  };
  scene.RunSeconds(2.0);
  EXPECT_LT(Vector2::Distance(Position(pointer), target), 0.1f);
}

TEST_F(PhysicsTest, TheAnchorIsThePointThatReachesTheTarget) {
  GameObject& bar = engine.CreateGameObject("Bar");
  // Without this the bar would swing down and hang from its end, and its centre would not stay 0.5
  // left of the target.
  bar.AddComponent<Rigidbody2D>().SetFreezeRotation(true);
  bar.AddComponent<BoxCollider2D>().SetSize({1.0f, 0.2f});
  auto& joint = bar.AddComponent<TargetJoint2D>();
  joint.SetAnchor({0.5f, 0.0f});
  joint.SetTarget({2.0f, 1.0f});
  scene.RunSeconds(3.0);
  EXPECT_NEAR(Position(bar).x, 1.5f, 0.05f);
  EXPECT_NEAR(Position(bar).y, 1.0f, 0.05f);
}

TEST_F(PhysicsTest, AJointWithoutABodyLogsOnceAndDoesNothing) {
  testing::LogCapture log;
  GameObject& o = MakeWall(engine, {0, 0}, {1, 1});
  o.AddComponent<TargetJoint2D>().SetTarget({5, 5});
  scene.RunSeconds(0.5);
  // The 25 steps of this run must not repeat the message.
  EXPECT_EQ(log.Count("needs a Rigidbody2D"), 1);
  EXPECT_FALSE(o.GetComponent<TargetJoint2D>()->isActive());
}

}  // namespace
}  // namespace engine::physics_test

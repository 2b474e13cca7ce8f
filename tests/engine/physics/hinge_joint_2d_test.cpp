#include <gtest/gtest.h>

#include "engine/physics/hinge_joint_2d.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

// Grabs what it first touches, rising with it: a hinge added from a trigger callback.
class Grabber : public Component {
 public:
  bool grabbed = false;
  void OnTriggerEnter2D(Collider2D& other) override {
    if (grabbed || other.attachedRigidbody() == nullptr) {
      return;
    }
    grabbed = true;
    GetComponent<Rigidbody2D>()->SetGravityScale(-2.0f);
    auto& hinge = gameObject().AddComponent<HingeJoint2D>();
    hinge.connectedBody = other.attachedRigidbody();
  }
};

TEST_F(PhysicsTest, AHingeWithNegativeGravityScaleLiftsAHangingBody) {
  MakeGround(engine);
  GameObject& dog = engine.CreateGameObject("Dog");
  dog.transform().SetPosition({0.0f, 0.25f});
  dog.AddComponent<Rigidbody2D>();
  dog.AddComponent<BoxCollider2D>().SetSize({0.5f, 0.5f});
  GameObject& spider = MakeBall(engine, {0.0f, 1.0f}, 0.2f, RigidbodyType2D::Dynamic, "Spider");
  spider.GetComponent<Collider2D>()->SetIsTrigger(true);
  auto& grabber = spider.AddComponent<Grabber>();

  scene.RunSeconds(1.0);  // the spider drops onto the dog and grabs it
  ASSERT_TRUE(grabber.grabbed);
  auto* hinge = spider.GetComponent<HingeJoint2D>();
  ASSERT_NE(hinge, nullptr);
  EXPECT_TRUE(hinge->isActive());
  const Vector2 pinOnDog = hinge->connectedAnchor();
  const float startY = Position(dog).y;

  scene.RunSeconds(1.5);
  EXPECT_GT(Position(dog).y, startY + 2.0f);  // net lift: 2 x spider weight - dog weight
  EXPECT_GT(Position(spider).y, Position(dog).y);
  // The pin holds: the spider sits on the dog's anchor point.
  const Vector2 pin = dog.transform().TransformPoint(pinOnDog);
  EXPECT_LT(Vector2::Distance(pin, Position(spider)), 0.02f);
}

TEST_F(PhysicsTest, AHingeWithoutAConnectedBodyPinsToTheWorld) {
  GameObject& bob = MakeBall(engine, {1.0f, 0.0f}, 0.1f);
  auto& hinge = bob.AddComponent<HingeJoint2D>();
  hinge.SetAnchor({-1.0f, 0.0f});  // the world point (0, 0)
  scene.RunSeconds(2.0);
  EXPECT_EQ(hinge.connectedAnchor(), (Vector2{0.0f, 0.0f}));
  EXPECT_NEAR(Vector2::Distance(Position(bob), {0.0f, 0.0f}), 1.0f, 0.01f);
  EXPECT_LT(Position(bob).y, -0.5f);  // it swung down
}

TEST_F(PhysicsTest, AHingeSurvivesItsConnectedBodyGoingAndCanBeReconnected) {
  world.SetGravity({0.0f, 0.0f});
  GameObject& a = MakeBall(engine, {0.0f, 0.0f}, 0.2f, RigidbodyType2D::Dynamic, "A");
  GameObject& b = MakeBall(engine, {0.0f, -1.0f}, 0.2f, RigidbodyType2D::Dynamic, "B");
  GameObject& c = MakeBall(engine, {3.0f, 0.0f}, 0.2f, RigidbodyType2D::Dynamic, "C");
  auto& hinge = a.AddComponent<HingeJoint2D>();
  hinge.connectedBody = b.GetComponent<Rigidbody2D>();
  scene.RunFrames(3);
  ASSERT_TRUE(hinge.isActive());
  Destroy(b);
  scene.RunFrames(3);
  EXPECT_EQ(hinge.connectedBody.Get(), nullptr);
  EXPECT_TRUE(hinge.isActive());  // now pinned where it was
  hinge.connectedBody = c.GetComponent<Rigidbody2D>();
  c.GetComponent<Rigidbody2D>()->SetVelocity({2.0f, 0.0f});
  scene.RunSeconds(1.0);
  // Dragged along by C, at the distance they had when connected.
  EXPECT_GT(Position(a).x, 0.5f);
  EXPECT_NEAR(Vector2::Distance(Position(a), Position(c)), 3.0f, 0.05f);
}

TEST(HingeJoint2D, HingedBodiesDoNotCollideUnlessAsked) {
  for (const bool collide : {false, true}) {
    SCOPED_TRACE(collide);
    PhysicsScene s;
    s.world.SetGravity({0.0f, 0.0f});
    GameObject& a = MakeBall(s.engine, {0.0f, 0.0f}, 0.5f, RigidbodyType2D::Kinematic, "A");
    GameObject& b = MakeBall(s.engine, {2.0f, 0.0f}, 0.5f, RigidbodyType2D::Dynamic, "B");
    auto& onA = a.AddComponent<ContactRecorder>();
    auto& hinge = a.AddComponent<HingeJoint2D>();
    hinge.SetAnchor({1.0f, 0.0f});  // the pin half way between them
    hinge.connectedBody = b.GetComponent<Rigidbody2D>();
    hinge.SetEnableCollision(collide);
    s.RunFrames(3);
    // B swings round the pin and, half a turn later, through where A is.
    b.GetComponent<Rigidbody2D>()->SetVelocity({0.0f, 3.0f});
    s.RunSeconds(1.0);
    EXPECT_EQ(onA.collisions.size(), collide ? 1u : 0u);
  }
}

}  // namespace
}  // namespace engine::physics_test

/*
 * Plays the spider prefab in a running physics world and checks its whole cycle: hanging at its
 * anchor, falling on release, hinging itself to a dog or stroke it touches, rising under negative
 * gravity and turning static at the anchor. The fixture supplies ground, loose bodies and the
 * spider. A test releases it with SetWhenGamePlaying and then steps frames until a flag such as
 * onceTime or landed turns true or a frame limit runs out. The line renderer's two points tie the
 * drawn thread to the anchor and to the spider.
 */
#include "game/spider.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/hinge_joint_2d.h"
#include "engine/render/line_renderer.h"
#include "engine/testing/play_harness.h"
#include "tests/game/hazard_stand_ins.h"

namespace game_test {
namespace {

using engine::RigidbodyType2D;
using engine::Vector2;
using engine::Vector3;

constexpr Vector3 kAnchor{0.0f, 3.0f, 0.0f};
constexpr float kGroundTop = -2.0f;
constexpr Vector2 kCarriedSize{0.8f, 0.8f};
// Both are limits for RunUntil, not expected durations: at 60 frames a second, 180 frames are 3 s
// and 900 are 15 s.
constexpr int kGrabFrames = 180;
constexpr int kClimbFrames = 900;

class SpiderTest : public ::testing::Test {
 protected:
  engine::Engine& engine() { return h.engine(); }

  /// The spider prefab at the anchor, with its first frame run (the anchor is taken then).
  Spider& SpawnSpider() {
    engine::GameObject* object = h.Spawn("prefabs/spider.json", kAnchor);
    EXPECT_NE(object, nullptr);
    h.RunFrames(1);
    return *object->GetComponent<Spider>();
  }

  void AddGround() {
    // The position is the box's centre, so it lies half the height of 1 below the surface: -2 -
    // 0.5 = -2.5. A width of 10 covers x from -5 to 5.
    AddStaticBox(engine(), "Ground", "", {0.0f, kGroundTop - 0.5f}, {10.0f, 1.0f});
  }

  /// A body resting on the ground at x, below the spider when x is 0.
  engine::Rigidbody2D& AddCarried(const std::string& name, const std::string& tag, float x,
                                  float mass) {
    // Half the height above the ground, -2 + 0.4 = -1.6, so the body starts at rest instead of
    // dropping.
    return AddTaggedBox(engine(), name, tag, {x, kGroundTop + kCarriedSize.y / 2.0f}, kCarriedSize,
                        mass);
  }

  static engine::Rigidbody2D& BodyOf(Spider& spider) {
    return *spider.GetComponent<engine::Rigidbody2D>();
  }

  engine::testing::PlayHarness h;
};

// One body placed under the spider and the outcome expected of it. The name also becomes the
// test's suffix, so it must be unique and made of letters, digits and underscores.
struct GrabCase {
  const char* name;
  const char* tag;
  float mass;
  bool grabs;
  float gravityScale;  // the spider's, once it touched the body
};

class SpiderGrab : public SpiderTest, public ::testing::WithParamInterface<GrabCase> {};

TEST_P(SpiderGrab, HaulsWhatItTouchesUpToItsAnchorAndFreezesThere) {
  const GrabCase& c = GetParam();
  AddGround();
  engine::Rigidbody2D& carried = AddCarried(c.name, c.tag, 0.0f, c.mass);
  Spider& spider = SpawnSpider();
  const float restingY = carried.position().y;

  spider.SetWhenGamePlaying();
  // The result itself is checked: for a body that must not be grabbed, all 180 frames pass and
  // RunUntil returns false.
  const bool grabbed = h.RunUntil([&] { return spider.onceTime; }, kGrabFrames);
  EXPECT_EQ(grabbed, c.grabs);
  EXPECT_FLOAT_EQ(BodyOf(spider).gravityScale(), c.gravityScale);
  auto* hinge = spider.GetComponent<engine::HingeJoint2D>();
  if (!c.grabs) {
    EXPECT_EQ(hinge, nullptr);
    EXPECT_EQ(spider.grabbedBody(), nullptr);
    // Being below the anchor shows that the spider did fall, so the missing hinge is not just a
    // missing release.
    EXPECT_LT(spider.transform().position().y, kAnchor.y);
    return;
  }
  ASSERT_NE(hinge, nullptr);
  EXPECT_EQ(hinge->connectedBody.Get(), &carried);
  EXPECT_EQ(spider.grabbedBody(), &carried);

  // Turning static marks the end of the climb. The 60 frames that follow would reveal any drift,
  // because the position is then compared exactly.
  ASSERT_TRUE(h.RunUntil([&] { return BodyOf(spider).bodyType() == RigidbodyType2D::Static; },
                         kClimbFrames));
  h.RunFrames(60);
  const Vector3 frozen = spider.transform().position();
  EXPECT_EQ(frozen.x, kAnchor.x);
  EXPECT_EQ(frozen.y, kAnchor.y);
  EXPECT_EQ(BodyOf(spider).bodyType(), RigidbodyType2D::Static);
  // What it carries dangles below the anchor, well off the ground.
  EXPECT_GT(carried.position().y, restingY + 2.0f);
  EXPECT_LT(carried.position().y, kAnchor.y);

  auto* thread = spider.GetComponent<engine::LineRenderer>();
  // Point 0 is the anchor and point 1 the spider; after the climb both lie at height 3.
  ASSERT_EQ(thread->positionCount(), 2);
  EXPECT_EQ(thread->GetPosition(0).y, kAnchor.y);
  EXPECT_EQ(thread->GetPosition(1).y, frozen.y);
}

// Two strokes of different mass tell a lift that depends on mass from a fixed one: 3 gives -5 and
// 0.5 gives -(0.5 + 2) = -2.5. The bee and the spike weigh as much as the dog, so their tag is
// what keeps the spider at its fall gravity.
INSTANTIATE_TEST_SUITE_P(
    Bodies, SpiderGrab,
    ::testing::Values(GrabCase{"Dog", "Dog", 1.0f, true, Spider::kDogLiftGravityScale},
                      // The stroke's lift grows with its mass: -(3 + 2).
                      GrabCase{"Drawing0", "Line", 3.0f, true, -5.0f},
                      GrabCase{"Drawing1", "Line", 0.5f, true, -2.5f},
                      GrabCase{"Bee", "Bee", 1.0f, false, Spider::kFallGravityScale},
                      GrabCase{"Spike", "Spike", 1.0f, false, Spider::kFallGravityScale}),
    [](const ::testing::TestParamInfo<GrabCase>& info) { return std::string(info.param.name); });

TEST_F(SpiderTest, OfTwoDogsCarriesTheOneItTouched) {
  AddGround();
  // Made first, so a lookup of the "Dog" tag finds this one before the touched dog.
  engine::Rigidbody2D& farDog = AddCarried("DogFar", "Dog", 3.0f, 1.0f);
  engine::Rigidbody2D& nearDog = AddCarried("DogNear", "Dog", 0.0f, 1.0f);
  // Confirms the setup: if the lookup found the near dog, the test would pass even for a spider
  // that hinges to whatever the tag search returns.
  ASSERT_EQ(h.FindWithTag("Dog"), &farDog.gameObject());
  Spider& spider = SpawnSpider();
  // Both dogs have the same size and stand on the same ground, so one resting height serves for
  // both.
  const float restingY = farDog.position().y;

  spider.SetWhenGamePlaying();
  ASSERT_TRUE(h.RunUntil([&] { return spider.onceTime; }, kGrabFrames));
  EXPECT_EQ(spider.GetComponent<engine::HingeJoint2D>()->connectedBody.Get(), &nearDog);
  h.RunFrames(180);
  EXPECT_GT(nearDog.position().y, restingY + 2.0f);
  EXPECT_NEAR(farDog.position().y, restingY, 0.05f);
}

TEST_F(SpiderTest, GrabsOnlyOneOfADogAndTheStrokeTouchedInTheSameStep) {
  AddGround();
  // Handed over as the full size, 0.3 wide and 0.8 tall. With centres at x -0.32 and 0.32 the
  // inner edges lie at -0.17 and 0.17, so a spider falling at x 0 comes down midway between the
  // two and can touch both in one step.
  constexpr Vector2 kHalfSize{0.3f, 0.8f};
  engine::Rigidbody2D& dog =
      AddTaggedBox(engine(), "Dog", "Dog", {-0.32f, kGroundTop + 0.4f}, kHalfSize);
  engine::Rigidbody2D& line =
      AddTaggedBox(engine(), "Drawing0", "Line", {0.32f, kGroundTop + 0.4f}, kHalfSize, 3.0f);
  Spider& spider = SpawnSpider();
  spider.SetWhenGamePlaying();
  ASSERT_TRUE(h.RunUntil([&] { return spider.onceTime; }, kGrabFrames));
  // One more frame, so that a second hinge made after onceTime was set would show up in the count.
  h.RunFrames(1);

  EXPECT_EQ(spider.gameObject().GetComponents<engine::HingeJoint2D>().size(), 1u);
  ASSERT_TRUE(spider.grabbedBody() == &dog || spider.grabbedBody() == &line);
  // Either body may win the contact, so the expected lift follows the winner; for the stroke of
  // mass 3 it is -(3 + 2) = -5.
  const float lift = spider.grabbedBody() == &dog ? Spider::kDogLiftGravityScale : -5.0f;
  EXPECT_FLOAT_EQ(BodyOf(spider).gravityScale(), lift);
}

TEST_F(SpiderTest, IsReleasedOnlyOnce) {
  AddGround();
  AddCarried("Dog", "Dog", 0.0f, 1.0f);
  Spider& spider = SpawnSpider();
  engine::testing::LogCapture log;
  spider.SetWhenGamePlaying();
  ASSERT_TRUE(h.RunUntil([&] { return BodyOf(spider).bodyType() == RigidbodyType2D::Static; },
                         kClimbFrames));

  spider.SetWhenGamePlaying();
  // The count is 2 because the second call still logs its line although it releases nothing. The
  // capture therefore has to exist before the first call.
  EXPECT_EQ(log.Count("EndDraw"), 2);
  // A second release would make it fall again and drop the lift.
  EXPECT_EQ(BodyOf(spider).bodyType(), RigidbodyType2D::Static);
  EXPECT_FLOAT_EQ(BodyOf(spider).gravityScale(), Spider::kDogLiftGravityScale);
  h.RunFrames(30);
  EXPECT_EQ(BodyOf(spider).bodyType(), RigidbodyType2D::Static);
  EXPECT_EQ(spider.transform().position().y, kAnchor.y);
}

TEST_F(SpiderTest, ThatCatchesNothingStopsOnTheGroundWithItsThreadAboveIt) {
  AddGround();
  Spider& spider = SpawnSpider();
  // Read from the prefab, so the expected resting height of -2 + radius follows the collider's
  // size.
  const float radius = spider.GetComponent<engine::CircleCollider2D>()->radius();
  spider.SetWhenGamePlaying();
  ASSERT_TRUE(h.RunUntil([&] { return spider.landed(); }, kGrabFrames));
  h.RunFrames(120);

  EXPECT_FALSE(spider.onceTime);
  EXPECT_NEAR(spider.transform().position().y, kGroundTop + radius, 0.02f);
  EXPECT_EQ(BodyOf(spider).bodyType(), RigidbodyType2D::Static);
  auto* thread = spider.GetComponent<engine::LineRenderer>();
  ASSERT_EQ(thread->positionCount(), 2);
  EXPECT_EQ(thread->GetPosition(0).y, kAnchor.y);
  EXPECT_GT(thread->GetPosition(1).y, kGroundTop);
}

TEST_F(SpiderTest, RestingOnTheGroundStillCarriesADogThatWalksIntoIt) {
  AddGround();
  Spider& spider = SpawnSpider();
  spider.SetWhenGamePlaying();
  ASSERT_TRUE(h.RunUntil([&] { return spider.landed(); }, kGrabFrames));
  // Added only after the landing, so the fall cannot touch it. Its left edge starts at 1.2 - 0.4 =
  // 0.8, and the velocity set below carries it towards the spider at x 0.
  engine::Rigidbody2D& dog = AddCarried("Dog", "Dog", 1.2f, 1.0f);
  const float restingY = dog.position().y;
  dog.SetVelocity({-3.0f, 0.0f});
  ASSERT_TRUE(h.RunUntil([&] { return spider.onceTime; }, kGrabFrames));
  h.RunFrames(180);
  // Grabbing ends the landed state, otherwise the spider would stay on the ground with the dog
  // hinged to it.
  EXPECT_FALSE(spider.landed());
  EXPECT_GT(dog.position().y, restingY + 2.0f);
}

TEST_F(SpiderTest, HangsStillAndIgnoresADogFallingPastItBeforeRelease) {
  Spider& spider = SpawnSpider();
  AddTaggedBox(engine(), "Dog", "Dog", {0.0f, kAnchor.y + 2.0f}, kCarriedSize);
  h.RunFrames(120);
  EXPECT_FALSE(spider.onceTime);
  // The collider stays off until release, which is why the falling dog makes no contact that could
  // set onceTime.
  EXPECT_FALSE(spider.GetComponent<engine::Collider2D>()->enabled());
  EXPECT_EQ(spider.transform().position().y, kAnchor.y);
  EXPECT_EQ(spider.GetComponent<engine::LineRenderer>()->positionCount(), 0);
}

TEST_F(SpiderTest, DrawsItsThreadFromTheAnchorATenthOfASecondAfterRelease) {
  Spider& spider = SpawnSpider();
  spider.SetWhenGamePlaying();
  auto* thread = spider.GetComponent<engine::LineRenderer>();
  // Five frames stay under the tenth of a second. The three more allowed below reach 8 / 60 =
  // 0.133 s, so the start has to fall between the two.
  h.RunFrames(5);  // 0.083 s
  EXPECT_FALSE(spider.start);
  EXPECT_EQ(thread->positionCount(), 0);
  ASSERT_TRUE(h.RunUntil([&] { return spider.start; }, 3));
  h.RunFrames(1);
  ASSERT_EQ(thread->positionCount(), 2);
  EXPECT_EQ(thread->GetPosition(0).y, kAnchor.y);
  EXPECT_LT(thread->GetPosition(1).y, kAnchor.y);
  // Exact equality holds only if the thread is updated after the spider has moved in that frame; a
  // line set earlier would lag one step behind.
  EXPECT_EQ(thread->GetPosition(1).y, spider.transform().position().y);
}

}  // namespace
}  // namespace game_test

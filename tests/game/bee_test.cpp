/*
 * Runs hives and bees through simulated frames and checks release timing, the forces behind a
 * bee's velocity, its reactions to strokes, other bees and ground, and its buzz. The fixtures
 * built on ActorFixture play an empty level that waits in DRAWING, so a hive test must call
 * StartPlay before bees come out. BeeForces has no level and wires one bee by hand. Tests write
 * public fields such as currentState and target directly, step frames, then read the physics body
 * or count tagged objects.
 */
#include "game/bee_controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "game/audio_manager.h"
#include "game/bee_cellular.h"
#include "tests/game/actor_fixture.h"

namespace game_test {
namespace {

using STATE = GameController::STATE;
using BeeState = BeeController::STATE;

// Turns counted frames into seconds: 30 frames are 0.5 s.
constexpr float kFrame = 1.0f / 60.0f;

class Hive : public ActorFixture {
 protected:
  void SetUp() override {
    ActorFixture::SetUp();
    PlayEmptyLevel();
  }

  /// A hive from the hive prefab, set up before its first frame.
  BeeCellular& SpawnHive(int total, float delay) {
    BeeCellular& hive = *SpawnAt("prefabs/hive.json", {0.0f, 5.0f}).GetComponent<BeeCellular>();
    hive.beeTotalInCell = total;
    hive.genDelay = delay;
    return hive;
  }

  // Counts the tagged objects in the scene on each call, so it is independent of the hive's own
  // currentBeeTotal and the two can be checked against each other.
  int Bees() { return static_cast<int>(h().FindAllWithTag("Bee").size()); }
};

TEST_F(Hive, ReleasesItsTotalAndNoMoreAlsoAfterAWin) {
  BeeCellular& hive = SpawnHive(3, 0.5f);
  StartPlay();
  // 120 frames are two seconds, four times the nominal delay, which leaves room for the jitter on
  // the first interval.
  ASSERT_TRUE(h().RunUntil([&] { return Bees() == 1; }, 120));
  // The state is forced after the first bee, so the other two must come out during FINISH. The 600
  // frames that follow are ten seconds, long enough for a fourth bee to show if the total were
  // ignored.
  controller().currentState = STATE::FINISH;
  h().RunFrames(600);
  EXPECT_EQ(Bees(), 3);
  EXPECT_EQ(hive.currentBeeTotal, 3);
}

TEST_F(Hive, ReleasesOneBeeAfterEachJitteredInterval) {
  BeeCellular& hive = SpawnHive(5, 1.0f);
  // The loop below reads currentGenDelay before it steps a frame, so the hive needs this frame to
  // have drawn its first interval.
  h().RunFrames(1);
  StartPlay();
  std::vector<float> delays;
  int frames = 0;
  for (int released = 0; released < 5; ++released) {
    // Read before waiting, because the release draws the next interval and the field then belongs
    // to the following bee.
    const float delay = hive.currentGenDelay;
    EXPECT_GE(delay, 0.5f);
    EXPECT_LE(delay, 1.5f);
    delays.push_back(delay);
    int waited = 0;
    // The cap of 200 frames, 3.3 s against a longest interval of 1.5 s, turns a missing bee into a
    // failed assertion instead of an endless loop.
    while (Bees() == released && waited < 200) {
      h().RunFrames(1);
      ++waited;
      ++frames;
    }
    ASSERT_EQ(Bees(), released + 1) << "one bee a release, after frame " << frames;
    // Releases fall on whole frames, so the wait can differ from the interval by up to one frame;
    // the extra one per cent absorbs rounding. An interval of 0.71 s, for example, is reached at
    // frame 43, after 0.717 s.
    EXPECT_NEAR(waited * kFrame, delay, kFrame * 1.01f) << "release " << released;
  }
  EXPECT_NE(delays[0], delays[1]) << "the interval is drawn again for every bee";
  h().RunFrames(600);
  EXPECT_EQ(Bees(), 5);
}

TEST_F(Hive, ANewBeeAppearsWithinHalfAUnitOfTheHiveTurnedAndMoving) {
  BeeCellular& hive = SpawnHive(1, 1.0f);
  // Play is not started, so the timer stands and the only bee is the one CreateNewBee makes.
  h().RunFrames(1);
  hive.CreateNewBee();
  const std::vector<engine::GameObject*> bees = h().FindAllWithTag("Bee");
  ASSERT_EQ(bees.size(), 1u);
  const engine::Vector3 offset = bees[0]->transform().position() - hive.transform().position();
  // Measures a radius, not a box: offsets of up to 0.5 on both axes at once could reach 0.71 and
  // would fail.
  EXPECT_LE(std::hypot(offset.x, offset.y), 0.5f + 1e-5f);
  EXPECT_EQ(offset.z, 0.0f);
  // The quaternion (0, 0, 0.8, 1), normalised.
  EXPECT_NEAR(bees[0]->transform().rotation(), 77.32f, 0.01f);
  EXPECT_EQ(bees[0]->GetComponent<BeeController>()->currentState, BeeState::MOVE);
  EXPECT_EQ(hive.currentBeeTotal, 1);
}

// A state in which the hive must stand still, and the frames to play before entering it. Zero
// skips StartPlay, so the hive is then tested without having played at all.
struct PauseCase {
  STATE state;
  int playFramesFirst;
};

class HivePause : public Hive, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(HivePause, NoBeeIsReleasedAndTheTimerStands) {
  BeeCellular& hive = SpawnHive(3, 0.5f);
  h().RunFrames(1);
  if (GetParam().playFramesFirst > 0) {
    StartPlay();
    // Ten frames are about 0.17 s of a 0.5 s delay: the timer is under way, but no bee is expected
    // yet.
    h().RunFrames(GetParam().playFramesFirst);
  }
  controller().currentState = GetParam().state;
  const float timer = hive.genTimer;
  h().RunFrames(300);
  EXPECT_EQ(Bees(), 0);
  EXPECT_EQ(hive.genTimer, timer);
  EXPECT_EQ(hive.currentBeeTotal, 0);
}

INSTANTIATE_TEST_SUITE_P(Hive, HivePause,
                         ::testing::Values(PauseCase{STATE::DRAWING, 0},
                                           PauseCase{STATE::GAMEOVER, 10}));

// A bee built in code: mass 2, no drag, no gravity, so its velocity shows the forces.
class BeeForces : public ::testing::Test {
 protected:
  // Over a mass of 2 the two pulls give accelerations of 2.5 and 5 units per second squared.
  static constexpr float kMass = 2.0f;
  static constexpr float kMovePull = 5.0f;
  static constexpr float kAttackPull = 10.0f;
  static constexpr float kChargingTime = 0.3f;

  void SetUp() override {
    engine::GameObject& target = h.engine().CreateGameObject("Target");
    // Sixty units is far enough that the direction of the pull hardly changes during a test.
    target.transform().SetPosition(engine::Vector3{-60.0f, 0.0f, 0.0f});
    engine::GameObject& bee = h.engine().CreateGameObject("Bee");
    bee.SetTag("Bee");
    auto& body = bee.AddComponent<engine::Rigidbody2D>();
    body.SetGravityScale(0.0f);
    body.SetMass(kMass);
    body.SetDrag(0.0f);
    bee.AddComponent<engine::CircleCollider2D>();
    controller = &bee.AddComponent<BeeController>();
    controller->charingTime = kChargingTime;
    h.RunFrames(1);  // no level: the bee's first frame finds no dog
    // Shows that the bee found nothing by itself, so the target set next is the one it aims at.
    ASSERT_FALSE(controller->target);
    controller->target = &target.transform();
    // The local reference hides the member of the same name, hence this->.
    this->body = &body;
  }

  /// Runs frames and returns the fixed time they stepped.
  float Step(int frames) {
    // Forces act in fixed steps, not in rendered frames, and 30 frames need not hold exactly 0.5 s
    // of steps. Expected speeds are therefore worked out from the time really stepped.
    const double before = h.engine().time().fixedTime;
    h.RunFrames(frames);
    return static_cast<float>(h.engine().time().fixedTime - before);
  }

  engine::testing::PlayHarness h;
  BeeController* controller = nullptr;
  engine::Rigidbody2D* body = nullptr;
};

TEST_F(BeeForces, WaitingBeeAppliesNothing) {
  // The target from SetUp is still in place, so only the WAIT state can explain a zero velocity.
  controller->currentState = BeeState::WAIT;
  Step(30);
  EXPECT_EQ(body->velocity(), (Vector2{0.0f, 0.0f}));
}

TEST_F(BeeForces, MovingBeePullsAtStrengthFiveTowardsItsTarget) {
  controller->currentState = BeeState::MOVE;
  const float stepped = Step(30);
  const Vector2 v = body->velocity();
  // Speed is force over mass times time: 5 / 2 over 0.5 s gives 1.25 units per second.
  EXPECT_NEAR(v.Magnitude(), kMovePull / kMass * stepped, 1e-3f);
  // The aim is at most one unit off the dog, 60 units away.
  EXPECT_LT(v.x, 0.0f);
  EXPECT_LT(std::abs(v.y / v.x), 1.0f / 59.0f);
}

TEST_F(BeeForces, AttackingBeeWindsUpThenPullsAtStrengthTen) {
  controller->StartToAttack();
  float stepped = 0.0f;
  // The margin is wider than one 0.02 s step, so the loop ends at 0.28 s, just short of the 0.3 s
  // wind-up.
  while (stepped + 0.03f < kChargingTime) {
    stepped += Step(1);
  }
  EXPECT_EQ(body->velocity(), (Vector2{0.0f, 0.0f})) << "still winding up after " << stepped;
  stepped += Step(60);
  // Speed over acceleration gives the seconds spent pulling. With 1.28 s stepped in all, about
  // 0.98 s should be pull.
  const float pulling = body->velocity().Magnitude() / (kAttackPull / kMass);
  // The pull starts with the step at which the wind-up is over (give or take one step).
  EXPECT_NEAR(pulling, stepped - kChargingTime, 0.021f);
  EXPECT_EQ(controller->currentState, BeeState::ATTACK);
  EXPECT_GE(controller->timer, kChargingTime) << "the timer is not reset after the wind-up";
}

TEST_F(BeeForces, ABeeWithoutATargetAppliesNothing) {
  controller->currentState = BeeState::MOVE;
  controller->target = nullptr;
  Step(30);
  EXPECT_EQ(body->velocity(), (Vector2{0.0f, 0.0f}));
}

TEST_F(BeeForces, ABeeOnItsAimPointAppliesNoForce) {
  // The aim point is the target or up to one unit right and above it; on the target
  // itself only the zero offset hits, so some steps pull and none may push away.
  controller->target = &h.engine().CreateGameObject("Here").transform();
  controller->target->SetPosition(body->transform().position());
  controller->currentState = BeeState::MOVE;
  Step(60);
  const Vector2 v = body->velocity();
  // Dividing a zero offset by its length would give NaN, which this check catches; the sign checks
  // catch a push away.
  EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y));
  EXPECT_GE(v.x, 0.0f);
  EXPECT_GE(v.y, 0.0f);
}

class BeeInLevel : public ActorFixture {
 protected:
  void SetUp() override {
    ActorFixture::SetUp();
    PlayEmptyLevel();
  }
};

TEST_F(BeeInLevel, TheStrokeShovesTheBeeSidewaysOnceThenItWindsUpBeforePulling) {
  h().Touch().DownAt({-3.0f, 0.0f}).MoveTo({3.0f, 0.0f}, 30).Up();
  RunTouches();
  ASSERT_EQ(state(), STATE::PLAYING);
  engine::GameObject* stroke = h().Find("Drawing0");
  ASSERT_NE(stroke, nullptr);
  ASSERT_EQ(stroke->tag(), "Line");
  // Kinematic and at rest, the stroke stays between the bee and the dog; as a dynamic body it
  // would fall away before the bee reached it.
  stroke->GetComponent<engine::Rigidbody2D>()->SetBodyType(engine::RigidbodyType2D::Kinematic);
  stroke->GetComponent<engine::Rigidbody2D>()->SetVelocity({0.0f, 0.0f});

  // The dog has to exist before the bee's first frame, which is when the bee looks for a target.
  SpawnDog({0.0f, -4.0f});
  engine::GameObject& beeObject = SpawnAt("prefabs/bee.json", {0.0f, 1.5f});
  BeeController& bee = *beeObject.GetComponent<BeeController>();
  engine::Rigidbody2D& body = *beeObject.GetComponent<engine::Rigidbody2D>();
  bee.currentState = BeeState::MOVE;
  h().RunFrames(1);
  ASSERT_TRUE(bee.target);

  ASSERT_TRUE(h().RunUntil([&] { return bee.currentState == BeeState::TURN; }, 240));
  // Taken when TURN is first seen, so the difference below holds the shove without the speed the
  // bee already had.
  const float before = body.velocity().x;
  ASSERT_TRUE(h().RunUntil([&] { return bee.currentState != BeeState::TURN; }, 3));
  EXPECT_EQ(bee.currentState, BeeState::ATTACK);
  const float shove = body.velocity().x - before;
  // 100 N for one 0.02 s step on 0.5 kg is 4 m/s, less a little drag.
  const float expected =
      (bee.dir == 1 ? 1.0f : -1.0f) * 100.0f * engine::Time::fixedDeltaTime() / body.mass();
  EXPECT_NEAR(shove, expected, 0.15f * std::abs(expected));
  EXPECT_LT(bee.timer, bee.charingTime) << "the wind-up starts again";
}

TEST_F(BeeInLevel, BeesThatBumpIntoEachOtherWindUpAgain) {
  engine::GameObject& a = SpawnAt("prefabs/bee.json", {-1.0f, 0.0f});
  engine::GameObject& b = SpawnAt("prefabs/bee.json", {1.0f, 0.0f});
  h().RunFrames(1);
  // They close a gap of two units at six units per second, so they touch within about a third of a
  // second, inside the 60 frames allowed.
  for (auto [bee, vx] : {std::pair{&a, 3.0f}, std::pair{&b, -3.0f}}) {
    bee->GetComponent<BeeController>()->currentState = BeeState::MOVE;
    bee->GetComponent<engine::Rigidbody2D>()->SetVelocity({vx, 0.0f});
  }
  ASSERT_TRUE(h().RunUntil(
      [&] { return a.GetComponent<BeeController>()->currentState == BeeState::ATTACK; }, 60));
  // No frame runs in between, so both bees must have switched in the same one.
  EXPECT_EQ(b.GetComponent<BeeController>()->currentState, BeeState::ATTACK);
}

struct GroundCase {
  const char* tag;
  bool dies;
};

class BeeGround : public BeeInLevel, public ::testing::WithParamInterface<GroundCase> {};

TEST_P(BeeGround, LavaAndWaterKillTheBeeWithAPuff) {
  AddGround(GetParam().tag, {0.0f, -2.0f}, {6.0f, 1.0f});
  // A Ref tests false once its bee is destroyed, so it can still be asked after the frames that
  // may kill the bee.
  engine::Ref<BeeController> bee =
      SpawnAt("prefabs/bee.json", {0.0f, 0.0f}).GetComponent<BeeController>();
  h().RunFrames(1);
  bee->GetComponent<engine::Rigidbody2D>()->SetVelocity({0.0f, -6.0f});
  // The result is ignored because over the Spike the condition is meant to stay false for all 60
  // frames; the checks below decide.
  h().RunUntil([&] { return !bee; }, 60);
  EXPECT_EQ(!bee, GetParam().dies);
  EXPECT_EQ(h().Find("Puff(Clone)") != nullptr, GetParam().dies);
  // Play was not started, so this shows that the death of a bee leaves the game state alone.
  EXPECT_EQ(state(), STATE::DRAWING);
}

INSTANTIATE_TEST_SUITE_P(Bee, BeeGround,
                         ::testing::Values(GroundCase{"Lava", true}, GroundCase{"Water", true},
                                           GroundCase{"Spike", false}),
                         [](const auto& info) { return std::string(info.param.tag); });

class BeeSound : public BeeInLevel, public ::testing::WithParamInterface<bool> {};

TEST_P(BeeSound, ANewBeeBuzzesAtTheVolumeOfTheSoundSwitch) {
  ASSERT_TRUE(AudioManager::instance);
  // The switch is set before the spawn because the bee takes its volume when it starts.
  if (GetParam()) {
    AudioManager::instance->TurnSoundOn();
  } else {
    AudioManager::instance->TurnSoundOff();
  }
  engine::GameObject& bee = SpawnAt("prefabs/bee.json", {0.0f, 0.0f});
  h().RunFrames(1);
  engine::AudioSource& buzz = *bee.GetComponent<BeeController>()->beeSound;
  EXPECT_EQ(buzz.volume, GetParam() ? 1.0f : 0.0f);
  EXPECT_TRUE(buzz.isPlaying());
  // The volume is kept for the bee's life.
  AudioManager::instance->TurnSoundOn();
  h().RunFrames(1);
  EXPECT_EQ(buzz.volume, GetParam() ? 1.0f : 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Bee, BeeSound, ::testing::Bool());

}  // namespace
}  // namespace game_test

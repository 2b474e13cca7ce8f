/*
 * Checks the dog in three respects: what ends its life or the level, how it gets back on its feet,
 * and which frames it shows. The first two use an empty level that the test fills with ground,
 * dogs and bees; StartPlay() then turns the dogs from hanging to falling, so anything that needs
 * physics has to follow it. Stings and deadly ground both lead to GAMEOVER, but a sting keeps the
 * dog and plays the cry, while deadly ground removes the dog and leaves a puff. The animation
 * tests spawn a dog without a level and read the asset path of the sprite on show.
 */
#include "game/dog_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "engine/physics/rigidbody_2d.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_renderer.h"
#include "game/audio_manager.h"
#include "game/bee_controller.h"
#include "game/skin_manager.h"
#include "tests/game/actor_fixture.h"

namespace game_test {
namespace {

// The front part of a frame's asset path: the atlas file, then # and the sprite's name in it.
// Adding idle_0 gives a full path as ShownFrame() returns it.
const std::string kShiba = "art/dog_shiba.json#dog/shiba/";

// An empty string stands for no renderer or no sprite, so a comparison fails with a readable text
// and no crash.
std::string ShownFrame(engine::GameObject& dog) {
  const auto* renderer = dog.GetComponent<engine::SpriteRenderer>();
  return renderer != nullptr && renderer->sprite ? renderer->sprite->assetPath() : "";
}

// Needs the audio manager that comes with the boot scene, so it works in tests that entered a
// level and not in the animation tests.
engine::AudioSource& Cry() {
  return *AudioManager::instance->dogAudio;
}

// Each test starts in the drawing phase of a level without ground or dogs. The base SetUp has to
// run first, as it makes the engine the level is loaded into.
class Dog : public ActorFixture {
 protected:
  void SetUp() override {
    ActorFixture::SetUp();
    PlayEmptyLevel();
  }
};

// The same 30 frames are run twice: before play they must not move the dog, after StartPlay() they
// must drop it by more than one unit.
TEST_F(Dog, HangsStillWhileDrawingAndFallsOncePlayStarts) {
  engine::GameObject& dog = SpawnDog({0.0f, 2.0f});
  h().RunFrames(30);
  EXPECT_FLOAT_EQ(dog.transform().position().y, 2.0f);
  StartPlay();
  h().RunFrames(30);
  EXPECT_LT(dog.transform().position().y, 1.0f);
}

TEST_F(Dog, ABeeStingPlaysTheCryShowsTheHurtFramesAndEndsInGameOverWithTheDogKept) {
  AddGround("", {0.0f, -4.0f}, {10.0f, 1.0f});
  engine::GameObject& dog = SpawnDog({0.0f, -3.0f});
  StartPlay();
  // The dog lands on its ground first, so the silence checked next also shows that landing on
  // untagged ground plays no cry.
  h().RunFrames(30);
  ASSERT_FALSE(Cry().isPlaying());
  engine::GameObject& bee = SpawnAt("prefabs/bee.json", {0.0f, 0.0f});
  // Sets the bee hunting at once; there is no hive here to send it out.
  bee.GetComponent<BeeController>()->currentState = BeeController::STATE::MOVE;

  ASSERT_TRUE(h().RunUntil([&] { return state() == GameController::STATE::GAMEOVER; }, 600));
  EXPECT_TRUE(Cry().isPlaying());
  EXPECT_TRUE(dog.GetComponent<SkinManager>()->isHurt);
  EXPECT_EQ(bee.GetComponent<BeeController>()->currentState, BeeController::STATE::ATTACK);
  h().RunFrames(30);
  // Half a second is enough for the frame in progress and the hurt frames at 0.1 s each, after
  // which the last one stays.
  EXPECT_EQ(ShownFrame(dog), kShiba + "hurt_2");
  EXPECT_NE(h().Find("Dog(Clone)"), nullptr);
}

class TwoDogs : public Dog, public ::testing::WithParamInterface<int> {};

TEST_P(TwoDogs, AStingOnEitherDogEndsTheLevel) {
  AddGround("", {0.0f, -1.0f}, {10.0f, 0.5f});
  engine::GameObject& left = SpawnDog({-3.0f, 0.0f});
  engine::GameObject& right = SpawnDog({3.0f, 0.0f});
  // SpawnDog() empties the list and collects the dogs again, so the second call gives two entries
  // and not three.
  ASSERT_EQ(controller().currentLevel->dogList.size(), 2u);
  engine::GameObject& stung = GetParam() == 0 ? left : right;
  engine::GameObject& spared = GetParam() == 0 ? right : left;
  StartPlay();
  h().RunFrames(1);
  engine::GameObject& bee = SpawnAt("prefabs/bee.json", {stung.transform().position().x, 2.0f});
  bee.GetComponent<BeeController>()->currentState = BeeController::STATE::MOVE;
  h().RunFrames(1);
  // Set after the bee has run a frame, so that a target picked in that frame cannot replace the
  // dog this case is about.
  bee.GetComponent<BeeController>()->target = &stung.transform();

  ASSERT_TRUE(h().RunUntil([&] { return state() == GameController::STATE::GAMEOVER; }, 600));
  EXPECT_TRUE(stung.GetComponent<SkinManager>()->isHurt);
  EXPECT_FALSE(spared.GetComponent<SkinManager>()->isHurt);
}

INSTANTIATE_TEST_SUITE_P(Dog, TwoDogs, ::testing::Values(0, 1));

// The win is set by hand and Hurt() called directly, with no bee or physics: a sting has to
// override a finished level.
TEST_F(Dog, AStingAfterAWinStillEndsInGameOver) {
  engine::GameObject& dog = SpawnDog({0.0f, 0.0f});
  controller().currentState = GameController::STATE::FINISH;
  dog.GetComponent<DogController>()->Hurt();
  EXPECT_EQ(state(), GameController::STATE::GAMEOVER);
}

struct ContactCase {
  const char* tag;
  bool deadly;
};

class DogContact : public Dog, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(DogContact, DeadlyGroundDestroysTheDogWithAPuffAndNoCry) {
  // The box is 1 high and centred at y = -2, so its top is at -1.5 and the dog falls onto it from
  // 0.
  AddGround(GetParam().tag, {0.0f, -2.0f}, {6.0f, 1.0f});
  SpawnDog({0.0f, 0.0f});
  StartPlay();
  // For harmless ground this runs the full 90 frames, giving the dog 1.5 s in which it must not
  // vanish.
  const bool gone = h().RunUntil([&] { return h().Find("Dog(Clone)") == nullptr; }, 90);

  EXPECT_FALSE(Cry().isPlaying());
  EXPECT_EQ(gone, GetParam().deadly);
  if (GetParam().deadly) {
    EXPECT_EQ(state(), GameController::STATE::GAMEOVER);
    engine::GameObject* puff = h().Find("Puff(Clone)");
    ASSERT_NE(puff, nullptr);
    // Spawned where the dog was when it touched: just above the ground's top.
    EXPECT_NEAR(puff->transform().position().x, 0.0f, 0.05f);
    // The bounds are the ground's top and the dog's starting height, so a puff at either the
    // ground's centre or the spawn point fails.
    EXPECT_GT(puff->transform().position().y, -1.5f);
    EXPECT_LT(puff->transform().position().y, 0.0f);
    h().RunFrames(60);
    EXPECT_EQ(h().Find("Puff(Clone)"), nullptr) << "the puff goes once played";
  } else {
    EXPECT_EQ(state(), GameController::STATE::PLAYING);
    EXPECT_NE(h().Find("Dog(Clone)"), nullptr);
    EXPECT_EQ(h().Find("Puff(Clone)"), nullptr);
  }
}

INSTANTIATE_TEST_SUITE_P(Dog, DogContact,
                         ::testing::Values(ContactCase{"Lava", true}, ContactCase{"Water", true},
                                           ContactCase{"Spike", true},
                                           ContactCase{"ThornBall", true},
                                           ContactCase{"Balloon", false}, ContactCase{"", false}),
                         [](const auto& info) {
                           // Test names may not be empty, so the case without a tag gets a word of
                           // its own.
                           return std::string(*info.param.tag ? info.param.tag : "Untagged");
                         });

TEST_F(Dog, ABeeAimingAtADestroyedDogStopsPulling) {
  AddGround("Water", {0.0f, -2.0f}, {6.0f, 1.0f});
  SpawnDog({0.0f, 0.0f});
  // Held by Ref because many frames run before it is used again. The bee starts far off at (8, 8),
  // so the water takes the dog before the bee can sting it.
  engine::Ref<BeeController> bee =
      SpawnAt("prefabs/bee.json", {8.0f, 8.0f}).GetComponent<BeeController>();
  bee->currentState = BeeController::STATE::MOVE;
  StartPlay();
  ASSERT_TRUE(h().RunUntil([&] { return h().Find("Dog(Clone)") == nullptr; }, 120));
  h().RunFrames(150);  // the drag of the bee's body stops it once nothing pulls
  ASSERT_TRUE(bee);
  // The target must read as gone once the dog is destroyed; a bee that kept pulling towards the
  // old place would stay above the speed limit below.
  EXPECT_FALSE(bee->target);
  EXPECT_LT(bee->GetComponent<engine::Rigidbody2D>()->velocity().Magnitude(), 0.3f);
}

// Degrees from upright, -180 to 180.
float Tilt(const engine::GameObject& dog) {
  // Brings any angle to the nearest turn: 350 becomes -10, so a dog just short of a full turn
  // counts as nearly upright.
  return std::remainder(dog.transform().rotation(), 360.0f);
}

engine::Rigidbody2D& BodyOf(engine::GameObject& dog) {
  return *dog.GetComponent<engine::Rigidbody2D>();
}

// Quarter turns are allowed 1.0 unit of sideways travel; the larger tilts roll over more than one
// side and get 1.6.
struct TippedCase {
  float rotation;
  float furthest;  // rolling over each quarter turn moves a box about its width
};

class TippedDog : public Dog, public ::testing::WithParamInterface<TippedCase> {};

// Laid down on flat ground at a tilt, the dog is on its feet within two and a half seconds
// of play, no further than rolling over takes it, and stays there.
TEST_P(TippedDog, GetsBackOnItsFeetWithinTwoAndAHalfSecondsWhereItLay) {
  constexpr int kTwoAndAHalfSeconds = 150;
  // The ground's top is at -1.5, so the dog is let go 0.7 above it at whatever tilt the case asks
  // for.
  constexpr float kStartY = -0.8f;
  AddGround("", {0.0f, -2.0f}, {12.0f, 1.0f});
  engine::GameObject& dog = SpawnDog({0.0f, kStartY});
  dog.transform().SetRotation(GetParam().rotation);
  StartPlay();

  float highest = -100.0f;
  for (int i = 0; i < kTwoAndAHalfSeconds; ++i) {
    h().RunFrames(1);
    // The first 11 frames are left out because the dog still falls from the starting height. From
    // then on it must stay below that height, which a jump would break.
    if (i > 10) {
      highest = std::max(highest, dog.transform().position().y);
    }
  }
  EXPECT_LT(std::fabs(Tilt(dog)), 5.0f);
  EXPECT_LT(highest, kStartY) << "it rolls over its corners, it does not jump";
  // One more second after it stood up: a dog that rocks, keeps turning or tips over again fails
  // here.
  h().RunFrames(60);
  EXPECT_LT(std::fabs(Tilt(dog)), 5.0f) << "it stays on its feet";
  EXPECT_LT(std::fabs(BodyOf(dog).angularVelocity()), 1.0f);
  EXPECT_LT(std::fabs(dog.transform().position().x), GetParam().furthest)
      << "getting up is no crawl";
}

INSTANTIATE_TEST_SUITE_P(Dog, TippedDog,
                         ::testing::Values(TippedCase{90.0f, 1.0f}, TippedCase{-90.0f, 1.0f},
                                           TippedCase{180.0f, 1.6f}, TippedCase{135.0f, 1.6f},
                                           TippedCase{-120.0f, 1.6f}),
                         [](const auto& info) {
                           // Test names allow no minus sign, so -90 is named Minus90.
                           const int degrees = static_cast<int>(info.param.rotation);
                           return (degrees < 0 ? "Minus" : "") + std::to_string(std::abs(degrees));
                         });

struct MotionCase {
  const char* name;
  Vector2 start;  // from the ground's top centre
  float rotation;
  Vector2 velocity;
  float spin;  // degrees/s
};

class MovingDog : public Dog, public ::testing::WithParamInterface<MotionCase> {};

// A dog that flies, slides or tumbles turns exactly as a dog that never gets up (its twin,
// with the dog behaviour switched off, on ground of its own) for as long as it clearly
// moves; once it lies still, only the dog gets up.
TEST_P(MovingDog, TurnsAsPhysicsTurnsItUntilItLiesStill) {
  const MotionCase& c = GetParam();
  // The grounds are 30 wide and 40 apart, which leaves a gap of 10 between them, so dog and twin
  // cannot touch.
  constexpr float kApart = 40.0f;
  constexpr float kGroundTop = -1.5f;
  engine::GameObject* dogs[2] = {};
  for (int i = 0; i < 2; ++i) {
    const float x = i * kApart;
    // The centre lies half the box's height below the wanted top, so the starts in the cases can
    // be given from the surface.
    AddGround("", {x, kGroundTop - 0.5f}, {30.0f, 1.0f});
    dogs[i] = &SpawnDog({x + c.start.x, kGroundTop + c.start.y});
    dogs[i]->transform().SetRotation(c.rotation);
  }
  engine::GameObject& dog = *dogs[0];
  engine::GameObject& twin = *dogs[1];
  // With its controller off the twin shows what physics alone does; any difference in tilt comes
  // from the dog's own behaviour.
  twin.GetComponent<DogController>()->SetEnabled(false);
  StartPlay();
  // Pushed after StartPlay(), which makes the bodies dynamic, and both alike, since the comparison
  // holds only for equal starts.
  for (engine::GameObject* d : dogs) {
    BodyOf(*d).SetVelocity(c.velocity);
    BodyOf(*d).SetAngularVelocity(c.spin);
  }

  int movingFrames = 0;
  for (; movingFrames < 600; ++movingFrames) {
    // Judged on the twin, whose motion the getting up cannot disturb. Either speed above its limit
    // counts: a body sliding without turning moves as clearly as one spinning on the spot.
    const bool clearlyMoving = BodyOf(twin).velocity().Magnitude() > 0.5f ||
                               std::fabs(BodyOf(twin).angularVelocity()) > 60.0f;
    if (!clearlyMoving) {
      break;
    }
    h().RunFrames(1);
    ASSERT_NEAR(Tilt(dog), Tilt(twin), 1.0f) << "frame " << movingFrames;
  }
  EXPECT_GT(movingFrames, 20) << "the case has no motion worth the name";
  // If the twin came to rest upright, the dog's standing at the end would prove nothing about
  // getting up.
  ASSERT_GT(std::fabs(Tilt(twin)), 45.0f) << "the case must end tipped over";
  h().RunFrames(180);
  EXPECT_LT(std::fabs(Tilt(dog)), 5.0f) << "once at rest it gets up";
  EXPECT_GT(std::fabs(Tilt(twin)), 45.0f);
}

// The cases cover flight, sliding on the back, sliding on the side and tumbling; the slides start
// with no spin, so a turn begun by the dog itself would show as a difference in tilt.
INSTANTIATE_TEST_SUITE_P(
    Dog, MovingDog,
    ::testing::Values(
        MotionCase{"FlyingUpsideDownWithASpin", {-6.0f, 4.0f}, 180.0f, {2.0f, 6.0f}, 300.0f},
        MotionCase{"SlidingOnItsBack", {-8.0f, 0.6f}, 180.0f, {7.0f, 0.0f}, 0.0f},
        MotionCase{"SlidingOnItsSide", {-8.0f, 0.5f}, 90.0f, {6.0f, 0.0f}, 0.0f},
        MotionCase{"TumblingAcrossTheGround", {-8.0f, 1.0f}, 60.0f, {5.0f, 1.0f}, -400.0f}),
    [](const auto& info) { return std::string(info.param.name); });

// The skin's frames on a dog of its own, without a level: 0.1 s a frame.
class DogSkinAnimation : public ::testing::Test {
 protected:
  engine::testing::PlayHarness h;
};

TEST_F(DogSkinAnimation, IdleLoopsSevenFramesThenAStingFinishesTheFrameAndPlaysTheHurtOnes) {
  engine::GameObject* dog = h.Spawn("prefabs/dog.json");
  ASSERT_NE(dog, nullptr);
  SkinManager& skin = *dog->GetComponent<SkinManager>();
  h.RunFrames(1);
  ASSERT_EQ(skin.idleList.size(), 7u);
  ASSERT_EQ(skin.hurtList.size(), 3u);

  // One loop and the start of the next, each frame shown for 0.1 s (6 or 7 frames of 1/60).
  std::string frames = "idle_0 ";
  std::string last = kShiba + "idle_0";
  int shownFor = 0;
  ASSERT_EQ(ShownFrame(*dog), last);
  // Names are 7 characters with their space, so the text reaches 56 at the eighth name, the idle_0
  // of the second loop. The cap of 60 frames leaves room for seven changes of at most 7 frames
  // each (49).
  for (int i = 0; i < 60 && frames.size() < 56; ++i) {
    h.RunFrames(1);
    ++shownFor;
    const std::string shown = ShownFrame(*dog);
    if (shown != last) {
      // 0.1 s is 6 frames of 1/60 s; rounding in the summed time may add a seventh.
      EXPECT_GE(shownFor, 6) << last;
      EXPECT_LE(shownFor, 7) << last;
      frames += shown.substr(kShiba.size()) + " ";
      last = shown;
      shownFor = 0;
    }
  }
  EXPECT_EQ(frames, "idle_0 idle_1 idle_2 idle_3 idle_4 idle_5 idle_6 idle_0 ");

  dog->GetComponent<DogController>()->Hurt();
  // Read without running a frame: Hurt() must not swap the sprite by itself.
  EXPECT_EQ(ShownFrame(*dog), kShiba + "idle_0") << "the current frame is finished first";
  // Each wait allows one frame time, so a skipped or repeated hurt frame makes the next wait fail.
  ASSERT_TRUE(h.RunUntil([&] { return ShownFrame(*dog) == kShiba + "hurt_0"; }, 7));
  ASSERT_TRUE(h.RunUntil([&] { return ShownFrame(*dog) == kShiba + "hurt_1"; }, 7));
  ASSERT_TRUE(h.RunUntil([&] { return ShownFrame(*dog) == kShiba + "hurt_2"; }, 7));
  // Two seconds later the last hurt frame must still be there: the hurt frames run once and do not
  // loop.
  h.RunFrames(120);
  EXPECT_EQ(ShownFrame(*dog), kShiba + "hurt_2");
}

TEST_F(DogSkinAnimation, OnlyTheWornSkinIsDecodedAndASkinWornLaterLoadsWithTheNextDog) {
  const char* const kSkins[] = {"shiba",  "pug",    "husky", "dalmatian", "beagle",
                                "poodle", "golden", "choco", "corgi"};
  auto atlasOf = [](const std::string& skin) { return "art/dog_" + skin + ".json"; };
  engine::GameObject* dog = h.Spawn("prefabs/dog.json");
  ASSERT_NE(dog, nullptr);
  EXPECT_EQ(ShownFrame(*dog), kShiba + "idle_0") << "the worn skin from the first frame on";
  h.RunFrames(1);
  engine::AssetDatabase& assets = engine::Assets(h.engine());
  for (const char* skin : kSkins) {
    // True for the worn skin and false for the other eight: loading a dog must not pull in the
    // atlases of skins nobody wears.
    EXPECT_EQ(assets.Contains<engine::SpriteAtlas>(atlasOf(skin)), std::string(skin) == "shiba")
        << skin;
  }
  // A weak pointer watches the pixels without keeping them alive; a shared one would itself cause
  // the leak tested for.
  const std::weak_ptr<engine::Texture> shibaPixels =
      dog->GetComponent<engine::SpriteRenderer>()->sprite->texture();

  // Worn after start (bought in the shop, granted by an offer): the next dog wears it.
  SkinData& data = *dog->GetComponent<SkinManager>()->skinData;
  // Index 2 is the husky in the order of kSkins. The data is used after the first dog is gone, and
  // the next dog reads its index from it.
  data.DogIndex = 2;
  // Destroyed at once, so the old dog no longer holds its atlas when the next one loads its own.
  h.engine().DestroyImmediate(*dog);
  engine::GameObject* next = h.Spawn("prefabs/dog.json");
  ASSERT_NE(next, nullptr);
  h.RunFrames(1);
  EXPECT_EQ(ShownFrame(*next), "art/dog_husky.json#dog/husky/idle_0");
  EXPECT_EQ(next->GetComponent<SkinManager>()->idleList.size(), 7u);
  EXPECT_EQ(next->GetComponent<SkinManager>()->hurtList.size(), 3u);
  EXPECT_TRUE(assets.Contains<engine::SpriteAtlas>(atlasOf("husky")));
  EXPECT_FALSE(assets.Contains<engine::SpriteAtlas>(atlasOf("shiba")));
  EXPECT_TRUE(shibaPixels.expired()) << "the skin no dog wears is still in memory";
  data.DogIndex = 0;
}

TEST_F(DogSkinAnimation, ADogHurtBeforeItsFirstFrameGoesStraightToTheHurtFrames) {
  engine::GameObject* dog = h.Spawn("prefabs/dog.json");
  ASSERT_NE(dog, nullptr);
  // Set between spawning and the first frame, so the animation has to look at the flag before it
  // shows an idle frame.
  dog->GetComponent<SkinManager>()->isHurt = true;
  h.RunFrames(1);
  EXPECT_EQ(ShownFrame(*dog), kShiba + "hurt_0");
}

TEST_F(DogSkinAnimation, ASkinIndexOutsideTheDataLogsAndLeavesThePrefabFrame) {
  engine::GameObject* dog = h.Spawn("prefabs/dog.json");
  ASSERT_NE(dog, nullptr);
  SkinManager& skin = *dog->GetComponent<SkinManager>();
  const int kept = skin.skinData->DogIndex;
  skin.skinData->DogIndex = 99;
  engine::testing::LogCapture log;
  // Twelve frames are two frame times: an animation running on missing frames would have changed
  // the sprite by then.
  h.RunFrames(12);
  // The index goes back into the data, which other dogs read too, before the results are checked.
  skin.skinData->DogIndex = kept;
  EXPECT_TRUE(log.ContainsError("skin 99 is not in the skin data"));
  EXPECT_EQ(ShownFrame(*dog), kShiba + "idle_0");
}

}  // namespace
}  // namespace game_test

/*
 * Checks what hurts or destroys a dog in a level, and separately which sprite its skin shows. The
 * Dog fixtures play an empty level where the dog hangs until StartPlay; bees or tagged ground then
 * reach it, and the outcome is read from the game state, isHurt, the shared cry and objects found
 * by name. A sting ends the game but keeps the dog, while deadly ground replaces it with a puff.
 * DogSkinAnimation spawns the prefab without a level and follows the renderer's sprite path, so
 * what is set before the first frame matters there.
 */
#include "game/dog_controller.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_renderer.h"
#include "game/audio_manager.h"
#include "game/bee_controller.h"
#include "game/skin_manager.h"
#include "tests/game/actor_fixture.h"

namespace game_test {
namespace {

// A frame's asset path is the atlas file, a hash sign and the sprite name, so appending "idle_0"
// gives a full path that can be compared with ShownFrame.
const std::string kShiba = "art/dog_shiba.json#dog/shiba/";

// Gives an empty string when there is no renderer or no sprite, so a comparison with a real path
// fails instead of crashing.
std::string ShownFrame(engine::GameObject& dog) {
  const auto* renderer = dog.GetComponent<engine::SpriteRenderer>();
  return renderer != nullptr && renderer->sprite ? renderer->sprite->assetPath() : "";
}

// The cry is one source on AudioManager shared by all dogs, not a part of the dog. Use it only
// where AudioManager::instance exists, as in the tests with a level.
engine::AudioSource& Cry() {
  return *AudioManager::instance->dogAudio;
}

class Dog : public ActorFixture {
 protected:
  void SetUp() override {
    ActorFixture::SetUp();
    PlayEmptyLevel();
  }
};

TEST_F(Dog, HangsStillWhileDrawingAndFallsOncePlayStarts) {
  engine::GameObject& dog = SpawnDog({0.0f, 2.0f});
  h().RunFrames(30);
  // The same 30 frames are enough to fall more than one unit once play starts, so an unchanged
  // height means the dog is held.
  EXPECT_FLOAT_EQ(dog.transform().position().y, 2.0f);
  StartPlay();
  h().RunFrames(30);
  EXPECT_LT(dog.transform().position().y, 1.0f);
}

TEST_F(Dog, ABeeStingPlaysTheCryShowsTheHurtFramesAndEndsInGameOverWithTheDogKept) {
  // Untagged ground is harmless and keeps the dog in place until the bee arrives.
  AddGround("", {0.0f, -4.0f}, {10.0f, 1.0f});
  engine::GameObject& dog = SpawnDog({0.0f, -3.0f});
  StartPlay();
  h().RunFrames(30);
  // Silence after the landing ties the cry heard later to the sting.
  ASSERT_FALSE(Cry().isPlaying());
  engine::GameObject& bee = SpawnAt("prefabs/bee.json", {0.0f, 0.0f});
  bee.GetComponent<BeeController>()->currentState = BeeController::STATE::MOVE;

  ASSERT_TRUE(h().RunUntil([&] { return state() == GameController::STATE::GAMEOVER; }, 600));
  EXPECT_TRUE(Cry().isPlaying());
  EXPECT_TRUE(dog.GetComponent<SkinManager>()->isHurt);
  EXPECT_EQ(bee.GetComponent<BeeController>()->currentState, BeeController::STATE::ATTACK);
  // Half a second covers the rest of the current idle frame and the three hurt frames, at most 0.4
  // s together, after which hurt_2 must stay.
  h().RunFrames(30);
  EXPECT_EQ(ShownFrame(dog), kShiba + "hurt_2");
  EXPECT_NE(h().Find("Dog(Clone)"), nullptr);
}

// The parameter picks the dog to be stung: 0 for the left one, 1 for the right one.
class TwoDogs : public Dog, public ::testing::WithParamInterface<int> {};

TEST_P(TwoDogs, AStingOnEitherDogEndsTheLevel) {
  AddGround("", {0.0f, -1.0f}, {10.0f, 0.5f});
  engine::GameObject& left = SpawnDog({-3.0f, 0.0f});
  engine::GameObject& right = SpawnDog({3.0f, 0.0f});
  ASSERT_EQ(controller().currentLevel->dogList.size(), 2u);
  engine::GameObject& stung = GetParam() == 0 ? left : right;
  engine::GameObject& spared = GetParam() == 0 ? right : left;
  StartPlay();
  h().RunFrames(1);
  engine::GameObject& bee = SpawnAt("prefabs/bee.json", {stung.transform().position().x, 2.0f});
  bee.GetComponent<BeeController>()->currentState = BeeController::STATE::MOVE;
  h().RunFrames(1);
  // The bee chooses a target by itself in its first frame, so the dog under test is assigned after
  // that frame; set earlier, it could be replaced.
  bee.GetComponent<BeeController>()->target = &stung.transform();

  ASSERT_TRUE(h().RunUntil([&] { return state() == GameController::STATE::GAMEOVER; }, 600));
  EXPECT_TRUE(stung.GetComponent<SkinManager>()->isHurt);
  EXPECT_FALSE(spared.GetComponent<SkinManager>()->isHurt);
}

INSTANTIATE_TEST_SUITE_P(Dog, TwoDogs, ::testing::Values(0, 1));

TEST_F(Dog, AStingAfterAWinStillEndsInGameOver) {
  engine::GameObject& dog = SpawnDog({0.0f, 0.0f});
  controller().currentState = GameController::STATE::FINISH;
  // Called directly and checked with no frame in between, so the change from FINISH to GAMEOVER
  // has to happen inside the call.
  dog.GetComponent<DogController>()->Hurt();
  EXPECT_EQ(state(), GameController::STATE::GAMEOVER);
}

struct ContactCase {
  const char* tag;
  bool deadly;
};

class DogContact : public Dog, public ::testing::WithParamInterface<ContactCase> {};

TEST_P(DogContact, DeadlyGroundDestroysTheDogWithAPuffAndNoCry) {
  AddGround(GetParam().tag, {0.0f, -2.0f}, {6.0f, 1.0f});
  SpawnDog({0.0f, 0.0f});
  StartPlay();
  // The fall is about 1.5 units, so 90 frames, or 1.5 s, are ample. On harmless ground the wait
  // runs its full length, which also shows that the dog stays.
  const bool gone = h().RunUntil([&] { return h().Find("Dog(Clone)") == nullptr; }, 90);

  EXPECT_FALSE(Cry().isPlaying());
  EXPECT_EQ(gone, GetParam().deadly);
  if (GetParam().deadly) {
    EXPECT_EQ(state(), GameController::STATE::GAMEOVER);
    engine::GameObject* puff = h().Find("Puff(Clone)");
    ASSERT_NE(puff, nullptr);
    // Spawned where the dog was when it touched: just above the ground's top.
    EXPECT_NEAR(puff->transform().position().x, 0.0f, 0.05f);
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
                           // GoogleTest does not accept an empty parameter name, so the empty tag
                           // needs a word of its own.
                           return std::string(*info.param.tag ? info.param.tag : "Untagged");
                         });

TEST_F(Dog, ABeeAimingAtADestroyedDogStopsPulling) {
  AddGround("Water", {0.0f, -2.0f}, {6.0f, 1.0f});
  SpawnDog({0.0f, 0.0f});
  engine::Ref<BeeController> bee =
      SpawnAt("prefabs/bee.json", {8.0f, 8.0f}).GetComponent<BeeController>();
  // The bee sets out from about 11 units away, so the dog is lost in the water while the bee is
  // still on its way.
  bee->currentState = BeeController::STATE::MOVE;
  StartPlay();
  ASSERT_TRUE(h().RunUntil([&] { return h().Find("Dog(Clone)") == nullptr; }, 120));
  h().RunFrames(150);  // the drag of the bee's body stops it once nothing pulls
  ASSERT_TRUE(bee);
  EXPECT_FALSE(bee->target);
  EXPECT_LT(bee->GetComponent<engine::Rigidbody2D>()->velocity().Magnitude(), 0.3f);
}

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
  // An entry such as "idle_0 " has seven characters, so 56 make eight entries: one whole loop and
  // the start of the next. The seven changes take 42 to 49 frames, inside the limit of 60.
  for (int i = 0; i < 60 && frames.size() < 56; ++i) {
    h.RunFrames(1);
    ++shownFor;
    const std::string shown = ShownFrame(*dog);
    if (shown != last) {
      EXPECT_GE(shownFor, 6) << last;
      EXPECT_LE(shownFor, 7) << last;
      frames += shown.substr(kShiba.size()) + " ";
      last = shown;
      shownFor = 0;
    }
  }
  EXPECT_EQ(frames, "idle_0 idle_1 idle_2 idle_3 idle_4 idle_5 idle_6 idle_0 ");

  dog->GetComponent<DogController>()->Hurt();
  EXPECT_EQ(ShownFrame(*dog), kShiba + "idle_0") << "the current frame is finished first";
  // Seven frames are the longest one sprite is shown, so each wait has room for a single change
  // and a skipped hurt frame would fail.
  ASSERT_TRUE(h.RunUntil([&] { return ShownFrame(*dog) == kShiba + "hurt_0"; }, 7));
  ASSERT_TRUE(h.RunUntil([&] { return ShownFrame(*dog) == kShiba + "hurt_1"; }, 7));
  ASSERT_TRUE(h.RunUntil([&] { return ShownFrame(*dog) == kShiba + "hurt_2"; }, 7));
  // Two seconds are twenty sprite lengths, long enough to show that the hurt frames do not loop.
  h.RunFrames(120);
  EXPECT_EQ(ShownFrame(*dog), kShiba + "hurt_2");
}

TEST_F(DogSkinAnimation, OnlyTheWornSkinIsDecodedAndASkinWornLaterLoadsWithTheNextDog) {
  // Folder names of the skins. Of the indices used below, 0 is the shiba and 2 the husky.
  const char* const kSkins[] = {"shiba",  "pug",    "husky", "dalmatian", "beagle",
                                "poodle", "golden", "choco", "corgi"};
  auto atlasOf = [](const std::string& skin) { return "art/dog_" + skin + ".json"; };
  engine::GameObject* dog = h.Spawn("prefabs/dog.json");
  ASSERT_NE(dog, nullptr);
  EXPECT_EQ(ShownFrame(*dog), kShiba + "idle_0") << "the worn skin from the first frame on";
  h.RunFrames(1);
  engine::AssetDatabase& assets = h.engine().assets();
  for (const char* skin : kSkins) {
    EXPECT_EQ(assets.Contains<engine::SpriteAtlas>(atlasOf(skin)), std::string(skin) == "shiba")
        << skin;
  }
  // Held weakly on purpose: a shared pointer here would keep the texture alive, and the check that
  // it has expired could not pass.
  const std::weak_ptr<engine::Texture> shibaPixels =
      dog->GetComponent<engine::SpriteRenderer>()->sprite->texture();

  // Worn after start (bought in the shop, granted by an offer): the next dog wears it.
  SkinData& data = *dog->GetComponent<SkinManager>()->skinData;
  // The index lives in data that outlasts this dog, which is how the next dog comes to wear the
  // husky.
  data.DogIndex = 2;
  // Destroyed at once, so no dog wears the shiba any more when the next one is spawned.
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
  // Puts the shiba back, since the index would otherwise stay at the husky's.
  data.DogIndex = 0;
}

TEST_F(DogSkinAnimation, ADogHurtBeforeItsFirstFrameGoesStraightToTheHurtFrames) {
  engine::GameObject* dog = h.Spawn("prefabs/dog.json");
  ASSERT_NE(dog, nullptr);
  // Set before the first frame, so there is no idle frame to finish first, unlike a sting in the
  // middle of the loop.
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
  // Twelve frames are 0.2 s, two sprite lengths, so a running idle loop would have left idle_0 by
  // then.
  h.RunFrames(12);
  skin.skinData->DogIndex = kept;
  EXPECT_TRUE(log.ContainsError("skin 99 is not in the skin data"));
  EXPECT_EQ(ShownFrame(*dog), kShiba + "idle_0");
}

}  // namespace
}  // namespace game_test

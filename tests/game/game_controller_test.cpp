/*
 * Drives the game controller through LevelFixture: Play may take a callback that edits the
 * GameDataManager, and the level then comes up from those settings. The tests read the outcome
 * from controller() and SaveManager::instance, which are shared by the whole run of a test.
 * Touches are queued on the harness and take effect when RunTouches works them off. Where only the
 * payout or the saved stars matter, _star is set directly instead of playing the level to its end.
 */
#include "game/game_controller.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/physics/rigidbody_2d.h"
#include "save/save_file.h"
#include "save/save_manager.h"
#include "tests/game/level_fixture.h"
#include "tests/game/level_list.h"

namespace game_test {
namespace {

class GameFlow : public LevelFixture {};

TEST_F(GameFlow, ALevelIndexEqualToTheLevelCountPlaysTheFirstLevel) {
  engine::testing::LogCapture log;
  Play([](GameDataManager& data) {
    // The index is one past the last level, so it wraps: with 12 levels, 12 becomes 0 and Level1
    // is played.
    data.currentLevel = static_cast<int>(data.levelData->level.size());
  });
  EXPECT_EQ(controller().maxLevel, ListedLevelCount());
  EXPECT_EQ(controller().levelIndex, 0);
  ASSERT_TRUE(controller().currentLevel);
  EXPECT_EQ(controller().currentLevel->gameObject().name(), "Level1(Clone)");
  EXPECT_EQ(controller().currentLevel->dogList.size(), 1u);
  EXPECT_TRUE(log.Contains("Found 1 dogs in the scene."));
  EXPECT_EQ(controller().currentState, GameController::STATE::DRAWING);
}

TEST_F(GameFlow, AStartContinuesAtTheFurthestUnlockedLevel) {
  UserData saved;
  // The stored level is zero-based while the level names count from 1, so 3 must bring up Level4.
  saved.level = 3;
  std::string error;
  std::filesystem::create_directories(SaveManager::SaveFilePath().parent_path());
  ASSERT_TRUE(SaveFile(SaveManager::SaveFilePath()).Write(saved, false, error)) << error;
  // The save file has to exist before this call, and no callback sets currentLevel, so the stored
  // level decides what is played.
  Play();
  EXPECT_EQ(controller().levelIndex, 3);
  ASSERT_TRUE(controller().currentLevel);
  EXPECT_EQ(controller().currentLevel->gameObject().name(), "Level4(Clone)");
}

TEST_F(GameFlow, ATouchOnTheHudBeforeThePlayAreaLogsAndKeepsDrawingUntilPlayAreaTouched) {
  Play();
  engine::GameObject& button = engine().CreateGameObject("Button");
  const Vector2 centre = h().WorldToScreen({0.0f, 6.0f});
  // The rectangle starts half its width and height before the centre, so the touch at world (0, 6)
  // lands in the middle of the button.
  h().input().uiHits().Register(&button, {centre.x - 100.0f, centre.y - 50.0f, 200.0f, 100.0f});
  engine::testing::LogCapture log;
  h().Touch().DownAt({0.0f, 6.0f}).Up();
  RunTouches();
  EXPECT_EQ(log.Count("111"), 1);
  EXPECT_EQ(controller().currentState, GameController::STATE::DRAWING);

  // Once the play area was touched, a release anywhere starts play.
  h().Touch().DownAt({0.0f, 2.0f}).Up();
  RunTouches();
  EXPECT_EQ(controller().currentState, GameController::STATE::PLAYING);
  // The body types are read one frame after the state change, when the dogs must have become
  // dynamic and can fall.
  h().RunFrames(1);
  for (const engine::Ref<engine::Transform>& dog : controller().currentLevel->dogList) {
    ASSERT_TRUE(dog);
    EXPECT_EQ(dog->gameObject().GetComponent<engine::Rigidbody2D>()->bodyType(),
              engine::RigidbodyType2D::Dynamic);
  }
}

struct CoinCase {
  int stars;
  bool doubled;
  int added;
};

class Coins : public LevelFixture, public ::testing::WithParamInterface<CoinCase> {};

TEST_P(Coins, OnlyAThreeStarResultEarnsCoins) {
  Play();
  controller()._star = GetParam().stars;
  // Read after Play, so the difference below holds the payment alone, whatever balance the save
  // started with.
  const int before = SaveManager::instance->Coin();
  const int paid = GetParam().doubled ? controller().GetDoubleCoin() : controller().GetCoin();
  EXPECT_EQ(paid, GetParam().added);
  EXPECT_EQ(SaveManager::instance->Coin() - before, GetParam().added);
}

// Both coin calls draw on the same single reward: 100 + 20 + 0 + 0 = 120. No _star is set here,
// and the 20 shows that an untouched attempt counts as three stars.
TEST_F(LevelFixture, TheThreeStarRewardIsPaidOnceAnAttempt) {
  Play([](GameDataManager&) { SaveManager::instance->SetCoin(100); });
  EXPECT_EQ(controller().GetCoin(), 20);
  EXPECT_EQ(controller().GetDoubleCoin(), 0);
  EXPECT_EQ(controller().GetCoin(), 0);
  EXPECT_EQ(SaveManager::instance->Coin(), 120);
}

INSTANTIATE_TEST_SUITE_P(GameFlow, Coins,
                         ::testing::Values(CoinCase{3, false, 20}, CoinCase{2, false, 0},
                                           CoinCase{3, true, 40}, CoinCase{1, true, 0}));

// One finished attempt at the second level: the best stars stored before it, the stars it earned,
// the best expected afterwards, and whether the save must be flagged for a recount.
struct SaveCase {
  int storedBest;
  int stars;
  int bestAfter;
  bool recount;
};

class SaveResult : public LevelFixture, public ::testing::WithParamInterface<SaveCase> {};

TEST_P(SaveResult, CoinsAreAlwaysStoredAndStarsOnlyWhenBetter) {
  const SaveCase& c = GetParam();
  Play([&c](GameDataManager& data) {
    data.currentLevel = 1;
    // The list is zero-based but GetLevelStar takes a number from 1, so index 1 is read back as
    // level 2. The 3 belongs to level 1 and must survive, which shows that the right slot was
    // written.
    SaveManager::instance->data.levelStar = {3, c.storedBest};
    SaveManager::instance->data.coin = 100;
  });
  ASSERT_EQ(controller().levelStar, c.storedBest);
  SaveManager& save = *SaveManager::instance;
  // The flag has to start out clear, or finding it set after SaveData would prove nothing.
  ASSERT_FALSE(save.calStar);
  controller()._star = c.stars;
  controller().addCoin(15);
  controller().SaveData();

  EXPECT_EQ(save.data.coin, 115);
  EXPECT_TRUE(save.needSave);
  EXPECT_EQ(save.GetLevelStar(2), c.bestAfter);
  EXPECT_EQ(save.calStar, c.recount) << "AddLevelStar asks for a recount";
  EXPECT_EQ(save.GetLevelStar(1), 3);
}

// The cases are a tie, a better result, a worse one and a first result. A tie leaves both the
// stars and the recount flag alone.
INSTANTIATE_TEST_SUITE_P(GameFlow, SaveResult,
                         ::testing::Values(SaveCase{2, 2, 2, false}, SaveCase{2, 3, 3, true},
                                           SaveCase{3, 1, 3, false}, SaveCase{0, 1, 1, true}));

constexpr std::size_t kTwelveLevels = 12;

struct IndexCase {
  int currentLevel;
  int played;  // zero-based index of the level that is played
};

class LevelIndex : public LevelFixture, public ::testing::WithParamInterface<IndexCase> {};

// Any index handed in plays a level that exists, its stored best stars are read (a worse
// result then never replaces them), and no sum on the way overflows.
TEST_P(LevelIndex, PlaysAnExistingLevelAndKeepsItsBestStars) {
  // No entry is 0, so the zero-star result saved below is worse than the stored best of whichever
  // level is played.
  const std::vector<std::int32_t> stars = {1, 2, 3, 3, 2, 3, 1, 3, 2, 3, 3, 2};
  Play([&stars](GameDataManager& data) {
    // The cases are worked out for a game of twelve levels, whatever the game ships.
    data.levelData->level.resize(kTwelveLevels);
    // The ink list is cut or grown along with the level list, so that an index valid for one is
    // valid for the other.
    data.levelData->levelInk.resize(kTwelveLevels);
    data.currentLevel = GetParam().currentLevel;
    SaveManager::instance->data.levelStar = stars;
  });
  const int played = GetParam().played;
  EXPECT_EQ(controller().levelIndex, played);
  ASSERT_TRUE(controller().currentLevel);
  EXPECT_EQ(controller().currentLevel->gameObject().name(),
            "Level" + std::to_string(played + 1) + "(Clone)");
  EXPECT_EQ(controller().levelStar, stars[static_cast<std::size_t>(played)]);
  controller()._star = 0;
  controller().SaveData();
  EXPECT_EQ(SaveManager::instance->GetLevelStar(played + 1),
            stars[static_cast<std::size_t>(played)]);
}

// Indexes wrap into 0 to 11, negative ones from the end: 2147483647 = 12 * 178956970 + 7 gives 7,
// -1 gives 11, and the smallest int leaves -8, which becomes 4. That smallest value is written as
// a subtraction because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(GameFlow, LevelIndex,
                         ::testing::Values(IndexCase{12, 0}, IndexCase{2147483647, 7},
                                           IndexCase{-1, 11}, IndexCase{-2147483647 - 1, 4}));

}  // namespace
}  // namespace game_test

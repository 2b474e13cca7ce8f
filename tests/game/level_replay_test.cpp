/*
 * Plays every listed level through LevelAutoplay, one frame per step, and checks how each attempt
 * ends. The parameterised tests take a zero-based level index, play the solution stroke, shifted
 * strokes or the baseline tap, and compare the returned LevelAttempt with the LevelSolution
 * component on the level itself. They assert the attempt's error text first, since the level
 * objects read afterwards depend on a completed attempt. The other tests check the level list,
 * what one attempt leaves behind for the next within the same LevelAutoplay, and the jitter
 * function on its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/asset_database.h"
#include "engine/scene/type_registry.h"
#include "game/level.h"
#include "game/level_autoplay.h"
#include "game/level_solution.h"
#include "tests/game/level_cover.h"
#include "tests/game/level_fixture.h"
#include "tests/game/level_list.h"

namespace game_test {
namespace {

constexpr float kJitter = 0.05f;
// Fixed seeds give the same shifted strokes on each run, so the seed in a failure message is
// enough to replay it.
constexpr std::uint32_t kVariationSeeds[] = {11u, 23u, 37u};

/// Every shipped level played start to end through the boot and game scenes.
class LevelReplay : public LevelFixture, public ::testing::WithParamInterface<int> {
 protected:
  // The base fixture goes first because engine() and h() belong to it. The lambda is how the
  // autoplay advances the game: one call, one frame.
  void SetUp() override {
    LevelFixture::SetUp();
    autoplay = std::make_unique<LevelAutoplay>(engine(), [this] { h().RunFrames(1); });
  }
  void TearDown() override {
    // The autoplay was built on the fixture's engine, so it goes before the engine does.
    autoplay.reset();
    LevelFixture::TearDown();
  }

  int level() const { return GetParam(); }

  std::unique_ptr<LevelAutoplay> autoplay;
};

TEST_P(LevelReplay, TheReferenceStrokeWinsWithItsStars) {
  const LevelAttempt attempt = autoplay->PlaySolution(level());
  ASSERT_EQ(attempt.error, "");
  const LevelSolution* solution =
      GameController::instance->currentLevel->gameObject().GetComponent<LevelSolution>();
  ASSERT_NE(solution, nullptr);
  EXPECT_TRUE(attempt.won);
  EXPECT_EQ(attempt.stars, solution->solutionStars);
  // The clock ran its full length after the stroke was drawn.
  EXPECT_GE(attempt.frames, LevelAutoplay::kClockFrames);
}

TEST_P(LevelReplay, ReferenceStrokesMovedByUpToAFewHundredthsStillWin) {
  for (const std::uint32_t seed : kVariationSeeds) {
    const LevelAttempt attempt = autoplay->PlaySolution(level(), kJitter, seed);
    ASSERT_EQ(attempt.error, "") << "seed " << seed;
    EXPECT_TRUE(attempt.won) << "seed " << seed;
    EXPECT_GE(attempt.stars, 1) << "seed " << seed;
  }
}

TEST_P(LevelReplay, TheBaselineTapLosesBeforeTheClockEnds) {
  const LevelAttempt attempt = autoplay->PlayBaseline(level());
  ASSERT_EQ(attempt.error, "");
  EXPECT_FALSE(attempt.won);
  EXPECT_EQ(GameController::instance->currentState, GameController::STATE::GAMEOVER);
  // Ending short of the full clock shows that the loss came from a hit on a dog and not from
  // running out of time.
  EXPECT_LT(attempt.frames, LevelAutoplay::kClockFrames);
  // A hazard destroys the dog it takes; a sting leaves the dog where it is.
  const Level& played = *GameController::instance->currentLevel;
  // A Ref turns false once its target is destroyed, so an empty entry in dogList marks a dog that
  // a hazard took.
  const bool dogLost = std::any_of(played.dogList.begin(), played.dogList.end(),
                                   [](const engine::Ref<engine::Transform>& dog) { return !dog; });
  const LevelSolution* solution = played.gameObject().GetComponent<LevelSolution>();
  ASSERT_NE(solution, nullptr);
  EXPECT_EQ(dogLost, solution->baselineHazard)
      << (solution->baselineHazard ? "the baseline should lose to the level's hazard"
                                   : "the baseline should lose to a sting");
}

TEST_P(LevelReplay, NothingRollsUnderTheBannerOrTheHudButtonsWhileTheReferenceStrokeWins) {
  // Every frame of play, what each piece shows against what hides the screen then (the
  // extra-ink button goes at the first touch); the first frame a piece is hidden tells.
  std::vector<std::string> hidden;
  // A second autoplay with its own step function, so that the check runs after each frame of the
  // attempt. The fixture's autoplay stays idle in this test.
  LevelAutoplay watched(engine(), [&] {
    h().RunFrames(1);
    const GameController* controller = GameController::instance.Get();
    // Until the result: the result pages cover the level on purpose.
    if (controller == nullptr || !controller->currentLevel ||
        controller->currentState == GameController::STATE::FINISH ||
        controller->currentState == GameController::STATE::GAMEOVER) {
      return;
    }
    const std::vector<Cover> covers = CoveredAreas();
    for (const ShownPiece& piece : PiecesToShow(*controller->currentLevel)) {
      const std::string why = HiddenBy(piece, covers);
      // rfind at position 0 is a starts-with test. The colon closes the name, so a piece called
      // Box does not count as noted because of an entry for Box2.
      const bool noted = std::any_of(hidden.begin(), hidden.end(), [&](const std::string& h) {
        return h.rfind(piece.name + ":", 0) == 0;
      });
      if (!why.empty() && !noted) {
        hidden.push_back(piece.name + ": " + why + " at (" + std::to_string(piece.bounds.x) + ", " +
                         std::to_string(piece.bounds.y) + ")");
      }
    }
  });
  const LevelAttempt attempt = watched.PlaySolution(level());
  ASSERT_EQ(attempt.error, "");
  ASSERT_TRUE(attempt.won);
  for (const std::string& piece : hidden) {
    ADD_FAILURE() << piece;
  }
}

// Range leaves out its end: ten levels would give the indexes 0 to 9. The names count from one, so
// index 0 runs as Level1.
INSTANTIATE_TEST_SUITE_P(EveryLevel, LevelReplay, ::testing::Range(0, ListedLevelCount()),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Level" + std::to_string(info.param + 1);
                         });

class LevelSet : public LevelFixture {};

TEST_F(LevelSet, EveryListedLevelLoadsWithAnInkBudget) {
  LoadBoot();
  const LevelData& data = *GameDataManager::instance->levelData;
  ASSERT_EQ(data.level.size(), static_cast<std::size_t>(ListedLevelCount()));
  ASSERT_EQ(data.levelInk.size(), data.level.size());
  for (std::size_t i = 0; i < data.level.size(); ++i) {
    SCOPED_TRACE("level " + std::to_string(i + 1));
    ASSERT_TRUE(data.level[i]);
    EXPECT_GT(data.levelInk[i], 0.0f);
  }
}

TEST_F(LevelSet, AnAttemptCutShortLeavesNoTouchesForTheNextAttempt) {
  LevelAutoplay autoplay(engine(), [this] { h().RunFrames(1); });
  const LevelAttempt whole = autoplay.PlaySolution(0);
  ASSERT_EQ(whole.error, "");
  autoplay.frameLimit = 1;  // stops before the second level's stroke begins
  autoplay.PlaySolution(1);
  // Zero has to mean no limit, since the next attempt is expected to run through to its win.
  autoplay.frameLimit = 0;
  const LevelAttempt again = autoplay.PlaySolution(0);
  ASSERT_EQ(again.error, "");
  EXPECT_TRUE(again.won);
  EXPECT_EQ(again.stars, whole.stars);
  // This test leaves alignSteps alone, so the ink may differ a little between the runs. The next
  // test sets it and asks for equal frames and ink.
  EXPECT_NEAR(again.inkUsed, whole.inkUsed, 0.1f);
}

TEST_F(LevelSet, AlignedStepsPlayALevelTheSameAfterOtherLevelsAsFirst) {
  LevelAutoplay autoplay(engine(), [this] { h().RunFrames(1); });
  autoplay.alignSteps = true;
  const int last = ListedLevelCount() - 1;
  const LevelAttempt first = autoplay.PlaySolution(last);
  ASSERT_EQ(first.error, "");
  // Levels 0 to 2 are played in between, so the list needs at least four levels for the last one
  // not to be among them.
  for (int i = 0; i < 3; ++i) {
    autoplay.PlaySolution(i);
  }
  const LevelAttempt again = autoplay.PlaySolution(last);
  ASSERT_EQ(again.error, "");
  EXPECT_EQ(again.won, first.won);
  EXPECT_EQ(again.frames, first.frames);
  EXPECT_FLOAT_EQ(again.inkUsed, first.inkUsed);
}

TEST(LevelJitter, MovesEveryPointByAtMostTheJitterAndRepeatsForASeed) {
  const std::vector<engine::Vector2> points = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  const std::vector<engine::Vector2> a = LevelAutoplay::Jittered(points, kJitter, 5u);
  const std::vector<engine::Vector2> b = LevelAutoplay::Jittered(points, kJitter, 5u);
  const std::vector<engine::Vector2> c = LevelAutoplay::Jittered(points, kJitter, 6u);
  ASSERT_EQ(a.size(), points.size());
  bool moved = false;
  for (std::size_t i = 0; i < points.size(); ++i) {
    EXPECT_LE(engine::Vector2::Distance(a[i], points[i]), kJitter + 1e-6f);
    EXPECT_EQ(a[i].x, b[i].x);
    EXPECT_EQ(a[i].y, b[i].y);
    moved = moved || a[i].x != c[i].x || a[i].y != c[i].y;
  }
  EXPECT_TRUE(moved);
}

}  // namespace
}  // namespace game_test

#include "ui/win_page.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game_scene_fixture.h"
#include "ui/total_star.h"
#include "ui/ui_manager.h"

namespace {

using ui_test::GameSceneTest;

constexpr int kStartCoins = 100;
// 1.5 s at 60 frames a second, and a little slack either side.
constexpr int kMoveOnFrames = 90;

class WinPageTest : public GameSceneTest {
 protected:
  void WinLevel(int levelIndex, int stars) {
    PlayLevel(levelIndex, [](SaveManager& save) {
      save.SetLevel(20);
      save.SetCoin(kStartCoins);
    });
    WinWithStars(stars);
    page = h().FindObjectOfType<WinPage>();
    ASSERT_NE(page, nullptr);
  }

  int CoinsInFlight() { return hud().endPoint->transform().childCount(); }
  /// The level the live game scene plays (-1 while none).
  int PlayingLevel() {
    return GameController::instance ? GameController::instance->levelIndex : -1;
  }
  /// Runs until the next level's scene replaced this one; the frames it took, or -1.
  int FramesUntilNextLevel(int maxFrames) {
    const engine::Ref<GameController> before = GameController::instance;
    for (int frame = 1; frame <= maxFrames; ++frame) {
      h().RunFrames(1);
      if (!before && GameController::instance) {
        return frame;
      }
    }
    return -1;
  }

  WinPage* page = nullptr;
};

TEST_F(WinPageTest, CollectPaysTwentyOnceFliesEightCoinsAndMovesOnAfterOneAndAHalfSeconds) {
  WinLevel(0, 3);
  page->collectBtn->Click();
  EXPECT_EQ(controller().coin, kStartCoins + 20);
  page->collectBtn->Click();  // a second tap during the wait
  EXPECT_EQ(controller().coin, kStartCoins + 20);

  h().RunFrames(20);  // the eight coins leave 30 ms apart
  EXPECT_EQ(CoinsInFlight(), UIManager::kFlightCoins);
  h().RunFrames(40);  // each lands and goes after 0.7 s
  EXPECT_EQ(CoinsInFlight(), 0);

  const int frames = FramesUntilNextLevel(kMoveOnFrames + 10);
  EXPECT_GE(frames, kMoveOnFrames - 60 - 2);
  EXPECT_LE(frames, kMoveOnFrames - 60 + 3);
  EXPECT_EQ(PlayingLevel(), 1);
  EXPECT_EQ(SaveManager::instance->Coin(), kStartCoins + 20);
}

TEST_F(WinPageTest, DoublePaysFortyOnceThroughTheVideoAndMovesOn) {
  WinLevel(0, 3);
  page->doubleBtn->Click();
  EXPECT_EQ(ads->kinds.back(), BaseAdsManager::RewardType::Double_Money);
  h().RunFrames(1);  // the reward arrives
  EXPECT_EQ(controller().coin, kStartCoins + 40);
  page->doubleBtn->Click();
  h().RunFrames(1);
  EXPECT_EQ(ads->rewardRequests, 1) << "a second tap asks for no second video";
  EXPECT_EQ(controller().coin, kStartCoins + 40);
  h().RunFrames(20);
  EXPECT_EQ(CoinsInFlight(), UIManager::kFlightCoins);

  const int frames = FramesUntilNextLevel(kMoveOnFrames);
  EXPECT_GE(frames, kMoveOnFrames - 21 - 2);
  EXPECT_LE(frames, kMoveOnFrames - 21 + 3);
  EXPECT_EQ(SaveManager::instance->Coin(), kStartCoins + 40);
}

TEST_F(WinPageTest, DoubleWithTheVideoClosedEarlyPaysNothingAndTheButtonsStay) {
  WinLevel(0, 3);
  ads->pays = false;
  page->doubleBtn->Click();
  h().RunFrames(150);
  EXPECT_EQ(controller().coin, kStartCoins);
  EXPECT_EQ(CoinsInFlight(), 0);
  EXPECT_EQ(PlayingLevel(), 0);
  EXPECT_TRUE(Shown(hud().winPanel));

  ads->pays = true;
  page->doubleBtn->Click();
  h().RunFrames(1);
  EXPECT_EQ(controller().coin, kStartCoins + 40) << "the button still works";
}

TEST_F(WinPageTest, CollectAndDoubleAreAlternativesNotBoth) {
  WinLevel(0, 3);
  page->collectBtn->Click();
  page->doubleBtn->Click();
  h().RunFrames(5);
  EXPECT_EQ(ads->rewardRequests, 0);
  EXPECT_EQ(controller().coin, kStartCoins + 20);
}

TEST_F(WinPageTest, AVideoRewardArrivingAfterCollectPaysNothingMore) {
  WinLevel(0, 3);
  page->doubleBtn->Click();   // the video is still playing...
  page->collectBtn->Click();  // ...when collect is tapped behind it
  h().RunFrames(5);
  EXPECT_EQ(controller().coin, kStartCoins + 20);
}

struct StarsCase {
  const char* name;
  int stars;
  bool coinOffer;
};

class WinPageStarsTest : public WinPageTest, public ::testing::WithParamInterface<StarsCase> {};

TEST_P(WinPageStarsTest, OnlyAThreeStarWinOffersCoinsAndTheNoThanksLink) {
  const StarsCase& c = GetParam();
  WinLevel(0, c.stars);
  h().RunFrames(125);  // past the 2 s after which the no-thanks link may show
  EXPECT_EQ(Shown(hud().nextBtn), !c.coinOffer);
  EXPECT_EQ(Shown(hud().CollectBtns), c.coinOffer);
  EXPECT_EQ(Shown(hud().LevelCoinUI), c.coinOffer);
  EXPECT_EQ(Shown(hud().normalCollect), c.coinOffer);
}

INSTANTIATE_TEST_SUITE_P(Stars, WinPageStarsTest,
                         ::testing::Values(StarsCase{"One", 1, false}, StarsCase{"Two", 2, false},
                                           StarsCase{"Three", 3, true}),
                         [](const ::testing::TestParamInfo<StarsCase>& info) {
                           return info.param.name;
                         });

TEST_F(WinPageTest, TheStarTotalCountsTheStarsJustWon) {
  // Level 1 won before with three stars; this win of level 2 earns two.
  PlayLevel(1, [](SaveManager& save) {
    save.SetLevel(1);
    save.AddLevelStar(1, 3);
    save.calStarNum();
  });
  WinWithStars(2);
  const int levels = controller().maxLevel;
  EXPECT_EQ(hud().totalStar->starPercent->text, fmt::format("5/{}", 3 * levels));
}

TEST_F(WinPageTest, NextMovesOnOnce) {
  WinLevel(0, 2);
  page->nextBtn->Click();
  page->nextBtn->Click();
  ASSERT_GT(FramesUntilNextLevel(5), 0);
  EXPECT_EQ(PlayingLevel(), 1) << "one level on, not two";
}

TEST_F(WinPageTest, WinningTheLastLevelSaysEveryLevelIsCompleteThenWrapsToTheFirst) {
  const int levels =
      static_cast<int>(engine().assets().Load<LevelData>("data/level_data.json")->level.size());
  ASSERT_GT(levels, 1);
  WinLevel(levels - 1, 2);
  EXPECT_TRUE(Shown(hud().allComplete));
  page->nextBtn->Click();
  ASSERT_GT(FramesUntilNextLevel(5), 0);
  EXPECT_EQ(PlayingLevel(), 0);
}

bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(WinPageTest, TheLastLevelsEndingIsClearOfEveryPanelAndSaysWhereNextGoes) {
  const int levels =
      static_cast<int>(engine().assets().Load<LevelData>("data/level_data.json")->level.size());
  WinLevel(levels - 1, 3);
  ASSERT_TRUE(Shown(hud().allComplete));
  ASSERT_TRUE(Shown(hud().crossPromo));
  const engine::Rect screen{0.0f, 0.0f, static_cast<float>(engine().screen().width),
                            static_cast<float>(engine().screen().height)};
  for (const auto* ending : hud().allComplete->GetComponentsInChildren<engine::RectTransform>()) {
    const engine::Rect r = ending->screenRect();
    EXPECT_TRUE(screen.Contains({r.x, r.y}) && screen.Contains({r.x + r.width, r.y + r.height}))
        << ending->gameObject().name();
    // Drawn after the win page: nothing of them may lie over the ending.
    for (const engine::GameObject* later : {hud().crossPromo.Get(), hud().complete.Get()}) {
      for (const auto* part : later->GetComponentsInChildren<engine::RectTransform>()) {
        EXPECT_FALSE(Overlap(r, part->screenRect()))
            << ending->gameObject().name() << " under " << part->gameObject().name();
      }
    }
  }
  std::string says;
  for (const auto* label : hud().allComplete->GetComponentsInChildren<engine::Text>()) {
    says += label->text + "\n";
  }
  EXPECT_NE(says.find("level 1"), std::string::npos) << says;
  page->collectBtn->Click();
  ASSERT_GT(FramesUntilNextLevel(kMoveOnFrames + 5), 0);
  EXPECT_EQ(PlayingLevel(), 0) << "where the page said";
}

TEST_F(WinPageTest, AWinBeforeTheLastLevelSaysNothingOfTheEnd) {
  WinLevel(0, 3);
  EXPECT_FALSE(Shown(hud().allComplete));
}

TEST_F(WinPageTest, RetryPlaysTheLevelAgainAndShopOpensTheShop) {
  WinLevel(4, 3);
  page->shopBtn->Click();
  EXPECT_TRUE(Shown(hud().Shop));
  page->retryBtn->Click();
  ASSERT_GT(FramesUntilNextLevel(5), 0);
  EXPECT_EQ(PlayingLevel(), 4);
}

}  // namespace

/*
 * Plays a level to a win in the real game scene, clicks the win page's buttons and steps the
 * engine frame by frame to check coins, visible panels and the scene that follows. Most tests
 * start with WinLevel, which seeds the save, wins with a chosen number of stars and stores the
 * page it finds. The two frame counters then watch the GameController of the scene being left, so
 * timing is measured in frames, not wall-clock time. The parameterised suites at the stars and
 * orders tables reuse the same fixture with different wins and click sequences.
 */
#include "ui/win_page.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "game_scene_fixture.h"
#include "ui/shop_manager.h"
#include "ui/total_star.h"
#include "ui/ui_manager.h"

namespace {

using ui_test::GameSceneTest;

// WinLevel writes this balance into the save, and the expected totals are built on it, such as 100
// + 20 after a collect.
constexpr int kStartCoins = 100;
// 1.5 s at 60 frames a second, and a little slack either side.
constexpr int kMoveOnFrames = 90;

class WinPageTest : public GameSceneTest {
 protected:
  void SetUp() override {
    GameSceneTest::SetUp();
    // The page's home button leaves for the home screen.
    engine::Scenes(engine()).SetBuildList({{"Boot", "scenes/boot.json", {}},
                                           {"Level", "scenes/level.json", {}},
                                           {"Home", "scenes/home.json", {}}});
  }

  // Seeds the save through the PlayLevel callback, wins, then looks for the page, in that order.
  // levelIndex counts from zero, so 0 is the first level.
  void WinLevel(int levelIndex, int stars) {
    PlayLevel(levelIndex, [](SaveManager& save) {
      save.SetLevel(20);
      save.SetCoin(kStartCoins);
    });
    WinWithStars(stars);
    page = h().FindObjectOfType<WinPage>();
    ASSERT_NE(page, nullptr);
  }

  // Flying coins are counted as children of endPoint, so nothing else may be parented there while
  // a test expects zero.
  int CoinsInFlight() { return hud().endPoint->transform().childCount(); }
  static int Coins() { return SaveManager::instance->Coin(); }
  /// The level the live game scene plays (-1 while none).
  int PlayingLevel() {
    return GameController::instance ? GameController::instance->levelIndex : -1;
  }
  /// Runs until the next level's scene replaced this one; the frames it took, or -1.
  int FramesUntilNextLevel(int maxFrames) {
    // The reference turns false once the old scene's controller is destroyed. Requiring a live
    // instance as well means that leaving for the home screen ends in -1, and that a retry of the
    // same level still counts as a new scene.
    const engine::Ref<GameController> before = GameController::instance;
    for (int frame = 1; frame <= maxFrames; ++frame) {
      h().RunFrames(1);
      if (!before && GameController::instance) {
        return frame;
      }
    }
    return -1;
  }

  /// Runs until this game scene is gone (the next level or home); the frames it took, or -1.
  int FramesUntilSceneLeft(int maxFrames) {
    // Any exit counts here, because no new controller is required. If the scene has already gone
    // when this is called, the reference starts empty and the first frame returns 1.
    const engine::Ref<GameController> before = GameController::instance;
    for (int frame = 1; frame <= maxFrames; ++frame) {
      h().RunFrames(1);
      if (!before) {
        return frame;
      }
    }
    return -1;
  }

  // Set by WinLevel and null until then. It belongs to the won scene, so use it only before that
  // scene is left.
  WinPage* page = nullptr;
};

TEST_F(WinPageTest, CollectPaysTwentyOnceFliesEightCoinsAndMovesOnAfterOneAndAHalfSeconds) {
  WinLevel(0, 3);
  page->collectBtn->Click();
  EXPECT_EQ(Coins(), kStartCoins + 20);
  page->collectBtn->Click();  // a second tap during the wait
  EXPECT_EQ(Coins(), kStartCoins + 20);

  // 20 frames are about 333 ms. The eighth coin leaves 7 x 30 = 210 ms after the first, and the
  // first lands at 700 ms, so all eight are out together.
  h().RunFrames(20);  // the eight coins leave 30 ms apart
  EXPECT_EQ(CoinsInFlight(), UIManager::kFlightCoins);
  // 60 frames in total make 1000 ms, past the last landing at about 210 + 700 = 910 ms.
  h().RunFrames(40);  // each lands and goes after 0.7 s
  EXPECT_EQ(CoinsInFlight(), 0);

  const int frames = FramesUntilNextLevel(kMoveOnFrames + 10);
  // 60 of the 90 frames have already run, so about 30 remain; the accepted range is 28 to 33.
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
  EXPECT_EQ(Coins(), kStartCoins + 40);
  page->doubleBtn->Click();
  h().RunFrames(1);
  EXPECT_EQ(ads->rewardRequests, 1) << "a second tap asks for no second video";
  EXPECT_EQ(Coins(), kStartCoins + 40);
  h().RunFrames(20);
  EXPECT_EQ(CoinsInFlight(), UIManager::kFlightCoins);

  const int frames = FramesUntilNextLevel(kMoveOnFrames);
  // The wait is counted from the reward, not from the click: 1 + 20 frames have run since it
  // arrived, leaving 69, with 67 to 72 accepted.
  EXPECT_GE(frames, kMoveOnFrames - 21 - 2);
  EXPECT_LE(frames, kMoveOnFrames - 21 + 3);
  EXPECT_EQ(SaveManager::instance->Coin(), kStartCoins + 40);
}

TEST_F(WinPageTest, DoubleWithTheVideoClosedEarlyPaysNothingAndTheButtonsStay) {
  WinLevel(0, 3);
  ads->pays = false;
  page->doubleBtn->Click();
  // 150 frames are well past the 90 that a paid click needs, so still being on level 0 shows that
  // no move was scheduled.
  h().RunFrames(150);
  EXPECT_EQ(Coins(), kStartCoins);
  EXPECT_EQ(CoinsInFlight(), 0);
  EXPECT_EQ(PlayingLevel(), 0);
  EXPECT_TRUE(Shown(hud().winPanel));

  ads->pays = true;
  page->doubleBtn->Click();
  h().RunFrames(1);
  EXPECT_EQ(Coins(), kStartCoins + 40) << "the button still works";
}

TEST_F(WinPageTest, CollectAndDoubleAreAlternativesNotBoth) {
  WinLevel(0, 3);
  page->collectBtn->Click();
  page->doubleBtn->Click();
  h().RunFrames(5);
  EXPECT_EQ(ads->rewardRequests, 0);
  EXPECT_EQ(Coins(), kStartCoins + 20);
}

// The reverse order of the test above: the video has been requested before collect pays, so its
// late reward must not lift 120 to 160.
TEST_F(WinPageTest, AVideoRewardArrivingAfterCollectPaysNothingMore) {
  WinLevel(0, 3);
  page->doubleBtn->Click();   // the video is still playing...
  page->collectBtn->Click();  // ...when collect is tapped behind it
  h().RunFrames(5);
  EXPECT_EQ(Coins(), kStartCoins + 20);
}

// coinOffer is the expected visibility of the collect buttons, the level coins and the no-thanks
// link; the next button is expected to be the opposite.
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
                           // GoogleTest uses this as the test's suffix, so each name must be
                           // unique and free of spaces.
                           return info.param.name;
                         });

// Calls PlayLevel directly because WinLevel would seed its own save, so page stays null here. The
// expected text is 3 + 2 = 5 out of three stars for each level.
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
  // Five frames are enough because the next button, unlike collect, has no 1.5 s wait.
  ASSERT_GT(FramesUntilNextLevel(5), 0);
  EXPECT_EQ(PlayingLevel(), 1) << "one level on, not two";
}

TEST_F(WinPageTest, WinningTheLastLevelSaysEveryLevelIsCompleteThenWrapsToTheFirst) {
  const int levels = static_cast<int>(
      engine::Assets(engine()).Load<LevelData>("data/level_data.json")->level.size());
  // With a single level, wrapping to index 0 could not be told from staying on the last one.
  ASSERT_GT(levels, 1);
  WinLevel(levels - 1, 2);
  EXPECT_TRUE(Shown(hud().allComplete));
  page->nextBtn->Click();
  ASSERT_GT(FramesUntilNextLevel(5), 0);
  EXPECT_EQ(PlayingLevel(), 0);
}

// The comparisons are strict, so rectangles that merely share an edge do not overlap: with a
// spanning 0 to 10 and b starting at 10, 10 < 10 fails. A zero-sized rectangle strictly inside
// another still counts as overlapping.
bool Overlap(const engine::Rect& a, const engine::Rect& b) {
  return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

TEST_F(WinPageTest, TheLastLevelsEndingIsClearOfEveryPanelAndSaysWhereNextGoes) {
  const int levels = static_cast<int>(
      engine::Assets(engine()).Load<LevelData>("data/level_data.json")->level.size());
  WinLevel(levels - 1, 3);
  ASSERT_TRUE(Shown(hud().allComplete));
  ASSERT_TRUE(Shown(hud().crossPromo));
  const engine::Rect screen{0.0f, 0.0f, static_cast<float>(engine().screen().width),
                            static_cast<float>(engine().screen().height)};
  for (const auto* ending : hud().allComplete->GetComponentsInChildren<engine::RectTransform>()) {
    const engine::Rect r = ending->screenRect();
    // Both rectangles are axis-aligned, so testing two opposite corners covers the whole area.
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
  // This leaves through collect, so the limit has to cover the full 90-frame wait.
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

TEST_F(WinPageTest, TheCoinCounterCountsUpAsTheCollectedCoinsLand) {
  WinLevel(0, 3);
  ASSERT_EQ(hud().coinTextInWin->text, std::to_string(kStartCoins));
  page->collectBtn->Click();
  std::vector<int> shown;
  const engine::Ref<GameController> before = GameController::instance;
  // The reference is tested first so that the label is not read after its scene has gone. One
  // reading is taken before each frame, starting before any coin can land, and the size limit
  // stops the loop if no scene change comes.
  while (before && shown.size() < kMoveOnFrames + 10) {
    shown.push_back(std::stoi(hud().coinTextInWin->text));
    h().RunFrames(1);
  }
  ASSERT_FALSE(before) << "the next level never loaded";
  EXPECT_EQ(shown.front(), kStartCoins) << "the coins are still on their way";
  EXPECT_EQ(shown.back(), kStartCoins + 20) << "the counter shows the total on this page";
  EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end())) << "it only counts up";
  std::set<int> steps(shown.begin(), shown.end());
  // A single jump would give two distinct values, 100 and 120. Eight landings can give more, and
  // asking for five leaves room for some that share a frame.
  EXPECT_GE(steps.size(), 5u) << "one step a coin, not a jump";
}

// What the player does on a three-star win page, in order. Buy takes skin 2 (Husky).
enum class Step { Buy, ShopVideo, CloseShop, Collect, Double, Home, ShopHome };

// startCoins replaces the balance after the win, and the steps then run in order. The last one
// must leave the scene or follow one that has started the wait.
struct OrderCase {
  const char* name;
  int startCoins;
  std::vector<Step> steps;
  int savedCoins;  // after the scene that follows, in memory and in the file
};

// GoogleTest finds this by argument-dependent lookup and prints the case name in place of the raw
// bytes.
void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

class WinPageOrdersTest : public WinPageTest, public ::testing::WithParamInterface<OrderCase> {
 protected:
  static constexpr int kSkin = 2;

  // Opens the shop only when it is hidden, so consecutive shop steps share one visit and a
  // purchase can follow collect directly.
  ShopManager& OpenedShop() {
    if (!Shown(hud().Shop)) {
      page->shopBtn->Click();
      h().RunFrames(1);
    }
    return *ShopManager::instance;
  }
  // Returns void because GoogleTest's fatal assertions cannot be used in a function that returns a
  // value.
  static void ClickChild(ShopManager& shop, const char* path) {
    engine::Transform* child = shop.transform().Find(path);
    ASSERT_NE(child, nullptr) << path;
    child->gameObject().GetComponent<engine::Button>()->Click();
  }

  void Do(Step step) {
    switch (step) {
      case Step::Buy:
        OpenedShop().itemList[kSkin]->GetComponent<engine::Button>()->Click();
        break;
      case Step::ShopVideo:
        ClickChild(OpenedShop(), "Panel/RewardButton");
        break;
      case Step::CloseShop:
        ClickChild(OpenedShop(), "Panel/CloseButton");
        break;
      case Step::Collect:
        page->collectBtn->Click();
        break;
      case Step::Double:
        page->doubleBtn->Click();
        break;
      case Step::Home:
        page->homeBtn->Click();
        break;
      case Step::ShopHome:
        ClickChild(OpenedShop(), "Panel/HomeButton");
        break;
    }
    h().RunFrames(2);  // a video's reward arrives in the frame after it was asked for
  }
};

TEST_P(WinPageOrdersTest, TheSavedCoinsAreTheStartPlusEveryRewardLessEveryPurchase) {
  const OrderCase& c = GetParam();
  WinLevel(0, 3);
  ASSERT_EQ(SaveManager::instance->Coin(), kStartCoins);
  // Set after the win, since WinLevel has already written its own 100 coins.
  SaveManager::instance->SetCoin(c.startCoins);
  for (const Step step : c.steps) {
    Do(step);
  }
  // The next level (after collect or double) or the home screen.
  ASSERT_GT(FramesUntilSceneLeft(kMoveOnFrames + 10), 0);
  h().RunFrames(2);  // the change is written in the frame after it
  EXPECT_EQ(Coins(), c.savedCoins);
  EXPECT_EQ(StoredRecord().coin, c.savedCoins);
}

// The totals follow from collect 20, double 40, a shop video 20 and the skin 150.
// VideoPaysForTheSkinThenDouble runs 130 + 20 = 150, minus 150 = 0, plus 40 = 40. Going home
// uncollected on three stars still pays the 20, so 500 becomes 520, while home after collect or
// double adds nothing further.
INSTANTIATE_TEST_SUITE_P(
    Orders, WinPageOrdersTest,
    ::testing::Values(
        OrderCase{"BuyThenCollect", 500, {Step::Buy, Step::CloseShop, Step::Collect}, 370},
        OrderCase{
            "ShopVideoThenCollect", 1000, {Step::ShopVideo, Step::CloseShop, Step::Collect}, 1040},
        OrderCase{"CollectThenBuyDuringTheWait", 500, {Step::Collect, Step::Buy}, 370},
        OrderCase{"BuyThenDouble", 500, {Step::Buy, Step::CloseShop, Step::Double}, 390},
        OrderCase{"DoubleThenShopVideo", 1000, {Step::Double, Step::ShopVideo}, 1060},
        OrderCase{"VideoPaysForTheSkinThenDouble",
                  130,
                  {Step::ShopVideo, Step::Buy, Step::CloseShop, Step::Double},
                  40},
        OrderCase{"CollectThenDouble", 500, {Step::Collect, Step::Double}, 520},
        OrderCase{"HomeWithoutCollecting", 500, {Step::Home}, 520},
        OrderCase{"CollectThenHomeDuringTheWait", 500, {Step::Collect, Step::Home}, 520},
        OrderCase{"DoubleThenHome", 500, {Step::Double, Step::Home}, 540},
        OrderCase{"BuyThenHome", 500, {Step::Buy, Step::CloseShop, Step::Home}, 370},
        OrderCase{"BuyThenTheShopsHome", 500, {Step::Buy, Step::ShopHome}, 370}),
    [](const ::testing::TestParamInfo<OrderCase>& info) { return info.param.name; });

TEST_F(WinPageTest, HomeGoesHomeWithoutAnInterstitialAndABelowThreeStarWinPaysNothing) {
  WinLevel(0, 2);
  // Read after the win, so that only an interstitial caused by the home button would change the
  // count.
  const int interstitials = ads->interstitials;
  page->homeBtn->Click();
  ASSERT_GT(FramesUntilSceneLeft(5), 0);
  EXPECT_EQ(engine::Scenes(engine()).activeScene().name, "Home");
  EXPECT_EQ(ads->interstitials, interstitials);
  EXPECT_EQ(Coins(), kStartCoins);
}

}  // namespace

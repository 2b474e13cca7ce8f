#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game_scene_fixture.h"
#include "ui/home_manager.h"
#include "ui/ui_manager.h"
#include "ui/win_page.h"

namespace {

using ui_test::GameSceneTest;

constexpr int kStartCoins = 57;
constexpr int kDoubleCoins = 40;
// Frames a scene change may take: the win page's wait before it moves on, and slack.
constexpr int kSceneChangeFrames = 200;
// The extra-ink button's reward check comes every 91 frames.
constexpr int kRewardCheckFrames = 120;

/// The game scene drawn as the app draws it: the HUD of the frame a level opens in.
class LevelHudTest : public GameSceneTest {
 protected:
  LevelHudTest() { drawsFrames = true; }

  void SetUp() override {
    GameSceneTest::SetUp();
    engine::Scenes(engine()).SetBuildList({{"Boot", "scenes/boot.json", {}},
                                           {"Level", "scenes/level.json", {}},
                                           {"Home", "scenes/home.json", {}}});
    if (engine().GetSystem<engine::UiSystem>()->fonts().regularFile().empty()) {
      GTEST_SKIP() << "no UI font installed (fonts-comfortaa or fonts-dejavu-core)";
    }
  }

  /// Runs frames until act has opened a new game scene, then draws that scene's first frame.
  void DrawFirstFrameOfTheNextLevel(const std::function<void()>& act) {
    const engine::Ref<UIManager> before = UIManager::Instance;
    act();
    ASSERT_TRUE(h().RunUntil(
        [&] { return UIManager::Instance && UIManager::Instance.Get() != before.Get(); },
        kSceneChangeFrames));
    DrawFrame();
  }
  void ExpectFirstFrameShows(const std::string& level, int coins) {
    EXPECT_EQ(hud().levelText->drawnText(), level);
    EXPECT_EQ(hud().coinText->drawnText(), std::to_string(coins));
  }
  void Tap(engine::Vector2 point) {
    h().TouchScreen().DownAt(point).Hold(2).Up();
    h().RunTouches();
  }
};

TEST_F(LevelHudTest, EveryLevelsFirstDrawnFrameShowsItsLevelAndTheCoins) {
  LoadBoot();
  ads = &engine().CreateGameObject("TestAds").AddComponent<ui_test::TestAdsManager>();
  SaveManager::instance->SetLevel(20);
  SaveManager::instance->SetCoin(kStartCoins);
  GameDataManager::instance->currentLevel = 4;
  DrawFirstFrameOfTheNextLevel([&] { h().FindObjectOfType<GameInit>()->LoadNext(); });
  ExpectFirstFrameShows("LEVEL 5", kStartCoins);

  // After the double-coins video the next level opens with the coins it paid.
  WinWithStars(3);
  WinPage* page = h().FindObjectOfType<WinPage>();
  ASSERT_NE(page, nullptr);
  DrawFirstFrameOfTheNextLevel([&] { page->doubleBtn->Click(); });
  ExpectFirstFrameShows("LEVEL 6", kStartCoins + kDoubleCoins);

  // Home, then PLAY: the furthest unlocked level.
  hud().Home();
  ASSERT_TRUE(h().RunUntil([] { return HomeManager::instance.Get() != nullptr; }, 10));
  DrawFirstFrameOfTheNextLevel([] { HomeManager::instance->Play(); });
  ExpectFirstFrameShows("LEVEL 21", kStartCoins + kDoubleCoins);
}

TEST_F(LevelHudTest, TheExtraInkButtonGoesOnceItsRewardIsPaid) {
  PlayLevel(1);
  engine::GameObject& button = *hud().InkBTN;
  ASSERT_TRUE(h().RunUntil([&] { return button.GetComponent<engine::Button>()->interactable; },
                           kRewardCheckFrames));

  ads->pays = false;
  Tap(Centre(button));
  h().RunFrames(3);
  ASSERT_EQ(ads->rewardRequests, 1);
  EXPECT_FALSE(drawing().isInfinite);
  EXPECT_TRUE(Shown(hud().InkBTN)) << "a video closed early bought nothing: the offer stays";

  ads->pays = true;
  Tap(Centre(button));
  h().RunFrames(3);
  ASSERT_EQ(ads->rewardRequests, 2);
  EXPECT_TRUE(drawing().isInfinite);
  EXPECT_FALSE(Shown(hud().InkBTN)) << "a second video would buy nothing";
  EXPECT_EQ(controller().currentState, GameController::STATE::DRAWING) << "no stroke was drawn";
}

}  // namespace

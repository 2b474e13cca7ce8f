/*
 * Runs the boot scene and real levels against a simulated ad network that has no ads, never
 * answers or fails each display, and checks that the game goes on regardless. The network is
 * installed before the engine starts and removed after it stops, because the mediation layer holds
 * it globally. Each case then goes through the hand-over to the level, the state of the reward
 * buttons, a request for a paid video and an interstitial, and finally some levels played to a
 * win. A separate test times the hand-over with the default network and follows the progress bar.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "ads/base_ads_manager.h"
#include "ads/reward_ready.h"
#include "ads/rewarded_ads_button_self_check.h"
#include "ads/threaded_callback_manager.h"
#include "engine/core/time.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/level_autoplay.h"
#include "sdk/ads/simulated_ad_network.h"
#include "tests/game/level_fixture.h"

namespace game_test {
namespace {

/// How the ad network misbehaves in a case.
struct AdsCase {
  const char* name;
  double fillRate;
  double displayFailRate;
  bool initialises;
  /// Seconds of game time the boot may take to hand over.
  double handOverWithin;
  /// Levels to play after the hand-over.
  int levels;
  /// Whether the network ever has a video to offer.
  bool videosReady;
};

class AdsNeverBlockPlay : public LevelFixture, public ::testing::WithParamInterface<AdsCase> {
 protected:
  // Order matters: callbacks left in the static queue are dropped first, then the network is
  // installed, and only then does the base fixture start, so what it builds meets this network and
  // not a default one.
  void SetUp() override {
    ThreadedCallbackManager::ClearPending();
    sdk::AdNetworkSettings settings;
    for (sdk::AdFormatSettings* f :
         {&settings.interstitial, &settings.rewarded, &settings.appOpen, &settings.banner}) {
      // The same rates go to the four formats, so a case describes the whole network and no format
      // is left working by accident.
      f->fillRate = GetParam().fillRate;
      f->displayFailRate = GetParam().displayFailRate;
    }
    settings.initialises = GetParam().initialises;
    settings.autoClose = true;
    network = std::make_shared<sdk::SimulatedAdNetwork>(settings);
    sdk::Mediation::Install(network);
    LevelFixture::SetUp();
  }
  // The reverse of SetUp: the engine goes while its network is still installed, and the queue is
  // cleared last to drop callbacks queued during the shutdown.
  void TearDown() override {
    LevelFixture::TearDown();
    sdk::Mediation::Install(nullptr);
    network.reset();
    ThreadedCallbackManager::ClearPending();
  }
  bool InLevel() { return engine::Scenes(engine()).activeScene().name == "Level"; }

  std::shared_ptr<sdk::SimulatedAdNetwork> network;
};

TEST_P(AdsNeverBlockPlay, BootHandsOverLevelsPlayAndNothingIsPaid) {
  const AdsCase& c = GetParam();
  ASSERT_TRUE(engine::Scenes(engine()).LoadSceneNow(0));
  GameInit* init = h().FindObjectOfType<GameInit>();
  ASSERT_NE(init, nullptr);
  // Seconds to frames at 60 a second, with two frames to spare: 1.0 s gives 60 + 2 = 62.
  const int limit = static_cast<int>(c.handOverWithin * 60.0) + 2;
  ASSERT_TRUE(h().RunUntil([&] { return InLevel(); }, limit))
      << "no hand-over within " << c.handOverWithin << " s";

  // The reward buttons of the level get their first checks (the slowest every 91 frames).
  h().RunFrames(200);
  // 200 frames cover two rounds of the slowest check (2 x 91 = 182).
  int rewardButtons = 0;
  for (engine::Button* button : h().FindObjectsOfType<engine::Button>()) {
    const bool checked = button->gameObject().GetComponent<RewardReady>() != nullptr ||
                         button->gameObject().GetComponent<RewardedAdsButtonSelfCheck>() != nullptr;
    if (!checked) {
      continue;
    }
    ++rewardButtons;
    // One direction only: without videos a button must be off. With videos ready its state is left
    // open here, since other conditions may switch it.
    if (!c.videosReady) {
      EXPECT_FALSE(button->interactable) << button->gameObject().name();
    }
  }
  // Guards the loop above, which would pass without checking anything if the level had no reward
  // button.
  EXPECT_GT(rewardButtons, 0);

  BaseAdsManager* ads = BaseAdsManager::INSTANCE.Get();
  ASSERT_NE(ads, nullptr);
  EXPECT_EQ(ads->RewardedAdsIsReady(), c.videosReady);
  bool paid = false;
  // In EveryDisplayFails a video is ready, yet showing it fails, so readiness alone must not pay.
  // The ten seconds of frames that follow give a late callback time to arrive while paid is still
  // in scope.
  ads->ShowRewardAds(BaseAdsManager::RewardType::Get_Money, [&] { paid = true; });
  ads->ShowNormalInterstitial();
  h().RunFrames(600);
  EXPECT_FALSE(paid);
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << "no ad holds the game";
  EXPECT_FALSE(network->IsShowingFullscreen());

  // The autoplay advances the game through this callback, one frame a call, so the harness stays
  // in charge of time.
  LevelAutoplay autoplay(engine(), [this] { h().RunFrames(1); });
  autoplay.alignSteps = true;
  for (int level = 0; level < c.levels; ++level) {
    // Levels count from 0 here and from 1 in the messages.
    const LevelAttempt attempt = autoplay.PlaySolution(level);
    EXPECT_EQ(attempt.error, "") << "level " << level + 1;
    EXPECT_TRUE(attempt.won) << "level " << level + 1;
  }
}

// The full 5 s wait is left only to a network that never answers.
INSTANTIATE_TEST_SUITE_P(
    Networks, AdsNeverBlockPlay,
    ::testing::Values(AdsCase{"NoFill", 0.0, 0.0, true, 1.0, 12, false},
                      AdsCase{"NeverInitialises", 1.0, 0.0, false, 5.1, 2, false},
                      AdsCase{"EveryDisplayFails", 1.0, 1.0, true, 1.0, 2, true}),
    [](const auto& info) { return std::string(info.param.name); });

/// The boot scene with the network the game ships with.
class BootHandOver : public LevelFixture {};

// 60 frames at most are allowed for the hand-over, so a boot that waits for the 5 s time-out
// fails.
TEST_F(BootHandOver, DefaultNetworkHandsOverInUnderASecondWithTheBarFollowing) {
  sdk::Mediation::Install(std::make_shared<sdk::SimulatedAdNetwork>());
  ASSERT_TRUE(engine::Scenes(engine()).LoadSceneNow(0));
  GameInit* init = h().FindObjectOfType<GameInit>();
  ASSERT_NE(init, nullptr);
  ASSERT_TRUE(init->progressBar);
  EXPECT_FLOAT_EQ(init->progressBar->fillAmount, 0.0f) << "the bar is there before any load";
  h().RunFrames(2);
  EXPECT_FLOAT_EQ(init->progress(), 0.9f) << "the held load";
  EXPECT_FLOAT_EQ(init->progressBar->fillAmount, 0.9f);
  EXPECT_FALSE(init->isNext);
  // init points into the boot scene, which goes away at the hand-over. The Ref can be tested for
  // that before use, which a raw pointer cannot.
  const engine::Ref<GameInit> boot = init;
  bool handedOver = false;
  for (int frame = 0; frame < 60 && !handedOver; ++frame) {
    h().RunFrames(1);
    handedOver = engine::Scenes(engine()).activeScene().name == "Level";
    // Looks at the bar in a frame where the hand-over is decided but the boot scene is still
    // active.
    if (!handedOver && boot && boot->isNext) {
      EXPECT_FLOAT_EQ(boot->progressBar->fillAmount, 1.0f) << "the hand-over fills the bar";
    }
  }
  EXPECT_TRUE(handedOver) << "within 1 s, not the 5 s time-out";
  sdk::Mediation::Install(nullptr);
}

}  // namespace
}  // namespace game_test

#include <gtest/gtest.h>

#include "ads/banner.h"
#include "ads/base_ads_manager.h"
#include "ads/reward_ready.h"
#include "ads/rewarded_ads_button_self_check.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/testing/headless_engine.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"

namespace {

// An ad network whose video readiness the test sets.
class SwitchableAdsManager final : public BaseAdsManager {
 public:
  bool ready = false;
  bool RewardedAdsIsReady() override { return ready; }
  void Awake() override { INSTANCE = this; }
  void Start() override {}
};

class RewardButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    BaseAdsManager::INSTANCE.Reset();
    ads = &host.engine().CreateGameObject("Ads").AddComponent<SwitchableAdsManager>();
    button = &host.engine().CreateGameObject("RewardButton").AddComponent<engine::Button>();
  }
  void TearDown() override {
    engine::Time::SetTimeScale(1.0f);
    BaseAdsManager::INSTANCE.Reset();
  }

  /// Frames run until the button becomes clickable; -1 when it did not within max.
  int FramesUntilClickable(int max) {
    for (int frame = 1; frame <= max; ++frame) {
      host.RunFrames(1);
      if (button->interactable) {
        return frame;
      }
    }
    return -1;
  }

  engine::testing::HeadlessEngine host;
  SwitchableAdsManager* ads = nullptr;
  engine::Button* button = nullptr;
};

TEST_F(RewardButtonsTest, SelfCheckDisablesAtOnceAndEnablesWithinTwoSecondsOfAVideo) {
  button->gameObject().AddComponent<RewardedAdsButtonSelfCheck>();
  host.RunFrames(1);
  EXPECT_FALSE(button->interactable) << "no video on the first frame";

  ads->ready = true;
  const int frames = FramesUntilClickable(180);
  ASSERT_GT(frames, 0);
  EXPECT_LE(frames, 121) << "one check every 2 s of game time";

  ads->ready = false;
  EXPECT_GT(FramesUntilClickable(1), 0) << "still clickable until the next check";
}

TEST_F(RewardButtonsTest, SelfCheckUsesTheButtonItWasGiven) {
  engine::Button& other = host.engine().CreateGameObject("Other").AddComponent<engine::Button>();
  auto& check =
      host.engine().CreateGameObject("Checker").AddComponent<RewardedAdsButtonSelfCheck>();
  check._adButton = &other;
  host.RunFrames(1);
  EXPECT_FALSE(other.interactable);
  EXPECT_TRUE(button->interactable);
}

TEST_F(RewardButtonsTest, SelfCheckStandsStillAtTimeScaleZeroWhileRewardReadyKeepsCounting) {
  engine::Button& framed = host.engine().CreateGameObject("Framed").AddComponent<engine::Button>();
  framed.gameObject().AddComponent<RewardReady>();
  button->gameObject().AddComponent<RewardedAdsButtonSelfCheck>();
  host.RunFrames(1);
  ads->ready = true;
  engine::Time::SetTimeScale(0.0f);
  host.RunFrames(300);
  EXPECT_FALSE(button->interactable);
  EXPECT_TRUE(framed.interactable);
}

TEST_F(RewardButtonsTest, RewardReadyChecksOnEveryNinetyFirstFrame) {
  button->gameObject().AddComponent<RewardReady>();
  ads->ready = true;
  EXPECT_EQ(FramesUntilClickable(200), 91) << "not clickable before the first check";

  ads->ready = false;
  int frames = 0;
  while (button->interactable && frames < 200) {
    host.RunFrames(1);
    ++frames;
  }
  EXPECT_EQ(frames, 91);
}

TEST_F(RewardButtonsTest, RewardReadyStartsNotClickableAndStaysSoWithoutAManager) {
  button->gameObject().AddComponent<RewardReady>();
  BaseAdsManager::INSTANCE.Reset();
  host.RunFrames(1);
  EXPECT_FALSE(button->interactable);
  host.RunFrames(200);
  EXPECT_FALSE(button->interactable);
}

TEST(BannerTest, StripTakesTheBannerFootprintOfTheScreenWidth) {
  struct Case {
    int width;
    engine::Vector2 size;
  };
  const Case cases[] = {
      {1080, {1720.0f, 193.0f}}, {720, {1360.0f, 137.0f}}, {1000, {1640.0f, 181.0f}}};
  for (const Case& c : cases) {
    engine::testing::HeadlessEngine host;
    host.engine().screen().width = c.width;
    engine::GameObject& strip = host.engine().CreateGameObject("Banner");
    auto& rect = strip.AddComponent<engine::RectTransform>();
    strip.AddComponent<Banner>();
    host.RunFrames(1);
    EXPECT_FLOAT_EQ(rect.sizeDelta.x, c.size.x) << "width " << c.width;
    EXPECT_FLOAT_EQ(rect.sizeDelta.y, c.size.y) << "width " << c.width;
  }
}

}  // namespace

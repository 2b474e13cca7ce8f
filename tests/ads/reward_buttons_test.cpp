#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

#include "ads/banner.h"
#include "ads/base_ads_manager.h"
#include "ads/reward_button_look.h"
#include "ads/reward_ready.h"
#include "ads/rewarded_ads_button_self_check.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/testing/headless_engine.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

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
    // The time scale is static and one test sets it to zero, which would freeze game time in later
    // tests.
    engine::Time::SetTimeScale(1.0f);
    BaseAdsManager::INSTANCE.Reset();
  }

  /// Frames run until the button becomes clickable; -1 when it did not within max.
  int FramesUntilClickable(int max) {
    // Each frame runs before the button is looked at, so the count starts at 1. A button that is
    // already clickable and stays so gives 1, which the self-check test uses to show that nothing
    // changed.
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
  // Two seconds are 120 frames, and one more allows for the check landing on the next frame edge.
  EXPECT_LE(frames, 121) << "one check every 2 s of game time";

  ads->ready = false;
  EXPECT_GT(FramesUntilClickable(1), 0) << "still clickable until the next check";
}

// With _adButton set before the first frame, the component drives that button and leaves others
// alone. In the other tests it is unset, and the button on the component's own object is used.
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
  // 300 frames are more than both intervals, 91 frames and about 120. RewardReady still reaches
  // its check, while the self-check's 2 s of game time do not pass.
  host.RunFrames(300);
  EXPECT_FALSE(button->interactable);
  EXPECT_TRUE(framed.interactable);
}

// The interval is the same in both directions: the button turns on at frame 91 and, once the video
// is gone, off another 91 frames later. The limit of 200 ends the loop if it does not turn off.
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
  // Long enough for two checks, at frames 91 and 182, both of which have to cope with an empty
  // INSTANCE.
  host.RunFrames(200);
  EXPECT_FALSE(button->interactable);
}

// A reward button as the scenes build it: a face image with an icon and a label on it.
struct RewardButtonParts {
  engine::Image* face;
  engine::Image* icon;
  engine::Text* label;
};

RewardButtonParts DressButton(engine::testing::HeadlessEngine& host, engine::Button& button) {
  RewardButtonParts parts{&button.gameObject().AddComponent<engine::Image>(), nullptr, nullptr};
  // The sprite has no content of its own. Shared pointers compare by address, so tests can still
  // tell this face from the grey one.
  parts.face->sprite = std::make_shared<engine::Sprite>(nullptr, engine::Rect{});
  for (const char* name : {"Icon", "Label"}) {
    engine::GameObject& child = host.engine().CreateGameObject(name);
    child.transform().SetParent(&button.transform(), false);
    if (std::string(name) == "Icon") {
      parts.icon = &child.AddComponent<engine::Image>();
    } else {
      parts.label = &child.AddComponent<engine::Text>();
    }
  }
  return parts;
}

// Runs the same look test for both checkers. The frame counts are one more than each checker's
// longest wait: 91 + 1 for RewardReady and 121 + 1 for the self-check.
template <typename Checker>
class RewardButtonLookTest : public RewardButtonsTest {
 protected:
  /// Frames until the checker has looked at the ad manager once more.
  static constexpr int kFramesPerCheck = std::is_same_v<Checker, RewardReady> ? 92 : 122;
};

using Checkers = ::testing::Types<RewardReady, RewardedAdsButtonSelfCheck>;
TYPED_TEST_SUITE(RewardButtonLookTest, Checkers);

TYPED_TEST(RewardButtonLookTest, AButtonThatCannotPayLooksDisabledUntilAVideoIsReady) {
  RewardButtonParts parts = DressButton(this->host, *this->button);
  // Kept before the checker replaces it, to prove that the same sprite object comes back once a
  // video is ready.
  const std::shared_ptr<engine::Sprite> face = parts.face->sprite;
  const auto grey = std::make_shared<engine::Sprite>(nullptr, engine::Rect{});
  auto& checker = this->button->gameObject().template AddComponent<TypeParam>();
  checker.disabledSprite = grey;

  this->host.RunFrames(this->kFramesPerCheck);
  EXPECT_FALSE(this->button->interactable);
  EXPECT_EQ(parts.face->sprite, grey);
  EXPECT_EQ(parts.icon->tint(), RewardButtonLook::kDimmed);
  EXPECT_EQ(parts.label->tint(), RewardButtonLook::kDimmed);

  this->ads->ready = true;
  this->host.RunFrames(this->kFramesPerCheck);
  EXPECT_TRUE(this->button->interactable);
  EXPECT_EQ(parts.face->sprite, face);
  EXPECT_EQ(parts.icon->tint(), engine::Color::White());
  EXPECT_EQ(parts.label->tint(), engine::Color::White());
}

// With disabledSprite unset there is nothing to swap in, so dimming the children has to show the
// state. One frame is enough because the self-check disables the button at once.
TEST_F(RewardButtonsTest, WithoutAGreyFaceADisabledButtonKeepsItsOwnFaceDimmed) {
  RewardButtonParts parts = DressButton(host, *button);
  const std::shared_ptr<engine::Sprite> face = parts.face->sprite;
  button->gameObject().AddComponent<RewardedAdsButtonSelfCheck>();
  host.RunFrames(1);
  EXPECT_FALSE(button->interactable);
  EXPECT_EQ(parts.face->sprite, face);
  EXPECT_EQ(parts.icon->tint(), RewardButtonLook::kDimmed);
}

// In each case the strip is 640 wider than the screen, for example 1080 + 640 = 1720, and its
// height grows with the width.
TEST(BannerTest, StripTakesTheBannerFootprintOfTheScreenWidth) {
  struct Case {
    int width;
    engine::Vector2 size;
  };
  const Case cases[] = {
      {1080, {1720.0f, 193.0f}}, {720, {1360.0f, 137.0f}}, {1000, {1640.0f, 181.0f}}};
  for (const Case& c : cases) {
    engine::testing::HeadlessEngine host;
    // Set before the first frame, in which the banner takes its size. Each case gets an engine of
    // its own, so no strip carries over.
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

/*
 * Checks the debug panel's source table, banner history, open button, provider name and reward
 * label, and then the frame rate display. MakePanel builds the panel with all its labels under one
 * root and runs a frame, after which tests call panel methods directly and compare label texts.
 * Since the panel and the ad manager sit in static references, the fixture clears these before and
 * after each test.
 */
#include "ads/debug_manager.h"

#include <gtest/gtest.h>

#include <string>

#include "ads/fps.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/testing/headless_engine.h"
#include "engine/ui/text.h"

namespace {

// Pays every rewarded video at once.
class PayingAdsManager final : public BaseAdsManager {
 public:
  // Awake and Start replace the base versions without calling them, so the base start-up code does
  // not run and only the instance reference is set.
  void Awake() override { INSTANCE = this; }
  void Start() override {}
  void PlayerRewardAds() override { rewardCallback(); }
};

class DebugManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    DebugManager::instance.Reset();
    AdsDebugPanel::instance.Reset();
    BaseAdsManager::INSTANCE.Reset();
    // Saved in the order AFK, forced, interstitial and put back by TearDown, because tests
    // overwrite these statics.
    saved = {BaseAdsManager::AFK_ADS, BaseAdsManager::FORCE_ADS, BaseAdsManager::INTER_ADS};
  }
  void TearDown() override {
    BaseAdsManager::AFK_ADS = saved[0];
    BaseAdsManager::FORCE_ADS = saved[1];
    BaseAdsManager::INTER_ADS = saved[2];
    DebugManager::instance.Reset();
    AdsDebugPanel::instance.Reset();
    BaseAdsManager::INSTANCE.Reset();
  }
  engine::Ref<engine::Text> Label(const char* name) {
    engine::GameObject& object = host.engine().CreateGameObject(name);
    object.transform().SetParent(&root->transform());
    return &object.AddComponent<engine::Text>();
  }
  DebugManager& MakePanel() {
    // root has to be set before the first Label call, which attaches each label to it.
    root = &host.engine().CreateGameObject("DebugManager");
    auto& panel = root->AddComponent<DebugManager>();
    // Only the first entry spells out std::pair; it fixes the element type that the remaining
    // braces are converted to.
    for (auto [field, name] : {std::pair{&panel.afkab, "afkab"},
                               {&panel.fab, "fab"},
                               {&panel.interab, "interab"},
                               {&panel.afkremote, "afkremote"},
                               {&panel.fremote, "fremote"},
                               {&panel.interremote, "interremote"},
                               {&panel.afkdefault, "afkdefault"},
                               {&panel.fdefault, "fdefault"},
                               {&panel.interdefault, "interdefault"},
                               {&panel.Banner_hist, "Banner_hist"},
                               {&panel.reward, "reward"},
                               {&panel.AdsProvider, "AdsProvider"}}) {
      *field = Label(name);
    }
    engine::GameObject& panelObject = host.engine().CreateGameObject("DebugPanel");
    panelObject.transform().SetParent(&root->transform());
    panelObject.SetActive(false);
    panel.debugPanel = &panelObject;
    engine::GameObject& button = host.engine().CreateGameObject("DebugButton");
    button.transform().SetParent(&root->transform());
    button.SetActive(false);
    panel.button = &button;
    // References are filled in before this frame, so the panel's start-up already finds them.
    host.RunFrames(1);
    return panel;
  }
  static std::string Row(const DebugManager& p, int row) {
    // Columns run A/B, remote, default, and each cell ends in a bar, so a row with only a remote
    // value of 20 reads "-|20|-|".
    const engine::Ref<engine::Text>* labels[3][3] = {{&p.afkab, &p.afkremote, &p.afkdefault},
                                                     {&p.fab, &p.fremote, &p.fdefault},
                                                     {&p.interab, &p.interremote, &p.interdefault}};
    std::string out;
    for (const auto* label : labels[row]) {
      out += (*label)->text + "|";
    }
    return out;
  }

  engine::testing::HeadlessEngine host;
  engine::GameObject* root = nullptr;
  std::array<float, 3> saved{};
};

TEST_F(DebugManagerTest, SourceTablePutsEachValueInTheColumnItCameFrom) {
  using Values = std::array<float, 3>;  // afk, force, inter
  struct Case {
    Values defaults, remote;
    const char* rows[3];  // A/B|remote|default| of afk, force, inter
  };
  const Values inForce{20, 15, 30};
  // A value in force that matches neither source counts as A/B, and remote wins when both match,
  // as in the fourth case. The last case mixes all three: 20 matches the default, 15 the remote
  // value and 30 neither.
  const Case cases[] = {
      {{30, 40, 25}, {30, 40, 25}, {"20|-|-|", "15|-|-|", "30|-|-|"}},
      {{30, 40, 25}, {20, 15, 30}, {"-|20|-|", "-|15|-|", "-|30|-|"}},
      {{20, 15, 30}, {1, 2, 3}, {"-|-|20|", "-|-|15|", "-|-|30|"}},
      {{20, 15, 30}, {20, 15, 30}, {"-|20|-|", "-|15|-|", "-|30|-|"}},
      {{20, 40, 25}, {30, 15, 25}, {"-|-|20|", "-|15|-|", "30|-|-|"}},
  };
  DebugManager& panel = MakePanel();
  BaseAdsManager::AFK_ADS = inForce[0];
  BaseAdsManager::FORCE_ADS = inForce[1];
  BaseAdsManager::INTER_ADS = inForce[2];
  // One panel serves all cases, so each update must also put the dash back into columns filled by
  // the case before.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    panel.initData(cases[i].defaults);
    panel.initRemoteData(cases[i].remote);
    panel.updateTimeInfo();
    for (int row = 0; row < 3; ++row) {
      EXPECT_EQ(Row(panel, row), cases[i].rows[row]) << "case " << i << " row " << row;
    }
  }
  EXPECT_FLOAT_EQ(panel.InterAB, 30.0f);
}

TEST_F(DebugManagerTest, BannerHistoryKeepsTheLastThreeIntervals) {
  DebugManager& panel = MakePanel();
  // Each pass waits one second longer than the last, so every interval is distinct and the
  // surviving 3, 4 and 5 show that the oldest were dropped first.
  for (const int seconds : {1, 2, 3, 4, 5}) {
    host.RunSeconds(seconds);
    panel.setBannerTime();
  }
  host.RunFrames(1);
  ASSERT_EQ(panel.timeQueue.size(), 3u);
  EXPECT_EQ(panel.Banner_hist->text, "3.0__4.0__5.0__");
}

TEST_F(DebugManagerTest, OpenButtonShowsOnlyInDevelopmentBuilds) {
  for (const bool dev : {false, true}) {
    // Each pass gets its own engine, with the build kind set before the panel starts. The static
    // instance is cleared too, because a panel that finds another one registered removes itself.
    engine::testing::HeadlessEngine run;
    run.engine().SetDevelopmentBuild(dev);
    DebugManager::instance.Reset();
    engine::GameObject& button = run.engine().CreateGameObject("DebugButton");
    button.SetActive(false);
    auto& panel = run.engine().CreateGameObject("DebugManager").AddComponent<DebugManager>();
    panel.button = &button;
    run.RunFrames(1);
    EXPECT_EQ(button.activeSelf(), dev) << "development build: " << dev;
  }
}

TEST_F(DebugManagerTest, OpeningNamesTheProviderAndASecondPanelGoes) {
  DebugManager& panel = MakePanel();
  // The provider name follows from an object of this name being in the scene; a bare object is
  // enough.
  host.engine().CreateGameObject("MAXAdsManager");
  panel.onClickDebugPanel();
  EXPECT_TRUE(panel.debugPanel->activeSelf());
  EXPECT_EQ(panel.AdsProvider->text, "MAX");
  panel.onClickDebugPanel();
  EXPECT_FALSE(panel.debugPanel->activeSelf());

  // A Ref can still be tested after its object is destroyed, which a plain C++ reference would not
  // allow.
  const engine::Ref<DebugManager> second =
      &host.engine().CreateGameObject("DebugManager").AddComponent<DebugManager>();
  host.RunFrames(1);
  EXPECT_FALSE(second);
  EXPECT_EQ(DebugManager::instance.Get(), &panel);
}

TEST_F(DebugManagerTest, TestRewardFlashesTheRewardLabelForTwoSeconds) {
  DebugManager& panel = MakePanel();
  host.engine().CreateGameObject("Ads").AddComponent<PayingAdsManager>();
  // This frame lets the manager's Awake register it before the reward is requested.
  host.RunFrames(1);
  panel.showReward();
  EXPECT_EQ(BaseAdsManager::rewardType, BaseAdsManager::RewardType::Test);
  const engine::Color yellow{1.0f, 235.0f / 255.0f, 4.0f / 255.0f, 1.0f};
  EXPECT_EQ(panel.reward->color, yellow);
  // The two checks fall at 1.9 and 2.1 seconds, on either side of the two second limit.
  host.RunSeconds(1.9);
  EXPECT_EQ(panel.reward->color, yellow);
  host.RunSeconds(0.2);
  EXPECT_EQ(panel.reward->color, engine::Color::White());
}

TEST(FpsTest, ReadingIsTheMeanOfPerFrameRatesNotFramesOverTime) {
  engine::testing::HeadlessEngine host;
  engine::GameObject& object = host.engine().CreateGameObject("FPS");
  auto& label = object.AddComponent<engine::Text>();
  auto& fps = object.AddComponent<FPS>();
  fps.fpsText = &label;
  fps.updateInterval = 0.05f;
  host.RunFrames(1);
  EXPECT_EQ(label.text, "FPS:15.00") << "the starting value until an interval passed";
  // The clock is moved by hand to get frames of unequal length. After 0.02 seconds the 0.05 second
  // interval is not over, so the text stays.
  host.clock().Advance(0.02);
  host.engine().RunFrame();
  EXPECT_EQ(label.text, "FPS:15.00");
  host.clock().Advance(0.03);
  host.engine().RunFrame();
  // Frames of 0.02 and 0.03 seconds have rates of 50 and 33.33, whose mean is 41.67; two frames
  // over 0.05 seconds would read 40.00.
  EXPECT_EQ(label.text, "FPS:41.67");
}

}  // namespace

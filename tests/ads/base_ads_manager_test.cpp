/*
 * Runs the ad manager in a headless engine with a temporary data folder and checks its start-up
 * values, reward placements, forced interstitial timer, debug panel reports and single-instance
 * rule. A subclass records the game time of each interstitial request in place of showing one, so
 * the timer can be measured. The fixture resets the static settings before each test, and
 * StartManager then runs one frame so that start-up is over before a test reads anything.
 */
#include "ads/base_ads_manager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/core/engine.h"
#include "engine/core/routine_scheduler.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "sdk/analytics/game_analytics.h"

namespace {

namespace fs = std::filesystem;

// Counts the interstitials the forced timer asks for, and when (in game time).
class CountingAdsManager : public BaseAdsManager {
 public:
  std::vector<double> shownAt;

 protected:
  void ShowInterstitial() override { shownAt.push_back(engine::Time::time()); }
};

// Records what the ad manager reports to a debug panel.
class RecordingPanel : public AdsDebugPanel {
 public:
  std::array<float, 3> defaults{};
  std::array<float, 3> remote{};
  std::vector<float> forceTimes;
  int resets = 0;

  void initData(const std::array<float, 3>& num) override { defaults = num; }
  void initRemoteData(const std::array<float, 3>& num) override { remote = num; }
  void updateForceTimeInterval(float time) override { forceTimes.push_back(time); }
  void resetForceTime() override { ++resets; }
};

class BaseAdsManagerTest : public ::testing::Test {
 protected:
  // These statics outlive a test. The intervals 25, 30 and 40 differ from the 30, 20 and 15 that
  // start-up applies without a remote file, so a test can tell a kept value from a replaced one.
  void SetUp() override {
    BaseAdsManager::INSTANCE.Reset();
    BaseAdsManager::INTER_ADS = 25.0f;
    BaseAdsManager::AFK_ADS = 30.0f;
    BaseAdsManager::FORCE_ADS = 40.0f;
    BaseAdsManager::rewardType = BaseAdsManager::RewardType::Null;
    sdk::GameAnalytics::Reset();
    engine::DataFolder::SetOverride(dir);
  }
  void TearDown() override { sdk::GameAnalytics::Reset(); }
  // Call this before StartManager, since the file is read when the service initialises.
  void RemoteConfig(const std::string& json) {
    std::ofstream(dir / sdk::GameAnalytics::kRemoteConfigFile) << json;
  }
  CountingAdsManager& StartManager() {
    auto& m = host.engine().CreateGameObject("Ads").AddComponent<CountingAdsManager>();
    host.RunFrames(1);
    return m;
  }
  /// "CountDown" holding the overlay "CountDown": child 0 a fill, child 1 / child 1 a number.
  void BuildOverlay() {
    engine::Engine& e = host.engine();
    engine::GameObject& holder = e.CreateGameObject("CountDown");
    engine::GameObject& overlay = e.CreateGameObject("CountDown");
    overlay.transform().SetParent(&holder.transform());
    // It starts hidden so that a test can catch the moment the countdown shows it.
    overlay.SetActive(false);
    engine::GameObject& fill = e.CreateGameObject("Fill");
    fill.transform().SetParent(&overlay.transform());
    image = &fill.AddComponent<engine::Image>();
    engine::GameObject& box = e.CreateGameObject("Box");
    box.transform().SetParent(&overlay.transform());
    // The icon takes index 0 in the box, which puts the number at index 1.
    e.CreateGameObject("Icon").transform().SetParent(&box.transform());
    engine::GameObject& number = e.CreateGameObject("Number");
    number.transform().SetParent(&box.transform());
    text = &number.AddComponent<engine::Text>();
    this->overlay = &overlay;
  }

  // Members are built in this order: dir takes its path from dirOwner, and the folder outlives the
  // engine because destruction runs in reverse.
  engine::testing::TempDataFolder dirOwner{"ads"};
  std::filesystem::path dir = dirOwner.path();
  engine::testing::HeadlessEngine host;
  engine::GameObject* overlay = nullptr;
  engine::Image* image = nullptr;
  engine::Text* text = nullptr;
};

TEST_F(BaseAdsManagerTest, StartUpAppliesRemoteDefaultsAndLogsThem) {
  engine::testing::LogCapture log;
  StartManager();
  EXPECT_FLOAT_EQ(BaseAdsManager::INTER_ADS, 30.0f);
  EXPECT_FLOAT_EQ(BaseAdsManager::AFK_ADS, 20.0f);
  EXPECT_FLOAT_EQ(BaseAdsManager::FORCE_ADS, 15.0f);
  // The logged text joins the AFK and forced intervals as whole numbers, 20 and 15.
  EXPECT_TRUE(log.Contains("20_15"));
  EXPECT_TRUE(log.Contains("Base Ads Manager Init Success!"));
  EXPECT_EQ(engine::Time::targetFrameRate(), 60);
}

TEST_F(BaseAdsManagerTest, RemoteValuesReplaceDefaultsAndBadOnesKeepTheValueInForce) {
  // One usable value and two bad ones: AFK_ADS has a fraction and FORCE_ADS is no number. The bad
  // ones must leave the fixture's 30 and 40 in place, not fall back to 20 and 15.
  RemoteConfig(R"({"INTER_ADS": "12.5", "AFK_ADS": "7.5", "FORCE_ADS": "abc"})");
  engine::testing::LogCapture log;
  StartManager();
  EXPECT_FLOAT_EQ(BaseAdsManager::INTER_ADS, 12.5f);
  EXPECT_FLOAT_EQ(BaseAdsManager::AFK_ADS, 30.0f) << "not a whole number: kept";
  EXPECT_FLOAT_EQ(BaseAdsManager::FORCE_ADS, 40.0f);
  EXPECT_TRUE(log.ContainsError("AFK_ADS"));
  EXPECT_TRUE(log.ContainsError("FORCE_ADS"));
  EXPECT_TRUE(log.Contains("Base Ads Manager Init Success!")) << "start-up still completes";
}

TEST_F(BaseAdsManagerTest, PlacementFollowsThePendingRewardKind) {
  using R = BaseAdsManager::RewardType;
  // An empty placement is expected for Null, for FreeSkin and for 99, which lies outside the named
  // kinds.
  const std::pair<R, const char*> cases[] = {
      {R::Null, ""},
      {R::Get_Ink, "Get_Ink"},
      {R::Skip_Level, "Skip_Level"},
      {R::Get_Money, "Get_Money"},
      {R::Double_Money, "Double_Money"},
      {R::Test, "Test"},
      {R::FreeSkin, ""},
      {static_cast<R>(99), ""},
  };
  CountingAdsManager& m = StartManager();
  for (const auto& [kind, placement] : cases) {
    BaseAdsManager::rewardType = kind;
    EXPECT_EQ(m.GetGAPlacementByRewardType(), placement) << static_cast<int>(kind);
  }
}

TEST_F(BaseAdsManagerTest, BaseManagerNeverPaysOutAReward) {
  CountingAdsManager& m = StartManager();
  bool paid = false;
  m.ShowRewardAds(BaseAdsManager::RewardType::Get_Ink, [&] { paid = true; });
  // Ten frames give a delayed callback the chance to show itself; the requested kind must still be
  // recorded afterwards.
  host.RunFrames(10);
  EXPECT_FALSE(paid);
  EXPECT_FALSE(m.RewardedAdsIsReady());
  EXPECT_EQ(BaseAdsManager::rewardType, BaseAdsManager::RewardType::Get_Ink);
}

TEST_F(BaseAdsManagerTest, ForcedTimerCountsDownAndAsksForAnInterstitialEveryPeriod) {
  BuildOverlay();
  CountingAdsManager& m = StartManager();
  ASSERT_FLOAT_EQ(BaseAdsManager::FORCE_ADS, 15.0f);
  m.showForceInterstitial();
  m.showForceInterstitial();
  EXPECT_EQ(host.engine().routines().routineCount(), 1u) << "a second call starts nothing";

  const double start = engine::Time::time();
  std::string firstNumber;
  double visibleAt = -1;
  // The 20 second limit lies beyond the 15 second period, so a timer that never fires ends in a
  // failed assertion and not in an endless loop.
  while (m.shownAt.empty() && engine::Time::time() - start < 20.0) {
    host.RunFrames(1);
    if (overlay->activeSelf() && visibleAt < 0) {
      visibleAt = engine::Time::time() - start;
      firstNumber = text->text;
    }
  }
  ASSERT_EQ(m.shownAt.size(), 1u);
  // The timer's first step counts the frame it started in, so it leads game time by a frame.
  constexpr double kFrame = 1.0 / 60.0;
  // With a period of 15 seconds the overlay appears at 10 and its first number is the 5 seconds
  // left. The request comes at 14.9, and both times may be off by one frame.
  EXPECT_NEAR(visibleAt, 10.0, kFrame + 1e-6);
  EXPECT_EQ(firstNumber, "5");
  const double askedAt = m.shownAt[0] - start;
  EXPECT_NEAR(askedAt, 14.9, kFrame + 1e-6);
  EXPECT_FALSE(overlay->activeSelf());
  EXPECT_TRUE(m.crunning) << "the next countdown started at once";

  // The next request is due 14.9 seconds after the first, so 15 more seconds contain exactly one.
  host.RunSeconds(15.0);
  ASSERT_EQ(m.shownAt.size(), 2u);
  EXPECT_NEAR(m.shownAt[1] - m.shownAt[0], 14.9, 0.05);
}

TEST_F(BaseAdsManagerTest, ForcedTimerStandsStillAtTimeScaleZero) {
  BuildOverlay();
  CountingAdsManager& m = StartManager();
  m.showForceInterstitial();
  // At 11 seconds the overlay, due at 10, is up and the request, due at 14.9, is still to come.
  host.RunSeconds(11.0);
  ASSERT_TRUE(overlay->activeSelf());
  const float fill = image->fillAmount;
  m.StopTime();
  // Thirty seconds would cover two whole periods if the timer ran on, so no request and an
  // unchanged fill show that it stood still.
  host.RunSeconds(30.0);
  EXPECT_TRUE(m.shownAt.empty());
  EXPECT_FLOAT_EQ(image->fillAmount, fill);
  m.ResetTime();
  // The 11 seconds counted before the stop plus these 4 make 15, just past the request at 14.9.
  host.RunSeconds(4.0);
  EXPECT_EQ(m.shownAt.size(), 1u);
}

TEST_F(BaseAdsManagerTest, APresentDebugPanelHearsTheTimingValuesAndTheForcedTimer) {
  // The fixture does not reset this static. The panel is then created ahead of the manager so that
  // it is present for the start-up reports.
  AdsDebugPanel::instance.Reset();
  RecordingPanel& panel = host.engine().CreateGameObject("Debug").AddComponent<RecordingPanel>();
  CountingAdsManager& m = StartManager();
  // Both reports carry the fixture's intervals, not the 20, 15 and 30 that are in force after
  // start-up without a remote file.
  EXPECT_EQ(panel.defaults, (std::array<float, 3>{30, 40, 25})) << "afk, force, inter";
  EXPECT_EQ(panel.remote, (std::array<float, 3>{30, 40, 25}));
  m.showForceInterstitial();
  host.RunSeconds(1.0);
  ASSERT_FALSE(panel.forceTimes.empty());
  EXPECT_NEAR(panel.forceTimes.back(), 1.0f, 1.0f / 60.0f + 1e-4f);
  // Together with the first second this passes 14.9, so one request and one reset are due. No
  // overlay was built, and the timer must run without it.
  host.RunSeconds(14.0);
  EXPECT_EQ(panel.resets, 1);
  EXPECT_EQ(m.shownAt.size(), 1u);
}

TEST_F(BaseAdsManagerTest, SecondManagerDestroysItselfAndTheFirstKeepsItsState) {
  CountingAdsManager& first = StartManager();
  first.isopend = true;
  engine::GameObject& second = host.engine().CreateGameObject("Ads2");
  second.AddComponent<CountingAdsManager>();
  // The duplicate is gone after one frame, and the flag set on the first manager shows that its
  // state was not touched.
  host.RunFrames(1);
  EXPECT_EQ(BaseAdsManager::INSTANCE.Get(), &first);
  EXPECT_EQ(host.engine().FindObjectsOfType<BaseAdsManager>(true).size(), 1u);
  EXPECT_TRUE(first.isopend);
}

}  // namespace

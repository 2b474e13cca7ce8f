/*
 * Runs a MAXAdsManager in a headless engine and checks what it does with the ads, the boot gate,
 * game time, sound and the analytics file. A test starts the manager, raises SDK events from a
 * second thread, then runs a frame, because events are only queued when raised and take effect on
 * the main thread in the next frame. Results are read from the call counts and times kept by the
 * fake mediation, the log, the manager's fields and the rows written to a temporary data folder.
 * The managers and the callback queue are static, so they are reset around each test, and the
 * mediation must be installed before the manager starts.
 */
#include "ads/max_ads_manager.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>
#include <vector>

#include "ads/boot_gate.h"
#include "ads/threaded_callback_manager.h"
#include "engine/audio/audio_listener.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/platform/app_absence.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/build_settings.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"
#include "sdk/ads/simulated_ad_network.h"
#include "sdk/analytics/game_analytics.h"
#include "tests/ads/fake_mediation.h"

namespace {

namespace fs = std::filesystem;
using R = BaseAdsManager::RewardType;
using testing_ads::FakeMediation;

// Length of one frame in seconds. Timed checks allow two frames on top of the wait they expect, so
// a 2 s wait passes from 2.0 up to about 2.033 s.
constexpr double kFrame = 1.0 / 60.0;

// Stands in for the boot scene's root "GameInit".
class RecordingGate final : public engine::Component, public BootGate {
 public:
  // A count rather than a flag, so that a boot released twice fails the tests too.
  int released = 0;
  void AllowNext() override { ++released; }
};

// Raises an SDK event the way a real SDK may: from a thread of its own.
template <typename F>
void FromAnotherThread(F raise) {
  // The join lets the raise finish before the test goes on: the event is already queued when the
  // next frame runs, and locals captured by reference are still alive.
  std::thread(raise).join();
}

class MaxAdsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Statics outlive a test, so leftovers of an earlier one are dropped before anything new is
    // set up.
    ResetStatics();
    // Sends the analytics files to the temporary folder, where Events() and the impression test
    // read them back.
    engine::DataFolder::SetOverride(dir);
    engine::BuildSettings& settings = engine::BuildSettings::Current();
    settings.Clear();
    // Each format gets an ad unit of its own. A test that needs another value, such as the network
    // name, overwrites it before StartManager.
    settings.Set("ads.sdkKey", "test-key");
    settings.Set("ads.interstitialAdsAppId", "inter-unit");
    settings.Set("ads.rewardedAppId", "rewarded-unit");
    settings.Set("ads.openScreenAppId", "open-unit");
    settings.Set("ads.bannerAppid", "banner-unit");
    settings.Set("ads.networkName", "max");
    // The test shares ownership with the mediation, so it can raise events on the same object that
    // the manager calls.
    fake = std::make_shared<FakeMediation>();
    sdk::Mediation::Install(fake);
  }
  void TearDown() override {
    sdk::Mediation::Install(nullptr);
    ResetStatics();
    engine::BuildSettings::Current().Clear();
  }
  // Runs both before and after each test. Clearing the pending callbacks matters most: one that
  // was queued but never run may refer to a manager or to locals of a test that is over.
  static void ResetStatics() {
    BaseAdsManager::INSTANCE.Reset();
    BaseAdsManager::rewardType = R::Null;
    ThreadedCallbackManager::instance.Reset();
    ThreadedCallbackManager::ClearPending();
    engine::AudioListener::Reset();
    sdk::GameAnalytics::Reset();
  }

  // Adds the manager and runs one frame, by which time it has asked the SDK to initialise. No ad
  // is loaded yet; that waits for InitializeSdk().
  MAXAdsManager& StartManager() {
    auto& m = host.engine().CreateGameObject("MAXAdsManager").AddComponent<MAXAdsManager>();
    host.RunFrames(1);
    return m;
  }
  /// The SDK reports it is up; the frame after, the manager has set itself up.
  void InitializeSdk() {
    // Set before the event goes out, so that the fake already answers as initialised when the
    // event is handled.
    fake->initialized = true;
    FromAnotherThread([this] { fake->OnSdkInitializedEvent.Raise(); });
    host.RunFrames(1);
  }
  // The small tolerance absorbs rounding from adding up frame times. The run is capped at 12000
  // frames, 200 s at 60 frames a second, so game time that stands still cannot hang a test.
  void RunUntilTime(double t) {
    host.RunUntil([&] { return engine::Time::time() >= t - 1e-9; }, 200 * 60);
  }
  /// Raises a load failure, lets the game handle it, and returns the seconds from then to
  /// the next load of that format (-1 when none came within 80 s).
  double SecondsToReload(sdk::AdFormatEvents& events, const char* unit, const char* load) {
    FromAnotherThread([&] {
      events.OnAdLoadFailedEvent.Raise(unit, {"No fill", sdk::AdErrorCode::NoFill});
    });
    // This frame handles the failure and starts the back-off. The time and the load count are
    // taken after it, so the wait is measured from the handling, and a load made within this very
    // frame would not pass for the delayed one.
    host.RunFrames(1);
    const double handledAt = engine::Time::time();
    const int before = fake->Count(load);
    if (!host.RunUntil([&] { return fake->Count(load) > before; }, 80 * 60)) {
      return -1.0;
    }
    // The newest recorded load is the one that ended the wait, so its time minus the handling time
    // is the back-off.
    return fake->Times(load).back() - handledAt;
  }
  /// The ad rows of the analytics table, as "action type network placement" joined by tabs.
  std::vector<std::string> AdRows() const {
    std::vector<std::string> rows;
    // The whole file is read again on each call and the rows accumulate, so a caller that wants
    // only new rows notes the size first.
    std::istringstream lines(Events());
    const std::string marker = "\tad\t";
    for (std::string line; std::getline(lines, line);) {
      const std::size_t at = line.find(marker);
      if (at != std::string::npos) {
        // Keeps what follows the marker and drops the columns before it: a line ending in "ad,
        // show, banner, max, Banner" gives "show, banner, max, Banner", with tabs between. Lines
        // without the marker belong to other kinds of event and are skipped.
        rows.push_back(line.substr(at + marker.size()));
      }
    }
    return rows;
  }
  std::string Events() const {
    // If nothing has been written yet the file does not open and the result is an empty string,
    // which AdRows() turns into no rows.
    std::ifstream in(dir / sdk::GameAnalytics::kEventsFile);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }

  // Declared before the path taken from it, as members are initialised in this order.
  engine::testing::TempDataFolder dirOwner{"max"};
  std::filesystem::path dir = dirOwner.path();
  std::shared_ptr<FakeMediation> fake;
  // Declared last and so destroyed first, while the fake and the data folder still exist.
  engine::testing::HeadlessEngine host;
};

// One SDK event must load each full-screen format once. The banner is created and then hidden, not
// shown: showing it is left to the timer that starts with a scene load.
TEST_F(MaxAdsManagerTest, InitialisesTheSdkWithTheBuildKeyAndSetsUpEveryFormatOnce) {
  engine::testing::LogCapture log;
  StartManager();
  EXPECT_EQ(fake->key, "test-key");
  EXPECT_EQ(fake->Count("initialize"), 1);
  EXPECT_EQ(fake->Count("load interstitial"), 0) << "nothing loads before the SDK is up";
  InitializeSdk();
  EXPECT_TRUE(log.Contains("max SDK Init Success!"));
  EXPECT_EQ(fake->Times("load appopen").size(), 1u);
  EXPECT_EQ(fake->Times("load interstitial").size(), 1u);
  EXPECT_EQ(fake->Times("load rewarded").size(), 1u);
  EXPECT_EQ(fake->Count("create banner"), 1);
  EXPECT_EQ(fake->Count("hide banner"), 1);
  EXPECT_EQ(fake->Count("show banner"), 0);
  EXPECT_TRUE(log.Contains("InitializeBannerAds Success!"));
}

// The wait is two to the power of the failure count: failures one to three give 2, 4 and 8 s. No
// load succeeds in between and the count is shared by both formats, so the first rewarded failure
// is the fourth overall and waits 16 s.
TEST_F(MaxAdsManagerTest, FailedLoadsBackOffTwoFourEightAndTheSharedCountMakesRewardedWait16) {
  MAXAdsManager& m = StartManager();
  InitializeSdk();
  // Each reload only asks for an ad; the fake reports no success by itself, so the count keeps
  // growing from pass to pass.
  for (const double expected : {2.0, 4.0, 8.0}) {
    const double wait = SecondsToReload(fake->Interstitial, "inter-unit", "load interstitial");
    EXPECT_GE(wait, expected - 1e-6);
    EXPECT_LT(wait, expected + 2 * kFrame);
  }
  EXPECT_EQ(m.retryAttempt, 3);
  const double rewardedWait = SecondsToReload(fake->Rewarded, "rewarded-unit", "load rewarded");
  EXPECT_GE(rewardedWait, 16.0 - 1e-6);
  EXPECT_LT(rewardedWait, 16.0 + 2 * kFrame);
  // A failed load is reported under the same "failed_show" action as a failed display.
  EXPECT_NE(Events().find("failed_show\tinterstitial\tmax\tInterstitial"), std::string::npos);
}

TEST_F(MaxAdsManagerTest, BackOffStaysAt64SecondsAndASuccessfulLoadResetsIt) {
  MAXAdsManager& m = StartManager();
  InitializeSdk();
  // The next failure makes this 7, and plain doubling would then wait 128 s. That is beyond the 80
  // s SecondsToReload watches, so a missing cap would come back as -1.
  m.retryAttempt = 6;
  const double capped = SecondsToReload(fake->Interstitial, "inter-unit", "load interstitial");
  EXPECT_GE(capped, 64.0 - 1e-6);
  EXPECT_LT(capped, 64.0 + 2 * kFrame);
  for (sdk::AdFormatEvents* format : {&fake->Rewarded, &fake->Interstitial}) {
    // Set again for each format; otherwise the second pass would find the 0 left by the first and
    // prove nothing.
    m.retryAttempt = 5;
    FromAnotherThread([&] { format->OnAdLoadedEvent.Raise("unit", {}); });
    host.RunFrames(1);
    EXPECT_EQ(m.retryAttempt, 0) << "either format's success resets the shared counter";
  }
}

TEST_F(MaxAdsManagerTest, BreakInterstitialWaitsOutInterAdsFromInitialisation) {
  MAXAdsManager& m = StartManager();
  // The times below are chosen around this value: 20 s lies inside the interval and 31 s beyond
  // it.
  ASSERT_FLOAT_EQ(BaseAdsManager::INTER_ADS, 30.0f);
  m.ShowNormalInterstitial();
  EXPECT_EQ(fake->Count("show interstitial"), 0) << "no interstitial before the SDK is up";
  InitializeSdk();
  const double t0 = engine::Time::time();
  RunUntilTime(t0 + 20.0);
  m.ShowNormalInterstitial();
  EXPECT_EQ(fake->Count("show interstitial"), 0) << "20 s after initialisation";
  RunUntilTime(t0 + 31.0);
  m.ShowNormalInterstitial();
  EXPECT_EQ(fake->Count("show interstitial"), 1) << "31 s after initialisation";
  // 36 s after initialisation but only 5 s after the last interstitial: showing one restarts the
  // interval.
  RunUntilTime(t0 + 36.0);
  m.ShowNormalInterstitial();
  EXPECT_EQ(fake->Count("show interstitial"), 1) << "5 s after the last one";
}

// The reward callback is kept until the reward event has been queued and handled, then runs once
// and the pending kind goes back to Null. That Null is what makes a repeated event pay nothing.
TEST_F(MaxAdsManagerTest, RewardRunsOnceOnTheNextFrameAndHoldsOffTheNextBreak) {
  MAXAdsManager& m = StartManager();
  InitializeSdk();
  RunUntilTime(engine::Time::time() + 31.0);  // a break now would show an interstitial
  // From here on the fake reports a rewarded video as loaded, without which the request would show
  // nothing.
  fake->ready.insert("rewarded");
  int paid = 0;
  std::thread::id paidOn;
  m.ShowRewardAds(R::Get_Ink, [&] {
    ++paid;
    paidOn = std::this_thread::get_id();
  });
  ASSERT_EQ(fake->Count("show rewarded"), 1);
  FromAnotherThread([&] { fake->Rewarded.OnAdReceivedRewardEvent.Raise("rewarded-unit", {}); });
  // The event has been raised and its thread joined, yet no frame has run, so the payment can only
  // be waiting in the queue.
  EXPECT_EQ(paid, 0) << "nothing is paid on the network's thread";
  host.RunFrames(1);
  EXPECT_EQ(BaseAdsManager::rewardType, R::Null) << "the reward event was handled";
  EXPECT_EQ(paid, 1) << "paid on the next frame";
  EXPECT_EQ(paidOn, std::this_thread::get_id()) << "paid on the main thread";
  FromAnotherThread([&] { fake->Rewarded.OnAdReceivedRewardEvent.Raise("rewarded-unit", {}); });
  host.RunFrames(5);
  EXPECT_EQ(paid, 1) << "a reward event with nothing pending pays nothing";

  // Over 40 s have passed since initialisation, so only a timer restarted by the reward can hold
  // this break back: 10 s is short of the 30 s interval.
  RunUntilTime(engine::Time::time() + 10.0);
  m.ShowNormalInterstitial();
  EXPECT_EQ(fake->Count("show interstitial"), 0) << "no break interstitial right after a reward";
}

// Hidden without a reward event before it means the video was left early. The callback must not
// run, and the close must still fetch the next video.
TEST_F(MaxAdsManagerTest, ClosingARewardedVideoEarlyPaysNothing) {
  MAXAdsManager& m = StartManager();
  InitializeSdk();
  fake->ready.insert("rewarded");
  bool paid = false;
  m.ShowRewardAds(R::Skip_Level, [&] { paid = true; });
  FromAnotherThread([&] {
    fake->Rewarded.OnAdDisplayedEvent.Raise("rewarded-unit", {});
    fake->Rewarded.OnAdHiddenEvent.Raise("rewarded-unit", {});
  });
  host.RunFrames(5);
  EXPECT_FALSE(paid);
  EXPECT_EQ(BaseAdsManager::rewardType, R::Skip_Level) << "kept until the next request";
  // One load from the initialisation and one from the close.
  EXPECT_EQ(fake->Count("load rewarded"), 2) << "the next video loads after the close";
}

// The loaded event that follows initialisation counts as the cold start: the ad is kept for later
// instead of shown, and the boot gate is released because no close event will come to do it.
TEST_F(MaxAdsManagerTest, AppOpenAdIsSkippedAtColdStartReleasingTheBootAndShownOnReturn) {
  auto& gate = host.engine().CreateGameObject("GameInit").AddComponent<RecordingGate>();
  MAXAdsManager& m = StartManager();
  fake->ready.insert("appopen");
  InitializeSdk();
  FromAnotherThread([&] { fake->AppOpen.OnAdLoadedEvent.Raise("open-unit", {}); });
  host.RunFrames(1);
  EXPECT_EQ(fake->Count("show appopen"), 0) << "never at cold start";
  EXPECT_TRUE(m.appopened);
  EXPECT_FALSE(m.canOpenAd);
  EXPECT_EQ(gate.released, 1) << "nothing will close, so the boot goes on at once";

  // Leaving and returning arrive through the same call with a different flag, so both directions
  // are checked.
  host.engine().NotifyApplicationPause(true);
  EXPECT_EQ(fake->Count("show appopen"), 0) << "not on the way out";
  host.engine().NotifyApplicationPause(false);
  EXPECT_EQ(fake->Count("show appopen"), 1) << "on the way back";
  EXPECT_FALSE(m.canOpenAd);
  // App-open ads are reported with the format "interstitial"; only the placement "OpenApp" tells
  // them apart.
  EXPECT_NE(Events().find("show\tinterstitial\tmax\tOpenApp"), std::string::npos);
}

TEST_F(MaxAdsManagerTest, AppOpenLoadFailureReleasesTheBootAndIsNotRetried) {
  auto& gate = host.engine().CreateGameObject("GameInit").AddComponent<RecordingGate>();
  StartManager();
  InitializeSdk();
  FromAnotherThread([&] {
    fake->AppOpen.OnAdLoadFailedEvent.Raise("open-unit", {"No fill", sdk::AdErrorCode::NoFill});
  });
  // 600 frames are 10 s, well past the 2 s of a first back-off, so a retry would show up in the
  // load count. The same frames would also reveal a second release of the gate.
  host.RunFrames(600);
  EXPECT_EQ(gate.released, 1);
  EXPECT_EQ(fake->Count("load appopen"), 1);
  EXPECT_NE(Events().find("failed_show\tinterstitial\tmax\tOpenApp"), std::string::npos);
}

// Two scenes are loaded in turn to prove that the five seconds start again with each load and not
// just with the first.
TEST_F(MaxAdsManagerTest, BannerIsShownFiveSecondsAfterEverySceneLoad) {
  engine::Scenes(host.engine())
      .SetBuildList({{"A", "", [](engine::Engine&) {}}, {"B", "", [](engine::Engine&) {}}});
  StartManager();
  InitializeSdk();
  for (int scene = 0; scene < 2; ++scene) {
    engine::Scenes(host.engine()).LoadScene(scene);
    // The load is carried out in this frame, so the wait is measured from its end.
    host.RunFrames(1);
    const double loadedAt = engine::Time::time();
    // The first scene has already shown the banner once by the second pass, so the loop waits for
    // one show more rather than for any show.
    const int before = fake->Count("show banner");
    ASSERT_TRUE(host.RunUntil([&] { return fake->Count("show banner") > before; }, 10 * 60));
    const double wait = fake->Times("show banner").back() - loadedAt;
    EXPECT_GE(wait, 5.0 - 1e-6) << "scene " << scene;
    EXPECT_LT(wait, 5.0 + 2 * kFrame) << "scene " << scene;
  }
}

TEST_F(MaxAdsManagerTest, RewardLogTellsWhetherAVideoWasShown) {
  MAXAdsManager& m = StartManager();
  InitializeSdk();
  // Starts capturing after the setup, so that only what the reward requests log is searched.
  engine::testing::LogCapture log;
  m.ShowRewardAds(R::Get_Money, [] {});
  EXPECT_TRUE(log.Contains("Reward is Loaded? :False Get_Money"));
  EXPECT_FALSE(log.Contains("Show reward ads success!"));
  EXPECT_TRUE(log.Contains("nothing was shown"));
  EXPECT_EQ(fake->Count("show rewarded"), 0);

  // Drops the lines of the refused request, which would otherwise mix with those of the accepted
  // one.
  log.Clear();
  fake->ready.insert("rewarded");
  m.ShowRewardAds(R::Get_Money, [] {});
  EXPECT_TRUE(log.Contains("Reward is Loaded? :True Get_Money"));
  EXPECT_TRUE(log.Contains("Show reward ads success!Get_Money"));
  EXPECT_EQ(fake->Count("show rewarded"), 1);
}

// A failed display differs from a failed load: the next ad is asked for in the same frame that
// handles the event, with no back-off.
TEST_F(MaxAdsManagerTest, DisplayFailureLoadsAgainAtOnce) {
  StartManager();
  InitializeSdk();
  struct Case {
    sdk::AdFormatEvents& events;
    const char* unit;
    const char* load;
  };
  // The app-open ad is not among the cases; the check after the loop makes sure these failures
  // leave its load count alone.
  const Case cases[] = {{fake->Interstitial, "inter-unit", "load interstitial"},
                        {fake->Rewarded, "rewarded-unit", "load rewarded"}};
  for (const Case& c : cases) {
    const int before = fake->Count(c.load);
    FromAnotherThread([&] {
      c.events.OnAdDisplayFailedEvent.Raise(c.unit, {"broken", sdk::AdErrorCode::AdDisplayFailed},
                                            {});
    });
    host.RunFrames(1);
    EXPECT_EQ(fake->Count(c.load), before + 1) << c.unit;
    // 10 s is enough for the shortest back-off of 2 s to run out, so a second, delayed reload
    // would be counted here.
    host.RunFrames(600);
    EXPECT_EQ(fake->Count(c.load), before + 1) << c.unit << ": one reload, no back-off one";
  }
  EXPECT_EQ(fake->Count("load appopen"), 1) << "a display failure reloads only its own format";
}

TEST_F(MaxAdsManagerTest, DisplayFailureOfTheInterstitialLogsItsErrorCode) {
  StartManager();
  InitializeSdk();
  engine::testing::LogCapture log;
  FromAnotherThread([&] {
    fake->Interstitial.OnAdDisplayFailedEvent.Raise(
        "inter-unit", {"broken", sdk::AdErrorCode::AdDisplayFailed}, {});
  });
  host.RunFrames(1);
  // The Chinese text says that showing the interstitial failed. The name of the error code follows
  // it directly, with no separator.
  EXPECT_TRUE(log.Contains("播放插页广告失败AdDisplayFailed"));
}

// Each SDK event the adapter reports, and the one ad row it must add to the analytics table:
// its action, format, the network of the build settings and its placement.
struct AdEventCase {
  const char* name;
  BaseAdsManager::RewardType pending;  // the reward kind asked for first (Null: none)
  // A std::function and not a plain function pointer, because the failure cases capture the error
  // they pass on.
  std::function<void(FakeMediation&)> raise;
  // Left empty for an event that must add no row at all.
  std::vector<std::string> rows;  // expected new ad rows
};

TEST_F(MaxAdsManagerTest, EveryAdEventReachesAnalyticsOnceWithItsPlacement) {
  // Differs from the "max" of SetUp, so a network name fixed in the code would not match the rows.
  engine::BuildSettings::Current().Set("ads.networkName", "netx");
  MAXAdsManager& m = StartManager();
  InitializeSdk();
  // Lets the requests in the loop show a video, which makes the requested kind the pending one.
  fake->ready.insert("rewarded");
  const sdk::ErrorInfo noFill{"No fill", sdk::AdErrorCode::NoFill};
  const sdk::ErrorInfo broken{"broken", sdk::AdErrorCode::AdDisplayFailed};
  // Rewarded rows carry the pending reward kind as their placement, the other formats a fixed
  // name. Two events expect no row: a hidden interstitial and a failed rewarded load, the latter
  // even with a reward pending.
  const AdEventCase cases[] = {
      {"interstitial displayed",
       R::Null,
       [](FakeMediation& f) { f.Interstitial.OnAdDisplayedEvent.Raise("inter-unit", {}); },
       {"show\tinterstitial\tnetx\tInterstitial"}},
      {"interstitial clicked",
       R::Null,
       [](FakeMediation& f) { f.Interstitial.OnAdClickedEvent.Raise("inter-unit", {}); },
       {"clicked\tinterstitial\tnetx\tInterstitial"}},
      {"interstitial load failed",
       R::Null,
       [&](FakeMediation& f) { f.Interstitial.OnAdLoadFailedEvent.Raise("inter-unit", noFill); },
       {"failed_show\tinterstitial\tnetx\tInterstitial"}},
      {"interstitial display failed",
       R::Null,
       [&](FakeMediation& f) {
         f.Interstitial.OnAdDisplayFailedEvent.Raise("inter-unit", broken, {});
       },
       {"failed_show\tinterstitial\tnetx\tInterstitial"}},
      {"interstitial hidden",
       R::Null,
       [](FakeMediation& f) { f.Interstitial.OnAdHiddenEvent.Raise("inter-unit", {}); },
       {}},
      {"rewarded displayed",
       R::Get_Ink,
       [](FakeMediation& f) { f.Rewarded.OnAdDisplayedEvent.Raise("rewarded-unit", {}); },
       {"show\trewarded_video\tnetx\tGet_Ink"}},
      {"rewarded clicked",
       R::Double_Money,
       [](FakeMediation& f) { f.Rewarded.OnAdClickedEvent.Raise("rewarded-unit", {}); },
       {"clicked\trewarded_video\tnetx\tDouble_Money"}},
      {"rewarded display failed",
       R::Skip_Level,
       [&](FakeMediation& f) {
         f.Rewarded.OnAdDisplayFailedEvent.Raise("rewarded-unit", broken, {});
       },
       {"failed_show\trewarded_video\tnetx\tSkip_Level"}},
      {"rewarded load failed",
       R::Get_Money,
       [&](FakeMediation& f) { f.Rewarded.OnAdLoadFailedEvent.Raise("rewarded-unit", noFill); },
       {}},
      {"banner loaded",
       R::Null,
       [](FakeMediation& f) { f.Banner.OnAdLoadedEvent.Raise("banner-unit", {}); },
       {"show\tbanner\tnetx\tBanner"}},
      {"banner clicked",
       R::Null,
       [](FakeMediation& f) { f.Banner.OnAdClickedEvent.Raise("banner-unit", {}); },
       {"clicked\tbanner\tnetx\tBanner"}},
      {"banner load failed",
       R::Null,
       [&](FakeMediation& f) { f.Banner.OnAdLoadFailedEvent.Raise("banner-unit", noFill); },
       {"failed_show\tbanner\tnetx\tBanner"}},
      {"app-open load failed",
       R::Null,
       [&](FakeMediation& f) { f.AppOpen.OnAdLoadFailedEvent.Raise("open-unit", noFill); },
       {"failed_show\tinterstitial\tnetx\tOpenApp"}},
  };
  for (const AdEventCase& c : cases) {
    if (c.pending != R::Null) {
      // Sets the pending kind that becomes the placement. No reward event is raised in these
      // cases, so the kind stays until a later request replaces it.
      m.ShowRewardAds(c.pending, [] {});
    }
    // Counted after the request, so that a row written by the request itself is not taken for one
    // of the event.
    const std::size_t before = AdRows().size();
    FromAnotherThread([&] { c.raise(*fake); });
    host.RunFrames(1);
    const std::vector<std::string> rows = AdRows();
    // Compares the whole tail of new rows, so a duplicate or an unrelated extra row fails as much
    // as a missing one.
    EXPECT_EQ(std::vector<std::string>(rows.begin() + static_cast<long>(before), rows.end()),
              c.rows)
        << c.name;
  }
}

// Comparing the full list at the end shows that the return adds exactly one row and that loading
// and leaving add none.
TEST_F(MaxAdsManagerTest, AppOpenAdShownOnReturnIsReportedOnceAsOpenApp) {
  StartManager();
  fake->ready.insert("appopen");
  InitializeSdk();
  FromAnotherThread([&] { fake->AppOpen.OnAdLoadedEvent.Raise("open-unit", {}); });
  host.RunFrames(1);
  EXPECT_TRUE(AdRows().empty()) << "not shown at cold start, so not reported";
  host.engine().NotifyApplicationPause(true);
  host.engine().NotifyApplicationPause(false);
  EXPECT_EQ(AdRows(), std::vector<std::string>{"show\tinterstitial\tmax\tOpenApp"});
}

TEST_F(MaxAdsManagerTest, BannerLoadFailureLogsItsAdUnit) {
  StartManager();
  InitializeSdk();
  engine::testing::LogCapture log;
  FromAnotherThread([&] {
    fake->Banner.OnAdLoadFailedEvent.Raise("banner-unit", {"No fill", sdk::AdErrorCode::NoFill});
  });
  host.RunFrames(1);
  EXPECT_TRUE(log.Contains("Load Banner Failed! banner-unit"));
}

// Four events are raised before a frame runs. That one frame must handle them all, in the order
// raised, since the rows are compared in sequence.
TEST_F(MaxAdsManagerTest, ImpressionRevenueOfEveryFormatIsRecordedFromTheFirstFrame) {
  StartManager();
  InitializeSdk();
  const std::pair<sdk::AdFormatEvents*, const char*> formats[] = {
      {&fake->Interstitial, "INTER"},
      {&fake->Rewarded, "REWARDED"},
      {&fake->AppOpen, "APPOPEN"},
      {&fake->Banner, "BANNER"},
  };
  for (const auto& entry : formats) {
    sdk::AdFormatEvents* events = entry.first;
    const char* format = entry.second;
    FromAnotherThread([&] {
      // The row order differs from the order here: the demand source comes first, then format, ad
      // unit, placement and the revenue with six decimals, so 0.25 is written as 0.250000.
      events->OnAdRevenuePaidEvent.Raise("unit", {"unit", format, "demand", "p", 0.25});
    });
  }
  host.RunFrames(1);
  std::ifstream in(dir / sdk::GameAnalytics::kImpressionsFile);
  std::vector<std::string> rows;
  std::string line;
  std::getline(in, line);  // header
  while (std::getline(in, line)) {
    // Cuts off the first column before the comparison. Without a tab, npos + 1 wraps to 0 and the
    // whole line is kept, which then fails the comparison.
    rows.push_back(line.substr(line.find('\t') + 1));
  }
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "demand\tINTER\tunit\tp\t0.250000", "demand\tREWARDED\tunit\tp\t0.250000",
                      "demand\tAPPOPEN\tunit\tp\t0.250000", "demand\tBANNER\tunit\tp\t0.250000"}));
}

// Raises one full-screen format's "displayed" and "hidden" events.
struct FullScreenCase {
  const char* name;
  // A reference to the fake's own event set, so its address can tell which format a case is about.
  sdk::AdFormatEvents& events;
  const char* unit;
  const char* load;
};

// A displayed event stops game time and sound, a hidden one starts them again and loads the next
// ad. The order matters, because whichever is applied last decides the state the game is left in.
TEST_F(MaxAdsManagerTest, FullScreenAdsHoldTheGameUntilClosedAndEventsApplyInTheirOrder) {
  MAXAdsManager& m = StartManager();
  InitializeSdk();
  int interstitialsClosed = 0;
  m.onCloseInterstitial.Add([&] { ++interstitialsClosed; });
  const FullScreenCase cases[] = {
      {"interstitial", fake->Interstitial, "inter-unit", "load interstitial"},
      {"rewarded", fake->Rewarded, "rewarded-unit", "load rewarded"},
      {"app-open", fake->AppOpen, "open-unit", "load appopen"},
  };
  for (const FullScreenCase& c : cases) {
    const bool appOpen = &c.events == &fake->AppOpen;
    const int loads = fake->Count(c.load);
    FromAnotherThread([&] { c.events.OnAdDisplayedEvent.Raise(c.unit, {}); });
    host.RunFrames(1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 0.0f) << c.name << " displayed";
    EXPECT_TRUE(engine::AudioListener::pause()) << c.name << " displayed";
    if (appOpen) {
      EXPECT_TRUE(m.isopend);
    }
    const double heldAt = engine::Time::time();
    // Frames still run at time scale 0 but add no game time, so the clock must read exactly the
    // same after 30 of them.
    host.RunFrames(30);
    EXPECT_DOUBLE_EQ(engine::Time::time(), heldAt) << c.name << ": game time stands still";

    FromAnotherThread([&] { c.events.OnAdHiddenEvent.Raise(c.unit, {}); });
    // Queued events are handled by frames and not by game time, so the hidden event gets through
    // while the game is held.
    host.RunFrames(1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << c.name << " hidden";
    EXPECT_FALSE(engine::AudioListener::pause()) << c.name << " hidden";
    EXPECT_FALSE(m.isopend) << c.name << " hidden";
    EXPECT_EQ(fake->Count(c.load), loads + 1) << c.name << ": the next one loads after a close";
    // The close callback belongs to interstitials; closing a rewarded or app-open ad must not call
    // it.
    EXPECT_EQ(interstitialsClosed, &c.events == &fake->Interstitial ? 1 : 0) << c.name;

    // A short ad: both events before the game's next frame. Applied in the order they
    // came, the game plays on; the other way round it would stay at time scale 0.
    FromAnotherThread([&] {
      c.events.OnAdDisplayedEvent.Raise(c.unit, {});
      c.events.OnAdHiddenEvent.Raise(c.unit, {});
      c.events.OnAdDisplayedEvent.Raise(c.unit, {});
      c.events.OnAdHiddenEvent.Raise(c.unit, {});
    });
    host.RunFrames(1);
    EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f) << c.name << " shown and closed at once";
    EXPECT_FALSE(engine::AudioListener::pause()) << c.name << " shown and closed at once";
    EXPECT_FALSE(m.isopend) << c.name << " shown and closed at once";
    // The two quick closes above have raised the count again for the interstitial, and the next
    // case expects to start from 0.
    interstitialsClosed = 0;
  }
}

// What releases the boot scene (the app-open ad failing to load, or closing) also restarts
// both interstitial timers, so no break interstitial follows the boot's own ad at once.
struct LoadPageCase {
  const char* name;
  bool bootScene;  // the boot scene's "GameInit" is there
  // A plain function pointer is enough, as the two functions used here capture nothing.
  void (*raise)(FakeMediation&);
  bool timersRestart;
};

class LoadPageTest : public MaxAdsManagerTest,
                     public ::testing::WithParamInterface<LoadPageCase> {};

TEST_P(LoadPageTest, ReleasingTheBootRestartsTheInterstitialTimers) {
  const LoadPageCase& c = GetParam();
  // Stays null in the case without a boot scene, where there is no release to count.
  RecordingGate* gate = nullptr;
  if (c.bootScene) {
    gate = &host.engine().CreateGameObject("GameInit").AddComponent<RecordingGate>();
  }
  MAXAdsManager& m = StartManager();
  InitializeSdk();
  // Past the 30 s interval, so a break would show an interstitial unless the release restarts the
  // timers.
  RunUntilTime(engine::Time::time() + 31.0);
  // Any value other than 0 would do: it makes a restart visible, as this timer might otherwise
  // already read 0.
  m._touchInterstitialTimer = 12.0f;
  ASSERT_GT(m._loopInterstitialTimer, 30.0f);

  FromAnotherThread([&] { c.raise(*fake); });
  host.RunFrames(1);
  if (gate != nullptr) {
    EXPECT_EQ(gate->released, 1);
  }
  // This timer goes on running after the restart and may already hold a frame's time, so it is
  // compared with two frames instead of with 0. Comparing with the flag also checks the opposite
  // case, where the timer must have kept its 31 s.
  EXPECT_EQ(m._loopInterstitialTimer < 2 * kFrame, c.timersRestart);
  EXPECT_EQ(m._touchInterstitialTimer == 0.0f, c.timersRestart);
  // The effect a player would notice: with restarted timers the break shows nothing, with
  // untouched ones it shows an interstitial.
  m.ShowNormalInterstitial();
  EXPECT_EQ(fake->Count("show interstitial"), c.timersRestart ? 0 : 1)
      << "a break right after the release";
}

void FailAppOpenLoad(FakeMediation& f) {
  f.AppOpen.OnAdLoadFailedEvent.Raise("open-unit", {"No fill", sdk::AdErrorCode::NoFill});
}
void CloseAppOpen(FakeMediation& f) {
  f.AppOpen.OnAdHiddenEvent.Raise("open-unit", {});
}

// Without a "GameInit" there is no boot to release, so closing the app-open ad leaves both timers
// alone. The case names become part of the test names and so may hold only letters and digits.
INSTANTIATE_TEST_SUITE_P(
    Releases, LoadPageTest,
    ::testing::Values(LoadPageCase{"AppOpenLoadFailed", true, &FailAppOpenLoad, true},
                      LoadPageCase{"AppOpenClosed", true, &CloseAppOpen, true},
                      LoadPageCase{"AppOpenClosedWithoutBootScene", false, &CloseAppOpen, false}),
    [](const ::testing::TestParamInfo<LoadPageCase>& info) { return info.param.name; });

// A loopback HTTP server that answers 200 for "/ok" and 404 for anything else.
class LoopbackServer {
 public:
  // The port is left at 0, so the system picks a free one, which is then read back from the
  // socket. Listening starts before the thread does, so a client can connect as soon as the
  // constructor returns.
  LoopbackServer() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof(address);
    ::bind(listener_, reinterpret_cast<sockaddr*>(&address), size);
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    ::listen(listener_, 8);
    thread_ = std::thread([this] { Serve(); });
  }
  // The thread ends when its accept fails, so the listener is shut down and closed first; joining
  // before that would wait forever.
  ~LoopbackServer() {
    ::shutdown(listener_, SHUT_RDWR);
    ::close(listener_);
    thread_.join();
  }
  int port() const { return port_; }

 private:
  void Serve() {
    for (;;) {
      const int client = ::accept(listener_, nullptr, nullptr);
      // A failed accept is taken as the sign that the server is being destroyed.
      if (client < 0) {
        return;
      }
      // One byte is held back from recv, so the zero-filled buffer stays a terminated string
      // however much arrives.
      char request[1024] = {};
      const ssize_t got = ::recv(client, request, sizeof(request) - 1, 0);
      // The spaces on both sides match the whole path in a request line such as "GET /ok
      // HTTP/1.1", so a longer path that merely starts with /ok gets the 404.
      const bool ok = got > 0 && std::string(request).find(" /ok ") != std::string::npos;
      const std::string reply = ok ? "HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n"
                                   : "HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n";
      ::send(client, reply.data(), reply.size(), 0);
      ::close(client);
    }
  }

  int listener_ = -1;
  int port_ = 0;
  std::thread thread_;
};

TEST_F(MaxAdsManagerTest, InternetCheckIsTrueOnlyForA200Answer) {
  LoopbackServer server;
  int closedPort = 0;
  {
    LoopbackServer gone;  // its port is free again once it is gone
    closedPort = gone.port();
  }
  const std::string base = "http://127.0.0.1:" + std::to_string(server.port());
  const std::pair<std::string, bool> cases[] = {
      {base + "/ok", true},
      {base + "/missing", false},
      {"http://127.0.0.1:" + std::to_string(closedPort) + "/ok", false},
      {"", false},
      {"ftp://127.0.0.1/ok", false},
  };
  MAXAdsManager& m = StartManager();
  for (const auto& [address, expected] : cases) {
    // Changed while the manager is already running, so each check has to read the address anew.
    engine::BuildSettings::Current().Set("net.internetCheckUrl", address);
    int answers = 0;
    // Starts as the opposite of what is expected, so a callback that never runs cannot pass by
    // chance.
    bool answer = !expected;
    m.StartCoroutine(m.CheckInternetConnection([&](bool ok) {
      ++answers;
      answer = ok;
    }));
    // The request takes real time while headless frames may pass at once, so each round also
    // sleeps 5 ms. That gives an answer at least 3 s to come in, and the loop stops at the first
    // one.
    for (int i = 0; i < 600 && answers == 0; ++i) {
      host.RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(answers, 1) << address;
    EXPECT_EQ(answer, expected) << address;
  }
}

struct AbsenceCase {
  const char* name;
  bool hidden;     // minimised or hidden while away
  double seconds;  // away
  // Shows expected for each return, not in total.
  int appOpenShows;
};

// A return as the window reports it (its own test checks how it fills the record): only a
// real absence brings the app-open ad.
class AppOpenAbsenceTest : public MaxAdsManagerTest,
                           public ::testing::WithParamInterface<AbsenceCase> {
 protected:
  // Keeps the order of a real return: the pause, then the record of the absence, then the resume.
  // The record must be filled before the resume, because that is when the manager decides whether
  // to show the ad.
  void GoAwayAndComeBack(const AbsenceCase& c) {
    host.engine().NotifyApplicationPause(true);
    auto* absence = host.engine().GetSystem<engine::AppAbsence>();
    // The record is an engine system that may not be there yet. It is added once and filled again
    // on later returns.
    if (absence == nullptr) {
      absence = &host.engine().AddSystem<engine::AppAbsence>();
    }
    absence->hidden = c.hidden;
    absence->seconds = c.seconds;
    host.engine().NotifyApplicationPause(false);
  }
};

TEST_P(AppOpenAbsenceTest, OnlyARealAbsenceShowsTheAppOpenAdOnReturn) {
  const AbsenceCase& c = GetParam();
  StartManager();
  fake->ready.insert("appopen");
  InitializeSdk();
  FromAnotherThread([&] { fake->AppOpen.OnAdLoadedEvent.Raise("open-unit", {}); });
  host.RunFrames(1);
  ASSERT_EQ(fake->Count("show appopen"), 0) << "never at cold start";

  // The second return proves that the first used nothing up: a real absence shows the ad again,
  // giving 2 in total, and a short one still shows none.
  for (int round = 1; round <= 2; ++round) {
    GoAwayAndComeBack(c);
    host.RunFrames(1);
    EXPECT_EQ(fake->Count("show appopen"), round * c.appOpenShows) << "return " << round;
  }
}

// Losing focus counts only once it lasts longer than the limit, tested one second to either side
// of it. Being hidden counts even for 1 s, the same time that is too short for a mere loss of
// focus.
INSTANTIATE_TEST_SUITE_P(
    Returns, AppOpenAbsenceTest,
    ::testing::Values(AbsenceCase{"ShortFocusLoss", false, 1.0, 0},
                      AbsenceCase{"FocusLossJustShortOfTheLimit", false,
                                  MAXAdsManager::kUnfocusedSecondsAway - 1.0, 0},
                      AbsenceCase{"LongFocusLoss", false,
                                  MAXAdsManager::kUnfocusedSecondsAway + 1.0, 1},
                      AbsenceCase{"HiddenForAMoment", true, 1.0, 1}),
    [](const ::testing::TestParamInfo<AbsenceCase>& info) { return info.param.name; });

// The real simulated network: its events come from its worker thread.
class SimulatedNetworkRewardTest : public MaxAdsManagerTest {};

TEST_F(SimulatedNetworkRewardTest,
       RewardFromTheNetworksThreadIsPaidOnceOnTheMainThreadOneFrameLater) {
  // No delay before the SDK is up or the video is loaded, and a video of one second that closes by
  // itself, so the test needs no input and few frames.
  sdk::AdNetworkSettings settings;
  settings.initLatency = 0.0;
  settings.rewarded.loadLatency = 0.0;
  settings.rewardedSeconds = 1.0;
  settings.autoClose = true;
  auto network = std::make_shared<sdk::SimulatedAdNetwork>(settings);
  // Replaces the fake from SetUp, and has to do so before StartManager, which initialises whatever
  // is installed.
  sdk::Mediation::Install(network);
  // Written on the network's thread and read on the main one, hence atomic.
  std::atomic<bool> rewardOffMain{false};
  // The main thread waits while the network raises its events, so the frame reads steady.
  std::atomic<long long> rewardFrame{-1};
  const std::thread::id main = std::this_thread::get_id();
  // The test's own listener notes the thread and frame of the raise, to be compared with those of
  // the payment.
  network->Rewarded.OnAdReceivedRewardEvent.Add([&](const std::string&, const sdk::AdInfo&) {
    rewardOffMain = std::this_thread::get_id() != main;
    rewardFrame = engine::Time::frameCount();
  });

  MAXAdsManager& m = StartManager();
  ASSERT_TRUE(host.RunUntil([&] { return m.RewardedAdsIsReady(); }, 60));
  int paid = 0;
  bool paidOnMain = false;
  long long paidFrame = -1;
  m.ShowRewardAds(R::Double_Money, [&] {
    ++paid;
    paidOnMain = std::this_thread::get_id() == main;
    paidFrame = engine::Time::frameCount();
  });
  EXPECT_TRUE(network->IsShowingFullscreen());
  ASSERT_TRUE(host.RunUntil([&] { return paid > 0; }, 3 * 60));
  // Leaves time for a second payment to show up and for the video to close.
  host.RunFrames(30);
  EXPECT_EQ(paid, 1);
  EXPECT_TRUE(paidOnMain);
  EXPECT_TRUE(rewardOffMain) << "the network raised the reward on its own thread";
  // -1 would mean that no reward event was seen, and the difference below would then have no
  // meaning.
  ASSERT_GE(rewardFrame, 0);
  EXPECT_EQ(paidFrame - rewardFrame, 1) << "paid on the frame after the network's event";
  EXPECT_EQ(BaseAdsManager::rewardType, R::Null);
  EXPECT_FALSE(network->IsShowingFullscreen()) << "closed on its timer";
  EXPECT_FLOAT_EQ(engine::Time::timeScale(), 1.0f);
}

}  // namespace

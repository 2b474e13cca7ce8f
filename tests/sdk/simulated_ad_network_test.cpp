/*
 * Checks the ad network's settings as tables of inputs, then drives the simulated network on a
 * headless engine. Make subscribes to the events and Initialise brings the network up; a test then
 * loads an ad, runs frames until its latency has passed, shows it and looks for the recorded event
 * texts. Frames stand for time at 60 to the second, so 120 of them are 2 s. Events can arrive from
 * the network's own thread, which is why the list of texts is behind a mutex.
 */
#include "sdk/ads/simulated_ad_network.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/core/game_object.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "sdk/ads/ad_screen.h"
#include "sdk/analytics/game_analytics.h"

namespace {

namespace fs = std::filesystem;

TEST(AdNetworkSettingsTest, FileValuesOverDefaultsAndBadFilesChangeNothing) {
  struct Case {
    const char* text;
    bool ok;
    double interstitialFill;
    double rewardedLatency;
    bool initialises;
  };
  // A refused text must leave even its valid parts unused: the last row has a proper latency of 2
  // beside a bad banner, and the latency stays 0.25. The other refusals are a rate above 1, text
  // for a rate, a number for a flag, and an array at the top level.
  const Case cases[] = {
      {R"({})", true, 1.0, 0.25, true},
      {R"({"interstitial": {"fillRate": 0.3}, "rewarded": {"loadLatency": 2}})", true, 0.3, 2.0,
       true},
      {R"({"initialises": false})", true, 1.0, 0.25, false},
      {R"({"interstitial": {"fillRate": 1.5}})", false, 1.0, 0.25, true},
      {R"({"interstitial": {"fillRate": "all"}})", false, 1.0, 0.25, true},
      {R"({"initialises": 0})", false, 1.0, 0.25, true},
      {R"([1, 2])", false, 1.0, 0.25, true},
      {R"({"rewarded": {"loadLatency": 2}, "banner": 3})", false, 1.0, 0.25, true},
  };
  for (const Case& c : cases) {
    // A new object for each row, so that the expected 1.0 and 0.25 are the defaults and not left
    // over from the row before.
    sdk::AdNetworkSettings s;
    std::string error;
    EXPECT_EQ(s.Parse(c.text, error), c.ok) << c.text;
    EXPECT_EQ(error.empty(), c.ok) << c.text;
    EXPECT_DOUBLE_EQ(s.interstitial.fillRate, c.interstitialFill) << c.text;
    EXPECT_DOUBLE_EQ(s.rewarded.loadLatency, c.rewardedLatency) << c.text;
    EXPECT_EQ(s.initialises, c.initialises) << c.text;
  }
}

TEST(AdNetworkSettingsTest, ShortcutsSetFillAndFailureRates) {
  struct Case {
    const char* name;
    bool known;
    double fill;
    double displayFail;
  };
  // The rates start at 0.7 and 0.1, so an untouched one is recognisable: "nofill" sets the fill
  // rate and leaves the failure rate at 0.1, and the unknown name leaves both.
  const Case cases[] = {
      {"fill", true, 1.0, 0.0},
      {"nofill", true, 0.0, 0.1},
      {"flaky", true, 0.5, 0.25},
      {"sometimes", false, 0.7, 0.1},
  };
  for (const Case& c : cases) {
    sdk::AdNetworkSettings s;
    for (sdk::AdFormatSettings* f : {&s.interstitial, &s.rewarded, &s.appOpen, &s.banner}) {
      f->fillRate = 0.7;
      f->displayFailRate = 0.1;
    }
    s.initialises = false;
    EXPECT_EQ(s.ApplyPreset(c.name), c.known) << c.name;
    for (const sdk::AdFormatSettings* f : {&s.interstitial, &s.rewarded, &s.appOpen, &s.banner}) {
      EXPECT_DOUBLE_EQ(f->fillRate, c.fill) << c.name;
      EXPECT_DOUBLE_EQ(f->displayFailRate, c.displayFail) << c.name;
    }
    // The flag was set to false above. A known shortcut turns it on and an unknown one leaves it
    // off, so it equals the known column.
    EXPECT_EQ(s.initialises, c.known) << c.name;
  }
}

TEST(AdNetworkSettingsTest, BrokenFileLogsItsNameAndGivesTheDefaults) {
  const engine::testing::TempDataFolder folder("adnet");
  const fs::path file = folder / "broken.json";
  std::ofstream(file) << "{not json";
  engine::testing::LogCapture log;
  const sdk::AdNetworkSettings s = sdk::AdNetworkSettings::Load(file);
  // The message has to hold the full path, so that whoever reads the log can find the file.
  EXPECT_TRUE(log.ContainsError(file.string()));
  EXPECT_DOUBLE_EQ(s.interstitial.fillRate, 1.0);
  fs::remove(file);
  EXPECT_DOUBLE_EQ(sdk::AdNetworkSettings::Load(file).rewarded.fillRate, 1.0) << "no file";
}

// Records every event the network raises, and on which thread.
class SimulatedAdNetworkTest : public ::testing::Test {
 protected:
  // Subscribes before the network is initialised, since with a latency of 0 the first event could
  // otherwise come before its listener.
  void Make(sdk::AdNetworkSettings settings) {
    network = std::make_shared<sdk::SimulatedAdNetwork>(settings);
    Listen(network->Interstitial, "inter");
    Listen(network->Rewarded, "rewarded");
    Listen(network->AppOpen, "appopen");
    Listen(network->Banner, "banner");
    network->OnSdkInitializedEvent.Add([this] { Record("initialised"); });
  }
  // The handlers outlive this call, so they copy the name instead of referring to it. The texts
  // they build, such as "inter loaded", are what the tests look for.
  void Listen(sdk::AdFormatEvents& e, std::string name) {
    e.OnAdLoadedEvent.Add(
        [=, this](const std::string&, const sdk::AdInfo&) { Record(name + " loaded"); });
    e.OnAdLoadFailedEvent.Add([=, this](const std::string&, const sdk::ErrorInfo& error) {
      Record(name + " load failed " + sdk::ToText(error.code));
    });
    e.OnAdDisplayedEvent.Add(
        [=, this](const std::string&, const sdk::AdInfo&) { Record(name + " displayed"); });
    e.OnAdDisplayFailedEvent.Add(
        [=, this](const std::string&, const sdk::ErrorInfo&, const sdk::AdInfo&) {
          Record(name + " display failed");
        });
    e.OnAdHiddenEvent.Add(
        [=, this](const std::string&, const sdk::AdInfo&) { Record(name + " hidden"); });
    e.OnAdClickedEvent.Add(
        [=, this](const std::string&, const sdk::AdInfo&) { Record(name + " clicked"); });
    e.OnAdRevenuePaidEvent.Add([=, this](const std::string&, const sdk::AdInfo& info) {
      // Cuts the six decimals of to_string to five characters, so 0.012000 is recorded as "0.012".
      Record(name + " paid " + std::to_string(info.revenue).substr(0, 5));
    });
    e.OnAdReceivedRewardEvent.Add(
        [=, this](const std::string&, const sdk::AdInfo&) { Record(name + " rewarded"); });
  }
  // Runs on whichever thread raises the event. The flag for the main thread stays set once an
  // event has come from there.
  void Record(const std::string& what) {
    std::lock_guard lock(mutex);
    events.push_back(what);
    if (std::this_thread::get_id() == mainThread) {
      raisedOnMain = true;
    }
  }
  // Returns a copy, so the caller can search it without the lock while more events arrive.
  std::vector<std::string> Events() {
    std::lock_guard lock(mutex);
    return events;
  }
  bool Has(const std::string& what) {
    const auto e = Events();
    return std::find(e.begin(), e.end(), what) != e.end();
  }
  void Initialise() {
    network->SetSdkKey("key");
    network->InitializeSdk();
    // A failed assertion here leaves this helper but not the test that called it, which then goes
    // on with a network that is not ready.
    ASSERT_TRUE(host.RunUntil([&] { return network->IsInitialized(); }, 60));
    host.RunFrames(1);
  }

  engine::testing::HeadlessEngine host;
  std::shared_ptr<sdk::SimulatedAdNetwork> network;
  std::mutex mutex;
  std::vector<std::string> events;
  // The fixture is built on the thread that runs the test, so this is the id to compare with in
  // Record.
  std::thread::id mainThread = std::this_thread::get_id();
  bool raisedOnMain = false;
};

TEST_F(SimulatedAdNetworkTest, LoadsAnswerAfterTheirLatencyFromTheWorkerThread) {
  sdk::AdNetworkSettings s;
  s.initLatency = 0.1;
  s.interstitial.loadLatency = 0.5;
  s.rewarded.fillRate = 0.0;
  Make(s);
  Initialise();
  network->LoadInterstitial("i");
  network->LoadRewardedAd("r");
  // The 0.5 s latency is 30 frames: after 27 the ad must not be ready, and the 4 below bring the
  // total to 31.
  host.RunFrames(27);  // 0.45 s
  EXPECT_FALSE(network->IsInterstitialReady("i"));
  EXPECT_FALSE(Has("inter loaded"));
  host.RunFrames(4);
  EXPECT_TRUE(network->IsInterstitialReady("i"));
  EXPECT_TRUE(Has("inter loaded"));
  // A fill rate of 0 turns the load into a failure, which also comes after its latency, by default
  // 0.25 s.
  EXPECT_TRUE(Has("rewarded load failed NoFill"));
  EXPECT_FALSE(network->IsRewardedAdReady("r"));
  EXPECT_FALSE(raisedOnMain) << "events come from the network's own thread";
}

TEST_F(SimulatedAdNetworkTest, NetworkThatNeverInitialisesRefusesLoads) {
  sdk::AdNetworkSettings s;
  s.initialises = false;
  Make(s);
  network->InitializeSdk();
  // Ten seconds of frames, far beyond a normal start.
  host.RunFrames(600);
  EXPECT_FALSE(network->IsInitialized());
  EXPECT_FALSE(Has("initialised"));
  network->LoadRewardedAd("r");
  // No frame runs after the load, so the refusal must be there when the call returns.
  EXPECT_TRUE(Has("rewarded load failed Unspecified"));
}

TEST_F(SimulatedAdNetworkTest, ShowingWhatIsNotLoadedOrFailsToDisplayIsADisplayFailure) {
  sdk::AdNetworkSettings s;
  s.initLatency = 0.0;
  s.interstitial.loadLatency = 0.0;
  s.interstitial.displayFailRate = 1.0;
  Make(s);
  Initialise();
  // Nothing was loaded for this unit, so the show itself reports the failure.
  network->ShowRewardedAd("r");
  EXPECT_TRUE(Has("rewarded display failed"));
  network->LoadInterstitial("i");
  host.RunFrames(1);
  ASSERT_TRUE(network->IsInterstitialReady("i"));
  network->ShowInterstitial("i");
  EXPECT_TRUE(Has("inter display failed"));
  EXPECT_FALSE(network->IsShowingFullscreen());
  EXPECT_FALSE(network->IsInterstitialReady("i")) << "a failed show uses the ad up";
}

// The page is built with the load, hidden (so the UI draws its labels ahead), showing the
// first second of its countdown; the ad shows that page.
TEST_F(SimulatedAdNetworkTest, InterstitialPageIsBuiltHiddenWhenTheAdLoadsAndShownWithIt) {
  sdk::AdNetworkSettings s;
  s.initLatency = 0.0;
  s.interstitial.loadLatency = 0.0;
  s.interstitialSeconds = 2.0;
  Make(s);
  Initialise();
  // The argument makes the search include inactive objects. Without it, as further down, a hidden
  // page is not found.
  EXPECT_EQ(host.engine().FindObjectOfType<sdk::AdScreen>(true), nullptr) << "nothing loaded";
  network->LoadInterstitial("i");
  host.RunFrames(1);
  const engine::Ref<sdk::AdScreen> ready = host.engine().FindObjectOfType<sdk::AdScreen>(true);
  ASSERT_TRUE(ready);
  EXPECT_FALSE(ready->gameObject().activeInHierarchy());
  EXPECT_EQ(host.engine().FindObjectOfType<sdk::AdScreen>(), nullptr) << "no ad on screen";
  engine::Transform* status = ready->transform().Find("Status");
  ASSERT_NE(status, nullptr);
  EXPECT_EQ(status->gameObject().GetComponent<engine::Text>()->text,
            "You can close this ad in 2 s");

  network->ShowInterstitial("i");
  // The ad shows the very page that was built with the load, not a new one.
  EXPECT_EQ(host.engine().FindObjectOfType<sdk::AdScreen>(), ready.Get());
  // Loading while an ad is on screen must build another page and leave the visible one alone.
  network->LoadInterstitial("i");
  host.RunFrames(1);
  EXPECT_EQ(host.engine().FindObjectsOfType<sdk::AdScreen>(true).size(), 2u)
      << "the next ad's page beside the one on screen";
}

TEST_F(SimulatedAdNetworkTest, InterstitialClosesOnlyAfterItsCountdownThroughItsCloseButton) {
  sdk::AdNetworkSettings s;
  s.initLatency = 0.0;
  s.interstitial.loadLatency = 0.0;
  s.interstitialSeconds = 2.0;
  Make(s);
  Initialise();
  network->LoadInterstitial("i");
  host.RunFrames(1);
  network->ShowInterstitial("i");
  EXPECT_TRUE(Has("inter displayed"));
  // The revenue is reported when the ad is displayed, not when it is closed.
  EXPECT_TRUE(Has("inter paid 0.012"));
  host.RunFrames(1);
  const engine::Ref<sdk::AdScreen> screen = host.engine().FindObjectOfType<sdk::AdScreen>();
  ASSERT_TRUE(screen);
  EXPECT_FALSE(screen->closeButton()->activeSelf()) << "no close button during the countdown";
  // The countdown also holds back closing from code, not just the button.
  EXPECT_FALSE(network->CloseFullscreen());
  // With the frame already run this makes 121, just past the 2 s countdown.
  host.RunFrames(120);
  ASSERT_TRUE(screen);
  ASSERT_TRUE(screen->closeButton()->activeSelf());
  EXPECT_TRUE(network->IsShowingFullscreen()) << "waits for the player";
  screen->closeButton()->GetComponent<engine::Button>()->Click();
  EXPECT_TRUE(Has("inter hidden"));
  EXPECT_FALSE(network->IsShowingFullscreen());
  // The ad counts as closed right after the click; its page is looked for after one more frame.
  host.RunFrames(1);
  EXPECT_EQ(host.engine().FindObjectOfType<sdk::AdScreen>(), nullptr);
}

TEST_F(SimulatedAdNetworkTest, RewardedVideoPaysOnlyWhenWatchedToTheEnd) {
  sdk::AdNetworkSettings s;
  s.initLatency = 0.0;
  s.rewarded.loadLatency = 0.0;
  s.rewardedSeconds = 3.0;
  Make(s);
  Initialise();
  // The unwatched round has to come first: events are never cleared, so an earlier reward would
  // still be found when none is expected.
  for (const bool watchToEnd : {false, true}) {
    network->LoadRewardedAd("r");
    host.RunFrames(1);
    ASSERT_TRUE(network->IsRewardedAdReady("r"));
    network->ShowRewardedAd("r");
    // 60 frames are 1 s of the 3 s video, and 185 are about 3.08 s, just past its end.
    host.RunFrames(watchToEnd ? 185 : 60);
    EXPECT_TRUE(network->CloseFullscreen()) << "a video can be left at any time";
    EXPECT_EQ(Has("rewarded rewarded"), watchToEnd);
    EXPECT_TRUE(Has("rewarded hidden"));
  }
  const auto e = Events();
  const auto reward = std::find(e.begin(), e.end(), "rewarded rewarded");
  // Both rounds record a close, so the search runs backwards to find the second. The base of a
  // reverse iterator lies one past its element, hence the minus 1.
  const auto lastHidden = std::find(e.rbegin(), e.rend(), "rewarded hidden").base() - 1;
  EXPECT_LT(reward, lastHidden) << "the reward comes before the close";
}

TEST_F(SimulatedAdNetworkTest, AutoClosingAdsEndOnTheirTimer) {
  sdk::AdNetworkSettings s;
  s.initLatency = 0.0;
  s.appOpen.loadLatency = 0.0;
  s.appOpenSeconds = 1.0;
  s.autoClose = true;
  Make(s);
  Initialise();
  network->LoadAppOpenAd("o");
  host.RunFrames(1);
  network->ShowAppOpenAd("o");
  // 70 frames are about 1.17 s, past the 1 s the ad lasts, and nothing here asks it to close.
  host.RunFrames(70);
  EXPECT_TRUE(Has("appopen hidden"));
  EXPECT_FALSE(network->IsShowingFullscreen());
}

TEST_F(SimulatedAdNetworkTest, BannerShowsOnceLoadedAndShownAndPaysPerCreative) {
  sdk::AdNetworkSettings s;
  s.initLatency = 0.0;
  s.banner.loadLatency = 0.2;
  s.bannerRefreshSeconds = 5.0;
  Make(s);
  Initialise();
  network->CreateBanner("b", sdk::BannerPosition::BottomCenter);
  // Hides the banner before its load answers, so that loading and showing can be checked apart.
  network->HideBanner("b");
  // The 0.2 s latency is 12 frames, so the load has been answered well before 20.
  host.RunFrames(20);
  EXPECT_TRUE(Has("banner loaded"));
  EXPECT_FALSE(network->IsBannerVisible()) << "hidden until shown";
  EXPECT_FALSE(Has("banner paid 0.001"));
  network->ShowBanner("b");
  EXPECT_TRUE(network->IsBannerVisible());
  auto* view = host.engine().FindObjectOfType<sdk::BannerView>(true);
  ASSERT_NE(view, nullptr);
  EXPECT_TRUE(view->visible());
  auto count = [&](const std::string& what) {
    const auto e = Events();
    return std::count(e.begin(), e.end(), what);
  };
  // The creative loaded while hidden is paid for at its first showing.
  EXPECT_EQ(count("banner paid 0.001"), 1);
  // Six seconds hold one refresh of the 5 s interval; a second would need 10 s.
  host.RunFrames(6 * 60);
  EXPECT_EQ(count("banner paid 0.001"), 2) << "the refreshed creative pays again";
  network->ClickBanner();
  EXPECT_TRUE(Has("banner clicked"));
  network->HideBanner("b");
  EXPECT_FALSE(view->visible());
}

TEST_F(SimulatedAdNetworkTest, ImpressionRevenueReachesTheAnalyticsTable) {
  const engine::testing::TempDataFolder folder("adnet-rev");
  const fs::path dir = folder.path();
  // The service is static and this fixture does not reset it, so the test does so itself at both
  // ends.
  sdk::GameAnalytics::Reset();
  sdk::GameAnalytics::Initialize(dir);
  sdk::AdNetworkSettings s;
  s.initLatency = 0.0;
  s.interstitial.loadLatency = 0.0;
  Make(s);
  sdk::GameAnalytics::SubscribeImpressionRevenue(*network);
  // The second subscription is deliberate: if it added another listener, the impression below
  // would give two rows.
  sdk::GameAnalytics::SubscribeImpressionRevenue(*network);
  Initialise();
  network->LoadInterstitial("inter-unit");
  host.RunFrames(1);
  network->ShowInterstitial("inter-unit");
  // Read while the service is still running, so the row has to reach the file with the impression
  // and not at a later shutdown.
  std::ifstream in(dir / sdk::GameAnalytics::kImpressionsFile);
  std::stringstream table;
  table << in.rdbuf();
  EXPECT_EQ(table.str(),
            "seq\tnetwork\tformat\tad_unit\tplacement\trevenue\n"
            "1\tSimulated\tINTER\tinter-unit\t\t0.012000\n")
      << "one row per impression, however often the SDK was subscribed";
  sdk::GameAnalytics::Reset();
}

}  // namespace

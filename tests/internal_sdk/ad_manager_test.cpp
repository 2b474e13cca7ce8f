/*
 * Drives the house-ad manager end to end: a test server hands out a catalogue and short generated
 * clips, and the tests watch the views, the cache files and the log. A typical test serves a clip,
 * initialises from a catalogue, loads the interstitial, waits until its video is prepared, then
 * plays it and checks panel, count and close button. Work finishes over several frames, so tests
 * run frames until a condition holds before they assert. The manager is a shared instance, and the
 * data folder is redirected into the test's scratch folder so cached videos can be inspected.
 */
#include "internal_sdk/ad_manager.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "internal_sdk/house_ads_fixture.h"
#include "tools/videogen/clip_encoder.h"
#include "tools/videogen/promo_games.h"

namespace RirozoveSDK {
namespace {

namespace fs = std::filesystem;
using testing::HouseAd;
using testing::HouseAdsFixture;

constexpr int kClipSide = 32;
constexpr int kClipRate = 10;

/// Writes a small clip of seconds at 10 frames a second; empty with a failure when the
/// encoder refuses.
std::string MakeClip(const fs::path& path, double seconds) {
  videogen::ClipEncoder encoder;
  std::string error;
  if (!encoder.Open(path, kClipSide, kClipSide, kClipRate, error)) {
    ADD_FAILURE() << error;
    return {};
  }
  // Adding 0.5 before the cast rounds to the nearest frame: 14.3 s gives 143.5, cut to 143 frames,
  // and 0.5 s gives 5.
  const int frames = static_cast<int>(seconds * kClipRate + 0.5);
  std::vector<std::uint32_t> pixels(kClipSide * kClipSide);
  for (int frame = 0; frame < frames; ++frame) {
    // Each frame is one flat value that differs from the previous one. Frame 142 adds 568, which
    // reaches into the second byte but leaves the top byte at 0xFF.
    std::fill(pixels.begin(), pixels.end(), 0xFF000000u | static_cast<std::uint32_t>(frame * 4));
    if (!encoder.Add(reinterpret_cast<const std::uint8_t*>(pixels.data()), kClipSide * 4, error)) {
      ADD_FAILURE() << error;
      return {};
    }
  }
  if (!encoder.Finish(error)) {
    ADD_FAILURE() << error;
    return {};
  }
  // The bytes are read back after Finish, so what a test serves is exactly the file on disk, and a
  // cached copy can be compared with it.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

/// The data folder is a folder inside the scratch folder, so that a file written outside it
/// shows up; videos are small clips made once per test.
class AdManagerTest : public HouseAdsFixture {
 protected:
  // The base fixture's folder and the data member are both initialised before this body runs, so
  // the override already has its full path here.
  AdManagerTest() {
    fs::create_directories(data);
    engine::DataFolder::SetOverride(data);
    host.engine().AddSystem<engine::UiSystem>(host.engine());
  }

  /// Serves a clip of seconds as "/<hashkey>.mp4".
  void ServeClip(const std::string& hashkey, double seconds) {
    // The "clip-" prefix matters: StrayFiles uses it to tell the test's own files from those the
    // manager wrote.
    server.Serve("/" + hashkey + ".mp4", MakeClip(folder / ("clip-" + hashkey + ".mp4"), seconds));
  }
  /// Fetches the catalogue and makes the views.
  bool InitWith(const std::vector<HouseAd>& ads) {
    ServeCatalogue(ads);
    // An earlier Init may have left views behind, so a non-null interAD alone proves nothing.
    // Comparing with the old pointer makes the wait last until this Init has made its own view.
    const InterstitialAdMananger* before = ads_.interAD.Get();
    ads_.Init();
    return RunUntil(
        [&] { return ads_.interAD && ads_.interAD.Get() != before && ads_.bannerAdManger; });
  }
  /// Loads the interstitial and waits until its video, from source when given, is prepared.
  bool LoadAndPrepare(const std::string& source = {}) {
    ads_.LoadInterstitialAd();
    return RunUntil([&] {
      engine::VideoPlayer& player = *ads_.interAD->videoPlayer;
      // A video from an earlier load may still count as ready, so a caller that cares which one
      // plays passes its source and the player's url must match as well.
      return (source.empty() || player.url == source) && ads_.interAD->InterstitialReady();
    });
  }
  /// Every file under the scratch folder outside the data folder's top level, besides the
  /// test's own clips and settings store.
  std::vector<fs::path> StrayFiles() const {
    std::vector<fs::path> stray;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
      const std::string name = entry.path().filename().string();
      // A prefix match, and only directly in the scratch folder: "clip-h1.mp4" there is skipped,
      // while the same name in a subfolder is reported.
      const bool mine = entry.path().parent_path() == folder &&
                        (name.rfind("clip-", 0) == 0 || name.rfind("prefs.sqlite", 0) == 0);
      // Comparing the direct parent means a file in a subfolder of the data folder is stray too:
      // data/a/b.mp4 has the parent data/a and is reported.
      if (entry.is_regular_file() && !mine && entry.path().parent_path() != data) {
        stray.push_back(entry.path());
      }
    }
    return stray;
  }
  /// Runs frames with a little real time between them, so the video's decoder keeps up.
  void RunFramesPaced(int frames) {
    for (int i = 0; i < frames; ++i) {
      host.RunFrames(1);
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
  }
  /// The interstitial's panel position.
  engine::Vector3 RootPosition() const { return ads_.interAD->root->transform().position(); }

  // Deep enough that "../../x" from it still lands inside the scratch folder.
  fs::path data = folder / "deep" / "er" / "data";
  AdManager& ads_ = AdManager::Instance();
};

TEST_F(AdManagerTest, InitMakesBothViewsSwitchedOff) {
  ServeClip("h1", 1.0);
  // The empty braces make one entry with the fixture's defaults, whose game name is "Foo" and
  // whose hash is "h1", as the names checked in these tests show.
  ASSERT_TRUE(InitWith({{}}));
  EXPECT_FALSE(ads_.interAD->gameObject().activeSelf());
  EXPECT_FALSE(ads_.bannerAdManger->gameObject().activeSelf());
  ads_.ShowBanner();
  host.RunFrames(1);
  EXPECT_TRUE(ads_.bannerAdManger->gameObject().activeSelf());
  EXPECT_EQ(ads_.bannerAdManger->text->text, "Foo");
}

TEST_F(AdManagerTest, AFailedConfigurationMakesNoViews) {
  server.Serve("/broken.json", "<html>not a catalogue</html>");
  config.getURL = server.Url("/broken.json");
  engine::testing::LogCapture log;
  ads_.Init();
  // The logged error marks the end of the fetch. Checking for missing views before it would pass
  // merely because nothing had arrived yet.
  ASSERT_TRUE(RunUntil([&] { return log.ContainsError("not used"); }));
  host.RunFrames(2);
  EXPECT_FALSE(ads_.interAD);
  EXPECT_FALSE(ads_.bannerAdManger);
}

// A scene waiting on Init can tell a fetch that is still under way from one that ended.
TEST_F(AdManagerTest, ConfiguringHoldsFromInitUntilItsFetchEndsWhetherItWorkedOrNot) {
  ServeClip("h1", 1.0);
  server.Serve("/broken.json", "<html>not a catalogue</html>");
  // The working pass runs first, so in the failing pass views may still exist from it. The last
  // check therefore asks for a new pointer, not just for a view.
  for (const bool works : {true, false}) {
    SCOPED_TRACE(works ? "a catalogue" : "no catalogue");
    if (works) {
      ServeCatalogue({{}});
    } else {
      config.getURL = server.Url("/broken.json");
    }
    const InterstitialAdMananger* before = ads_.interAD.Get();
    ASSERT_FALSE(ads_.Configuring());
    ads_.Init();
    EXPECT_TRUE(ads_.Configuring()) << "from the call on";
    ASSERT_TRUE(RunUntil([&] { return !ads_.Configuring(); }));
    EXPECT_EQ(ads_.interAD && ads_.interAD.Get() != before, works) << "its views made";
  }
}

TEST_F(AdManagerTest, TheVideoIsCachedUnderNameAndHashAndANewHashMakesANewFile) {
  ServeClip("h1", 1.0);
  ASSERT_TRUE(InitWith({{.gamename = "Foo", .hashkey = "h1"}}));
  ASSERT_TRUE(LoadAndPrepare(server.Url("/h1.mp4"))) << "the first load streams";
  ASSERT_TRUE(RunUntil([&] { return fs::exists(data / "Foo_h1.mp4"); }));
  EXPECT_EQ(TaskFixture::ReadBytes((data / "Foo_h1.mp4").string()),
            TaskFixture::ReadBytes((folder / "clip-h1.mp4").string()));

  // The first load may have asked for the video more than once, to stream and to cache it, so the
  // test compares counts instead of expecting a fixed number.
  const int videoRequests = Requests("/h1.mp4");
  ASSERT_TRUE(LoadAndPrepare((data / "Foo_h1.mp4").string()));
  EXPECT_EQ(Requests("/h1.mp4"), videoRequests) << "the second load plays from the cache";

  ServeClip("h2", 1.0);
  ASSERT_TRUE(InitWith({{.gamename = "Foo", .hashkey = "h2"}}));
  ASSERT_TRUE(LoadAndPrepare(server.Url("/h2.mp4")));
  ASSERT_TRUE(RunUntil([&] { return fs::exists(data / "Foo_h2.mp4"); }));
  // The new hash adds a file beside the old one; the earlier file is not removed.
  EXPECT_TRUE(fs::exists(data / "Foo_h1.mp4"));
}

TEST_F(AdManagerTest, ACachedVideoPlaysWhenTheEntryNamesNoAddress) {
  // Writing the clip straight to the cache name, game name and hash joined by an underscore,
  // stands for an earlier download. The server has no video in this test.
  MakeClip(data / "Foo_h1.mp4", 0.5);
  ASSERT_TRUE(InitWith({{.video = false}}));
  EXPECT_TRUE(LoadAndPrepare((data / "Foo_h1.mp4").string()));
}

TEST_F(AdManagerTest, AnEntryWithNoAddressAndNoCacheLoadsNothing) {
  ASSERT_TRUE(InitWith({{.video = false}}));
  engine::testing::LogCapture log;
  ads_.LoadInterstitialAd();
  host.RunFrames(30);
  EXPECT_TRUE(log.ContainsError("the chosen entry has no video"));
  EXPECT_TRUE(ads_.interAD->videoPlayer->url.empty());
}

// The house ads read the cross-promotion catalogue at the build's own address, pointed at a
// server the way --promo-base does: a server with only the two cross-promotion documents is
// all they need.
TEST_F(AdManagerTest, TheBuildsCatalogueAddressIsAllTheHouseAdsNeed) {
  const fs::path promo = fs::path(DG_ASSET_DIR) / "promo";
  auto document = [&](const char* name) {
    std::string text = TaskFixture::ReadBytes((promo / name).string());
    // Replaces each placeholder with the server's address, so links inside the documents lead back
    // to the test server.
    for (std::size_t at = text.find("{{BASE}}"); at != std::string::npos;
         at = text.find("{{BASE}}", at)) {
      text.replace(at, std::string_view("{{BASE}}").size(), server.Url(""));
    }
    return text;
  };
  server.Serve("/crosspromo.json", document("crosspromo.json"));
  server.Serve("/CrossPromoMap.json", document("CrossPromoMap.json"));
  server.Serve("/puddle_jumper_icon.png", testing::RedPng());
  ServeClip("puddle_jumper", 0.5);
  ASSERT_TRUE(engine::BuildSettings::LoadCurrent(fs::path(DG_ASSET_DIR) /
                                                 engine::BuildSettings::kAssetPath));
  const std::string_view sections[] = {"crosspromo"};
  ASSERT_TRUE(engine::BuildSettings::Current().RebaseUrls(server.Url(""), sections));
  // With no address set in the config, Init has to take the one from the build settings that were
  // just rebased.
  ASSERT_TRUE(config.getURL.empty()) << "the address is the build's";

  ads_.Init();
  ASSERT_TRUE(RunUntil([&] { return ads_.interAD && ads_.bannerAdManger; }));
  ads_.ShowBanner();
  host.RunFrames(1);
  EXPECT_EQ(ads_.bannerAdManger->text->text, "Puddle Jumper") << "the highest weight";
  EXPECT_TRUE(LoadAndPrepare(server.Url("/puddle_jumper.mp4")));
  EXPECT_EQ(Requests("/crosspromo.json"), 1);
  // CrossPromoMap.json is on the server as well, so this loop would catch the house ads asking for
  // it.
  for (const auto& request : server.requests()) {
    if (fs::path(request.path).extension() == ".json") {
      EXPECT_EQ(request.path, "/crosspromo.json") << "no document of their own";
    }
  }
}

TEST_F(AdManagerTest, AFailedDownloadLeavesNoCacheFileAndTheNextLoadStreamsAgain) {
  server.ServeHalfThenClose("/h1.mp4", std::string(400000, 'x'));
  ASSERT_TRUE(InitWith({{}}));
  engine::testing::LogCapture log;
  ads_.LoadInterstitialAd();
  ASSERT_TRUE(RunUntil([&] { return log.ContainsError("house-ad video not cached"); }));
  EXPECT_FALSE(fs::exists(data / "Foo_h1.mp4"));
  // The partial file must go too, not just the final name.
  EXPECT_FALSE(fs::exists(data / "Foo_h1.mp4.part"));
  // Counted after the failed download has been logged, so a higher count can come only from a
  // later request. The url check then shows the player was given the server's address and not a
  // cache path.
  const int before = Requests("/h1.mp4");
  ads_.LoadInterstitialAd();
  ASSERT_TRUE(RunUntil([&] { return Requests("/h1.mp4") > before; }));
  EXPECT_EQ(ads_.interAD->videoPlayer->url, server.Url("/h1.mp4"));
}

TEST_F(AdManagerTest, ShowBeforeTheVideoIsPreparedDoesNothing) {
  ServeClip("h1", 1.0);
  ASSERT_TRUE(InitWith({{}}));
  // The view is switched on by hand, so being inactive can't be the reason that playing does
  // nothing.
  ads_.interAD->gameObject().SetActive(true);
  host.RunFrames(1);
  const engine::Vector3 before = RootPosition();
  ads_.PlayInterstitialAd();
  host.RunFrames(2);
  EXPECT_EQ(RootPosition().x, before.x);
  EXPECT_FALSE(ads_.interAD->videoPlayer->isPlaying());
  EXPECT_GT(RootPosition().x, 1080.0f) << "the view waits off screen";
}

TEST_F(AdManagerTest, OnAnOddScreenShowCentresThePanelAndClosingMovesItOffOnce) {
  host.engine().screen().width = 1081;
  host.engine().screen().height = 1921;
  ServeClip("h1", 1.0);
  ASSERT_TRUE(InitWith({{}}));
  ASSERT_TRUE(LoadAndPrepare());
  int quits = 0;
  ads_.interAD->InterstitialQuit = [&quits] { ++quits; };
  ads_.PlayInterstitialAd();
  // Half of 1081 is 540.5 and half of 1921 is 960.5; the expected centre drops the fraction,
  // giving whole pixels 540 and 960.
  EXPECT_EQ(RootPosition().x, 540.0f);
  EXPECT_EQ(RootPosition().y, 960.0f);
  host.RunFrames(2);
  EXPECT_EQ(RootPosition().x, 540.0f) << "the layout keeps it there";
  EXPECT_EQ(RootPosition().y, 960.0f);

  ExitButton& exit = *ads_.interAD->exitButtion;
  // The close button appears only after the count has run, so the click has to wait until it is
  // active along with its parents.
  ASSERT_TRUE(RunUntil([&] { return exit.close->gameObject().activeInHierarchy(); }));
  exit.close->Click();
  // Closing parks the panel two screen widths to the right: 2 * 1081 = 2162.
  EXPECT_EQ(RootPosition().x, 2.0f * 1081);
  EXPECT_EQ(RootPosition().y, 0.0f);
  EXPECT_EQ(quits, 1);
  EXPECT_FALSE(ads_.interAD->gameObject().activeSelf());
  EXPECT_FALSE(ads_.interAD->getPlane->gameObject().activeSelf());
  // Further frames give a repeated quit callback the chance to show up; the count must stay at 1.
  host.RunFrames(30);
  EXPECT_EQ(quits, 1);
}

TEST_F(AdManagerTest, AClosedInterstitialLoadsAndPlaysAgain) {
  ServeClip("h1", 1.0);
  ASSERT_TRUE(InitWith({{}}));
  ASSERT_TRUE(LoadAndPrepare());
  InterstitialAdMananger& ad = *ads_.interAD;
  ads_.PlayInterstitialAd();
  ASSERT_TRUE(RunUntil([&] { return ad.exitButtion->close->gameObject().activeInHierarchy(); }));
  ad.exitButtion->close->Click();
  host.RunFrames(2);

  // The same view is used again without a new Init, so whatever the first showing left switched on
  // or off has to be reset by loading or playing.
  ASSERT_TRUE(LoadAndPrepare());
  ads_.PlayInterstitialAd();
  EXPECT_EQ(RootPosition().x, 540.0f);
  // A 1 s clip counts from "1". While that shows, the close button and end panel from the first
  // showing must be hidden again.
  ASSERT_TRUE(host.RunUntil([&] { return ad.countDown->text->text == "1"; }, 3));
  EXPECT_TRUE(ad.countDown->gameObject().activeInHierarchy()) << "the count shows again";
  EXPECT_FALSE(ad.exitButtion->close->gameObject().activeSelf());
  EXPECT_FALSE(ad.getPlane->gameObject().activeSelf());
  ASSERT_TRUE(RunUntil([&] { return ad.getPlane->gameObject().activeInHierarchy(); }));
  EXPECT_TRUE(ad.exitButtion->close->gameObject().activeInHierarchy());
}

TEST_F(AdManagerTest, AFourteenPointThreeSecondVideoCountsFromFifteenThenOffersThePanel) {
  ServeClip("h1", 14.3);
  ASSERT_TRUE(InitWith({{.gamename = "Foo"}}));
  ASSERT_TRUE(LoadAndPrepare());
  InterstitialAdMananger& ad = *ads_.interAD;
  int completed = 0;
  ad.InterstitalCompleted = [&completed] { ++completed; };
  ads_.PlayInterstitialAd();
  // The length is rounded up to whole seconds, so 14.3 becomes 15, while a clip of exactly 1 s
  // starts at "1".
  ASSERT_TRUE(host.RunUntil([&] { return ad.countDown->text->text == "15"; }, 3))
      << "the count starts with the video";
  EXPECT_FALSE(ad.exitButtion->close->gameObject().activeSelf());
  EXPECT_FALSE(ad.getPlane->gameObject().activeSelf());

  // 15 s of game time at 60 frames a second, less a little: nothing to close yet.
  RunFramesPaced(60 * 15 - 20);
  // The 880 frames just run are about 14.67 s: past the video's end at 14.3 s, so completion has
  // been reported, but short of the 15 s count.
  EXPECT_FALSE(ad.getPlane->gameObject().activeSelf());
  EXPECT_FALSE(ad.exitButtion->close->gameObject().activeSelf());
  EXPECT_EQ(completed, 1) << "the video itself ended after 14.3 s";
  // This makes 910 frames, about 15.17 s, so the count has run out and both panel and close button
  // are due.
  RunFramesPaced(30);
  EXPECT_TRUE(ad.getPlane->gameObject().activeSelf());
  EXPECT_TRUE(ad.exitButtion->close->gameObject().activeSelf());
  EXPECT_EQ(ad.getPlane->gameName->text, "Foo");
  EXPECT_EQ(ad.countDown->text->text, "");
}

// The clip fills the screen, so its title band covers the top of the design screen.
TEST_F(AdManagerTest, TheEndPanelLeavesTheGamesTitleClear) {
  ServeClip("h1", 1.0);
  ASSERT_TRUE(InitWith({{}}));
  ASSERT_TRUE(LoadAndPrepare());
  InterstitialAdMananger& ad = *ads_.interAD;
  ads_.PlayInterstitialAd();
  ASSERT_TRUE(RunUntil([&] { return ad.getPlane->gameObject().activeInHierarchy(); }));
  host.RunFrames(1);
  EXPECT_FALSE(ad.countDown->gameObject().activeInHierarchy()) << "the emptied count is gone";
  const engine::ScreenState& screen = host.engine().screen();
  // Screen y grows upwards here, so the band's lower edge is the height less the band's share. If
  // the band took a tenth of the clip, a 1920 screen would give 1728.
  const float bandBottom =
      static_cast<float>(screen.height) * (1.0f - static_cast<float>(videogen::kTitleBandHeight) /
                                                      static_cast<float>(videogen::kClipHeight));
  const engine::Rect close =
      ad.exitButtion->close->GetComponent<engine::RectTransform>()->screenRect();
  EXPECT_LT(close.y + close.height, bandBottom) << "the close button lies below the title";
  EXPECT_GT(close.y, 0.0f);
  EXPECT_LT(close.x + close.width, static_cast<float>(screen.width));
}

TEST_F(AdManagerTest, AVideoThatCannotPlayIsPassedOnAsAFailure) {
  server.Serve("/h1.mp4", "this is not a video");
  ASSERT_TRUE(InitWith({{}}));
  std::vector<std::string> failures;
  ads_.interAD->Interstitialfailure = [&failures](const std::string& m) { failures.push_back(m); };
  ads_.LoadInterstitialAd();
  // The failure arrives through the callback some frames later, not from the load call itself.
  ASSERT_TRUE(RunUntil([&] { return !failures.empty(); }));
  EXPECT_FALSE(ads_.interAD->InterstitialReady());
}

// The player would open local files and other protocols too; a remote entry may not ask.
TEST_F(AdManagerTest, AVideoAddressThatIsNotAWebAddressIsRefused) {
  const fs::path local = folder / "clip-local.mp4";
  MakeClip(local, 0.5);
  // All three forms name a clip that exists and can be decoded, so a refusal has to come from the
  // form of the address and not from a missing file.
  const std::vector<std::string> urls = {local.string(), "file://" + local.string(),
                                         "concat:" + local.string()};
  for (const std::string& url : urls) {
    nlohmann::json creative = {{"file_url", url}, {"hashkey", "h1"}};
    nlohmann::json entry = {{"gamename", "Foo"}, {"weight", 1}};
    entry["creative_list"] = nlohmann::json::array({creative});
    const nlohmann::json doc = {{"cross_promo_item_list", nlohmann::json::array({entry})}};
    // The fixture's counter gives each document a path of its own, so every pass fetches its own
    // catalogue.
    const std::string path = "/local" + std::to_string(++catalogues) + ".json";
    server.Serve(path, doc.dump());
    config.getURL = server.Url(path);
    const InterstitialAdMananger* before = ads_.interAD.Get();
    ads_.Init();
    ASSERT_TRUE(RunUntil([&] { return ads_.interAD && ads_.interAD.Get() != before; }));
    // A new capture for each pass, made after Init, so an error logged for the previous address
    // can't satisfy this check.
    engine::testing::LogCapture log;
    ads_.LoadInterstitialAd();
    host.RunFrames(30);
    EXPECT_TRUE(log.ContainsError("is not an http(s) address")) << url;
    EXPECT_TRUE(ads_.interAD->videoPlayer->url.empty()) << url;
    EXPECT_FALSE(fs::exists(data / "Foo_h1.mp4")) << url;
  }
}

// Remote names decide only which file inside the data folder is used.
TEST_F(AdManagerTest, HostileNamesWriteNothingOutsideTheDataFolder) {
  ServeClip("h1", 0.5);
  // From the data folder, "../../evil" leads to deep/evil and "../../../evil" to the scratch
  // folder itself, where StrayFiles would see them. Joining an absolute path with std::filesystem
  // replaces the left side entirely. The explicit length 3 keeps the zero byte, where a plain
  // literal would end at "x".
  const std::vector<std::string> names = {
      "../../evil", "../../../evil",        (folder / "evil").string(),
      "a/b/c",      std::string("x\0y", 3), std::string(10000, 'n'),
      ".."};
  for (const std::string& name : names) {
    ASSERT_TRUE(InitWith({{.gamename = name, .hashkey = "h1"}}));
    ads_.LoadInterstitialAd();
    // Being ready to play isn't enough: the cache file may still be on its way, and the folder
    // checks below need all writes finished.
    ASSERT_TRUE(RunUntil([&] { return ads_.interAD->InterstitialReady() && !ads_.Caching(); }))
        << name.substr(0, 20);
  }
  EXPECT_THAT(StrayFiles(), ::testing::IsEmpty());
  for (const auto& entry : fs::directory_iterator(data)) {
    if (entry.path().extension() == ".mp4") {
      // The limit includes the extension, so the name of 10000 letters has to be shortened before
      // it becomes a file name.
      EXPECT_LE(entry.path().filename().string().size(), 128u);
    }
  }
}

}  // namespace
}  // namespace RirozoveSDK

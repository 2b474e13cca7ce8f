/*
 * Checks how the cross-promotion panel plays its clips, moves through its list at loop ends and
 * errors, scales its box, and reports impressions and clicks. The start helpers serve a catalogue
 * and a cross map, make the panel and run frames until it reaches a known state. Tests then listen
 * to the player, click or run on. Store addresses land in the recording opener, and tokens are
 * read back through AttributionTokens. The current entry is the static ClickNumCount::clicknum_3,
 * an index into the panel's _filePaths.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "analytics/click_num_count.h"
#include "engine/core/transform.h"
#include "engine/net/url_opener.h"
#include "engine/storage/prefs.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/video/video_player.h"
#include "internal_sdk/cache_path.h"
#include "internal_sdk/http_helper.h"
#include "tests/crosspromo/cross_promo_fixture.h"

namespace crosspromo_test {
namespace {

using LarkmoorSDK::CrossPromo;

class RecordingOpener : public engine::UrlOpener {
 public:
  bool Open(std::string_view url, std::string&) override {
    opened.emplace_back(url);
    return true;
  }
  std::vector<std::string> opened;
};

// The panel playing the build's generated clips, served by the promotion server.
class CrossPromoPlayer : public CrossPromoFixture {
 protected:
  // The member initialiser has already made the opener when this body runs. HttpHelper is one
  // shared instance, so the destructor installs an SDL opener again; otherwise later tests would
  // keep reaching this recorder.
  CrossPromoPlayer() {
    RirozoveSDK::HttpHelper::Instance().SetUrlOpener(opener);
    for (const char* clip : {"puddle_jumper.mp4", "moth_lantern.mp4", "rivet_rally.mp4"}) {
      Serve(clip, ReadBytes(fs::path(engine::testing::GeneratedDir()) / "promo" / clip));
    }
    Serve("broken.mp4", "this is a text file, not a video");
  }
  ~CrossPromoPlayer() override {
    RirozoveSDK::HttpHelper::Instance().SetUrlOpener(std::make_shared<engine::SdlUrlOpener>());
  }

  /// Starts the panel and runs until its first video was downloaded and prepared.
  CrossPromo& StartPlaying(const std::vector<Entry>& entries) {
    ServeCatalogue(entries);
    std::vector<std::string> packages;
    for (const Entry& e : entries) {
      packages.push_back(e.package);
    }
    ServeCrossMap(packages);
    CrossPromo& panel = MakePanel();
    // once turns false when a first video has been chosen and stays true when nothing can play.
    // The waits use EXPECT because ASSERT can't be used in a function that returns a value; a
    // failed wait is recorded and the test runs on.
    EXPECT_TRUE(RunUntil([&] { return !panel.once; }));
    EXPECT_TRUE(Settle(panel));
    EXPECT_TRUE(RunUntil([&] { return Player(panel).isPrepared(); }));
    return panel;
  }

  /// Starts the panel with every entry's video cached and its stored hash current: no
  /// download finishes during the test, so none moves the current entry.
  CrossPromo& StartCached(const std::vector<Entry>& entries) {
    ServeCatalogue(entries);
    std::vector<std::string> packages;
    for (const Entry& e : entries) {
      packages.push_back(e.package);
    }
    ServeCrossMap(packages);
    // Made inactive so that the files and hashes below are stored before the panel starts and
    // compares them with the catalogue.
    CrossPromo& panel = MakePanel(false);
    for (const Entry& e : entries) {
      // Must be the name the panel itself builds from game name and hash: for Puddle Jumper with
      // hash p1, SafeName gets "Puddle Jumperp1". The temporary stream closes the file at the end
      // of this statement.
      std::ofstream(dataDir / RirozoveSDK::CachePath::SafeName(e.gamename + e.hash, ".mp4"),
                    std::ios::binary)
          << ReadBytes(served / e.video);
      engine::Prefs::SetString(e.package, e.hash);
    }
    panel.gameObject().SetActive(true);
    // There is no wait for a prepared player, because a broken entry never gets prepared and some
    // tests want its errors.
    EXPECT_TRUE(RunUntil([&] { return !panel.once; }));
    return panel;
  }

  /// Starts the panel on an empty catalogue: the box, with nothing to play.
  CrossPromo& StartEmpty() {
    ServeCatalogue({});
    ServeCrossMap({});
    CrossPromo& panel = MakePanel();
    EXPECT_TRUE(Settle(panel));
    return panel;
  }

  engine::VideoPlayer& Player(CrossPromo& panel) {
    engine::Transform* t = panel.transform().Find("XPCrossBox/XPAds/VideoPlayer");
    return *t->gameObject().GetComponent<engine::VideoPlayer>();
  }
  engine::Transform& Box(CrossPromo& panel) { return *panel.transform().Find("XPCrossBox"); }

  /// Runs until the player has reached its end count more times.
  bool RunLoops(CrossPromo& panel, int count) {
    int loops = 0;
    const int id =
        Player(panel).loopPointReached.AddListener([&](engine::VideoPlayer&) { ++loops; });
    const bool reached = RunUntil([&] { return loops >= count; });
    // The listener refers to the local counter, so it has to go before the return, also after a
    // timeout.
    Player(panel).loopPointReached.RemoveListener(id);
    return reached;
  }

  int Count(const std::string& token) const {
    const auto tokens = AttributionTokens();
    return static_cast<int>(std::count(tokens.begin(), tokens.end(), token));
  }

  std::shared_ptr<RecordingOpener> opener = std::make_shared<RecordingOpener>();
};

const Entry kPuddle{"Puddle Jumper", "com.test.puddle", true, "puddle_jumper.mp4", "p1"};
const Entry kMoth{"Moth Lantern", "com.test.moth", true, "moth_lantern.mp4", "m1"};
const Entry kRivet{"Rivet Rally", "com.test.rivet", true, "rivet_rally.mp4", "r1"};

TEST_F(CrossPromoPlayer, OneVideoLoopsWithoutReloadingAndShowsItsName) {
  CrossPromo& panel = StartPlaying({kPuddle});
  engine::VideoPlayer& player = Player(panel);
  int prepared = 0;
  // Added after the first preparation, so a count above 0 could only come from loading the video
  // again.
  player.prepareCompleted.AddListener([&](engine::VideoPlayer&) { ++prepared; });
  engine::testing::LogCapture log;

  ASSERT_TRUE(RunLoops(panel, 2));

  EXPECT_TRUE(log.Contains("in LOOP"));

  EXPECT_EQ(prepared, 0);
  EXPECT_EQ(fs::path(player.url), fs::path(panel._filePaths[0]));
  EXPECT_TRUE(player.isPlaying());
  EXPECT_EQ(ClickNumCount::clicknum_3, 0);
  EXPECT_EQ(panel.transform()
                .Find("XPCrossBox/XPAdTitle/GameStr")
                ->gameObject()
                .GetComponent<engine::Text>()
                ->text,
            "Puddle Jumper");
  EXPECT_EQ(Box(panel).localScale().x, 1.0f);
  // Each loop end reports one impression and starting the video reports none: two loops, two
  // tokens.
  EXPECT_EQ(Count("com.test.puddle.imp"), 2);
}

TEST_F(CrossPromoPlayer, LoopEndsWalkTheListAndWrapToTheFirst) {
  CrossPromo& panel = StartPlaying({kPuddle, kMoth, kRivet});
  engine::VideoPlayer& player = Player(panel);
  // Holds the index before the first loop end, then the one after each end: the panel has already
  // moved on when this test's listener runs in the same event.
  std::vector<int> order{ClickNumCount::clicknum_3};
  std::vector<std::string> urls{player.url};
  player.loopPointReached.AddListener([&](engine::VideoPlayer& p) {
    order.push_back(ClickNumCount::clicknum_3);
    urls.push_back(p.url);
  });

  ASSERT_TRUE(RunLoops(panel, 3));

  // Each finished download chose a new current entry without changing the video, so the
  // first video need not be the current one; from the first loop end on they agree.
  const int start = order[0];
  // Three steps through three entries always cross the wrap: a start of 2 gives 2, 0, 1, 2. They
  // also cover each entry once, whichever came first.
  for (int i = 1; i < 4; ++i) {
    EXPECT_EQ(order[i], (start + i) % 3) << "after " << i << " loop ends";
    EXPECT_EQ(fs::path(urls[i]), fs::path(panel._filePaths[order[i]]));
  }
  // Each entry's end reported its own impression.
  EXPECT_EQ(Count("com.test.puddle.imp"), 1);
  EXPECT_EQ(Count("com.test.moth.imp"), 1);
  EXPECT_EQ(Count("com.test.rivet.imp"), 1);
}

TEST_F(CrossPromoPlayer, ErrorsWalkTheListAndWrapToTheFirst) {
  // Needs StartCached: StartPlaying waits for a prepared player, which a list of broken files
  // never provides.
  CrossPromo& panel = StartCached({{"A", "com.test.a", true, "broken.mp4", "a"},
                                   {"B", "com.test.b", true, "broken.mp4", "b"},
                                   {"C", "com.test.c", true, "broken.mp4", "c"}});
  std::vector<int> order{ClickNumCount::clicknum_3};
  Player(panel).errorReceived.AddListener([&](engine::VideoPlayer&, const std::string&) {
    order.push_back(ClickNumCount::clicknum_3);
  });

  ASSERT_TRUE(RunUntil([&] { return order.size() >= 4; }));
  host->RunFrames(30);

  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(order[i], (order[0] + i) % 3) << "after " << i << " errors";
  }
  EXPECT_TRUE(AttributionTokens().empty());
}

TEST_F(CrossPromoPlayer, AnErrorHidesTheBoxUntilTheNextVideoIsReady) {
  CrossPromo& panel = StartCached({kPuddle, {"B", "com.test.b", true, "broken.mp4", "b"}});
  engine::VideoPlayer& player = Player(panel);
  bool errorWhileShown = false;
  player.errorReceived.AddListener([&](engine::VideoPlayer&, const std::string&) {
    errorWhileShown = errorWhileShown || Box(panel).localScale().x == 1.0f;
  });

  ASSERT_TRUE(RunUntil([&] { return errorWhileShown; }));
  // Sampled every frame, because the next video may be ready before the hide has finished: the box
  // must shrink but need not reach 0.
  float smallest = 1.0f;
  for (int i = 0; i < 30; ++i) {
    host->RunFrames(1);
    smallest = std::min(smallest, Box(panel).localScale().x);
  }
  EXPECT_LT(smallest, 1.0f);
  EXPECT_TRUE(RunUntil([&] { return Box(panel).localScale().x == 1.0f; }));
  EXPECT_EQ(fs::path(player.url), fs::path(panel._filePaths[0]));
}

TEST_F(CrossPromoPlayer, AClickOpensTheStoreOnceAndEndsItsImpressionsForGood) {
  CrossPromo& panel = StartPlaying({kPuddle});
  ASSERT_TRUE(RunLoops(panel, 1));
  ASSERT_EQ(Count("com.test.puddle.imp"), 1);

  engine::testing::LogCapture log;
  Box(panel).gameObject().GetComponent<engine::Button>()->Click();

  EXPECT_TRUE(log.Contains("Open URL______1______1"));
  EXPECT_EQ(opener->opened,
            std::vector<std::string>{"https://store.test/store/apps/details?id=com.test.puddle"});
  EXPECT_EQ(Count("com.test.puddle.clk"), 1);
  EXPECT_EQ(engine::Prefs::GetInt("com.test.puddleFirstClick"), 1);
  ASSERT_TRUE(panel._currentCrossPromoAsset);
  EXPECT_EQ(panel._currentCrossPromoAsset->appId, "com.test.puddle");
  ASSERT_TRUE(RunLoops(panel, 2));
  EXPECT_EQ(Count("com.test.puddle.imp"), 1);

  // A new run of the game: the video is cached and the click remembered.
  StartEngine();
  // The catalogue carries the same hash p1, so the stored one still matches and the request count
  // stays at 1 over both runs.
  CrossPromo& again = StartPlaying({kPuddle});
  ASSERT_TRUE(RunLoops(again, 2));
  EXPECT_EQ(Count("com.test.puddle.imp"), 1);
  EXPECT_EQ(Requests("/puddle_jumper.mp4"), 1);  // the stored hash says it is cached
}

TEST_F(CrossPromoPlayer, EachPreparedVideoCountsOneImpressionOnTheClickedAssetAtItsFirstFrame) {
  CrossPromo& panel = StartPlaying({kPuddle, kMoth});
  panel.OnClickEvent();
  ASSERT_TRUE(panel._currentCrossPromoAsset);
  const LarkmoorSDK::CrossPromoItem& asset = *panel._currentCrossPromoAsset;
  EXPECT_EQ(asset.Impressions(), 0) << "the video on show was prepared before the click";
  int frames = 0;
  const int counting = Player(panel).frameReady.AddListener(
      [&](engine::VideoPlayer&, std::int64_t frame) { frames += frame >= 0 ? 1 : 0; });

  // The loop end switches to the other video: its first picture counts one impression.
  ASSERT_TRUE(RunLoops(panel, 1));
  ASSERT_TRUE(RunUntil([&] { return asset.Impressions() > 0; }));
  // Counting starts over at the impression, so 30 more pictures would push a per-picture count to
  // about 31. They have to fit in one play of the clip, because another loop end would prepare a
  // video and count again.
  frames = 0;
  ASSERT_TRUE(RunUntil([&] { return frames >= 30; }));
  Player(panel).frameReady.RemoveListener(counting);
  EXPECT_EQ(asset.Impressions(), 1) << "one a preparation, not one a picture";
}

TEST_F(CrossPromoPlayer, ShowAndHideScaleTheBoxOverFourTenthsOfASecond) {
  CrossPromo& panel = StartEmpty();
  // Show comes first in the loop below and has to start from 0; its full-size end is then the
  // start for Hide.
  panel.Hide();
  host->RunFrames(30);
  ASSERT_EQ(Box(panel).localScale().x, 0.0f);

  struct Step {
    int frames;         // frames since the call
    float scaleOfShow;  // the box's scale that many frames after Show from 0
  };
  // 1/60 s a frame: 24 frames make 0.4 s; the first step lands one frame after the call.
  const Step steps[] = {{0, 0.0f}, {1, 1.0f / 24}, {12, 0.5f}, {18, 0.75f}, {23, 23.0f / 24}};
  for (const bool showing : {true, false}) {
    showing ? panel.Show() : panel.Hide();
    int ran = 0;
    for (const Step& step : steps) {
      // Steps hold frames since the call, so only the difference is run: 0, 1, 11, 6 and 5 frames.
      host->RunFrames(step.frames - ran);
      ran = step.frames;
      const float expected = showing ? step.scaleOfShow : 1.0f - step.scaleOfShow;
      // One frame changes the scale by 1/24, about 0.042, so this tolerance still catches a step
      // one frame early or late.
      EXPECT_NEAR(Box(panel).localScale().x, expected, 0.01f)
          << (showing ? "Show" : "Hide") << ", " << step.frames << " frames on";
    }
    // Goes to frame 26, past the end at 24, where the scale must be exactly 1 or 0.
    host->RunFrames(26 - ran);
    EXPECT_EQ(Box(panel).localScale().x, showing ? 1.0f : 0.0f);
    EXPECT_EQ(Box(panel).localScale().y, Box(panel).localScale().x);
    EXPECT_EQ(Box(panel).localScale().z, Box(panel).localScale().x);
  }
}

TEST_F(CrossPromoPlayer, DestroyingThePanelReleasesItsTexture) {
  CrossPromo& panel = StartEmpty();
  engine::testing::LogCapture log;
  engine::Destroy(panel.gameObject());
  host->RunFrames(1);
  EXPECT_TRUE(log.Contains("CleanTexture"));
}

// The cross-map row of the running app, and what a click on the puddle game reports.
struct ClickTokenCase {
  const char* name;
  // The value stored under the running app. A game's entry is either an object with impression and
  // click tokens or a plain string that serves as the click token.
  Json row;
  std::vector<std::string> sent;
};

TEST_F(CrossPromoPlayer, AClickReportsTheClickTokenOfTheCrossMap) {
  const ClickTokenCase cases[] = {
      {"impression and click",
       {{kPuddle.package, {{"impression", "i1"}, {"click", "c1"}}}},
       {"c1"}},
      {"the click token alone", {{kPuddle.package, "c2"}}, {"c2"}},
      {"no entry for the game", {{"com.test.other", "c3"}}, {}},
  };
  for (const ClickTokenCase& c : cases) {
    // Starts afresh so that a new panel reads the new map. The attribution record and the opener
    // carry over between cases, so earlier tokens are skipped by count and the opened list is
    // cleared by hand.
    StartEngine();
    ServeCatalogue({kPuddle});
    Serve("CrossPromoMap.json", Json{{kApp, c.row}}.dump());
    CrossPromo& panel = MakePanel();
    ASSERT_TRUE(Settle(panel)) << c.name;
    const std::size_t before = AttributionTokens().size();
    panel.OnClickEvent();
    const std::vector<std::string> tokens = AttributionTokens();
    EXPECT_EQ(std::vector<std::string>(tokens.begin() + static_cast<long>(before), tokens.end()),
              c.sent)
        << c.name;
    EXPECT_EQ(opener->opened.size(), 1u) << c.name << ": the store opens either way";
    opener->opened.clear();
  }
}

TEST_F(CrossPromoPlayer, ThePlayButtonOpensTheStoreToo) {
  CrossPromo& panel = StartPlaying({kPuddle});
  engine::Button& play = *panel.transform()
                              .Find("XPCrossBox/XPAdTitle/PlayButton")
                              ->gameObject()
                              .GetComponent<engine::Button>();
  play.Click();
  // The button sits inside the box, which has a button of its own; one click must open the store
  // once.
  EXPECT_EQ(opener->opened.size(), 1u);
}

TEST_F(CrossPromoPlayer, AClickWithNothingToPlayOpensNothing) {
  CrossPromo& panel = StartEmpty();

  panel.OnClickEvent();

  EXPECT_TRUE(opener->opened.empty());
  EXPECT_FALSE(panel._currentCrossPromoAsset);
  EXPECT_TRUE(AttributionTokens().empty());
}

TEST_F(CrossPromoPlayer, AMissingChosenFileClearsItsHashAndPlaysNothing) {
  ServeCatalogue({kPuddle});
  ServeCrossMap({kPuddle.package});
  CrossPromo& panel = MakePanel(false);
  engine::Prefs::SetString(kPuddle.package, kPuddle.hash);  // claims a cached file
  panel.gameObject().SetActive(true);

  ASSERT_TRUE(Settle(panel));

  // The hash claimed a file that was not there. Once emptied it no longer equals p1, so the claim
  // doesn't outlast this run.
  EXPECT_EQ(engine::Prefs::GetString(kPuddle.package), "");
  EXPECT_TRUE(panel.once);
  EXPECT_EQ(Requests("/puddle_jumper.mp4"), 0);
  EXPECT_TRUE(Player(panel).url.empty());
}

TEST_F(CrossPromoPlayer, ShowDuringAHideGrowsFromWhereTheHideGotTo) {
  CrossPromo& panel = StartPlaying({kPuddle});
  ASSERT_TRUE(RunUntil([&] { return Box(panel).localScale().x == 1.0f; }));

  panel.Hide();
  host->RunFrames(9);
  const float shrunk = Box(panel).localScale().x;
  ASSERT_GT(shrunk, 0.0f);
  ASSERT_LT(shrunk, 1.0f);
  panel.Show();
  host->RunFrames(1);
  const float regrown = Box(panel).localScale().x;
  host->RunFrames(30);

  // Nine of 24 frames of hiding leave the scale near 15/24 = 0.63. Growing from 0 again would give
  // about 0.04 and fail this check; jumping to full size would fail the next.
  EXPECT_GT(regrown, shrunk);
  EXPECT_LT(regrown, 1.0f);
  EXPECT_EQ(Box(panel).localScale().x, 1.0f);
  EXPECT_EQ(Box(panel).localScale().y, 1.0f);
}

}  // namespace
}  // namespace crosspromo_test

/*
 * Runs the cross promotion panel against a local server and checks which videos it downloads,
 * where it caches them and which hashes it remembers. A test serves a catalogue and a cross-map,
 * prepares cache files or stored hashes, makes the panel and runs frames until its lists are built
 * and its downloads have ended. Results are read from the panel's lists, the data folder, the
 * preferences and the server's request log. Further tests feed it broken catalogues, failing or
 * slow servers and awkward names.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/transform.h"
#include "engine/storage/prefs.h"
#include "engine/tasks/tasks.h"
#include "engine/testing/loopback_server.h"
#include "tests/crosspromo/cross_promo_fixture.h"

namespace crosspromo_test {
namespace {

using LarkmoorSDK::CrossPromo;

// The two clips differ in length as well as content (12 and 19 bytes), so neither a length check
// nor a comparison can confuse them.
const std::string kVideoA = "clip-a-bytes";
const std::string kVideoB = "clip-b-bytes-longer";

class CrossPromoCatalogue : public CrossPromoFixture {};

TEST_F(CrossPromoCatalogue, InactiveEntriesKeepOnlyTheirAddress) {
  Serve("a.mp4", kVideoA);
  Serve("b.mp4", kVideoB);
  ServeCatalogue(
      {{"Alpha", "com.test.a", false, "a.mp4", "ha"}, {"Beta", "com.test.b", true, "b.mp4", "hb"}});
  ServeCrossMap({"com.test.a", "com.test.b"});

  engine::testing::LogCapture log;
  CrossPromo& panel = MakePanel();
  ASSERT_TRUE(Settle(panel));

  EXPECT_TRUE(log.Contains("Video downloaded successfully,视频下载成功"));
  // This list also holds inactive entries, while the others hold active ones only, so their
  // indexes don't match: Beta is 1 here and 0 below.
  EXPECT_EQ(panel._vidoList,
            (std::vector<std::string>{server->Url("/a.mp4"), server->Url("/b.mp4")}));
  EXPECT_EQ(panel._playstore_url, std::vector<std::string>{"com.test.b"});
  EXPECT_EQ(panel._gameNames, std::vector<std::string>{"Beta"});
  ASSERT_EQ(panel._filePaths.size(), 1u);
  // The file name is the game name followed by the hash: "Beta" and "hb" give Betahb.mp4.
  EXPECT_EQ(fs::path(panel._filePaths[0]), fs::canonical(dataDir) / "Betahb.mp4");
  // B's video came from the second address of _vidoList, and is now the stored version.
  EXPECT_EQ(Requests("/a.mp4"), 0);
  EXPECT_EQ(ReadBytes(panel._filePaths[0]), kVideoB);
  EXPECT_EQ(engine::Prefs::GetString("com.test.b"), "hb");
  EXPECT_EQ(panel.hashKey(), "h1");
}

TEST_F(CrossPromoCatalogue, ACurrentStoredHashStartsNoDownloadEvenWithoutTheFile) {
  Serve("b.mp4", kVideoB);
  ServeCatalogue({{"Beta", "com.test.b", true, "b.mp4", "hb"}});
  ServeCrossMap({});
  CrossPromo& panel = MakePanel(false);
  // The hash is stored under the package name. When it equals the one in the catalogue, the
  // version counts as cached and the file itself is not looked for.
  engine::Prefs::SetString("com.test.b", "hb");
  panel.gameObject().SetActive(true);

  ASSERT_TRUE(Settle(panel));

  EXPECT_EQ(Requests("/b.mp4"), 0);
  EXPECT_FALSE(fs::exists(dataDir / "Betahb.mp4"));
  // The path is listed even though no file is there.
  ASSERT_EQ(panel._filePaths.size(), 1u);
}

TEST_F(CrossPromoCatalogue, ACompleteLocalFileIsNotDownloadedAgainNorRecorded) {
  Serve("b.mp4", kVideoB);
  ServeCatalogue({{"Beta", "com.test.b", true, "b.mp4", "hb"}});
  ServeCrossMap({});
  // Right length, wrong content: the file passes the length check, and an overwrite would show at
  // once.
  std::ofstream(dataDir / "Betahb.mp4", std::ios::binary) << std::string(kVideoB.size(), 'x');

  CrossPromo& panel = MakePanel();
  ASSERT_TRUE(Settle(panel));

  // Only the length check asked for the video; its body was never written.
  EXPECT_EQ(ReadBytes(dataDir / "Betahb.mp4"), std::string(kVideoB.size(), 'x'));
  // The hash is stored after a download, and there was none here.
  EXPECT_EQ(engine::Prefs::GetString("com.test.b"), "");
}

TEST_F(CrossPromoCatalogue, AChangedHashMakesANewFileAndKeepsTheOld) {
  Serve("b.mp4", kVideoB);
  ServeCatalogue({{"Beta", "com.test.b", true, "b.mp4", "hb2"}});
  ServeCrossMap({});
  // The older version has its own hash in its name, so the new file lands beside it instead of
  // replacing it.
  std::ofstream(dataDir / "Betahb1.mp4", std::ios::binary) << kVideoA;
  engine::Prefs::SetString("com.test.b", "hb1");

  CrossPromo& panel = MakePanel();
  ASSERT_TRUE(Settle(panel));

  EXPECT_EQ(ReadBytes(dataDir / "Betahb2.mp4"), kVideoB);
  EXPECT_EQ(ReadBytes(dataDir / "Betahb1.mp4"), kVideoA);
  EXPECT_EQ(engine::Prefs::GetString("com.test.b"), "hb2");
}

TEST_F(CrossPromoCatalogue, TwoEntriesWithOneNameAndHashShareOneFile) {
  Serve("b.mp4", kVideoB);
  ServeCatalogue(
      {{"Beta", "com.test.b", true, "b.mp4", "hb"}, {"Beta", "com.test.b2", true, "b.mp4", "hb"}});
  ServeCrossMap({});

  CrossPromo& panel = MakePanel();
  ASSERT_TRUE(Settle(panel));

  // The path list has one item per active entry, even when two items are the same path.
  ASSERT_EQ(panel._filePaths.size(), 2u);
  EXPECT_EQ(panel._filePaths[0], panel._filePaths[1]);
  EXPECT_EQ(ReadBytes(panel._filePaths[0]), kVideoB);
  // One transfer wrote the file; both packages know their version is cached.
  EXPECT_EQ(engine::Prefs::GetString("com.test.b"), "hb");
  EXPECT_EQ(engine::Prefs::GetString("com.test.b2"), "hb");
}

TEST_F(CrossPromoCatalogue, AnEmptyListCachesAndPlaysNothing) {
  ServeCatalogue({});
  ServeCrossMap({});

  CrossPromo& panel = MakePanel();
  ASSERT_TRUE(Settle(panel));

  EXPECT_TRUE(panel._vidoList.empty());
  EXPECT_TRUE(panel._filePaths.empty());
  EXPECT_TRUE(panel.once);
  // No video request is among them.
  EXPECT_EQ(server->requests().size(), 2u);  // the two documents
}

class CrossPromoBadCatalogue : public CrossPromoFixture,
                               public ::testing::WithParamInterface<const char*> {};

TEST_P(CrossPromoBadCatalogue, LeavesThePanelEmptyAndHidden) {
  Serve("b.mp4", kVideoB);
  // The parameter is served as the raw catalogue text, without the JSON building of
  // ServeCatalogue.
  Serve("crosspromo.json", GetParam());
  // The cross-map is valid, so the catalogue alone causes the failure.
  ServeCrossMap({"com.test.b"});

  engine::testing::LogCapture log;
  CrossPromo& panel = MakePanel();
  // Settle would run into its time limit here, as it waits for lists that are never built. The
  // logged error marks the end instead.
  ASSERT_TRUE(RunUntil([&] { return log.ContainsError("ParseJson failed"); }));
  // Extra frames give a download started by mistake time to show up before its absence is checked.
  host->RunFrames(60);

  EXPECT_FALSE(panel.listsBuilt());
  EXPECT_TRUE(panel._filePaths.empty());
  EXPECT_EQ(Requests("/b.mp4"), 0);
  const engine::Transform* box = panel.transform().Find("XPCrossBox");
  ASSERT_NE(box, nullptr);
  // The box still exists when hidden: it is scaled to zero width.
  EXPECT_EQ(box->localScale().x, 0.0f);
}

// Covers an empty body, text that is no JSON, valid JSON whose root is not an object, and an
// object cut short.
INSTANTIATE_TEST_SUITE_P(Texts, CrossPromoBadCatalogue,
                         ::testing::Values("", "not json", "[1, 2]", "{\"header\": {",
                                           "\"a string\""));

TEST_F(CrossPromoCatalogue, NoServerLeavesThePanelEmpty) {
  // The settings keep the old addresses, so requests are still made and fail. Requests() must not
  // be called after this, as it reads from the server.
  server.reset();  // nothing listens at the configured addresses any more
  engine::testing::LogCapture log;

  CrossPromo& panel = MakePanel();
  ASSERT_TRUE(RunUntil([&] { return log.ContainsError("ParseJson failed"); }));
  host->RunFrames(30);

  EXPECT_FALSE(panel.listsBuilt());
  EXPECT_TRUE(panel._filePaths.empty());
  EXPECT_EQ(panel.lastUrl(), "");
}

TEST_F(CrossPromoCatalogue, ASecondFetchAfterASuccessUsesTheBackupAddress) {
  ServeCatalogue({});
  // This text has no header, unlike the primary catalogue, so the returned string shows which
  // address answered.
  Serve("backup/crosspromo.json", R"({"cross_promo_item_list": []})");
  CrossPromo& panel = MakePanel(false);

  // The spawned task needs frames to make progress, so they are run until its result is ready to
  // take.
  auto fetch = [&] {
    engine::Task<std::string> task = engine::Tasks::Spawn(panel.asyncGetJSONRequest());
    EXPECT_TRUE(RunUntil([&] { return task.IsReady(); }));
    return task.Get();
  };
  fetch();
  EXPECT_EQ(panel.lastUrl(), server->Url("/crosspromo.json"));
  const std::string second = fetch();

  EXPECT_EQ(second, R"({"cross_promo_item_list": []})");
  EXPECT_EQ(panel.lastUrl(), server->Url("/backup/crosspromo.json"));
  EXPECT_EQ(Requests("/crosspromo.json"), 1);
  EXPECT_EQ(Requests("/backup/crosspromo.json"), 1);
  fetch();  // after the backup, the primary again
  // The addresses alternate after each success: primary, backup, primary.
  EXPECT_EQ(Requests("/crosspromo.json"), 2);
}

TEST_F(CrossPromoCatalogue, AFailedPrimaryFetchIsNotRemembered) {
  CrossPromo& panel = MakePanel(false);  // nothing served: the primary answers 404
  engine::Task<std::string> first = engine::Tasks::Spawn(panel.asyncGetJSONRequest());
  ASSERT_TRUE(RunUntil([&] { return first.IsReady(); }));
  engine::Task<std::string> second = engine::Tasks::Spawn(panel.asyncGetJSONRequest());
  ASSERT_TRUE(RunUntil([&] { return second.IsReady(); }));

  EXPECT_EQ(panel.lastUrl(), "");
  EXPECT_EQ(Requests("/crosspromo.json"), 2);
  // Only a successful fetch switches to the backup address, so both attempts went to the primary.
  EXPECT_EQ(Requests("/backup/crosspromo.json"), 0);
}

TEST_F(CrossPromoCatalogue, AnInactivePanelFetchesNothingUntilSwitchedOn) {
  ServeCatalogue({{"Beta", "com.test.b", true, "b.mp4", "hb"}});
  Serve("b.mp4", kVideoB);
  ServeCrossMap({});
  CrossPromo& panel = MakePanel(false);

  EXPECT_FALSE(panel.gameObject().activeSelf());
  // The short sleeps give worker threads real time, at least 60 ms in all, in which an unwanted
  // request could reach the server.
  for (int i = 0; i < 30; ++i) {
    host->RunFrames(1);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_TRUE(server->requests().empty());

  panel.gameObject().SetActive(true);
  ASSERT_TRUE(Settle(panel));
  EXPECT_EQ(Requests("/crosspromo.json"), 1);
  EXPECT_EQ(Requests("/CrossPromoMap.json"), 1);
}

TEST_F(CrossPromoCatalogue, ADownloadCutShortLeavesNoCacheFileAndNoStoredHash) {
  engine::testing::LoopbackServer elsewhere;
  // Sends part of the body and then closes the connection, so the client sees a transfer that
  // began but never finished.
  elsewhere.ServeHalfThenClose("/b.mp4", kVideoB);
  // A whole address is put into the catalogue as it stands, which lets the video come from another
  // server than the catalogue.
  ServeCatalogue({{"Beta", "com.test.b", true, elsewhere.Url("/b.mp4"), "hb"}});
  ServeCrossMap({});

  engine::testing::LogCapture log;
  CrossPromo& panel = MakePanel();
  // Settling works after a failure too, as a failed download no longer counts as running.
  ASSERT_TRUE(Settle(panel));

  EXPECT_TRUE(log.Contains("Download failed: "));
  EXPECT_FALSE(log.Contains("Video downloaded successfully"));
  EXPECT_FALSE(fs::exists(dataDir / "Betahb.mp4"));
  // The partly written temporary file must be gone as well.
  for (const auto& entry : fs::directory_iterator(dataDir)) {
    EXPECT_EQ(entry.path().string().find(".part"), std::string::npos) << entry.path();
  }
  // A hash stored here would make the next start treat the missing video as cached.
  EXPECT_EQ(engine::Prefs::GetString("com.test.b"), "");
  EXPECT_TRUE(panel.once);
}

TEST_F(CrossPromoCatalogue, ASlowLengthCheckDoesNotHoldTheFrames) {
  engine::testing::LoopbackServer slow;
  // Each request for the video, the length check included, takes two seconds to answer.
  slow.Get("/b.mp4", [](const httplib::Request&, httplib::Response& response) {
    std::this_thread::sleep_for(std::chrono::seconds(2));
    response.set_content(kVideoB, "video/mp4");
  });
  ServeCatalogue({{"Beta", "com.test.b", true, slow.Url("/b.mp4"), "hb"}});
  ServeCrossMap({});
  std::ofstream(dataDir / "Betahb.mp4", std::ios::binary) << kVideoB;  // complete already

  CrossPromo& panel = MakePanel();
  // The server takes two seconds to answer; no frame waits for it.
  auto longest = std::chrono::steady_clock::duration::zero();
  // Settle can't time single frames, so the loop is written out, with a deadline of its own
  // against hanging.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!(panel.listsBuilt() && panel.downloadsRunning() == 0) &&
         std::chrono::steady_clock::now() < deadline) {
    const auto begin = std::chrono::steady_clock::now();
    host->RunFrames(1);
    longest = std::max(longest, std::chrono::steady_clock::now() - begin);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(panel.listsBuilt());
  EXPECT_EQ(panel.downloadsRunning(), 0);
  // A frame that waited for the server would take about two seconds, so the limit of one leaves
  // room for a slow machine.
  EXPECT_LT(longest, std::chrono::seconds(1));
  // A download would have added a second request.
  EXPECT_EQ(slow.requests().size(), 1u);  // the check found the file complete
}

// The label becomes part of the test name, so it must be unique and made of letters and digits.
struct HostileCase {
  const char* label;
  std::string gamename;
  std::string hash;
};

class CrossPromoHostileNames : public CrossPromoFixture,
                               public ::testing::WithParamInterface<HostileCase> {};

TEST_P(CrossPromoHostileNames, WriteNothingOutsideTheCacheFolder) {
  Serve("b.mp4", kVideoB);
  ServeCatalogue({{GetParam().gamename, "com.test.b", true, "b.mp4", GetParam().hash}});
  ServeCrossMap({});

  CrossPromo& panel = MakePanel();
  ASSERT_TRUE(Settle(panel));

  ASSERT_EQ(panel._filePaths.size(), 1u);
  // The parent must be the cache folder itself, so a name may neither climb out of it nor create a
  // folder inside it.
  EXPECT_EQ(fs::path(panel._filePaths[0]).parent_path(), fs::canonical(dataDir));
  // The awkward name must still end in a usable file, not in a skipped download.
  EXPECT_EQ(ReadBytes(panel._filePaths[0]), kVideoB);
  // The text after << is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(StrayFiles().empty()) << StrayFiles().front();
}

// The names with a NUL are built with an explicit length, as the character would otherwise end the
// string: "evil" plus NUL plus "/../.." is 11 characters. Ten thousand characters is far beyond
// the 255 bytes that common Linux file systems allow for a file name.
INSTANTIATE_TEST_SUITE_P(
    Names, CrossPromoHostileNames,
    ::testing::Values(HostileCase{"ParentFolders", "../../escaped", "../x"},
                      HostileCase{"Absolute", "/tmp/escaped", "/"},
                      HostileCase{"Nul", std::string("evil\0/../..", 11), std::string("\0", 1)},
                      HostileCase{"TenThousand", std::string(10000, 'g'), std::string(10000, '/')},
                      HostileCase{"Dots", "..", "."}),
    [](const auto& info) { return info.param.label; });

}  // namespace
}  // namespace crosspromo_test

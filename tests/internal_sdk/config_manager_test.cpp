/*
 * Runs the house-ad configuration against a loopback server: fetching a catalogue, choosing an
 * entry by weight and downloading a video. Fetch serves a body, points getURL at it and waits for
 * Init, after which the tests read the result through GetMax, jsonArray and the prefs.
 * ConfigManager is a single shared instance, so its list outlives a fetch and each test that reads
 * it loads its own catalogue first. CacheVide is tested through the files it leaves in the scratch
 * folder.
 */
#include "internal_sdk/config_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "engine/storage/prefs.h"
#include "engine/storage/prefs_system.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/loopback_server.h"
#include "internal_sdk/http_helper.h"
#include "internal_sdk/task_fixture.h"

namespace RirozoveSDK {
namespace {

using Json = ConfigManager::Json;
using engine::testing::LoopbackServer;
using testing::TaskFixture;

/// A catalogue whose entries are named G0, G1, ... and carry the given weights; a null
/// weight leaves the member out.
std::string Catalogue(const std::vector<Json>& weights, const std::string& hashkey = "k1") {
  Json list = Json::array();
  for (std::size_t i = 0; i < weights.size(); ++i) {
    // Entries are marked inactive, yet the choice tests expect them to be chosen, so GetMax goes
    // by weight whatever this flag says.
    Json entry = {{"gamename", "G" + std::to_string(i)}, {"active", false}};
    if (!weights[i].is_null()) {
      entry["weight"] = weights[i];
    }
    list.push_back(entry);
  }
  return Json{{"header", {{"hashkey", hashkey}}}, {"cross_promo_item_list", list}}.dump();
}

class ConfigManagerTest : public TaskFixture {
 protected:
  // The instance outlives the test while the server does not, so the address must not be left
  // behind for the next test.
  ~ConfigManagerTest() override { config.getURL.clear(); }

  /// Serves body at a new address (a path answers the way it was first served) and fetches.
  bool Fetch(const std::string& body) {
    // The counter goes up before use, giving /crosspromo1.json, then /crosspromo2.json. Reusing a
    // path would bring back the first body and hide the new one.
    const std::string path = "/crosspromo" + std::to_string(++fetches) + ".json";
    server.Serve(path, body);
    config.getURL = server.Url(path);
    return Await(config.Init()).Get();
  }

  engine::PrefsSystem& prefs = host.engine().AddSystem<engine::PrefsSystem>(folder);
  ConfigManager& config = ConfigManager::Instance();
  LoopbackServer server;
  int fetches = 0;
};

struct ChoiceCase {
  const char* name;
  std::vector<Json> weights;
  /// The chosen entry's name; "" for the empty entry.
  const char* chosen;
  /// Entries skipped for their weight, each with an error line.
  int skipped = 0;
};

// GoogleTest finds this overload by argument lookup and prints the case name in place of the raw
// bytes of the struct.
void PrintTo(const ChoiceCase& c, std::ostream* os) {
  *os << c.name;
}

class ConfigChoiceTest : public ConfigManagerTest,
                         public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ConfigChoiceTest, ChoosesByWeight) {
  // Capturing starts before the fetch, so a skip line counts whether it is logged while loading or
  // while choosing.
  engine::testing::LogCapture log;
  ASSERT_TRUE(Fetch(Catalogue(GetParam().weights)));
  EXPECT_EQ(ConfigManager::Text(config.GetMax(), "gamename"), GetParam().chosen);
  // GetMax has run twice by the time the lines are counted, so a skip logged on each call would
  // exceed the expected number.
  EXPECT_EQ(config.WeightMax(), config.GetMax());
  EXPECT_EQ(log.Count("skipped: its weight is not a whole number"), GetParam().skipped)
      << "one line per bad entry, however often GetMax runs";
}

// The cases fit one rule: among weights of zero or more the largest wins and a tie goes to the
// later entry, so {3, 7, 7, 1} gives G2. With only negative weights the first usable entry wins,
// so {"", -4, -1} gives G1 although -1 is larger. 3000000000 does not fit a 32-bit int, whose
// maximum is 2147483647, and is skipped both as text and as a number.
INSTANTIATE_TEST_SUITE_P(
    Cases, ConfigChoiceTest,
    ::testing::Values(ChoiceCase{"HighestWins", {3, 7, 7, 1}, "G2"},
                      ChoiceCase{"TiesGoToTheLater", {0, 0}, "G1"},
                      ChoiceCase{"AllBelowZeroGiveTheFirst", {-2, -5}, "G0"},
                      ChoiceCase{"DigitsAsText", {"3", "7", "7", "1"}, "G2"},
                      ChoiceCase{"NegativeDigitsAsText", {"-2", "-5"}, "G0"},
                      ChoiceCase{"TextAndNumbersMixed", {"3", 7, "7", 1}, "G2"},
                      ChoiceCase{"ALaterPositiveBeatsAnEarlierNegative", {-2, 5, -1}, "G1"},
                      ChoiceCase{"WholeFloat", {3, 9.0}, "G1"}, ChoiceCase{"EmptyList", {}, ""},
                      ChoiceCase{"MissingWeightIsSkipped", {nullptr, 2}, "G1", 1},
                      ChoiceCase{"FractionIsSkipped", {7.5, 1}, "G1", 1},
                      ChoiceCase{"WordIsSkipped", {"ten", 1, "7x"}, "G1", 2},
                      ChoiceCase{"TooLargeIsSkipped", {"3000000000", 4, 3000000000LL}, "G1", 2},
                      ChoiceCase{
                          "SkippedFirstLeavesTheNextUsableForNegatives", {"", -4, -1}, "G1", 1},
                      ChoiceCase{"OnlyBadWeightsGiveTheEmptyEntry", {true, Json::array()}, "", 2}),
    [](const auto& info) { return std::string(info.param.name); });

// The two 12s tie at G1 and G3 and the later wins. Compared as text, "12" would sort below "5", so
// this also shows that digits are compared by value. fromText is a copy and survives the second
// fetch.
TEST_F(ConfigManagerTest, DigitsAndNumbersChooseTheSameEntry) {
  ASSERT_TRUE(Fetch(Catalogue({1, "12", 5, "12", 3})));
  const Json fromText = config.GetMax();
  ASSERT_TRUE(Fetch(Catalogue({1, 12, 5, 12, 3})));
  EXPECT_EQ(ConfigManager::Text(fromText, "gamename"), "G3");
  EXPECT_EQ(ConfigManager::Text(config.GetMax(), "gamename"), "G3");
}

TEST_F(ConfigManagerTest, TheEmptyEntryReadsAsEmptyText) {
  // A catalogue without the item list still loads; it just leaves the list empty.
  ASSERT_TRUE(Fetch(R"({"header": {"hashkey": "k"}})"));
  EXPECT_TRUE(config.jsonArray().empty());
  const Json e = config.GetMax();
  EXPECT_EQ(ConfigManager::Text(e, "gamename"), "");
  EXPECT_EQ(ConfigManager::Text(ConfigManager::FirstCreative(e), "file_url"), "");
}

TEST_F(ConfigManagerTest, ABodyThatIsNotACatalogueFailsAndKeepsThePreviousList) {
  ASSERT_TRUE(Fetch(Catalogue({1, 4})));
  // "[1, 2]" is valid JSON but not an object, so parsing without an error is not enough for
  // success. The last body breaks off after the colon.
  for (const std::string body : {"", "not json {", "[1, 2]", "{\"cross_promo_item_list\": "}) {
    // A new capture for each body keeps an error logged for an earlier one from satisfying the
    // check.
    engine::testing::LogCapture log;
    EXPECT_FALSE(Fetch(body)) << body;
    EXPECT_TRUE(log.ContainsError("house-ad catalogue")) << body;
    EXPECT_EQ(config.jsonArray().size(), 2u) << body;
    EXPECT_EQ(ConfigManager::Text(config.GetMax(), "gamename"), "G1") << body;
  }
}

TEST_F(ConfigManagerTest, AnErrorPageFails) {
  ASSERT_TRUE(Fetch(Catalogue({1})));
  server.ServeStatus("/missing.json", 404, "<html>missing</html>");
  config.getURL = server.Url("/missing.json");
  EXPECT_FALSE(Await(config.Init()).Get());
  EXPECT_EQ(config.jsonArray().size(), 1u);
}

TEST_F(ConfigManagerTest, TheFirstHeaderHashKeyIsKeptForGood) {
  // Init keeps a stored key, so the test has to start without one for "first" to be written.
  engine::Prefs::DeleteKey(ConfigManager::kCrossPromoKey);
  ASSERT_TRUE(Fetch(Catalogue({1}, "first")));
  EXPECT_EQ(engine::Prefs::GetString(ConfigManager::kCrossPromoKey), "first");
  ASSERT_TRUE(Fetch(Catalogue({1}, "second")));
  EXPECT_EQ(engine::Prefs::GetString(ConfigManager::kCrossPromoKey), "first");
}

class CacheVideTest : public ConfigManagerTest {
 protected:
  bool Cache(const std::string& urlPath, const std::string& name) {
    return Await(config.CacheVide(server.Url(urlPath), Path(name))).Get();
  }
  bool Exists(const std::string& name) const { return std::filesystem::exists(folder / name); }
};

TEST_F(CacheVideTest, ACompleteDownloadLandsUnderItsName) {
  server.Serve("/v.mp4", std::string(70000, 'v'));
  ASSERT_TRUE(Cache("/v.mp4", "Foo_h1.mp4"));
  EXPECT_EQ(ReadBytes(Path("Foo_h1.mp4")), std::string(70000, 'v'));
  // The .part file holds the download while it runs, and none may remain once the final name
  // exists.
  EXPECT_FALSE(Exists("Foo_h1.mp4.part"));
}

TEST_F(CacheVideTest, AFailedDownloadLeavesNoFile) {
  const std::string body(300000, 'w');
  // The connection closes partway through the body, so a partial file must not appear under the
  // final name, where it would pass for a complete video.
  server.ServeHalfThenClose("/half.mp4", body);
  EXPECT_FALSE(Cache("/half.mp4", "Foo_h1.mp4"));
  EXPECT_FALSE(Exists("Foo_h1.mp4"));
  EXPECT_FALSE(Exists("Foo_h1.mp4.part"));
  // This response arrives whole, so the status alone has to keep its text from being stored as a
  // video.
  server.ServeStatus("/error.mp4", 500, "error page");
  EXPECT_FALSE(Cache("/error.mp4", "Foo_h1.mp4"));
  EXPECT_FALSE(Exists("Foo_h1.mp4"));
}

}  // namespace
}  // namespace RirozoveSDK

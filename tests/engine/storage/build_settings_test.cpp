/*
 * Tests the build settings, a two-level JSON document flattened into text values under keys such
 * as "ads.retries". Values enter through Parse, Load or Set, are kept as text, and become numbers
 * when a typed getter asks for them, with the caller's fallback used where the text does not fit.
 * The failure tests check that a refused document or address leaves the earlier values in place.
 * The last group covers moving addresses to another server, first on single URLs and then on whole
 * sections.
 */
#include "engine/storage/build_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"

namespace engine {
namespace {

// The key value "k-123" is distinctive so that a later test can search the log for it.
constexpr const char* kSample = R"({
  "ads": {"sdkKey": "k-123", "retries": 6, "scale": 1.5, "verbose": true},
  "store": {"androidHost": "play.example.test"}
})";

TEST(BuildSettings, ReadsSectionsAsDottedKeysAndKeepsNumbersAsText) {
  BuildSettings settings;
  std::string error;
  ASSERT_TRUE(settings.Parse(kSample, error)) << error;
  EXPECT_EQ(settings.Get("ads.sdkKey"), "k-123");
  EXPECT_EQ(settings.Get("store.androidHost"), "play.example.test");
  EXPECT_EQ(settings.Get("ads.retries"), "6");
  EXPECT_EQ(settings.Get("ads.verbose"), "true");
  EXPECT_EQ(settings.GetInt("ads.retries", -1), 6);
  EXPECT_DOUBLE_EQ(settings.GetDouble("ads.scale", 0.0), 1.5);
}

TEST(BuildSettings, MissingKeyAnswersEmptyAndWarnsOnceWithoutAValue) {
  BuildSettings settings;
  std::string error;
  ASSERT_TRUE(settings.Parse(kSample, error));
  testing::LogCapture log;
  // Asked twice on purpose: both calls answer empty, but the warning is expected once.
  EXPECT_EQ(settings.Get("ads.unitId"), "");
  EXPECT_EQ(settings.Get("ads.unitId"), "");
  EXPECT_EQ(log.Count("\"ads.unitId\" is not set"), 1);
  EXPECT_FALSE(settings.Find("ads.unitId").has_value());
  // The warning may name the missing key but must not print values of other settings.
  EXPECT_FALSE(log.Contains("k-123"));
}

// One text with the results expected from GetInt and GetDouble; -7 in either column marks the
// fallback.
struct NumberCase {
  const char* text;
  std::int64_t wholeNumber;
  double number;
};

class BuildSettingsNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(BuildSettingsNumbers, FallBackWhenTheTextIsNotANumber) {
  BuildSettings settings;
  settings.Set("net.value", GetParam().text);
  EXPECT_EQ(settings.GetInt("net.value", -7), GetParam().wholeNumber);
  EXPECT_DOUBLE_EQ(settings.GetDouble("net.value", -7.0), GetParam().number);
}

// The text must be a number from start to end: "12ab" gives the fallback, not 12. The two getters
// judge separately, so "7.5" is 7.5 as a double but falls back to -7 as an integer instead of
// being cut to 7.
INSTANTIATE_TEST_SUITE_P(Cases, BuildSettingsNumbers,
                         ::testing::Values(NumberCase{"42", 42, 42.0}, NumberCase{"-3", -3, -3.0},
                                           NumberCase{"7.5", -7, 7.5}, NumberCase{"", -7, -7.0},
                                           NumberCase{"12ab", -7, -7.0},
                                           NumberCase{"true", -7, -7.0}));

TEST(BuildSettings, ABadDocumentLeavesTheValuesInForce) {
  // Four ways to be refused: text that is not JSON, a top level that is not an object, a section
  // that is a plain number, and a list where a single value belongs.
  for (const char* text : {"not json", "[1, 2]", R"({"ads": 3})", R"({"ads": {"ids": [1]}})"}) {
    BuildSettings settings;
    settings.Set("ads.sdkKey", "kept");
    std::string error;
    EXPECT_FALSE(settings.Parse(text, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
    EXPECT_EQ(settings.Get("ads.sdkKey"), "kept") << text;
  }
}

TEST(BuildSettings, LoadNamesTheFileThatCannotBeRead) {
  testing::TempDataFolder dir{"storage"};
  BuildSettings settings;
  testing::LogCapture log;
  EXPECT_FALSE(settings.Load(dir.path() / "missing.json"));
  EXPECT_TRUE(log.ContainsError("missing.json: cannot be read"));

  const std::filesystem::path broken = dir.path() / "broken.json";
  // The stream is a temporary and closes here, so Load sees the single brace on disk.
  std::ofstream(broken) << "{";
  EXPECT_FALSE(settings.Load(broken));
  EXPECT_TRUE(log.ContainsError("broken.json: not valid JSON"));
}

// Guards the real asset: an edit that makes it unreadable or malformed fails here, before the game
// starts with it.
TEST(BuildSettings, TheShippedFileLoads) {
  BuildSettings settings;
  EXPECT_TRUE(
      settings.Load(std::filesystem::path(testing::AssetDir()) / BuildSettings::kAssetPath));
}

struct RebaseCase {
  const char* url;
  const char* base;
  const char* expected;  // nullptr: refused
};

class BuildSettingsRebase : public ::testing::TestWithParam<RebaseCase> {};

TEST_P(BuildSettingsRebase, ReplacesSchemeHostAndPortAndKeepsThePath) {
  const std::optional<std::string> rebased =
      BuildSettings::RebaseUrl(GetParam().url, GetParam().base);
  if (GetParam().expected == nullptr) {
    // The message is evaluated just when the check fails, and then rebased holds a value, so the
    // dereference is valid.
    EXPECT_FALSE(rebased) << *rebased;
    return;
  }
  ASSERT_TRUE(rebased);
  EXPECT_EQ(*rebased, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildSettingsRebase,
    ::testing::Values(RebaseCase{"https://cdn.example.test/crosspromo.json",
                                 "http://127.0.0.1:8123", "http://127.0.0.1:8123/crosspromo.json"},
                      RebaseCase{"http://www.example.test:8080/a/b.json?x=1", "http://127.0.0.1:9/",
                                 "http://127.0.0.1:9/a/b.json?x=1"},
                      RebaseCase{"https://cdn.example.test", "http://localhost:1",
                                 "http://localhost:1"},
                      RebaseCase{"https://cdn.example.test/x.json", "http://127.0.0.1:5/dev",
                                 "http://127.0.0.1:5/dev/x.json"},
                      RebaseCase{"ftp://cdn.example.test/x.json", "http://127.0.0.1:5", nullptr},
                      RebaseCase{"https://cdn.example.test/x.json", "127.0.0.1:5", nullptr},
                      RebaseCase{"https://cdn.example.test/x.json", "http://", nullptr},
                      RebaseCase{"https://cdn.example.test/x.json", "http://h:1/?q", nullptr}));

// A value is rewritten when its section is listed and it is an address: "name" fails the second
// condition, and the "net" entry the first.
TEST(BuildSettings, RebaseUrlsTouchesOnlyAddressesOfTheNamedSections) {
  BuildSettings settings;
  std::string error;
  ASSERT_TRUE(settings.Parse(R"({
    "crosspromo": {"getOssUrl": "https://oss.example.test/crosspromo.json", "name": "x"},
    "houseads": {"getURL": "https://oss.example.test/config.json"},
    "net": {"internetCheckUrl": "https://www.example.test/"}
  })",
                             error))
      << error;
  const std::string_view sections[] = {"crosspromo", "houseads"};

  ASSERT_TRUE(settings.RebaseUrls("http://127.0.0.1:4000", sections));

  EXPECT_EQ(settings.Get("crosspromo.getOssUrl"), "http://127.0.0.1:4000/crosspromo.json");
  EXPECT_EQ(settings.Get("houseads.getURL"), "http://127.0.0.1:4000/config.json");
  EXPECT_EQ(settings.Get("crosspromo.name"), "x");
  EXPECT_EQ(settings.Get("net.internetCheckUrl"), "https://www.example.test/");
  // A base that cannot be used is reported as false, and the addresses from the successful call
  // above stay.
  EXPECT_FALSE(settings.RebaseUrls("not an address", sections));
  EXPECT_EQ(settings.Get("crosspromo.getOssUrl"), "http://127.0.0.1:4000/crosspromo.json");
}

}  // namespace
}  // namespace engine

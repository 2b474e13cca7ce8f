#include "engine/storage/build_settings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/storage/temp_dir.h"
#include "engine/testing/headless_engine.h"

namespace engine {
namespace {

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
  EXPECT_EQ(settings.Get("ads.unitId"), "");
  EXPECT_EQ(settings.Get("ads.unitId"), "");
  EXPECT_EQ(log.Count("\"ads.unitId\" is not set"), 1);
  EXPECT_FALSE(settings.Find("ads.unitId").has_value());
  EXPECT_FALSE(log.Contains("k-123"));
}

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

INSTANTIATE_TEST_SUITE_P(Cases, BuildSettingsNumbers,
                         ::testing::Values(NumberCase{"42", 42, 42.0}, NumberCase{"-3", -3, -3.0},
                                           NumberCase{"7.5", -7, 7.5}, NumberCase{"", -7, -7.0},
                                           NumberCase{"12ab", -7, -7.0},
                                           NumberCase{"true", -7, -7.0}));

TEST(BuildSettings, ABadDocumentLeavesTheValuesInForce) {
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
  std::ofstream(broken) << "{";
  EXPECT_FALSE(settings.Load(broken));
  EXPECT_TRUE(log.ContainsError("broken.json: not valid JSON"));
}

TEST(BuildSettings, TheShippedFileLoads) {
  BuildSettings settings;
  EXPECT_TRUE(
      settings.Load(std::filesystem::path(testing::AssetDir()) / BuildSettings::kAssetPath));
}

}  // namespace
}  // namespace engine

/*
 * Checks the analytics service through the files it shares with the outside: the event table it
 * writes and the remote configuration it reads. The service is static, so the fixture resets it
 * around each test, and Initialize gives it the temporary folder to work in.
 */
#include "sdk/analytics/game_analytics.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"

namespace {

namespace fs = std::filesystem;

class GameAnalyticsTest : public ::testing::Test {
 protected:
  // Leaves the service uninitialised; a test that wants events written has to call Initialize
  // itself.
  void SetUp() override { sdk::GameAnalytics::Reset(); }
  void TearDown() override { sdk::GameAnalytics::Reset(); }
  std::string Table() const {
    std::ifstream in(dir / sdk::GameAnalytics::kEventsFile);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  engine::testing::TempDataFolder dirOwner{"analytics"};
  std::filesystem::path dir = dirOwner.path();
};

TEST_F(GameAnalyticsTest, EventsAreRowsOfAReadableTable) {
  sdk::GameAnalytics::Initialize(dir);
  sdk::GameAnalytics::NewProgressionEvent(sdk::ProgressionStatus::Complete, "Level_3");
  sdk::GameAnalytics::NewAdEvent(sdk::AdAction::Show, sdk::AdType::RewardedVideo, "admob",
                                 "Get\tInk");
  // One sequence runs across both categories, and columns that do not apply stay empty. The tab
  // inside the ad's name becomes a space, as a tab would start a new column.
  EXPECT_EQ(Table(),
            "seq\tcategory\tstatus\ttype\tnetwork\tname\n"
            "1\tprogression\tcomplete\t\t\tLevel_3\n"
            "2\tad\tshow\trewarded_video\tadmob\tGet Ink\n");
}

TEST_F(GameAnalyticsTest, RemoteValuesComeFromTheFileAndDefaultsOtherwise) {
  struct Case {
    const char* file;  // null: no file
    const char* expectInter;
    bool expectError;
  };
  // A missing file is normal and gives the default silently; a broken one gives the default with
  // an error.
  const Case cases[] = {
      {nullptr, "30", false},
      {R"({"INTER_ADS": "45.5", "AFK_ADS": 12})", "45.5", false},
      {"{broken", "30", true},
  };
  for (const Case& c : cases) {
    fs::remove(dir / sdk::GameAnalytics::kRemoteConfigFile);
    if (c.file != nullptr) {
      std::ofstream(dir / sdk::GameAnalytics::kRemoteConfigFile) << c.file;
    }
    engine::testing::LogCapture log;
    // Initialises again without a reset, so the broken file must also drop the 45.5 read in the
    // row before.
    sdk::GameAnalytics::Initialize(dir);
    EXPECT_EQ(sdk::GameAnalytics::GetRemoteConfigsValueAsString("INTER_ADS", "30"), c.expectInter)
        << (c.file ? c.file : "no file");
    EXPECT_EQ(log.ContainsError("remote configuration"), c.expectError);
  }
  EXPECT_EQ(sdk::GameAnalytics::GetRemoteConfigsValueAsString("MISSING", "d"), "d");
}

TEST_F(GameAnalyticsTest, EventsBeforeInitialisationAreNotWritten) {
  engine::testing::LogCapture log;
  sdk::GameAnalytics::NewProgressionEvent(sdk::ProgressionStatus::Start, "Level_1");
  EXPECT_FALSE(fs::exists(dir / sdk::GameAnalytics::kEventsFile));
  // The event is dropped with a log message instead of being kept for later.
  EXPECT_TRUE(log.Contains("before the service was initialised"));
}

}  // namespace

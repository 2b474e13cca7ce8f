/*
 * Drives the analytics helpers inside a headless engine and checks what they sent by reading back
 * the files that the bridge and the attribution service write into a temporary data folder. The
 * fixture fills the build settings a manager reads and resets the process-wide state on both sides
 * of each test. Tests then run frames or advance the clock and compare the recorded messages,
 * field by field, with what is expected. The device category and logger tests need none of this
 * and stand alone.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "analytics/ad_just_helper.h"
#include "analytics/logger_w.h"
#include "analytics/zeph_ga_manager.h"
#include "engine/core/engine.h"
#include "engine/storage/build_settings.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"
#include "sdk/attribution/attribution.h"
#include "sdk/bridge/android_bridge.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Searched for in files and log lines, so it has to be a text that nothing else would write by
// chance.
constexpr const char* kSecret = "s3cr3t-never-written";

class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::DataFolder::SetOverride(dir);
    sdk::AndroidJavaClass::Reset();
    sdk::Attribution::Reset();
    // Instance is static and outlives the engine of a test. A manager left in it would make the
    // next test's manager count as the second one, which destroys itself.
    ZephGAManager::Instance.Reset();
    engine::BuildSettings& settings = engine::BuildSettings::Current();
    settings.Clear();
    settings.Set("bridge.appId", "730514");
    settings.Set("bridge.appKey", "key-1");
    settings.Set("bridge.appSecret", kSecret);
  }
  void TearDown() override {
    ZephGAManager::Instance.Reset();
    sdk::AndroidJavaClass::Reset();
    sdk::Attribution::Reset();
    engine::BuildSettings::Current().Clear();
  }
  // A file that was never written reads as an empty string, so Messages() then returns an empty
  // list rather than failing.
  std::string File(const char* name) const {
    std::ifstream in(dir / name);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // The bridge writes one JSON document per line. A broken line makes json::parse throw, which
  // fails the test.
  std::vector<json> Messages() const {
    std::vector<json> out;
    std::istringstream lines(File(sdk::AndroidJavaClass::kMessagesFile));
    for (std::string line; std::getline(lines, line);) {
      out.push_back(json::parse(line));
    }
    return out;
  }
  // Each field is a [key, value] pair inside an array, so the order of sending is kept and can be
  // compared.
  static std::vector<std::string> Keys(const json& message) {
    std::vector<std::string> keys;
    for (const json& field : message["fields"]) {
      keys.push_back(field[0].get<std::string>());
    }
    return keys;
  }
  // An absent key gives JSON null, which equals none of the expected values, so the comparison
  // reports it.
  static json Field(const json& message, const std::string& key) {
    for (const json& field : message["fields"]) {
      if (field[0] == key) {
        return field[1];
      }
    }
    return nullptr;
  }

  // Must stay above dir, which is initialised from it, as members are built in order of
  // declaration.
  engine::testing::TempDataFolder dirOwner{"zeph"};
  std::filesystem::path dir = dirOwner.path();
};

TEST_F(AnalyticsTest, GameStartPostsItsFieldsInOrderOnceAndKeepsTheSecretOutOfEverything) {
  engine::testing::LogCapture log;
  engine::testing::HeadlessEngine host;
  auto& zeph = host.engine().CreateGameObject("ZephGAManager").AddComponent<ZephGAManager>();
  // A second manager in the same scene must not post a second start message.
  host.engine().CreateGameObject("ZephGAManager").AddComponent<ZephGAManager>();
  host.RunFrames(2);
  EXPECT_TRUE(zeph.isInit());
  const std::vector<json> messages = Messages();
  ASSERT_EQ(messages.size(), 1u) << "the second manager destroyed itself";
  const json& start = messages[0];
  EXPECT_EQ(start["msg_id"], "10001");
  EXPECT_EQ(start["sub_id"], "101");
  EXPECT_EQ(start["initialised"], true) << "posted once the library was started";
  EXPECT_EQ(start["app_id"], 730514);
  EXPECT_EQ(start["app_key"], "key-1");
  EXPECT_EQ(start["app_secret_set"], true);
  // Comparing whole vectors checks order, missing fields and duplicates at once.
  EXPECT_EQ(Keys(start), (std::vector<std::string>{"game_id", "pack_name", "gaid",
                                                   "device_category", "enter_id", "client_time"}));
  EXPECT_EQ(Field(start, "pack_name"), "Doodle Guard");
  EXPECT_EQ(Field(start, "device_category"), "pc");
  EXPECT_EQ(Field(start, "client_time"), static_cast<std::int32_t>(zeph.startTime()));
  EXPECT_TRUE(log.Contains("Zeph App Id: 730514"));
  EXPECT_TRUE(log.Contains("Zeph GA Init Success!"));
  // Walks the whole data folder, not just the messages file, so the secret is caught in whatever
  // file it lands.
  for (const auto& entry : fs::recursive_directory_iterator(dir)) {
    std::ifstream in(entry.path());
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str().find(kSecret), std::string::npos) << entry.path();
  }
  for (const auto& line : log.lines()) {
    EXPECT_EQ(line.text.find(kSecret), std::string::npos) << line.text;
  }
}

TEST_F(AnalyticsTest, GameQuitSendsTheSecondsPlayed) {
  engine::testing::HeadlessEngine host;
  auto& zeph = host.engine().CreateGameObject("ZephGAManager").AddComponent<ZephGAManager>();
  host.RunFrames(1);
  // The frame run next adds the missing 1/60 s, so the time played comes to 125 s when the quit is
  // sent.
  host.clock().Advance(125.0 - 1.0 / 60.0);
  host.RunFrames(1);
  host.engine().NotifyApplicationQuit();
  const std::vector<json> messages = Messages();
  // The start message is entry 0, the quit message entry 1.
  ASSERT_EQ(messages.size(), 2u);
  const json& quit = messages[1];
  EXPECT_EQ(quit["msg_id"], "60001");
  EXPECT_EQ(quit["sub_id"], "601");
  EXPECT_EQ(Keys(quit),
            (std::vector<std::string>{"game_id", "pack_name", "gaid", "device_category", "uin",
                                      "role_name", "role_id", "allonline_time", "client_time"}));
  EXPECT_EQ(Field(quit, "allonline_time"), 125);
  EXPECT_EQ(Field(quit, "client_time"), static_cast<std::int32_t>(zeph.startTime() + 125));
}

TEST(ZephDeviceCategoryTest, HandheldsArePhonesOrTabletsAndEverythingElseIsPc) {
  using T = ZephGAManager::DeviceType;
  // The model counts only for handhelds, and only by how it begins: "iPad13,4" is a tablet,
  // "MyiPad" is a phone, and a desktop called "iPad" is still "pc".
  const std::tuple<T, const char*, const char*> cases[] = {
      {T::Handheld, "iPad13,4", "tablet"},
      {T::Handheld, "Pixel 7", "phone"},
      {T::Handheld, "MyiPad", "phone"},
      {T::Desktop, "iPad", "pc"},
      {T::Console, "", "pc"},
  };
  for (const auto& [type, model, expected] : cases) {
    EXPECT_EQ(ZephGAManager::CategoryOf(type, model), expected) << model;
  }
}

TEST_F(AnalyticsTest, AttributionTokensWithBlanksAddressOneEventObject) {
  AdJustHelper& helper = AdJustHelper::Instance();
  // The helper is one object for the process, so its map is emptied before the test and again
  // after it.
  helper.adjustEvents.clear();
  helper.SendAdjustEvent("abc12");
  // Blanks are dropped inside the token too: this becomes "abc12" and finds the event made by the
  // call above.
  helper.SendAdjustEvent(" ab c1\t2 ");
  // Nothing is left of this token, so it makes no event and writes no line.
  helper.SendAdjustEvent("   ");
  helper.SendAdjustEvent("xyz");
  ASSERT_EQ(helper.adjustEvents.size(), 2u);
  const long long abc = helper.adjustEvents.at("abc12")->id();
  const long long xyz = helper.adjustEvents.at("xyz")->id();
  EXPECT_NE(abc, xyz);
  // Three lines for two objects: the first two share one id, and the cleaned token is what gets
  // written.
  EXPECT_EQ(File(sdk::Attribution::kEventsFile),
            "seq\tevent_id\ttoken\n"
            "1\t" +
                std::to_string(abc) + "\tabc12\n" + "2\t" + std::to_string(abc) + "\tabc12\n" +
                "3\t" + std::to_string(xyz) + "\txyz\n");
  helper.adjustEvents.clear();
}

TEST(LoggerWTest, WritesOnlyWhileOpenAndIsOneObjectForEveryThread) {
  engine::testing::LogCapture log;
  // Each thread writes its own slot, and the slots are read only after every join, so no lock is
  // needed.
  LoggerW* seen[4] = {};
  std::vector<std::thread> threads;
  for (auto& slot : seen) {
    threads.emplace_back([&slot] { slot = &LoggerW::INSTANCE(); });
  }
  for (auto& t : threads) {
    t.join();
  }
  for (LoggerW* l : seen) {
    EXPECT_EQ(l, &LoggerW::INSTANCE());
  }
  // Closing first makes the result independent of the state an earlier test left. The test ends
  // with the logger open.
  LoggerW::INSTANCE().Close();
  LoggerW::INSTANCE().Log("while closed");
  LoggerW::INSTANCE().Open();
  LoggerW::INSTANCE().Log("while open");
  EXPECT_FALSE(log.Contains("while closed"));
  EXPECT_TRUE(log.Contains("while open"));
}

}  // namespace

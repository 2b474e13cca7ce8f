/*
 * Runs OssHelper's object fetch as a task on a headless engine and checks that it ends without
 * data, whether or not something exists at the path. YieldsData wraps the fetch in a small
 * coroutine and reduces its result to a bool, and the tests pair that with a log capture to tell a
 * silent miss from a logged one. The settings test needs no fixture: it loads the shipped asset,
 * then changes the process-wide settings and reads them back through the helper.
 */
#include "internal_sdk/oss_helper.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/storage/build_settings.h"
#include "engine/testing/headless_engine.h"
#include "internal_sdk/task_fixture.h"

namespace RirozoveSDK {
namespace {

using testing::TaskFixture;

class OssHelperTest : public TaskFixture {
 protected:
  // Whether the fetch yielded data. (Spawning the optional byte array itself trips a false
  // uninitialised-use warning of GCC 12 at -O3 inside the library's handler.)
  bool YieldsData(const std::string& path, bool overwrite) {
    // The lambda captures nothing and takes the path by value: parameters live in the coroutine
    // frame across a suspension, while captures would stay in the closure object.
    auto probe = [](OssHelper& oss, std::string path,
                    bool overwrite) -> engine::Tasks::Awaitable<bool> {
      const auto data = co_await oss.GetOssObject(std::move(path), overwrite);
      co_return data.has_value();
    };
    auto task = Await(probe(oss, path, overwrite));
    EXPECT_FALSE(task.Failed());
    return !task.Failed() && task.Get();
  }

  OssHelper& oss = OssHelper::Instance();
};

TEST_F(OssHelperTest, YieldsNoDataWhateverTheLocalFile) {
  WriteBytes(Path("object.bin"), "partial");
  for (const bool overwrite : {false, true}) {
    for (const std::string& path : {Path("object.bin"), Path("absent.bin")}) {
      // A new capture for each pass, so that a line logged for one path cannot count against the
      // next.
      engine::testing::LogCapture log;
      EXPECT_FALSE(YieldsData(path, overwrite)) << path;
      EXPECT_TRUE(log.lines().empty()) << path;
    }
  }
}

TEST_F(OssHelperTest, UnreadableFileDetailsAreLoggedAndStillYieldNoData) {
  engine::testing::LogCapture log;
  std::filesystem::create_directories(Path("a-folder"));
  EXPECT_FALSE(YieldsData(Path("a-folder"), false));
  EXPECT_TRUE(log.ContainsError("Get object failed. "));
}

TEST(OssHelperSettings, TheShippedConnectionSettingsAreEmptyAndReadFromTheSettings) {
  engine::BuildSettings settings;
  ASSERT_TRUE(settings.Load(engine::testing::AssetDir() + "/" + engine::BuildSettings::kAssetPath));
  for (const char* key : {"oss.accessKeyId", "oss.accessKeySecret", "oss.endPoint", "oss.bucket"}) {
    ASSERT_TRUE(settings.Find(key).has_value()) << key;
    EXPECT_EQ(*settings.Find(key), "") << key;
  }
  engine::BuildSettings::Current().Set("oss.bucket", "promo-assets");
  engine::BuildSettings::Current().Set("oss.accessKeySecret", "s3cr3t");
  EXPECT_EQ(OssHelper::Instance().bucket(), "promo-assets");
  EXPECT_EQ(OssHelper::Instance().accessKeySecrest(), "s3cr3t");
  // The settings are shared by the process and would otherwise leak into later tests. The empty
  // bucket afterwards also shows that the helper follows the current settings.
  engine::BuildSettings::Current().Clear();
  EXPECT_EQ(OssHelper::Instance().bucket(), "");
}

}  // namespace
}  // namespace RirozoveSDK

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
  OssHelper& oss = OssHelper::Instance();
};

TEST_F(OssHelperTest, YieldsNoDataWhateverTheLocalFile) {
  WriteBytes(Path("object.bin"), "partial");
  for (const bool overwrite : {false, true}) {
    for (const std::string& path : {Path("object.bin"), Path("absent.bin")}) {
      engine::testing::LogCapture log;
      auto task = Await(oss.GetOssObject(path, overwrite));
      ASSERT_FALSE(task.Failed());
      EXPECT_FALSE(task.Get().has_value()) << path;
      EXPECT_TRUE(log.lines().empty()) << path;
    }
  }
}

TEST_F(OssHelperTest, UnreadableFileDetailsAreLoggedAndStillYieldNoData) {
  engine::testing::LogCapture log;
  std::filesystem::create_directories(Path("a-folder"));
  auto task = Await(oss.GetOssObject(Path("a-folder"), false));
  ASSERT_FALSE(task.Failed());
  EXPECT_FALSE(task.Get().has_value());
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
  engine::BuildSettings::Current().Clear();
  EXPECT_EQ(OssHelper::Instance().bucket(), "");
}

}  // namespace
}  // namespace RirozoveSDK

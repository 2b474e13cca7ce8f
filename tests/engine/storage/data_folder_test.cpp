/*
 * Tests where the game's data folder lands: under XDG_DATA_HOME by default, or at an override when
 * one is set. Asking for the path also creates the folder, so the tests check the disk as well as
 * the answer. The variable and the override are both process-wide, and the fixture puts them back
 * after each test.
 */
#include "engine/storage/data_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "engine/storage/byte_files.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"

namespace engine {
namespace {

class DataFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* home = std::getenv("XDG_DATA_HOME")) {
      // Copied into a string because a later setenv may invalidate the pointer getenv returned.
      savedDataHome_ = home;
    }
  }
  void TearDown() override {
    DataFolder::SetOverride({});
    if (savedDataHome_) {
      setenv("XDG_DATA_HOME", savedDataHome_->c_str(), 1);
    } else {
      // A variable that was unset has to be removed again; an empty value would not be the same
      // state.
      unsetenv("XDG_DATA_HOME");
    }
  }

  testing::TempDataFolder dir{"storage"};

 private:
  std::optional<std::string> savedDataHome_;
};

TEST_F(DataFolderTest, DefaultIsTheUsersDataFolderForTheGame) {
  setenv("XDG_DATA_HOME", dir.path().c_str(), 1);
  const std::filesystem::path expected = dir.path() / "DoodleGuard" / "doodle-guard";
  EXPECT_EQ(DataFolder::Path(), expected);
  EXPECT_TRUE(std::filesystem::is_directory(expected));
}

TEST_F(DataFolderTest, OverrideReplacesTheDefaultAndIsCreated) {
  setenv("XDG_DATA_HOME", (dir.path() / "default").c_str(), 1);
  const std::filesystem::path chosen = dir.path() / "chosen" / "nested";
  DataFolder::SetOverride(chosen);
  EXPECT_EQ(DataFolder::Path(), chosen);
  EXPECT_TRUE(std::filesystem::is_directory(chosen));
  // The default must not be created as a side effect while an override is in force.
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "default"));

  DataFolder::SetOverride({});
  EXPECT_EQ(DataFolder::Path(), dir.path() / "default" / "DoodleGuard" / "doodle-guard");
}

TEST_F(DataFolderTest, OverrideThatCannotBeCreatedIsLoggedAndAnswersEmpty) {
  // A regular file cannot contain a folder, so creation fails here whatever permissions the tests
  // run with.
  const std::filesystem::path blocker = dir.path() / "file";
  testing::WriteBytes(blocker, "not a folder");
  DataFolder::SetOverride(blocker / "data");
  testing::LogCapture log;
  EXPECT_TRUE(DataFolder::Path().empty());
  EXPECT_TRUE(log.ContainsError((blocker / "data").string()));
}

}  // namespace
}  // namespace engine

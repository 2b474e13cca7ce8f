/*
 * Loads level data files through a headless engine and checks that every level is paired with the
 * picture named after its file. The shipped data must pair up completely. Small files written to a
 * scratch folder then show that a missing atlas, or a level absent from it, costs only the
 * picture: the entry is null, an error is logged and the data still loads.
 */
#include "game/level_data.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"

namespace {

constexpr const char* kShippedData = "data/level_data.json";

TEST(LevelData, EveryShippedLevelHasItsOwnPictureFromTheBuild) {
  engine::testing::HeadlessEngine h;
  engine::testing::LogCapture log;
  const auto data = engine::Assets(h.engine()).Load<LevelData>(kShippedData);
  ASSERT_NE(data, nullptr);
  ASSERT_FALSE(data->level.empty());
  ASSERT_EQ(data->levelpic.size(), data->level.size());
  for (std::size_t i = 0; i < data->level.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_NE(data->levelpic[i], nullptr);
    EXPECT_EQ(data->levelpic[i]->name(), LevelData::PictureName(data->level[i]->assetPath()));
    // Each picture is compared with the next, and the last with the first through the modulo. With
    // a single level this would compare a picture with itself and fail.
    EXPECT_NE(data->levelpic[i], data->levelpic[(i + 1) % data->level.size()]);
  }
  EXPECT_EQ(data->levelpic.front()->name(), "level_001");
  EXPECT_FALSE(log.ContainsError("LevelData"));
}

TEST(LevelData, PictureNameIsTheLevelFilesName) {
  EXPECT_EQ(LevelData::PictureName("levels/level_007.json"), "level_007");
  EXPECT_EQ(LevelData::PictureName("level_bonus.json"), "level_bonus");
}

/// A level data file of two levels in a scratch folder, with the atlas it names.
class LevelDataPictures : public ::testing::Test {
 protected:
  void SetUp() override {}
  void TearDown() override { std::filesystem::remove_all(dir); }

  /// Writes the level data naming atlas and returns its absolute path.
  std::string WriteData(const std::string& atlas) {
    const auto path = dir / "levels.json";
    // The level paths are relative and so come from the normal assets, while the data file itself
    // is opened by its absolute path.
    std::ofstream(path) << R"({"type": "LevelData", "level": ["levels/level_001.json",)"
                        << R"( "levels/level_002.json"], "levelpicAtlas": ")" << atlas << "\"}";
    return path.string();
  }

  // Declared before dir, because members are initialised in order and dir takes its path from this
  // one.
  engine::testing::TempDataFolder dirOwner{"level-data"};
  std::filesystem::path dir = dirOwner.path();
};

TEST_F(LevelDataPictures, AMissingAtlasIsLoggedAndTheLevelsStayPlayable) {
  engine::testing::HeadlessEngine h;
  engine::testing::LogCapture log;
  const auto data = engine::Assets(h.engine()).Load<LevelData>(WriteData("levelpics/none.json"));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->level.size(), 2u);
  // The picture list keeps one entry per level even without an atlas, so both lists can be read
  // with the same index.
  ASSERT_EQ(data->levelpic.size(), 2u);
  EXPECT_EQ(data->levelpic[0], nullptr);
  EXPECT_EQ(data->levelpic[1], nullptr);
  EXPECT_TRUE(log.ContainsError("levelpics/none.json"));
}

TEST_F(LevelDataPictures, ALevelMissingFromTheAtlasIsNamedAndHasNoPicture) {
  engine::testing::HeadlessEngine h;
  const auto built = engine::Assets(h.engine()).Resolve("levelpics/level_pictures.png");
  ASSERT_TRUE(std::filesystem::exists(built)) << built;
  std::filesystem::copy_file(built, dir / "pictures.png");
  // The atlas describes level_001 alone, although the data lists two levels. The copied image is
  // real, so the missing entry is the one thing wrong.
  std::ofstream(dir / "pictures.json")
      << R"({"sprites": {"level_001": {"x": 4, "y": 4, "w": 270, "h": 480}}})";
  engine::testing::LogCapture log;
  const auto data =
      engine::Assets(h.engine()).Load<LevelData>(WriteData((dir / "pictures.json").string()));
  ASSERT_NE(data, nullptr);
  ASSERT_EQ(data->levelpic.size(), 2u);
  ASSERT_NE(data->levelpic[0], nullptr);
  EXPECT_EQ(data->levelpic[0]->name(), "level_001");
  EXPECT_EQ(data->levelpic[1], nullptr);
  // The message counts levels from 1, so index 1 is reported as level 2.
  EXPECT_TRUE(log.ContainsError("'level_002' for level 2"));
}

}  // namespace

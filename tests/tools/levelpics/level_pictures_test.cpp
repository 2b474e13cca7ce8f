/*
 * Checks the path from a list of level files to an atlas of small pictures that the engine can
 * load. The fixture gives each test a temporary folder, where LevelList writes the list that
 * RenderLevels reads. The rendered pictures are judged by name, size and a few sampled colours,
 * while the scaling and atlas tests use made-up pixels so the expected result is exact.
 */
#include "tools/levelpics/level_pictures.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/sprite_atlas.h"
#include "engine/testing/temp_data_folder.h"

namespace levelpics {
namespace {

// The shipped first level's ground and the game scene's sky, as drawn.
constexpr std::uint8_t kGround[] = {115, 191, 77};

class LevelPictures : public ::testing::Test {
 protected:
  void SetUp() override {}
  // Runs before the members are destroyed, so the folder is emptied and removed while dirOwner
  // still exists.
  void TearDown() override { std::filesystem::remove_all(dir); }

  /// A level list file naming the levels, absolute path.
  std::string LevelList(const std::vector<std::string>& levels) {
    // The name is fixed, so a second call in one test replaces the first list.
    const auto path = dir / "levels.json";
    std::ofstream out(path);
    out << R"({"type": "LevelData", "level": [)";
    for (std::size_t i = 0; i < levels.size(); ++i) {
      // Writes a comma before every entry but the first. Names go in unescaped, so they must not
      // contain quotes or backslashes.
      out << (i > 0 ? ", " : "") << '"' << levels[i] << '"';
    }
    out << "]}";
    return path.string();
  }

  // Compares red, green and blue and ignores alpha. Each may be off by up to 12, so a ground green
  // of 77 matches 65 to 89, which allows for small shifts from rendering and scaling.
  static bool NearColour(const Picture& p, int x, int y, const std::uint8_t (&rgb)[3]) {
    // Widens y before multiplying, so the index is computed in size_t. Four bytes per pixel, rows
    // without gaps.
    const std::size_t at = (static_cast<std::size_t>(y) * p.width + x) * 4;
    for (int c = 0; c < 3; ++c) {
      if (std::abs(p.rgba[at + c] - rgb[c]) > 12) {
        return false;
      }
    }
    return true;
  }

  // Must stay above dir: members are initialised in the order they are declared, and dir takes its
  // path from this one.
  engine::testing::TempDataFolder dirOwner{"levelpics"};
  std::filesystem::path dir = dirOwner.path();
};

TEST_F(LevelPictures, DownscaleAveragesEachBlock) {
  Picture p{"p", 4, 2, {}};
  // Left block: 0, 100, 200, 100 -> 100; right block: all 255 -> 255 (alpha likewise).
  const std::uint8_t values[] = {0, 100, 255, 255, 200, 100, 255, 255};
  // The values go in row by row, 0, 100, 255, 255 on top and 200, 100, 255, 255 below, so the left
  // block draws on both rows. An average along one row alone would give 50 or 150 instead of 100.
  for (const std::uint8_t v : values) {
    p.rgba.insert(p.rgba.end(), {v, v, v, v});
  }
  const Picture small = Downscale(p, 2);
  ASSERT_EQ(small.width, 2);
  ASSERT_EQ(small.height, 1);
  EXPECT_EQ(small.rgba, (std::vector<std::uint8_t>{100, 100, 100, 100, 255, 255, 255, 255}));
}

TEST_F(LevelPictures, EachListedLevelGetsItsOwnPicture) {
  std::vector<Picture> pictures;
  std::string error;
  ASSERT_TRUE(RenderLevels(DG_ASSET_DIR, DG_GENERATED_DIR,
                           LevelList({"levels/level_001.json", "levels/level_005.json"}), pictures,
                           error))
      << error;
  ASSERT_EQ(pictures.size(), 2u);
  // The name is the file name without folder and extension, and the pictures keep the order of the
  // list.
  EXPECT_EQ(pictures[0].name, "level_001");
  EXPECT_EQ(pictures[1].name, "level_005");
  for (const Picture& p : pictures) {
    EXPECT_EQ(p.width, kPictureWidth);
    EXPECT_EQ(p.height, kPictureHeight);
  }
  // Level 1's ground spans the screen 7.5 units below the centre: near the bottom, in green.
  const Picture& first = pictures[0];
  // Multiplies before dividing, since 89 / 100 alone is 0 in integers; a height of 100 would give
  // row 89.
  EXPECT_TRUE(NearColour(first, 20, first.height * 89 / 100, kGround));
  EXPECT_FALSE(NearColour(first, 20, first.height / 10, kGround)) << "the sky is not ground";
  // Catches the same level being drawn for both entries.
  EXPECT_NE(pictures[0].rgba, pictures[1].rgba);
}

TEST_F(LevelPictures, ABrokenLevelNamesItself) {
  std::vector<Picture> pictures;
  std::string error;
  EXPECT_FALSE(RenderLevels(DG_ASSET_DIR, DG_GENERATED_DIR,
                            LevelList({"levels/level_001.json", "levels/no_such_level.json"}),
                            pictures, error));
  // The first entry is a level that renders in the test above, so the message has to name the
  // second one, with its path as written in the list.
  EXPECT_NE(error.find("levels/no_such_level.json"), std::string::npos) << error;
}

TEST_F(LevelPictures, TheAtlasHoldsEveryPictureApart) {
  std::vector<Picture> pictures;
  for (const char* name : {"level_a", "level_b", "level_c"}) {
    pictures.push_back({name, 30, 50, std::vector<std::uint8_t>(30 * 50 * 4, 200)});
  }
  std::string error;
  ASSERT_TRUE(WriteAtlas(pictures, dir / "atlas", error)) << error;
  // WriteAtlas gets a path without an extension and the description is read from the same path
  // with .json added. Loading it with the engine's own class checks that the format suits its real
  // reader.
  const auto atlas = engine::SpriteAtlas::LoadFromFile(dir / "atlas.json", error);
  ASSERT_NE(atlas, nullptr) << error;
  EXPECT_EQ(atlas->names(), (std::vector<std::string>{"level_a", "level_b", "level_c"}));
  std::vector<engine::Rect> rects;
  for (const char* name : {"level_a", "level_b", "level_c"}) {
    const auto sprite = atlas->GetSprite(name);
    // Stops the test before the null sprite would be used on the next lines.
    ASSERT_NE(sprite, nullptr);
    EXPECT_FLOAT_EQ(sprite->rect().width, 30.0f);
    EXPECT_FLOAT_EQ(sprite->rect().height, 50.0f);
    rects.push_back(sprite->rect());
  }
  for (std::size_t i = 0; i < rects.size(); ++i) {
    for (std::size_t j = i + 1; j < rects.size(); ++j) {
      // One axis with a real gap is enough. The comparison is strict, so rects that share an edge
      // count as touching.
      const bool apart =
          rects[i].x + rects[i].width < rects[j].x || rects[j].x + rects[j].width < rects[i].x ||
          rects[i].y + rects[i].height < rects[j].y || rects[j].y + rects[j].height < rects[i].y;
      EXPECT_TRUE(apart) << i << " and " << j << " touch";
    }
  }
}

}  // namespace
}  // namespace levelpics

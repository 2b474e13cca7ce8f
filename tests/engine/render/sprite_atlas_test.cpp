/*
 * Checks that named sprites are cut correctly from an atlas, a PNG with a JSON file beside it, and
 * that a failed load says why. The fixture writes both files into a temporary folder and points an
 * engine's asset database at it. A path such as art/ui.json#coin picks one sprite by name, while a
 * bare image path gives the whole picture. The failing cases reuse the fixture, write their own
 * JSON and collect logged errors during the load.
 */
#include "engine/render/sprite_atlas.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/log.h"
#include "engine/render/render_device.h"
#include "engine/render/render_test_world.h"
#include "engine/render/sprite.h"
#include "engine/testing/temp_data_folder.h"

namespace engine {
namespace {

/// A temporary assets folder holding art/ui.png (64 x 32) and art/ui.json.
class SpriteAtlasTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(root_ / "art");
    std::vector<std::uint8_t> px(64 * 32 * 4, 255);
    ASSERT_TRUE(WritePng((root_ / "art/ui.png").string(), 64, 32, px));
    // coin leaves out its pivot and scale, so it shows the defaults: the centre and the file's 50
    // pixels a unit. bar overrides both.
    Write("art/ui.json", R"({"pixelsPerUnit": 50, "sprites": {
        "coin": {"x": 0, "y": 0, "w": 32, "h": 32},
        "bar": {"x": 32, "y": 8, "w": 32, "h": 16, "pivot": [0, 0.5], "border": [8, 4, 7, 3],
                "pixelsPerUnit": 100}}})");
    engine::Assets(world_.engine()).SetRoot(root_);
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  void Write(const std::string& name, const std::string& text) {
    std::ofstream(root_ / name) << text;
  }

  // Must stay above root_: members are initialised in the order they are declared, and root_ takes
  // its path from this one.
  engine::testing::TempDataFolder rootOwner_{"atlas"};
  std::filesystem::path root_ = rootOwner_.path();
  // With a width of 0 the world attaches no render device, so the sprites load without one.
  test::RenderTestWorld world_{0, 0};
};

TEST_F(SpriteAtlasTest, LoadsNamedSpritesThatShareTheAtlasTexture) {
  AssetDatabase& assets = engine::Assets(world_.engine());
  auto coin = assets.Load<Sprite>("art/ui.json#coin");
  auto bar = assets.Load<Sprite>("art/ui.json#bar");
  ASSERT_TRUE(coin);
  ASSERT_TRUE(bar);
  EXPECT_EQ(coin->texture(), bar->texture());
  EXPECT_EQ(coin->rect(), (Rect{0, 0, 32, 32}));
  EXPECT_EQ(coin->pivot(), (Vector2{0.5f, 0.5f}));
  EXPECT_FLOAT_EQ(coin->pixelsPerUnit(), 50.0f);
  // 32 texels at 50 a unit make 0.64 units a side.
  EXPECT_EQ(coin->worldSize(), (Vector2{0.64f, 0.64f}));
  EXPECT_EQ(bar->pivot(), (Vector2{0.0f, 0.5f}));
  EXPECT_FLOAT_EQ(bar->pixelsPerUnit(), 100.0f);
  // Written left, top, right, bottom.
  EXPECT_FLOAT_EQ(bar->border().left, 8.0f);
  EXPECT_FLOAT_EQ(bar->border().top, 4.0f);
  EXPECT_FLOAT_EQ(bar->border().right, 7.0f);
  EXPECT_FLOAT_EQ(bar->border().bottom, 3.0f);
  EXPECT_EQ(coin->texture()->width(), 64);
}

TEST_F(SpriteAtlasTest, LoadsAPlainImageAsOneSprite) {
  auto whole = engine::Assets(world_.engine()).Load<Sprite>("art/ui.png");
  ASSERT_TRUE(whole);
  EXPECT_EQ(whole->rect(), (Rect{0, 0, 64, 32}));
}

// With a null json the test writes nothing: unknownName then reads the fixture's ui.json, and
// missingAtlas names a file that does not exist.
struct BrokenCase {
  const char* name;
  const char* json;  // nullptr: no atlas file at all
  const char* path;
  const char* error;
};

const BrokenCase kBroken[] = {
    {"unknownName", nullptr, "art/ui.json#dog", "no sprite 'dog'"},
    {"missingAtlas", nullptr, "art/none.json#coin", "did not load"},
    {"notJson", "{nope", "art/bad.json#coin", "not valid JSON"},
    {"noSprites", R"({"pixelsPerUnit": 100})", "art/bad.json#coin", "\"sprites\""},
    {"badRect", R"({"sprites": {"coin": {"x": 0, "y": 0, "w": "wide", "h": 4}}})",
     "art/bad.json#coin", "needs numbers"},
    {"missingImage", R"({"sprites": {}})", "art/lonely.json#coin", "lonely.png"},
};

class BrokenAtlas : public SpriteAtlasTest, public ::testing::WithParamInterface<BrokenCase> {};

TEST_P(BrokenAtlas, LogsWhyAndGivesNoSprite) {
  const BrokenCase& c = GetParam();
  if (c.json != nullptr) {
    const std::string path = c.path;
    const std::string file = path.substr(0, path.find('#'));
    Write(file, c.json);
    // bad.json gets an image so that only its JSON can be at fault. lonely.json gets none, which
    // is the failure that case wants.
    if (file == "art/bad.json") {
      std::filesystem::copy_file(root_ / "art/ui.png", root_ / "art/bad.png");
    }
  }
  std::vector<std::string> errors;
  // The listener holds a reference to errors, so it is removed before that vector goes out of
  // scope. The check in between is an EXPECT, which carries on to the removal when it fails.
  const int listener = Logger::AddListener([&](LogLevel level, std::string_view text) {
    if (level == LogLevel::Error) {
      errors.emplace_back(text);
    }
  });
  EXPECT_FALSE(engine::Assets(world_.engine()).Load<Sprite>(c.path));
  Logger::RemoveListener(listener);
  bool found = false;
  for (const std::string& e : errors) {
    found = found || e.find(c.error) != std::string::npos;
  }
  EXPECT_TRUE(found) << "expected an error mentioning: " << c.error;
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenAtlas, ::testing::ValuesIn(kBroken),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine

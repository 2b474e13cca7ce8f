/*
 * Starts the game on damaged variants of the first level and expects each to be refused with an
 * error that names the file and the field. Each case edits the parsed level, which is written as a
 * new asset file and put in the place of level 0, or it overrides that level's ink budget. The
 * game must then keep running without a level: a stroke and a long wait change neither the state
 * nor the saved progress.
 */
#include "game/level_check.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "engine/scene/prefab.h"
#include "game/bee_cellular.h"
#include "save/save_manager.h"
#include "tests/game/level_fixture.h"

namespace game_test {
namespace {

// Returns the object under "root" alone. The test wraps it in "root" again when it writes the
// edited level.
engine::Json Level1() {
  std::ifstream in(engine::testing::AssetDir() + "/levels/level_001.json");
  return engine::Json::parse(in)["root"];
}

// Each piece gets its own name and a slightly shifted place: piece 0 lies at x = -3.0 and piece 15
// at -2.985.
engine::Json HivePiece(int i) {
  return {{"name", "Hive" + std::to_string(i)},
          {"position", {-3.0 + 0.001 * i, 3.5}},
          {"components", {{{"type", "LevelPiece"}, {"prefab", "prefabs/hive.json"}}}}};
}

// These hives come on top of what the level already holds, which is why the case named
// SeventeenHives adds 16.
void AddHives(engine::Json& root, int count) {
  for (int i = 0; i < count; ++i) {
    root["children"].push_back(HivePiece(i));
  }
}

void RemoveDogs(engine::Json& root) {
  for (engine::Json& component : root["components"]) {
    if (component["type"] != "LevelLayout") {
      continue;
    }
    // The lines to keep are gathered in a new array, since erasing from the old one would disturb
    // the loop that walks it.
    engine::Json kept = engine::Json::array();
    for (const engine::Json& line : component["pieces"]) {
      if (!line.contains("dog")) {
        kept.push_back(line);
      }
    }
    component["pieces"] = kept;
  }
}

struct Hostile {
  const char* name;
  std::function<void(engine::Json&)> edit;
  float ink;  // 0: the level's own budget
  const char* file;
  const char* field;
};

// GoogleTest finds this overload through the namespace of Hostile and prints the case's name
// instead of its raw bytes.
void PrintTo(const Hostile& h, std::ostream* out) {
  *out << h.name;
}

class LevelRefused : public LevelFixture, public ::testing::WithParamInterface<Hostile> {};

// A level file that would hang the game, or make it unwinnable or won for nothing, is
// refused naming the file and the field; the game runs on and nothing is won.
TEST_P(LevelRefused, IsRefusedNamingFileAndFieldAndNothingIsWon) {
  const Hostile& c = GetParam();
  engine::testing::LogCapture log;
  // The hostile level is a file, found where the game looks for its assets.
  const std::filesystem::path extra = dataDir / "assets";
  std::filesystem::create_directories(extra / "levels");
  engine::Json root = Level1();
  c.edit(root);
  std::ofstream(extra / "levels" / "hostile.json") << engine::Json{{"root", root}}.dump();
  // The folder must be a search root before Play, because the callback loads the level by its
  // relative path.
  engine::Assets(engine()).AddSearchRoot(extra);
  Play([&c, this](GameDataManager& data) {
    data.levelData->level[0] = engine::Assets(engine()).Load<engine::Prefab>("levels/hostile.json");
    // The prefab itself has to load, so the refusal comes from starting the level and not from
    // reading the file. A failed ASSERT leaves only this callback; the test body carries on.
    ASSERT_TRUE(data.levelData->level[0]);
    // NaN compares unequal to 0, so the NotANumberInk case also gets past this test and is stored.
    if (c.ink != 0.0f) {
      data.levelData->levelInk[0] = c.ink;
    }
    data.currentLevel = 0;
  });
  EXPECT_TRUE(log.ContainsError(c.file)) << c.name;
  EXPECT_TRUE(log.ContainsError(c.field)) << c.name;
  EXPECT_FALSE(controller().currentLevel);
  EXPECT_EQ(h().FindObjectOfType<BeeCellular>(), nullptr) << "nothing of the level is left";

  // A full stroke with a release would start play in a working level; here the state must stay at
  // DRAWING.
  h().Touch().DownAt({-2.0f, 0.0f}).MoveTo({2.0f, 0.0f}, 10).Up();
  RunTouches();
  h().RunFrames(700);  // longer than the level clock
  EXPECT_EQ(controller().currentState, GameController::STATE::DRAWING);
  EXPECT_EQ(SaveManager::instance->Level(), 0) << "nothing was won";
}

INSTANTIATE_TEST_SUITE_P(
    GameFlow, LevelRefused,
    ::testing::Values(Hostile{"TenThousandHives", [](engine::Json& r) { AddHives(r, 10000); }, 0.0f,
                              "levels/hostile.json", "children"},
                      Hostile{"SeventeenHives", [](engine::Json& r) { AddHives(r, 16); }, 0.0f,
                              "levels/hostile.json", "hives"},
                      Hostile{"NoDog", RemoveDogs, 0.0f, "levels/hostile.json", "dogTag"},
                      Hostile{"AMillionBees",
                              [](engine::Json& r) {
                                std::ifstream in(engine::testing::AssetDir() +
                                                 "/prefabs/hive.json");
                                // The hive is inserted whole rather than as a LevelPiece that
                                // refers to the prefab, so its bee count can be changed for this
                                // level alone.
                                engine::Json hive = engine::Json::parse(in)["root"];
                                // The component is picked by position, so this case depends on the
                                // order of components in hive.json.
                                hive["components"][1]["beeTotalInCell"] = 1000000;
                                r["children"].push_back(hive);
                              },
                              0.0f, "levels/hostile.json", "beeTotalInCell"},
                      Hostile{"NegativeInk", [](engine::Json&) {}, -5.0f, "data/level_data.json",
                              "levelInk[0]"},
                      Hostile{"NotANumberInk", [](engine::Json&) {}, std::nanf(""),
                              "data/level_data.json", "levelInk[0]"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game_test

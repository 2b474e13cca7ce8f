#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs_system.h"
#include "engine/testing/play_harness.h"
#include "engine/testing/temp_data_folder.h"
#include "game/drawing_manager.h"
#include "game/game_controller.h"
#include "game/game_data_manager.h"
#include "game/game_init.h"

namespace game_test {

using engine::Vector2;

/// The real game: the boot scene hands over to the "Level" scene, in a data folder of the
/// test's own. Touches are written in world units through the level's camera.
class LevelFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::DataFolder::SetOverride(dataDir);
    // The settings store lives in the test's data folder, as in the app.
    engine::testing::PlayOptions options;
    options.setup = [](engine::Engine& e) {
      e.AddSystem<engine::PrefsSystem>(engine::DataFolder::Path());
    };
    harness = std::make_unique<engine::testing::PlayHarness>(std::move(options));
    engine::Scenes(engine()).SetBuildList(
        {{"Boot", "scenes/boot.json", {}}, {"Level", "scenes/level.json", {}}});
  }

  void TearDown() override {
    harness.reset();
    engine::DataFolder::SetOverride({});
  }

  engine::Engine& engine() { return harness->engine(); }
  engine::testing::PlayHarness& h() { return *harness; }

  /// Loads the boot scene and runs its first frame; the kept managers then exist.
  void LoadBoot() {
    ASSERT_TRUE(engine::Scenes(engine()).LoadSceneNow(0));
    h().RunFrames(1);
    ASSERT_NE(GameDataManager::instance.Get(), nullptr);
  }

  /// Lets the boot scene hand over and runs the game scene's first frame.
  void EnterLevel() {
    GameInit* init = h().FindObjectOfType<GameInit>();
    ASSERT_NE(init, nullptr);
    init->LoadNext();
    ASSERT_TRUE(
        h().RunUntil([&] { return engine::Scenes(engine()).activeScene().name == "Level"; }, 10));
    h().RunFrames(1);
    ASSERT_NE(DrawingManager::Instance.Get(), nullptr);
    ASSERT_NE(GameController::instance.Get(), nullptr);
  }

  /// Boots and enters the level; setup runs in between, when the level data can be changed.
  void Play(const std::function<void(GameDataManager&)>& setup = {}) {
    LoadBoot();
    if (setup) {
      setup(*GameDataManager::instance);
    }
    EnterLevel();
  }

  /// Plays the first level with the given ink budget.
  void PlayWithInk(float budget) {
    Play([budget](GameDataManager& data) {
      data.currentLevel = 0;
      data.levelData->levelInk = {budget};
    });
  }

  DrawingManager& drawing() { return *DrawingManager::Instance; }
  GameController& controller() { return *GameController::instance; }

  /// A static wall on the obstacle layer, centred at center.
  engine::GameObject& AddWall(const std::string& name, Vector2 center, Vector2 size,
                              const char* layer = "Obstacle") {
    engine::GameObject& wall = engine().CreateGameObject(name);
    wall.SetLayer(engine().tags().NameToLayer(layer));
    wall.transform().SetPosition(center);
    wall.AddComponent<engine::BoxCollider2D>().SetSize(size);
    return wall;
  }

  /// Runs frames until every scripted touch step was delivered.
  void RunTouches() { h().RunTouches(); }

  /// The pointer body's position.
  Vector2 Pointer() { return drawing().mousePointer->transform().position(); }

  engine::testing::TempDataFolder dataDirOwner{"game"};
  std::filesystem::path dataDir = dataDirOwner.path();
  std::unique_ptr<engine::testing::PlayHarness> harness;
};

/// Length of a polyline.
inline float PolylineLength(const std::vector<Vector2>& points) {
  float total = 0.0f;
  for (std::size_t i = 1; i < points.size(); ++i) {
    total += Vector2::Distance(points[i - 1], points[i]);
  }
  return total;
}

}  // namespace game_test

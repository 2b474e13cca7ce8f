#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs_system.h"
#include "engine/testing/play_harness.h"
#include "engine/testing/temp_data_folder.h"
#include "engine/ui/ui_system.h"
#include "game/audio_manager.h"
#include "game/game_data_manager.h"
#include "save/save_manager.h"
#include "sdk/analytics/game_analytics.h"
#include "ui/home_manager.h"

namespace ui_test {

/// The real boot and home scenes in a data folder of the test's own, with the UI system, so
/// buttons are pressed with scripted touches at design pixels (origin bottom left).
class HomeFixture : public ::testing::Test {
 protected:
  /// Design points of the home scene's buttons.
  static constexpr engine::Vector2 kLevelsButton{540, 520};
  static constexpr engine::Vector2 kSettingButton{320, 260};
  static constexpr engine::Vector2 kShopButton{760, 260};
  static constexpr engine::Vector2 kSelectorClose{970, 1650};
  static constexpr engine::Vector2 kSelectorNext{940, 400};
  static constexpr engine::Vector2 kSelectorPrevious{140, 400};
  static constexpr engine::Vector2 kAllLevels{540, 240};

  void SetUp() override {
    sdk::GameAnalytics::Reset();
    engine::DataFolder::SetOverride(dataDir);
    engine::testing::PlayOptions options;
    options.setup = [](engine::Engine& e) {
      e.AddSystem<engine::AudioSystem>(engine::AudioSystem::Output::Silent);
      e.AddSystem<engine::UiSystem>(e);
      e.AddSystem<engine::PrefsSystem>(engine::DataFolder::Path());
    };
    harness = std::make_unique<engine::testing::PlayHarness>(std::move(options));
    engine::Scenes(engine()).SetBuildList({{"Boot", "scenes/boot.json", {}},
                                           {"Level", "scenes/level.json", {}},
                                           {"Home", "scenes/home.json", {}}});
  }

  void TearDown() override {
    harness.reset();
    engine::DataFolder::SetOverride({});
    sdk::GameAnalytics::Reset();
  }

  engine::Engine& engine() { return harness->engine(); }
  engine::testing::PlayHarness& h() { return *harness; }

  /// Boots (the kept managers come to life), lets setup change the record and the level
  /// data, then opens the home scene and runs its first frame.
  void OpenHome(const std::function<void(SaveManager&, GameDataManager&)>& setup = {}) {
    ASSERT_TRUE(engine::Scenes(engine()).LoadSceneNow(0));
    h().RunFrames(1);
    ASSERT_NE(GameDataManager::instance.Get(), nullptr);
    ASSERT_NE(SaveManager::instance.Get(), nullptr);
    if (setup) {
      setup(*SaveManager::instance, *GameDataManager::instance);
    }
    engine::Scenes(engine()).LoadScene("Home");
    ASSERT_TRUE(
        h().RunUntil([&] { return engine::Scenes(engine()).activeScene().name == "Home"; }, 10));
    h().RunFrames(1);
    ASSERT_NE(HomeManager::instance.Get(), nullptr);
  }

  /// A press and release at a design point, run until the frame that delivered the release
  /// (the click happens in it).
  void Tap(engine::Vector2 point) {
    h().TouchScreen().DownAt(point).Up();
    h().RunTouches();
  }

  /// Makes the level data hold count levels (copies of the shipped ones, with their
  /// pictures), so pages and blocks past the shipped levels can be shown.
  static void SetLevelCount(GameDataManager& data, int count) {
    LevelData& levels = *data.levelData;
    const auto shipped = levels.level.size();
    const auto pictures = levels.levelpic;
    levels.level.resize(count);
    levels.levelpic.resize(count);
    for (std::size_t i = shipped; i < levels.level.size(); ++i) {
      levels.level[i] = levels.level[i % shipped];
      levels.levelpic[i] = pictures[i % shipped];
    }
  }

  /// Progression rows of the analytics table with this status and name.
  int ProgressionEvents(const std::string& status, const std::string& name) {
    std::ifstream in(dataDir / sdk::GameAnalytics::kEventsFile);
    int count = 0;
    for (std::string line; std::getline(in, line);) {
      count += line.find("\t" + status + "\t") != std::string::npos && line.ends_with("\t" + name);
    }
    return count;
  }

  HomeManager& home() { return *HomeManager::instance; }
  AudioManager& audio() { return *AudioManager::instance; }
  static bool Shown(const engine::Ref<engine::GameObject>& object) {
    return object && object->activeInHierarchy();
  }

  engine::testing::TempDataFolder dataDirOwner{"home"};
  std::filesystem::path dataDir = dataDirOwner.path();
  std::unique_ptr<engine::testing::PlayHarness> harness;
};

}  // namespace ui_test

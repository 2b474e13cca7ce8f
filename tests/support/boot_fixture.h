#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "ads/threaded_callback_manager.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs_system.h"
#include "engine/tasks/task_system.h"
#include "engine/testing/play_harness.h"
#include "engine/testing/temp_data_folder.h"
#include "sdk/ads/simulated_ad_network.h"

namespace test_support {

/// The real boot scene as a player starts it: a scratch data folder, a simulated ad network
/// whose full-screen ads close themselves, and a harness with the prefs and the task pool
/// (the boot waits for the workers) plus the systems a test adds.
class BootFixture : public ::testing::Test {
 protected:
  explicit BootFixture(std::string_view label) : dataDir(label) {}

  /// Makes the harness with systems added after the prefs and the task pool, and scenes as
  /// its build list (the boot first).
  void StartHarness(const std::function<void(engine::Engine&)>& systems,
                    std::vector<engine::SceneEntry> scenes) {
    engine::DataFolder::SetOverride(dataDir.path());
    ThreadedCallbackManager::ClearPending();
    sdk::AdNetworkSettings settings;
    settings.autoClose = true;
    sdk::Mediation::Install(std::make_shared<sdk::SimulatedAdNetwork>(settings));
    engine::testing::PlayOptions options;
    options.setup = [systems](engine::Engine& e) {
      e.AddSystem<engine::PrefsSystem>(engine::DataFolder::Path());
      e.AddSystem<engine::TaskSystem>();
      systems(e);
    };
    harness = std::make_unique<engine::testing::PlayHarness>(std::move(options));
    engine::Scenes(harness->engine()).SetBuildList(std::move(scenes));
  }
  void TearDown() override {
    harness.reset();
    sdk::Mediation::Install(nullptr);
    ThreadedCallbackManager::ClearPending();
    engine::DataFolder::SetOverride({});
  }

  bool In(std::string_view scene) const {
    return engine::Scenes(harness->engine()).activeScene().name == scene;
  }

  engine::testing::TempDataFolder dataDir;
  std::unique_ptr<engine::testing::PlayHarness> harness;
};

}  // namespace test_support

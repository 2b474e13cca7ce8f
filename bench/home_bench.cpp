#include <benchmark/benchmark.h>

#include <string>

#include "engine/audio/audio_system.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/play_harness.h"
#include "engine/testing/temp_data_folder.h"
#include "engine/ui/ui_system.h"
#include "game/game_data_manager.h"
#include "save/save_manager.h"
#include "ui/home_manager.h"
#include "ui/level_item.h"
#include "ui/level_selector.h"

namespace {

// Opening the level selector: the panel wakes, its ten entries are drawn from the record
// (texts, backgrounds, level pictures, locks, star rows), the bar and the star total are set,
// and the canvas is laid out once for the frame that shows it.
void BM_OpenLevelSelector(benchmark::State& state) {
  engine::testing::TempDataFolder data("home-bench");
  engine::DataFolder::SetOverride(data.path());
  {
    engine::testing::PlayOptions options;
    engine::UiSystem* ui = nullptr;
    options.setup = [&ui](engine::Engine& engine) {
      engine.AddSystem<engine::AudioSystem>(engine::AudioSystem::Output::Silent);
      engine.AddSystem<engine::RenderSystem>(engine);
      ui = &engine.AddSystem<engine::UiSystem>(engine);
    };
    engine::testing::PlayHarness h(std::move(options));
    engine::Scenes(h.engine())
        .SetBuildList({{"Boot", "scenes/boot.json", {}},
                       {"Level", "scenes/level.json", {}},
                       {"Home", "scenes/home.json", {}}});
    engine::Scenes(h.engine()).LoadSceneNow(0);
    h.RunFrames(1);
    if (SaveManager* save = SaveManager::instance.Get()) {
      save->SetLevel(5);  // a page of won, open and locked entries
      for (int level = 1; level <= 5; ++level) {
        save->AddLevelStar(level, 1 + level % 3);
      }
    }
    engine::Scenes(h.engine()).LoadScene("Home");
    h.RunUntil([&] { return HomeManager::instance.Get() != nullptr; }, 10);
    h.RunFrames(1);
    HomeManager* home = HomeManager::instance.Get();
    if (home == nullptr || !home->levelPanel) {
      state.SkipWithError("the home scene has no level selector");
    } else {
      engine::GameObject& panel = *home->levelPanel;
      for (auto _ : state) {
        panel.SetActive(true);
        ui->UpdateLayout();
        state.PauseTiming();
        panel.SetActive(false);
        state.ResumeTiming();
      }
    }
  }
  engine::DataFolder::SetOverride({});
  state.SetLabel("figure:open the level selector:ms");
}
BENCHMARK(BM_OpenLevelSelector)->Unit(benchmark::kMillisecond);

}  // namespace

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>

#include "engine/storage/data_folder.h"
#include "engine/testing/headless_engine.h"
#include "save/save_manager.h"

namespace {

void BM_SaveRecordWithTwoHundredLevels(benchmark::State& state) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("dg-save-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  engine::DataFolder::SetOverride(dir);
  {
    engine::testing::HeadlessEngine host;
    SaveManager& save = host.engine().CreateGameObject("SaveManager").AddComponent<SaveManager>();
    for (int level = 1; level <= 200; ++level) {
      save.AddLevelStar(level, level % 4);
    }
    save.data.shopItemState.assign(12, 1);
    for (auto _ : state) {
      save.SaveData();
    }
  }
  std::filesystem::remove_all(dir);
  state.SetLabel("figure:save record with 200 levels:ms");
}
BENCHMARK(BM_SaveRecordWithTwoHundredLevels)->Unit(benchmark::kMillisecond);

}  // namespace

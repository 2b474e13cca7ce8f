/*
 * Times SaveData alone: the record is filled once, before the loop, and the same content is saved
 * each iteration. The inner block destroys the engine before the data folder override is lifted.
 */
#include <benchmark/benchmark.h>

#include "engine/storage/data_folder.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"
#include "save/save_manager.h"

namespace {

void BM_SaveRecordWithTwoHundredLevels(benchmark::State& state) {
  engine::testing::TempDataFolder data("save-bench");
  engine::DataFolder::SetOverride(data.path());
  {
    engine::testing::HeadlessEngine host;
    SaveManager& save = host.engine().CreateGameObject("SaveManager").AddComponent<SaveManager>();
    for (int level = 1; level <= 200; ++level) {
      // Stars cycle through 0 to 3: level 4 gets 0, level 7 gets 3.
      save.AddLevelStar(level, level % 4);
    }
    save.data.shopItemState.assign(12, 1);
    for (auto _ : state) {
      save.SaveData();
    }
  }
  engine::DataFolder::SetOverride({});
  state.SetLabel("figure:save record with 200 levels:ms");
}
BENCHMARK(BM_SaveRecordWithTwoHundredLevels)->Unit(benchmark::kMillisecond);

}  // namespace

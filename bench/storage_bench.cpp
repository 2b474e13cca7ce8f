/*
 * Times rounds of 10,000 preference writes, each round ending in a save. Keys are built before the
 * loop so their construction is not measured, and the engine lives in an inner block so it is gone
 * before the temporary folder.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <system_error>
#include <vector>

#include "engine/storage/prefs.h"
#include "engine/storage/prefs_system.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"

namespace {

constexpr int kWrites = 10000;

// 10,000 writes of every value type, then the flush that puts them on disk.
void BM_PrefsTenThousandWrites(benchmark::State& state) {
  const engine::testing::TempDataFolder folder("bench-prefs");
  {
    engine::testing::HeadlessEngine host;
    auto& prefs = host.engine().AddSystem<engine::PrefsSystem>(folder.path());
    std::vector<std::string> keys;
    for (int i = 0; i < kWrites; ++i) {
      keys.push_back("key" + std::to_string(i));
    }
    int round = 0;
    for (auto _ : state) {
      ++round;  // new values every round, so every write reaches the file
      for (int i = 0; i < kWrites; ++i) {
        // The index fixes both key and type, so a key never changes type between rounds. In round
        // 1, key3 gets the integer 4, key4 gets 1.5 and key5 gets "value 1".
        switch (i % 3) {
          case 0:
            engine::Prefs::SetInt(keys[i], round + i);
            break;
          case 1:
            engine::Prefs::SetFloat(keys[i], static_cast<float>(round) + 0.5f);
            break;
          default:
            engine::Prefs::SetString(keys[i], "value " + std::to_string(round));
            break;
        }
      }
      engine::Prefs::Save();
      // A store still dirty after Save means values were not flushed, so the run ends with an
      // error.
      if (prefs.store().dirty()) {
        state.SkipWithError("the flush failed");
        break;
      }
    }
  }
  state.SetLabel("figure:prefs 10000 writes:ms");
}
BENCHMARK(BM_PrefsTenThousandWrites)->Unit(benchmark::kMillisecond);

}  // namespace

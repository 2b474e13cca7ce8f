#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "crosspromo/cross_promo.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/scene/prefab.h"
#include "engine/storage/build_settings.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs_system.h"
#include "engine/tasks/task_system.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"
#include "tools/promo-server/promo_server.h"

namespace {

namespace fs = std::filesystem;
using Seconds = std::chrono::duration<double>;

/// The shipped catalogue, its clips and icons on the promotion server, and a data folder that
/// lives for the whole benchmark (so the second start finds the videos cached).
class LocalPromotion {
 public:
  LocalPromotion() {
    engine::DataFolder::SetOverride(data.path());
    engine::BuildSettings::LoadCurrent(fs::path(engine::testing::AssetDir()) /
                                       engine::BuildSettings::kAssetPath);
    const std::string_view sections[] = {"crosspromo"};
    engine::BuildSettings::Current().RebaseUrls(server.base(), sections);
  }
  ~LocalPromotion() { engine::DataFolder::SetOverride({}); }

  /// Seconds from the panel's first frame until its first video was handed to the player and
  /// every download ended; frames run back to back.
  double StartUp() {
    engine::testing::HeadlessEngine host;
    host.engine().AddSystem<engine::TaskSystem>();
    host.engine().AddSystem<engine::PrefsSystem>(data.path());
    engine::GameObject& object = host.engine().CreateGameObject("CrossPromo");
    object.SetActive(false);
    auto& panel = object.AddComponent<LarkmoorSDK::CrossPromo>();
    panel.boxPrefab =
        engine::Assets(host.engine()).Load<engine::Prefab>("prefabs/cross_promo_box.json");
    // Waking builds the box and loads its art: that is scene loading, before the clock starts.
    object.SetActive(true);
    const auto begin = std::chrono::steady_clock::now();
    const auto deadline = begin + std::chrono::seconds(30);
    while ((panel.once || panel.downloadsRunning() > 0) &&
           std::chrono::steady_clock::now() < deadline) {
      host.RunFrames(1);
    }
    return panel.once ? -1.0 : Seconds(std::chrono::steady_clock::now() - begin).count();
  }

 private:
  engine::testing::TempDataFolder data{"bench-crosspromo"};
  promo_server::PromoServer server{
      promo_server::Options{{fs::path(engine::testing::AssetDir()) / "promo",
                             fs::path(engine::testing::GeneratedDir()) / "promo"},
                            0}};
};

/// The panel's start-up sequence against the local server: both documents fetched and parsed
/// on the workers, the lists built, and the first video started. Cold: the three clips are
/// downloaded first; warm: they are cached and their stored hashes current.
void BM_CrossPromoStartUp(benchmark::State& state) {
  const bool warm = state.range(0) == 1;
  for (auto _ : state) {
    LocalPromotion promotion;
    if (warm && promotion.StartUp() < 0.0) {
      state.SkipWithError("the panel did not start");
      return;
    }
    const double seconds = promotion.StartUp();
    if (seconds < 0.0) {
      state.SkipWithError("the panel did not start");
      return;
    }
    state.SetIterationTime(seconds);
  }
  state.SetLabel(warm ? "figure:cross-promo start-up, videos cached:ms"
                      : "figure:cross-promo start-up, three clips downloaded:ms");
}
BENCHMARK(BM_CrossPromoStartUp)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

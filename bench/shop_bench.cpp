/*
 * Measures how long the shop takes to appear, from activating its host object to the end of the
 * frame that follows. One harness and one canvas serve the whole run, while a lambda builds,
 * times, checks and destroys a fresh host for each sample. The benchmark takes these times by
 * hand, so the setup and teardown around an opening stay out of the figure.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/render/render_system.h"
#include "engine/scene/prefab.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/play_harness.h"
#include "engine/testing/temp_data_folder.h"
#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "save/save_manager.h"
#include "ui/shop_manager.h"
#include "ui/shop_panel_host.h"

namespace {

// Opening the shop: the panel placed by its host, every slot built from the catalogue and
// the saved states, and the frame that lays it all out.
void BM_OpenShop(benchmark::State& state) {
  engine::testing::TempDataFolder data("shop-bench");
  engine::DataFolder::SetOverride(data.path());
  {
    engine::testing::PlayOptions options;
    options.setup = [](engine::Engine& engine) {
      engine.AddSystem<engine::AudioSystem>(engine::AudioSystem::Output::Silent);
      engine.AddSystem<engine::RenderSystem>(engine);
      engine.AddSystem<engine::UiSystem>(engine);
    };
    engine::testing::PlayHarness h(std::move(options));
    h.engine().CreateGameObject("SaveManager").AddComponent<SaveManager>();
    engine::GameObject& canvas = h.engine().CreateGameObject("Canvas");
    canvas.AddComponent<engine::RectTransform>();
    canvas.AddComponent<engine::Canvas>();
    const auto prefab = engine::Assets(h.engine()).Load<engine::Prefab>("prefabs/shop_panel.json");
    h.RunFrames(1);

    auto open = [&]() -> double {
      engine::GameObject& host = h.engine().CreateGameObject("Shop");
      // Held inactive while it is assembled, so the prefab is assigned before activation, which
      // falls inside the timed span.
      host.SetActive(false);
      host.transform().SetParent(&canvas.transform(), false);
      auto& rect = host.AddComponent<engine::RectTransform>();
      rect.anchorMin = {0.0f, 0.0f};
      rect.anchorMax = {1.0f, 1.0f};
      rect.sizeDelta = {0.0f, 0.0f};
      host.AddComponent<ShopPanelHost>().prefab = prefab;
      const auto start = std::chrono::steady_clock::now();
      host.SetActive(true);
      h.RunFrames(1);
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      // Read before the host is destroyed; the null test on the instance must come first.
      const bool built =
          ShopManager::instance && ShopManager::instance->itemList.size() ==
                                       ShopManager::instance->shopItemData->shopItem.size();
      engine::Destroy(host);
      h.RunFrames(1);
      // A steady clock never runs backwards, so a negative value is free to mean failure.
      return built ? took.count() : -1.0;
    };
    open();  // the first opening also loads the atlases
    for (auto _ : state) {
      const double seconds = open();
      if (seconds < 0.0) {
        state.SkipWithError("the shop did not build its slots");
        break;
      }
      // Manual time is given in seconds; the registered unit only changes the report, so 0.004
      // shows as 4 ms.
      state.SetIterationTime(seconds);
    }
  }
  // The harness ended with the inner block, so the engine shuts down while the override still
  // names the temporary folder.
  engine::DataFolder::SetOverride({});
  state.SetLabel("figure:open the shop:ms");
}
BENCHMARK(BM_OpenShop)->UseManualTime()->Iterations(50)->Unit(benchmark::kMillisecond);

}  // namespace

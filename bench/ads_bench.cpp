#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "ads/debug_manager.h"
#include "ads/threaded_callback_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/play_harness.h"
#include "engine/testing/temp_data_folder.h"
#include "engine/ui/ui_system.h"
#include "game/game_init.h"
#include "sdk/ads/simulated_ad_network.h"

namespace {

using Clock = std::chrono::steady_clock;

// The systems of the game, drawing on an offscreen device when one is asked for.
engine::testing::PlayOptions Game(bool draw) {
  engine::testing::PlayOptions options;
  options.setup = [draw](engine::Engine& engine) {
    engine.AddSystem<engine::AudioSystem>(engine::AudioSystem::Output::Silent);
    auto& render = engine.AddSystem<engine::RenderSystem>(engine);
    engine.AddSystem<engine::UiSystem>(engine);
    if (draw) {
      render.AttachDevice(engine::RenderDevice::CreateOffscreen(1080, 1920));
    }
  };
  return options;
}

class ScratchRun {
 public:
  ScratchRun() {
    engine::DataFolder::SetOverride(dir_.path());
    ThreadedCallbackManager::ClearPending();
    sdk::AdNetworkSettings settings;  // the network the game ships with
    settings.autoClose = true;
    sdk::Mediation::Install(std::make_shared<sdk::SimulatedAdNetwork>(settings));
  }
  ~ScratchRun() {
    sdk::Mediation::Install(nullptr);
    engine::DataFolder::SetOverride({});
  }
  ScratchRun(const ScratchRun&) = delete;
  ScratchRun& operator=(const ScratchRun&) = delete;

 private:
  engine::testing::TempDataFolder dir_{"ads-bench"};
};

void BuildList(engine::testing::PlayHarness& h) {
  engine::Scenes(h.engine())
      .SetBuildList({{"Boot", "scenes/boot.json", {}}, {"Level", "scenes/level.json", {}}});
}

// From loading the boot scene to the first frame of the game scene, in real time: the
// engine's clock follows the wall clock, so the network's latencies take what they say.
void BM_ColdStartToGameScene(benchmark::State& state) {
  for (auto _ : state) {
    ScratchRun run;
    engine::testing::PlayHarness h(Game(false));
    BuildList(h);
    const auto start = Clock::now();
    auto last = start;
    if (!engine::Scenes(h.engine()).LoadSceneNow(0)) {
      state.SkipWithError("the boot scene did not load");
      break;
    }
    bool inGame = false;
    while (!inGame && Clock::now() - start < std::chrono::seconds(10)) {
      const auto now = Clock::now();
      h.clock().Advance(std::chrono::duration<double>(now - last).count());
      last = now;
      h.engine().RunFrame();
      inGame = engine::Scenes(h.engine()).activeScene().name == "Level";
    }
    if (!inGame) {
      state.SkipWithError("the boot scene never handed over");
      break;
    }
    h.clock().Advance(std::chrono::duration<double>(Clock::now() - last).count());
    h.engine().RunFrame();  // the game scene's first frame
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
  }
  state.SetLabel("figure:cold start to game scene, default ad network:ms");
}
BENCHMARK(BM_ColdStartToGameScene)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// One frame of the game scene, drawn on the software renderer, with the banner at the
// bottom and the ad debug panel open over the level.
void BM_FrameWithBannerAndDebugPanel(benchmark::State& state) {
  ScratchRun run;
  engine::testing::PlayHarness h(Game(true));
  BuildList(h);
  if (!engine::Scenes(h.engine()).LoadSceneNow(0)) {
    state.SkipWithError("the boot scene did not load");
    return;
  }
  const bool inGame =
      h.RunUntil([&] { return engine::Scenes(h.engine()).activeScene().name == "Level"; }, 600);
  auto network = std::dynamic_pointer_cast<sdk::SimulatedAdNetwork>(sdk::Mediation::Current());
  const bool banner =
      inGame && network && h.RunUntil([&] { return network->IsBannerVisible(); }, 10 * 60);
  DebugManager* panel = DebugManager::instance.Get();
  if (!banner || panel == nullptr) {
    state.SkipWithError("no banner or no debug panel in the game scene");
    return;
  }
  panel->onClickDebugPanel();
  h.RunFrames(10);  // labels drawn once, textures uploaded
  for (auto _ : state) {
    h.RunFrames(1);
  }
  state.SetLabel("figure:frame with banner and debug panel software 1080x1920:ms");
}
BENCHMARK(BM_FrameWithBannerAndDebugPanel)->Unit(benchmark::kMillisecond);

}  // namespace

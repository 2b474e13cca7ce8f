#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/render_texture.h"
#include "engine/testing/headless_engine.h"
#include "engine/video/video_player.h"

namespace {

using Seconds = std::chrono::duration<double>;

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr int kFrames = 240;  // four seconds: the clip loops once

/// The main thread's share of a playing promotion clip: game frames at 60 a second on
/// real time while the clip decodes on its own thread. Only the frames are timed, not the
/// waits between them. With a target the frames are also drawn into a render texture on
/// the software renderer.
void RunFramesWhileVideoPlays(benchmark::State& state, bool withTarget) {
  for (auto _ : state) {
    state.PauseTiming();
    engine::Engine engine(std::make_unique<engine::SteadyClock>());
    std::shared_ptr<engine::RenderTexture> target;
    if (withTarget) {
      auto& render = engine.AddSystem<engine::RenderSystem>(engine);
      render.AttachDevice(engine::RenderDevice::CreateOffscreen(64, 64));
      target = std::make_shared<engine::RenderTexture>(engine::RenderTextureDescriptor{540, 960});
      target->Create();
    }
    auto& player = engine.CreateGameObject("Video").AddComponent<engine::VideoPlayer>();
    player.url = engine::testing::GeneratedDir() + "/promo/moth_lantern.mp4";
    player.targetTexture = target;
    player.Play();
    while (player.frame() < 0) {
      engine.RunFrame();
      std::this_thread::sleep_for(Seconds(kFrameSeconds));
    }
    state.ResumeTiming();

    double busy = 0.0;
    auto next = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) {
      const auto begin = std::chrono::steady_clock::now();
      engine.RunFrame();
      busy += Seconds(std::chrono::steady_clock::now() - begin).count();
      next +=
          std::chrono::duration_cast<std::chrono::steady_clock::duration>(Seconds(kFrameSeconds));
      std::this_thread::sleep_until(next);
    }
    if (player.frame() < 0) {
      state.SkipWithError("the clip did not play");
      return;
    }
    state.SetIterationTime(busy / kFrames);
  }
}

void BM_FrameWhileVideoDecodesHeadless(benchmark::State& state) {
  RunFramesWhileVideoPlays(state, false);
  state.SetLabel("figure:frame while a 540x960 video plays, headless:ms");
}
BENCHMARK(BM_FrameWhileVideoDecodesHeadless)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

void BM_FrameWhileVideoDecodesIntoTarget(benchmark::State& state) {
  RunFramesWhileVideoPlays(state, true);
  state.SetLabel("figure:frame while a 540x960 video plays into a software target:ms");
}
BENCHMARK(BM_FrameWhileVideoDecodesIntoTarget)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

}  // namespace

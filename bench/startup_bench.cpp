// Start-up and memory: the frames of a cold start into the first level, the heap a level
// holds, and the peak resident memory of the real game run headless.
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include "ads/threaded_callback_manager.h"
#include "engine/audio/audio_system.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/data_folder.h"
#include "engine/tasks/task_system.h"
#include "engine/testing/play_harness.h"
#include "engine/testing/temp_data_folder.h"
#include "engine/ui/ui_system.h"
#include "sdk/ads/simulated_ad_network.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr double kMegabyte = 1024.0 * 1024.0;
// Frames played in the level once it is on screen.
constexpr int kLevelFrames = 120;

// A small software device: every texture is uploaded as in a window, while drawing stays
// cheap enough not to hide the frames that decode or upload.
constexpr int kDeviceWidth = 270;
constexpr int kDeviceHeight = 480;

engine::testing::PlayOptions GameSystems(bool device = false) {
  engine::testing::PlayOptions options;
  options.setup = [device](engine::Engine& engine) {
    engine.AddSystem<engine::TaskSystem>();
    engine.AddSystem<engine::AudioSystem>(engine::AudioSystem::Output::Silent);
    auto& render = engine.AddSystem<engine::RenderSystem>(engine);
    engine.AddSystem<engine::UiSystem>(engine);
    if (device) {
      render.AttachDevice(engine::RenderDevice::CreateOffscreen(kDeviceWidth, kDeviceHeight));
    }
  };
  return options;
}

// A fresh player's data folder and the ad network the game ships with.
class FreshPlayer {
 public:
  FreshPlayer() {
    engine::DataFolder::SetOverride(data_.path());
    ThreadedCallbackManager::ClearPending();
    sdk::AdNetworkSettings settings;
    settings.autoClose = true;
    sdk::Mediation::Install(std::make_shared<sdk::SimulatedAdNetwork>(settings));
  }
  ~FreshPlayer() {
    sdk::Mediation::Install(nullptr);
    engine::DataFolder::SetOverride({});
  }
  FreshPlayer(const FreshPlayer&) = delete;
  FreshPlayer& operator=(const FreshPlayer&) = delete;

 private:
  engine::testing::TempDataFolder data_{"startup-bench-data"};
};

bool InLevel(engine::testing::PlayHarness& h) {
  return engine::Scenes(h.engine()).activeScene().name == "Level";
}

// Frames until the game scene is on screen; real time bounds it, since the boot scene
// waits for art decoded on the workers however fast frames go.
bool RunIntoLevel(engine::testing::PlayHarness& h) {
  const auto deadline = Clock::now() + std::chrono::seconds(20);
  while (!InLevel(h) && Clock::now() < deadline) {
    h.RunFrames(1);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return InLevel(h);
}

void BootScenes(engine::testing::PlayHarness& h) {
  engine::Scenes(h.engine())
      .SetBuildList({{"Boot", "scenes/boot.json", {}}, {"Level", "scenes/level.json", {}}});
}

// Real time from the boot scene to kLevelFrames into the level; the iteration time is the
// slowest frame after the first (the first builds the boot scene's look). Argument 1 draws
// on a small software device.
void BM_ColdStartSlowestFrame(benchmark::State& state) {
  const bool device = state.range(0) != 0;
  for (auto _ : state) {
    FreshPlayer player;
    engine::testing::PlayHarness h(GameSystems(device));
    BootScenes(h);
    if (!engine::Scenes(h.engine()).LoadSceneNow(0)) {
      state.SkipWithError("the boot scene did not load");
      break;
    }
    auto last = Clock::now();
    const auto start = last;
    double slowest = 0.0;
    int levelFrames = 0;
    for (int frame = 0; levelFrames < kLevelFrames; ++frame) {
      if (Clock::now() - start > std::chrono::seconds(20)) {
        break;
      }
      const auto before = Clock::now();
      h.clock().Advance(std::chrono::duration<double>(before - last).count());
      last = before;
      h.engine().RunFrame();
      const double took = std::chrono::duration<double>(Clock::now() - before).count();
      if (frame > 0) {
        slowest = std::max(slowest, took);
      }
      levelFrames += InLevel(h) ? 1 : 0;
    }
    if (levelFrames < kLevelFrames) {
      state.SkipWithError("the boot scene never handed over");
      break;
    }
    state.SetIterationTime(slowest);
  }
  state.SetLabel(device ? "figure:cold start slowest frame after the first, software " +
                              std::to_string(kDeviceWidth) + "x" + std::to_string(kDeviceHeight) +
                              ":ms"
                        : "figure:cold start slowest frame after the first, headless:ms");
}
BENCHMARK(BM_ColdStartSlowestFrame)
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

double HeapInUse() {
  const struct mallinfo2 info = mallinfo2();  // every arena, and the blocks mapped on their own
  return static_cast<double>(info.uordblks + info.hblkhd);
}

// What the heap holds in the first level beyond what the process held before the engine
// started: malloc's bytes in use (mallinfo2) after kLevelFrames of play.
void BM_HeapInFirstLevel(benchmark::State& state) {
  double held = 0.0;
  for (auto _ : state) {
    FreshPlayer player;
    malloc_trim(0);
    const double before = HeapInUse();
    engine::testing::PlayHarness h(GameSystems());
    BootScenes(h);
    if (!engine::Scenes(h.engine()).LoadSceneNow(0) || !RunIntoLevel(h)) {
      state.SkipWithError("the game scene never came");
      break;
    }
    h.RunFrames(kLevelFrames);
    held = (HeapInUse() - before) / kMegabyte;
  }
  state.counters["rate"] = held;
  state.SetLabel("rate:heap in the first level, headless:MB");
}
BENCHMARK(BM_HeapInFirstLevel)->Iterations(1)->Unit(benchmark::kMillisecond);

// The resident high-water mark (VmHWM) of the game's process; negative before it is the
// game (the copy of this process before exec) and once it is gone.
double PeakResident(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  bool game = false;
  while (std::getline(status, line)) {
    if (line.rfind("Name:", 0) == 0) {
      game = line.find("doodle-guard") != std::string::npos;
    } else if (game && line.rfind("VmHWM:", 0) == 0) {
      return std::stod(line.substr(6)) * 1024.0;
    }
  }
  return -1.0;
}

// The real game, headless, from a fresh start into the first level; its resident
// high-water mark (the kernel's VmHWM, read while it runs: it only grows).
void BM_PeakResidentHeadless(benchmark::State& state) {
  double peak = 0.0;
  for (auto _ : state) {
    const engine::testing::TempDataFolder data("startup-bench-game");
    const std::string frames = std::to_string(600 + kLevelFrames);
    const pid_t pid = fork();
    if (pid == 0) {
      std::freopen("/dev/null", "w", stdout);
      std::freopen("/dev/null", "w", stderr);
      execl(DG_GAME_EXE, DG_GAME_EXE, "--headless", "--frames", frames.c_str(), "--data-dir",
            data.path().c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    int status = 0;
    for (;;) {
      const double now = PeakResident(pid);
      if (now > peak) {
        peak = now;
      }
      if (waitpid(pid, &status, WNOHANG) == pid) {
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the game did not run");
      break;
    }
  }
  state.counters["rate"] = peak / kMegabyte;
  state.SetLabel("rate:peak resident memory, headless game into the first level:MB");
}
BENCHMARK(BM_PeakResidentHeadless)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/audio/audio_system.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/play_harness.h"
#include "engine/ui/ui_system.h"
#include "game/level_autoplay.h"

namespace {

// The busiest level: two hives, two dogs' worth of bees on one pen, and a target band.
constexpr int kBusiestLevel = 11;

// Attempts whose frames are compared: a frame's time is the least of them, so a frame that
// another process on the machine interrupted does not count as slow.
constexpr int kSlowestFrameAttempts = 3;

struct AttemptTimes {
  double total = 0.0;
  std::vector<double> frameTimes;  // in order, from entering the game scene
  int frames = 0;
};

// The systems of the headless game besides input and physics: silent audio, the render
// system without a device, and the UI.
engine::testing::PlayOptions HeadlessGame() {
  engine::testing::PlayOptions options;
  options.setup = [](engine::Engine& engine) {
    engine.AddSystem<engine::AudioSystem>(engine::AudioSystem::Output::Silent);
    engine.AddSystem<engine::RenderSystem>(engine);
    engine.AddSystem<engine::UiSystem>(engine);
  };
  return options;
}

// One full attempt at the busiest level with its reference stroke, from entering the game
// scene to the result. The boot scene is loaded before the clock starts.
AttemptTimes TimeAttempt(std::string& error) {
  AttemptTimes times;
  engine::testing::PlayHarness h(HeadlessGame());
  h.engine().scenes().SetBuildList(
      {{"Boot", "scenes/boot.json", {}}, {"Level", "scenes/level.json", {}}});
  bool timing = false;
  LevelAutoplay autoplay(h.engine(), [&] {
    const auto start = std::chrono::steady_clock::now();
    h.RunFrames(1);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (timing) {
      times.frameTimes.push_back(took.count());
    }
  });
  if (autoplay.LevelCount(&error) <= kBusiestLevel) {
    error = error.empty() ? "the busiest level is missing" : error;
    return times;
  }
  timing = true;
  const auto start = std::chrono::steady_clock::now();
  const LevelAttempt attempt = autoplay.PlaySolution(kBusiestLevel);
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  times.total = took.count();
  times.frames = attempt.frames;
  if (!attempt.error.empty()) {
    error = attempt.error;
  } else if (!attempt.won) {
    error = "the reference stroke lost the busiest level";
  }
  return times;
}

class ScratchData {
 public:
  ScratchData()
      : dir_(std::filesystem::temp_directory_path() /
             ("dg-level-bench-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(dir_);
    engine::DataFolder::SetOverride(dir_);
  }
  ~ScratchData() {
    engine::DataFolder::SetOverride({});
    std::filesystem::remove_all(dir_);
  }
  ScratchData(const ScratchData&) = delete;
  ScratchData& operator=(const ScratchData&) = delete;

 private:
  std::filesystem::path dir_;
};

void BM_BusiestLevelAttempt(benchmark::State& state) {
  ScratchData data;
  int frames = 0;
  for (auto _ : state) {
    std::string error;
    const AttemptTimes times = TimeAttempt(error);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    frames = times.frames;
    state.SetIterationTime(times.total);
  }
  state.counters["frames"] = frames;
  state.SetLabel("figure:busiest level attempt:ms");
}
BENCHMARK(BM_BusiestLevelAttempt)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The slowest frame of an attempt, each frame timed as the least of a few attempts (every
// attempt repeats exactly).
void BM_BusiestLevelSlowestFrame(benchmark::State& state) {
  ScratchData data;
  for (auto _ : state) {
    std::vector<double> least;
    std::string error;
    for (int a = 0; a < kSlowestFrameAttempts && error.empty(); ++a) {
      const AttemptTimes times = TimeAttempt(error);
      if (least.empty()) {
        least = times.frameTimes;
      }
      for (std::size_t i = 0; i < least.size() && i < times.frameTimes.size(); ++i) {
        least[i] = std::min(least[i], times.frameTimes[i]);
      }
    }
    if (!error.empty() || least.empty()) {
      state.SkipWithError(error.empty() ? "no frames" : error.c_str());
      break;
    }
    state.SetIterationTime(*std::max_element(least.begin(), least.end()));
  }
  state.SetLabel("figure:busiest level slowest frame:ms");
}
BENCHMARK(BM_BusiestLevelSlowestFrame)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

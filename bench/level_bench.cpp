#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/render_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/play_harness.h"
#include "engine/testing/temp_data_folder.h"
#include "engine/ui/ui_system.h"
#include "game/bee_cellular.h"
#include "game/game_controller.h"
#include "game/level.h"
#include "game/level_autoplay.h"

namespace {

using Clock = std::chrono::steady_clock;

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

/// The headless game booted once, with every frame timed while timing is on.
class TimedGame {
 public:
  TimedGame() : harness_(HeadlessGame()), autoplay_(harness_.engine(), [this] { TimedFrame(); }) {
    autoplay_.alignSteps = true;
    engine::Scenes(harness_.engine())
        .SetBuildList({{"Boot", "scenes/boot.json", {}}, {"Level", "scenes/level.json", {}}});
  }

  LevelAutoplay& autoplay() { return autoplay_; }
  /// Starts timing afresh: the slowest frame so far is forgotten.
  void StartTiming() {
    timing_ = true;
    slowestFrame_ = 0.0;
  }
  double slowestFrame() const { return slowestFrame_; }

 private:
  void TimedFrame() {
    const auto start = Clock::now();
    harness_.RunFrames(1);
    const std::chrono::duration<double> took = Clock::now() - start;
    if (timing_) {
      slowestFrame_ = std::max(slowestFrame_, took.count());
    }
  }

  engine::testing::PlayHarness harness_;
  LevelAutoplay autoplay_;
  bool timing_ = false;
  double slowestFrame_ = 0.0;
};

/// How much a level has moving: the bees its hives will release and the bodies it starts
/// with (dogs, props, spiders, glass).
int Busyness() {
  const Level* level =
      GameController::instance ? GameController::instance->currentLevel.Get() : nullptr;
  if (level == nullptr) {
    return 0;
  }
  int busy = 0;
  for (const BeeCellular* hive : level->gameObject().GetComponentsInChildren<BeeCellular>()) {
    busy += hive->beeTotalInCell;
  }
  busy +=
      static_cast<int>(level->gameObject().GetComponentsInChildren<engine::Rigidbody2D>().size());
  return busy;
}

/// The zero-based level with the most moving (the last of equals: later levels are the harder
/// ones); -1 with error set when the levels cannot be entered.
int BusiestLevel(LevelAutoplay& autoplay, std::string& error) {
  const int count = autoplay.LevelCount(&error);
  if (count == 0) {
    error = error.empty() ? "no levels" : error;
    return -1;
  }
  int busiest = -1;
  int most = -1;
  autoplay.frameLimit = 1;  // enter the level, look, leave
  for (int i = 0; i < count; ++i) {
    autoplay.PlaySolution(i);
    const int busy = Busyness();
    if (busy >= most) {
      most = busy;
      busiest = i;
    }
  }
  autoplay.frameLimit = 0;
  return busiest;
}

class ScratchData {
 public:
  ScratchData() { engine::DataFolder::SetOverride(dir_.path()); }
  ~ScratchData() { engine::DataFolder::SetOverride({}); }
  ScratchData(const ScratchData&) = delete;
  ScratchData& operator=(const ScratchData&) = delete;

 private:
  engine::testing::TempDataFolder dir_{"level-bench"};
};

// Every listed level played with its reference stroke in one process, the way --autoplay
// plays them: what CI pays for the level proofs. Booting is left out of the time. A level
// lost in this build still counts for the time; how many were won is reported beside it.
void BM_AutoplayEveryLevel(benchmark::State& state) {
  ScratchData data;
  int levels = 0;
  int won = 0;
  for (auto _ : state) {
    TimedGame game;
    std::string error;
    levels = game.autoplay().LevelCount(&error);
    if (levels == 0) {
      state.SkipWithError(error.empty() ? "no levels" : error.c_str());
      return;
    }
    won = 0;
    const auto start = Clock::now();
    for (int i = 0; i < levels && error.empty(); ++i) {
      const LevelAttempt attempt = game.autoplay().PlaySolution(i);
      if (!attempt.error.empty()) {
        error = "level " + std::to_string(i + 1) + ": " + attempt.error;
      }
      won += attempt.won ? 1 : 0;
    }
    const std::chrono::duration<double> took = Clock::now() - start;
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    state.SetIterationTime(took.count());
  }
  state.counters["levels"] = levels;
  state.counters["won"] = won;
  state.SetLabel("figure:autoplay of every level:s");
}
BENCHMARK(BM_AutoplayEveryLevel)->UseManualTime()->Iterations(1)->Unit(benchmark::kSecond);

// The busiest level played with its reference stroke: the whole attempt, and its slowest
// frame (the frame a phone would drop first).
void BM_BusiestLevel(benchmark::State& state, bool slowestFrame) {
  ScratchData data;
  TimedGame game;
  std::string error;
  const int busiest = BusiestLevel(game.autoplay(), error);
  if (busiest < 0) {
    state.SkipWithError(error.c_str());
    return;
  }
  for (auto _ : state) {
    game.StartTiming();
    const auto start = Clock::now();
    const LevelAttempt attempt = game.autoplay().PlaySolution(busiest);
    const std::chrono::duration<double> took = Clock::now() - start;
    if (!attempt.error.empty() || !attempt.won) {
      state.SkipWithError(
          ("the reference stroke did not win the busiest level: " + attempt.error).c_str());
      return;
    }
    state.SetIterationTime(slowestFrame ? game.slowestFrame() : took.count());
  }
  state.counters["level"] = busiest + 1;
  state.SetLabel(slowestFrame ? "figure:busiest level slowest frame:ms"
                              : "figure:busiest level attempt:ms");
}
BENCHMARK_CAPTURE(BM_BusiestLevel, Attempt, false)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_BusiestLevel, SlowestFrame, true)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

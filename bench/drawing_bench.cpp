#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>

#include "engine/scene/scene_manager.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/play_harness.h"
#include "game/drawing_manager.h"
#include "game/game_init.h"

namespace {

constexpr std::size_t kStrokePoints = 500;
// Finger speed: a little over the point spacing, so nearly every frame adds a point.
constexpr float kStepPerFrame = 0.12f;
constexpr float kLeft = -4.5f;
constexpr float kRight = 4.5f;
constexpr float kTop = 8.0f;
constexpr float kRowGap = 0.5f;
constexpr int kRows = 8;
constexpr int kTailFrames = 5;

int FramesFor(engine::Vector2 from, engine::Vector2 to) {
  return std::max(1, static_cast<int>(engine::Vector2::Distance(from, to) / kStepPerFrame));
}

// The slowest frame, in seconds, of one level in which a zigzag stroke of at least
// kStrokePoints points is drawn with unlimited ink and released. 0 when it went wrong.
double SlowestStrokeFrame(std::string& error) {
  engine::testing::PlayHarness h;
  h.engine().scenes().SetBuildList(
      {{"Boot", "scenes/boot.json", {}}, {"Level", "scenes/level.json", {}}});
  if (!h.engine().scenes().LoadSceneNow(0)) {
    error = "the boot scene did not load";
    return 0.0;
  }
  h.RunFrames(1);
  if (GameInit* init = h.FindObjectOfType<GameInit>()) {
    init->LoadNext();
  }
  if (!h.RunUntil([&] { return h.engine().scenes().activeScene().name == "Level"; }, 10)) {
    error = "the game scene did not open";
    return 0.0;
  }
  h.RunFrames(1);
  DrawingManager* drawing = DrawingManager::Instance.Get();
  if (drawing == nullptr) {
    error = "no drawing manager";
    return 0.0;
  }
  drawing->isInfinite = true;

  engine::testing::TouchGesture touch = h.Touch();
  engine::Vector2 at{kLeft, kTop};
  touch.DownAt(at);
  for (int row = 0; row < kRows; ++row) {
    const engine::Vector2 across{row % 2 == 0 ? kRight : kLeft, at.y};
    touch.MoveTo(across, FramesFor(at, across));
    const engine::Vector2 down{across.x, across.y - kRowGap};
    touch.MoveTo(down, FramesFor(across, down));
    at = down;
  }
  touch.Up();

  double slowest = 0.0;
  const auto frame = [&] {
    const auto start = std::chrono::steady_clock::now();
    h.RunFrames(1);
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    slowest = std::max(slowest, took.count());
  };
  std::size_t points = 0;
  while (!h.input().PointerIdle()) {
    points = std::max(points, drawing->newVerticies_.size());
    frame();
  }
  for (int i = 0; i < kTailFrames; ++i) {
    frame();
  }
  if (points < kStrokePoints) {
    error = "the stroke got only " + std::to_string(points) + " points";
    return 0.0;
  }
  return slowest;
}

void BM_DrawStrokeSlowestFrame(benchmark::State& state) {
  const auto dir =
      std::filesystem::temp_directory_path() / ("dg-drawing-bench-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  engine::DataFolder::SetOverride(dir);
  for (auto _ : state) {
    std::string error;
    const double slowest = SlowestStrokeFrame(error);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.SetIterationTime(slowest);
  }
  engine::DataFolder::SetOverride({});
  std::filesystem::remove_all(dir);
  state.SetLabel("figure:draw 500-point stroke slowest frame:ms");
}
BENCHMARK(BM_DrawStrokeSlowestFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

}  // namespace

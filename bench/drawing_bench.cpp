#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/play_harness.h"
#include "engine/testing/temp_data_folder.h"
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

// Opens the game scene of the first level with unlimited ink; nullptr and error when it went
// wrong.
DrawingManager* OpenLevel(engine::testing::PlayHarness& h, std::string& error) {
  engine::Scenes(h.engine())
      .SetBuildList({{"Boot", "scenes/boot.json", {}}, {"Level", "scenes/level.json", {}}});
  if (!engine::Scenes(h.engine()).LoadSceneNow(0)) {
    error = "the boot scene did not load";
    return nullptr;
  }
  h.RunFrames(1);
  if (GameInit* init = h.FindObjectOfType<GameInit>()) {
    init->LoadNext();
  }
  if (!h.RunUntil([&] { return engine::Scenes(h.engine()).activeScene().name == "Level"; }, 10)) {
    error = "the game scene did not open";
    return nullptr;
  }
  h.RunFrames(1);
  DrawingManager* drawing = DrawingManager::Instance.Get();
  if (drawing == nullptr) {
    error = "no drawing manager";
    return nullptr;
  }
  drawing->isInfinite = true;
  return drawing;
}

// The slowest frame, in seconds, of one level in which a zigzag stroke of at least
// kStrokePoints points is drawn with unlimited ink and released. 0 when it went wrong.
double SlowestStrokeFrame(std::string& error) {
  engine::testing::PlayHarness h;
  DrawingManager* drawing = OpenLevel(h, error);
  if (drawing == nullptr) {
    return 0.0;
  }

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
  engine::testing::TempDataFolder data("drawing-bench");
  engine::DataFolder::SetOverride(data.path());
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
  state.SetLabel("figure:draw 500-point stroke slowest frame:ms");
}
BENCHMARK(BM_DrawStrokeSlowestFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// Where the pointer is for stroke point i: a zigzag over the same rows, back and forth, a
// little over the point spacing apart (a stroke may cross itself).
engine::Vector2 ZigzagPoint(int i) {
  constexpr float kSpacing = 0.11f;
  constexpr float kGap = 0.25f;  // rows just clear of each other
  // Rows down to just above the first level's pen: the 4,000 points the longest figure
  // draws fit before the stroke comes back over itself.
  constexpr int kLevels = 50;
  const int perRow = static_cast<int>((kRight - kLeft) / kSpacing);
  const int row = i / perRow;
  const int along = i % perRow;
  const int band = row % (2 * kLevels);
  const int level = band < kLevels ? band : 2 * kLevels - 1 - band;
  const float x = row % 2 == 0 ? kLeft + kSpacing * static_cast<float>(along)
                               : kRight - kSpacing * static_cast<float>(along);
  return {x, kTop - kGap * static_cast<float>(level)};
}

// Kept out of line so an instruction count can be taken of exactly the measured points:
//   valgrind --tool=callgrind --toggle-collect='*MeasuredPoint*' dg_bench --benchmark_filter=Point
// A point costs what a frame that adds one costs the drawing: the drawing step and the
// ink check.
[[gnu::noinline]] double MeasuredPoint(DrawingManager& drawing, engine::Transform& pointer,
                                       engine::Vector2 p) {
  const auto t0 = std::chrono::steady_clock::now();
  pointer.SetPosition({p.x, p.y, 0.0f});
  drawing.DrawVisibleLine();
  drawing.LimitInkAmount();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - t0;
  return took.count();
}

// An ink budget no stroke here reaches, so the ink is measured as in a level without
// running out.
constexpr float kAmpleInk = 1.0e6f;

// The cost of one accepted stroke point once the stroke has range(0) points, averaged
// over the next range(0) points: the pointer is put one spacing further and the drawing
// step runs, as in every frame that adds a point, and the physics steps once between
// points as in play. Over that span every list that grows with the stroke doubles its
// room once, so each point carries its share of the copying, as over a whole stroke.
void BM_DrawPointAt(benchmark::State& state) {
  const int start = static_cast<int>(state.range(0));
  engine::testing::TempDataFolder data("point-bench");
  engine::DataFolder::SetOverride(data.path());
  {
    engine::testing::PlayHarness h;
    std::string error;
    DrawingManager* drawing = OpenLevel(h, error);
    engine::GameObject* pointer = drawing != nullptr ? drawing->mousePointer.Get() : nullptr;
    engine::PhysicsWorld* world = engine::PhysicsWorld::Find();
    if (drawing != nullptr && (pointer == nullptr || world == nullptr)) {
      error = "no pointer or no physics";
    }
    if (error.empty()) {
      drawing->isInfinite = false;
      drawing->maxPathDistance = kAmpleInk;
      drawing->threeStarDistance = kAmpleInk * 0.66f;
      drawing->twoStarDistance = kAmpleInk * 0.33f;
      h.Touch().DownAt(ZigzagPoint(0)).MoveTo(ZigzagPoint(1), 2);
      h.RunUntil([&] { return drawing->prepareDrawFinish; }, 10);
      if (!drawing->prepareDrawFinish) {
        error = "the stroke did not start";
      }
    }
    int next = 3;  // clear of where the stroke started
    const float step = engine::Time::fixedDeltaTime();
    while (error.empty() && drawing->posCount + 1 < start) {
      const int before = drawing->posCount;
      const engine::Vector2 p = ZigzagPoint(next++);
      pointer->transform().SetPosition({p.x, p.y, 0.0f});
      drawing->DrawVisibleLine();
      drawing->LimitInkAmount();
      world->OnFixedStep(step);
      if (drawing->posCount == before) {
        error = "a point was refused at " + std::to_string(before);
      }
    }
    for (auto _ : state) {
      if (!error.empty()) {
        state.SkipWithError(error.c_str());
        break;
      }
      const int before = drawing->posCount;
      state.SetIterationTime(MeasuredPoint(*drawing, pointer->transform(), ZigzagPoint(next++)));
      world->OnFixedStep(step);
      if (drawing->posCount == before) {
        error = "a measured point was refused at " + std::to_string(before);
      }
    }
    if (!error.empty() && !state.error_occurred()) {
      state.SkipWithError(error.c_str());
    }
  }
  engine::DataFolder::SetOverride({});
  state.SetLabel("figure:draw one point at " + std::to_string(start) + " points:us");
}
BENCHMARK(BM_DrawPointAt)
    ->Arg(100)
    ->Iterations(100)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawPointAt)
    ->Arg(500)
    ->Iterations(500)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_DrawPointAt)
    ->Arg(2000)
    ->Iterations(2000)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

/*
 * Times two costs on a headless engine: a frame over many small components, and instantiating a
 * prefab with children. The registered type and field names are what the prefab's JSON uses, so a
 * rename must be made in both places.
 */
#include <benchmark/benchmark.h>

#include "engine/core/engine.h"
#include "engine/scene/field_codecs.h"
#include "engine/scene/prefab.h"
#include "engine/testing/headless_engine.h"

namespace {

// A component with a little per-frame work, like most game behaviours.
class Spinner : public engine::Component {
 public:
  float speed = 90.0f;
  void Update() override {
    // Scaled by the frame's delta, so turning doesn't depend on frame rate: speed 90 over 0.5 s
    // adds 45.
    transform().SetLocalRotation(transform().localRotation() + speed * engine::Time::deltaTime());
  }
};

class Counter : public engine::Component {
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};

class Idle : public engine::Component {};

DG_REGISTER_COMPONENT(Spinner, "BenchSpinner") {
  type.Field("speed", &Spinner::speed);
}
DG_REGISTER_COMPONENT(Counter, "BenchCounter") {
  type.Field("ticks", &Counter::ticks);
}
DG_REGISTER_COMPONENT(Idle, "BenchIdle") {}

void BM_FrameThousandObjects(benchmark::State& state) {
  engine::testing::HeadlessEngine host;
  for (int i = 0; i < 1000; ++i) {
    engine::GameObject& o = host.engine().CreateGameObject("Object");
    o.AddComponent<Spinner>();
    o.AddComponent<Counter>();
    o.AddComponent<Idle>();
  }
  // Run before timing, so first-frame work on the new objects stays out of the figure.
  host.RunFrames(2);
  for (auto _ : state) {
    host.RunFrames(1);
  }
  state.SetLabel("figure:frame 1000 objects x 3 components:ms");
}
BENCHMARK(BM_FrameThousandObjects)->Unit(benchmark::kMillisecond);

engine::Json FiftyObjectPrefab() {
  engine::Json children = engine::Json::array();
  // Starts at 1 because the root is the fiftieth object; the 49 children take ids 101 to 149,
  // clear of the root's 1.
  for (int i = 1; i < 50; ++i) {
    children.push_back(
        {{"id", 100 + i},
         {"name", "Part" + std::to_string(i)},
         {"position", {i * 0.1, 0.0}},
         {"components", {{{"type", "BenchSpinner"}, {"speed", i}}, {{"type", "BenchCounter"}}}}});
  }
  return {{"id", 1},
          {"name", "Big"},
          {"components", {{{"type", "BenchIdle"}}}},
          {"children", children}};
}

void BM_InstantiateFiftyObjectPrefab(benchmark::State& state) {
  engine::testing::HeadlessEngine host;
  // Built once outside the loop, so parsing isn't timed.
  auto prefab = engine::Prefab::FromJson(FiftyObjectPrefab(), "bench");
  for (auto _ : state) {
    engine::GameObject* made = engine::Instantiate(*prefab);
    benchmark::DoNotOptimize(made);
    // Destruction and the frame after it are untimed, and copies don't pile up across iterations.
    state.PauseTiming();
    engine::DestroyImmediate(*made);
    host.RunFrames(1);
    state.ResumeTiming();
  }
  state.SetLabel("figure:instantiate 50-object prefab:ms");
}
BENCHMARK(BM_InstantiateFiftyObjectPrefab)->Unit(benchmark::kMillisecond);

}  // namespace

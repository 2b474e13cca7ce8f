#include "app/game_host.h"

#include <cstdio>
#include <memory>

#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"
#include "engine/scene/scene_manager.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs_system.h"
#include "engine/tasks/task_system.h"

namespace app {
namespace {

// Frames a headless run without --frames plays before it stops by itself.
constexpr int kDefaultHeadlessFrames = 600;
constexpr double kHeadlessFrameRate = 60.0;

std::vector<engine::SceneEntry> BuildList() {
  return {
      {"Sample", "scenes/sample.json", {}},
  };
}

bool LoadFirstScene(engine::Engine& engine, const AppOptions& options) {
  engine::SceneManager& scenes = engine.scenes();
  scenes.SetBuildList(BuildList());
  const int index = options.scene.empty() ? 0 : scenes.BuildIndexOf(options.scene);
  if (index < 0) {
    std::fprintf(stderr, "doodle-guard: no scene named '%s'\n", options.scene.c_str());
    return false;
  }
  return scenes.LoadSceneNow(index);
}

/// Quits the normal way: pause, then quit notifications, so whatever saves on quit saves.
void QuitNormally(engine::Engine& engine) {
  engine.NotifyApplicationPause(true);
  engine.NotifyApplicationQuit();
}

// Headless frames are exactly 1/60 s of game time, however fast they really run.
int RunHeadless(engine::Engine& engine, engine::ManualClock& clock, const AppOptions& options) {
  const int frames = options.frames > 0 ? options.frames : kDefaultHeadlessFrames;
  for (int i = 0; i < frames && !engine.quitRequested(); ++i) {
    clock.Advance(1.0 / kHeadlessFrameRate);
    engine.RunFrame();
  }
  QuitNormally(engine);
  return 0;
}

}  // namespace

/// The host services every run has, in frame order: input first, storage flushed last.
void AddSystems(engine::Engine& engine, const AppOptions& options) {
  engine.AddSystem<engine::InputSystem>();
  engine.AddSystem<engine::TaskSystem>();
  engine.AddSystem<engine::AudioSystem>(options.headless ? engine::AudioSystem::Output::Silent
                                                         : engine::AudioSystem::Output::Device);
  engine.AddSystem<engine::PrefsSystem>(engine::DataFolder::Path());
}

int RunGame(const AppOptions& options) {
  engine::Logger::SetPrinting(options.dev);
  if (!options.dataDir.empty()) {
    engine::DataFolder::SetOverride(options.dataDir);
  }
  auto clock = std::make_unique<engine::ManualClock>();
  engine::ManualClock* manual = clock.get();
  engine::Engine engine(std::move(clock));
  engine.SetDevelopmentBuild(options.dev);
  engine.assets().SetRoot(DG_ASSET_DIR);
  AddSystems(engine, options);
  if (!engine.tags().LoadFile(engine.assets().Resolve("project/tags.json").string())) {
    return 1;
  }
  if (!LoadFirstScene(engine, options)) {
    return 1;
  }
  return RunHeadless(engine, *manual, options);
}

}  // namespace app

#include "engine/tasks/asset_preload.h"

#include <exception>
#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/tasks/task_system.h"
#include "engine/tasks/tasks.h"

namespace engine {

struct AssetPreload::State {
  // Only the main thread counts: finishing runs there.
  int started = 0;
  int finished = 0;
};

namespace {

struct Loaded {
  std::shared_ptr<Asset> asset;
  std::string error;
};

Loaded LoadNow(
    const std::function<std::shared_ptr<Asset>(const std::filesystem::path&, std::string&)>& load,
    const std::filesystem::path& file) {
  Loaded loaded;
  // A std::exception from the loader becomes an error text here, so the load still reaches the
  // finished count in Start.
  try {
    loaded.asset = load(file, loaded.error);
  } catch (const std::exception& e) {
    loaded.asset = nullptr;
    loaded.error = e.what();
  }
  return loaded;
}

void Finish(std::type_index type, const std::string& path, Loaded loaded,
            void (*finish)(Asset&, Asset&)) {
  if (!loaded.asset) {
    LogError("asset '{}': {}", path, loaded.error);
    return;
  }
  const std::shared_ptr<Asset> cached = Assets(Engine::Current()).Adopt(type, path, loaded.asset);
  finish(*cached, *loaded.asset);
}

}  // namespace

AssetPreload::AssetPreload() : state_(std::make_shared<State>()) {}

float AssetPreload::progress() const {
  return state_->started == 0
             ? 1.0f
             : static_cast<float>(state_->finished) / static_cast<float>(state_->started);
}

bool AssetPreload::done() const {
  return state_->finished == state_->started;
}

void AssetPreload::Start(std::type_index type, std::string path, Loader load, Finisher finish) {
  Engine& engine = Engine::Current();
  std::filesystem::path file = Assets(engine).Resolve(path);
  ++state_->started;
  if (engine.GetSystem<TaskSystem>() == nullptr) {
    Finish(type, path, LoadNow(load, file), finish);
    ++state_->finished;
    return;
  }
  auto work = [](std::shared_ptr<State> state, std::type_index type, std::string path,
                 std::filesystem::path file, Loader load,
                 Finisher finish) -> Tasks::Awaitable<void> {
    // The frame holds file and load while the worker uses them.
    Loaded loaded = co_await Tasks::RunOnWorker([&] { return LoadNow(load, file); });
    Finish(type, path, std::move(loaded), finish);
    ++state->finished;
  };
  Tasks::Spawn(Tasks::Main(),
               work(state_, type, std::move(path), std::move(file), std::move(load), finish));
}

}  // namespace engine

#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>

#include "engine/scene/asset_database.h"

namespace engine {

/// Assets decoded on the worker pool while frames go on (a boot scene's progress bar): each
/// lands in the running engine's asset database on the main thread as it finishes, so the
/// Load that needs it later returns at once instead of decoding inside a frame. A type T
/// preloads when its LoadFromFile (or DecodeFromFile, preferred when it has one, for types
/// whose LoadFromFile defers work) touches nothing but its file and it has
/// `static void PrepareWorkerLoads()`, run on the main thread before the first worker starts;
/// an optional `void OnPreloaded(T& loaded)` runs on the main thread on the cached asset once
/// the load is done (loaded is the worker's copy; the same object unless a load got there
/// first). A cached asset is skipped unless it has `bool decoded() const` and says false:
/// then the worker's copy is handed to it this way. Without a TaskSystem the assets load at
/// once. Failures are logged as Load logs them and still count as finished, so progress
/// always reaches 1.
class AssetPreload {
 public:
  AssetPreload();

  /// Starts loading path (relative to the assets folder) unless it is cached already.
  template <typename T>
  void Add(std::string_view path);

  /// Finished loads over started ones; 1 when none was started.
  float progress() const;
  /// True once every started load has finished.
  bool done() const;

 private:
  using Loader = std::function<std::shared_ptr<Asset>(const std::filesystem::path&, std::string&)>;
  using Finisher = void (*)(Asset& cached, Asset& loaded);
  struct State;

  void Start(std::type_index type, std::string path, Loader load, Finisher finish);

  std::shared_ptr<State> state_;
};

template <typename T>
void AssetPreload::Add(std::string_view path) {
  if (const std::shared_ptr<T> cached = CurrentAssets().Cached<T>(path)) {
    if constexpr (requires(const T& t) { t.decoded(); }) {
      if (cached->decoded()) {
        return;
      }
    } else {
      return;
    }
  }
  T::PrepareWorkerLoads();
  Start(
      std::type_index(typeid(T)), std::string(path),
      [](const std::filesystem::path& file, std::string& error) -> std::shared_ptr<Asset> {
        if constexpr (requires { T::DecodeFromFile(file, error); }) {
          return T::DecodeFromFile(file, error);
        } else {
          return T::LoadFromFile(file, error);
        }
      },
      [](Asset& cached, Asset& loaded) {
        if constexpr (requires(T & t) { t.OnPreloaded(t); }) {
          static_cast<T&>(cached).OnPreloaded(static_cast<T&>(loaded));
        }
      });
}

}  // namespace engine

#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/scene/type_registry.h"

namespace engine {

class Engine;

/// One entry of the build list: a scene name and its file under the assets folder, or a
/// function that builds it in code (test and sample scenes).
struct SceneEntry {
  std::string name;
  std::string path;
  std::function<void(Engine&)> build;
};

/// The loaded scene as listeners see it.
struct SceneInfo {
  std::string name;
  int buildIndex = -1;
};

/// Progress of an asynchronous scene load. A load whose activation is held stops at 0.9
/// until allowSceneActivation is set; it then activates at the end of that frame.
class AsyncOperation {
 public:
  AsyncOperation();
  ~AsyncOperation();
  float progress() const { return progress_; }
  bool isDone() const { return isDone_; }
  bool allowSceneActivation = true;

 private:
  friend class SceneManager;
  float progress_ = 0.0f;
  bool isDone_ = false;
  int buildIndex = -1;
  bool prepared = false;
  std::unique_ptr<Json> document;  // the read file while the load waits for activation
};

/// Loads scenes from the build list. Loads apply at the end of the frame: every object not
/// kept with DontDestroyOnLoad is destroyed, then the new scene's objects wake up. The
/// engine's one is a system of its own, made by Scenes on first use.
class SceneManager final : public EngineSystem {
 public:
  explicit SceneManager(Engine& engine) : engine_(engine) {}

  void SetBuildList(std::vector<SceneEntry> scenes) { build_ = std::move(scenes); }
  void AddToBuild(SceneEntry scene) { build_.push_back(std::move(scene)); }
  int sceneCountInBuildSettings() const { return static_cast<int>(build_.size()); }
  /// The build index of a scene name, or -1.
  int BuildIndexOf(std::string_view name) const;

  /// Requests a load at the end of this frame; an unknown scene is refused with an error log.
  void LoadScene(std::string_view name);
  void LoadScene(int buildIndex);
  /// Starts a background load; progress reaches 0.9 on the next frame.
  std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);
  std::shared_ptr<AsyncOperation> LoadSceneAsync(int buildIndex);
  /// Loads a scene at once, outside the frame loop (start-up). False when it failed.
  bool LoadSceneNow(int buildIndex);

  const SceneInfo& activeScene() const { return active_; }
  /// Reads a scene's file without loading it; false (with an error log) for an unknown
  /// scene or a missing or broken file. A scene built in code reads as an empty document.
  bool ReadScene(std::string_view name, Json& document);

  /// Called after a scene's objects woke up; returns an id for RemoveSceneLoaded.
  int AddSceneLoaded(std::function<void(const SceneInfo&)> listener);
  void RemoveSceneLoaded(int id);

  /// The frame's scene phase: prepares background loads and activates what is due.
  void ApplyPending();
  void OnSceneActivation() override { ApplyPending(); }

 private:
  bool ValidIndex(int buildIndex) const;
  /// Reads the scene file; false (with an error log) when it is missing or broken.
  bool Prepare(int buildIndex, Json& document);
  bool Activate(int buildIndex, const Json& document);

  Engine& engine_;
  std::vector<SceneEntry> build_;
  SceneInfo active_;
  int pendingLoad_ = -1;
  std::vector<std::shared_ptr<AsyncOperation>> async_;
  std::map<int, std::function<void(const SceneInfo&)>> loadedListeners_;
  int nextListener_ = 1;
};

/// The engine's scene manager, made on first use and torn down with the engine.
SceneManager& Scenes(Engine& engine);

}  // namespace engine

/*
 * Queues scene loads and carries them out in ApplyPending, the frame's scene phase. A load has two
 * steps: Prepare reads and checks the file, and Activate builds the new objects, destroys the old
 * ones, wakes the new ones and tells the listeners. Direct loads run both steps together, while
 * asynchronous ones keep the parsed document in their AsyncOperation between the steps. Because
 * the old scene goes only after the new one is built, a scene file that fails to load leaves the
 * current scene in place.
 */
#include "engine/scene/scene_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/serialization.h"

namespace engine {

SceneManager& Scenes(Engine& engine) {
  if (SceneManager* scenes = engine.GetSystem<SceneManager>()) {
    return *scenes;
  }
  return engine.AddSystem<SceneManager>(engine);
}

// Takes the first exact match, so a later entry with the same name can be reached only by its
// index.
int SceneManager::BuildIndexOf(std::string_view name) const {
  for (int i = 0; i < sceneCountInBuildSettings(); ++i) {
    if (build_[i].name == name) {
      return i;
    }
  }
  return -1;
}

bool SceneManager::ValidIndex(int buildIndex) const {
  return buildIndex >= 0 && buildIndex < sceneCountInBuildSettings();
}

void SceneManager::LoadScene(std::string_view name) {
  const int index = BuildIndexOf(name);
  if (index < 0) {
    LogError("Scene '{}' couldn't be loaded because it has not been added to the build list", name);
    return;
  }
  LoadScene(index);
}

void SceneManager::LoadScene(int buildIndex) {
  if (!ValidIndex(buildIndex)) {
    LogError("Cannot load scene: invalid build index {}", buildIndex);
    return;
  }
  // A single slot: of several requests before the next ApplyPending, the last one wins.
  pendingLoad_ = buildIndex;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
  const int index = BuildIndexOf(name);
  if (index < 0) {
    LogError("Scene '{}' couldn't be loaded because it has not been added to the build list", name);
    return nullptr;
  }
  return LoadSceneAsync(index);
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(int buildIndex) {
  if (!ValidIndex(buildIndex)) {
    LogError("Cannot load scene: invalid build index {}", buildIndex);
    return nullptr;
  }
  auto op = std::make_shared<AsyncOperation>();
  op->buildIndex = buildIndex;
  async_.push_back(op);
  return op;
}

bool SceneManager::LoadSceneNow(int buildIndex) {
  if (!ValidIndex(buildIndex)) {
    LogError("Cannot load scene: invalid build index {}", buildIndex);
    return false;
  }
  Json document;
  return Prepare(buildIndex, document) && Activate(buildIndex, document);
}

// Both are defined here because the unique_ptr<Json> member needs the complete Json type.
AsyncOperation::AsyncOperation() = default;
AsyncOperation::~AsyncOperation() = default;

bool SceneManager::ReadScene(std::string_view name, Json& document) {
  const int index = BuildIndexOf(name);
  if (index < 0) {
    LogError("Scene '{}' couldn't be read because it has not been added to the build list", name);
    return false;
  }
  return Prepare(index, document);
}

int SceneManager::AddSceneLoaded(std::function<void(const SceneInfo&)> listener) {
  const int id = nextListener_++;
  loadedListeners_.emplace(id, std::move(listener));
  return id;
}

void SceneManager::RemoveSceneLoaded(int id) {
  loadedListeners_.erase(id);
}

void SceneManager::ApplyPending() {
  if (pendingLoad_ >= 0) {
    // Cleared before loading, so a LoadScene call made by waking objects or listeners is kept for
    // the next ApplyPending.
    const int index = std::exchange(pendingLoad_, -1);
    LoadSceneNow(index);
  }
  // One activation per frame, oldest first, like a queue of background loads.
  for (auto it = async_.begin(); it != async_.end(); ++it) {
    AsyncOperation& op = **it;
    if (!op.prepared) {
      op.prepared = true;
      op.document = std::make_unique<Json>();
      if (!Prepare(op.buildIndex, *op.document)) {
        // A failed load also counts as done, so code waiting on isDone() does not wait forever.
        op.isDone_ = true;
        op.progress_ = 1.0f;
        async_.erase(it);
        return;
      }
      op.progress_ = 0.9f;
      // Goes on to prepare the loads behind it. With A and B both new, this pass prepares both,
      // the next activates A and the one after activates B.
      continue;
    }
    if (!op.allowSceneActivation) {
      return;  // later loads wait behind a held one
    }
    // Holds the operation alive once the queue lets go of it. It leaves the queue before Activate
    // because code run there may queue another load, which would invalidate the iterator.
    const std::shared_ptr<AsyncOperation> keep = *it;
    async_.erase(it);
    Activate(keep->buildIndex, *keep->document);
    keep->document.reset();
    keep->progress_ = 1.0f;
    keep->isDone_ = true;
    return;
  }
}

bool SceneManager::Prepare(int buildIndex, Json& document) {
  const SceneEntry& entry = build_[buildIndex];
  if (entry.build) {
    // Activate never looks at the document of a scene built in code, so null is enough.
    document = Json();
    return true;
  }
  std::string error;
  document = ReadJsonFile(Assets(engine_).Resolve(entry.path), error);
  if (document.is_discarded()) {
    LogError("scene '{}' ({}): {}", entry.name, entry.path, error);
    return false;
  }
  if (!document.is_object() || !document.contains("objects")) {
    LogError("scene '{}' ({}): a scene file needs an \"objects\" list", entry.name, entry.path);
    return false;
  }
  return true;
}

bool SceneManager::Activate(int buildIndex, const Json& document) {
  const SceneEntry& entry = build_[buildIndex];
  std::vector<GameObject*> roots;
  if (entry.build) {
    // The scene's own roots are those from this index on, which relies on new roots being
    // appended. An index stays usable when the list reallocates; an iterator would not.
    const std::size_t rootsBefore = engine_.roots().size();
    engine_.BeginConstruction();
    entry.build(engine_);
    roots.assign(engine_.roots().begin() + rootsBefore, engine_.roots().end());
  } else {
    ReadContext ctx;
    std::string error;
    if (!ObjectSerializer::ConstructObjects(
            engine_, ctx,
            [&] { return ObjectSerializer::ReadObjects(engine_, document["objects"], ctx); }, roots,
            error)) {
      LogError("scene '{}' ({}): {}", entry.name, entry.path, error);
      return false;  // the current scene stays
    }
  }
  // The new roots are passed along because they already stand beside the old scene's objects at
  // this point.
  engine_.DestroySceneObjects(roots);
  for (EngineSystem* system : engine_.systems()) {
    system->OnSceneUnloaded();
  }
  // Set before EndConstruction, so waking objects already see the new scene as active.
  active_ = SceneInfo{entry.name, buildIndex};
  // A scene plays the same however long the one before it ran.
  engine_.RestartFixedSteps();
  engine_.EndConstruction(roots);
  // Iterates over a copy, so a listener may add or remove listeners. One removed during the loop
  // is still called this time, and one added waits for the next scene.
  const auto listeners = loadedListeners_;
  for (const auto& [id, listener] : listeners) {
    listener(active_);
  }
  return true;
}

}  // namespace engine

/*
 * Hands callbacks to the main thread by swapping whole lists, so the lock is held for the swap and
 * not while callbacks run. The lists are static: AddCallback works before a component exists, and
 * its work waits for the first Update.
 */
#include "ads/threaded_callback_manager.h"

#include "engine/core/engine.h"
#include "engine/scene/type_registry.h"

DG_REGISTER_COMPONENT(ThreadedCallbackManager, "ThreadedCallbackManager") {}

void ThreadedCallbackManager::AddCallback(std::function<void()> callback) {
  if (!callback) {
    return;
  }
  std::lock_guard lock(lockObject);
  pendingCallbacks.push_back(std::move(callback));
}

// Callbacks that Update has already taken for this frame still run.
void ThreadedCallbackManager::ClearPending() {
  std::lock_guard lock(lockObject);
  pendingCallbacks.clear();
}

void ThreadedCallbackManager::EnsureExists() {
  if (instance || !engine::Engine::HasCurrent()) {
    return;
  }
  engine::Engine::Current()
      .CreateGameObject("ThreadedCallbackManager")
      .AddComponent<ThreadedCallbackManager>();
}

void ThreadedCallbackManager::Awake() {
  if (instance && instance.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

void ThreadedCallbackManager::Update() {
  {
    std::lock_guard lock(lockObject);
    executingCallbacks.swap(pendingCallbacks);
    pendingCallbacks.clear();
  }
  // Only the main thread touches the executing list, so it runs without the lock.
  std::vector<std::function<void()>> running;
  // Emptying the shared list here means the next swap hands an empty one to pendingCallbacks.
  running.swap(executingCallbacks);
  for (auto& callback : running) {
    callback();
  }
}

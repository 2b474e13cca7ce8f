#pragma once

#include <functional>
#include <mutex>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"

/// The main-thread callback queue: any thread may queue a callback; each frame the queue's
/// component runs what was queued before that frame, in queue order. One lock guards both
/// lists; callbacks run outside it, so a callback may queue another (it runs next frame).
class ThreadedCallbackManager final : public engine::Component {
 public:
  /// The live queue component; the first one survives scene loads, later copies go.
  static inline engine::Ref<ThreadedCallbackManager> instance;

  /// Queues callback for the next frame. Callable from any thread.
  static void AddCallback(std::function<void()> callback);
  /// Drops every queued callback (a new run of the process, in tests).
  static void ClearPending();
  /// Makes the queue's object in the running engine when there is none.
  static void EnsureExists();

  void Awake() override;
  void Update() override;

 private:
  static inline std::mutex lockObject;
  static inline std::vector<std::function<void()>> pendingCallbacks;
  static inline std::vector<std::function<void()>> executingCallbacks;
};

#include "engine/tasks/task_system.h"

#include <exception>

#include "engine/core/log.h"

namespace engine {

TaskSystem::TaskSystem(int workers)
    : keepPolling_(main_.get_executor()), workers_(static_cast<std::size_t>(workers)) {}

TaskSystem::~TaskSystem() {
  stopping_->store(true);
  // Queued worker jobs are dropped, running ones finish; then nothing can reach main_.
  workers_.stop();
  workers_.join();
  keepPolling_.reset();
  main_.stop();
}

void TaskSystem::OnUpdate() {
  // A handler that throws ends poll early; the handlers behind it still run this frame.
  for (;;) {
    try {
      main_.poll();
      return;
    } catch (const std::exception& e) {
      LogError("a main-thread task handler failed: {}", e.what());
    } catch (...) {
      LogError("a main-thread task handler failed with an exception of unknown type");
    }
  }
}

}  // namespace engine

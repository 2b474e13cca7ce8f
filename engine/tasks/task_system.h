#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/thread_pool.hpp>

#include <atomic>
#include <memory>

#include "engine/core/engine_system.h"

namespace engine {

/// Owns the worker pool and the main-thread executor. Work posted to the main executor runs
/// inside the frame, during this system's OnUpdate, which polls and never waits. Work that
/// becomes ready during the poll (a job finishing meanwhile) still runs in the same poll.
class TaskSystem : public EngineSystem {
 public:
  /// Worker threads when none are asked for: enough for fetches and file work beside a game.
  static constexpr int kDefaultWorkers = 2;

  /// Starts the worker threads.
  explicit TaskSystem(int workers = kDefaultWorkers);
  /// Stops and joins the workers; main-thread work still queued is destroyed unrun.
  ~TaskSystem() override;
  TaskSystem(const TaskSystem&) = delete;
  TaskSystem& operator=(const TaskSystem&) = delete;

  /// Runs on the thread that polls it: the frame loop's.
  asio::io_context::executor_type mainExecutor() { return main_.get_executor(); }
  /// Runs on any of the worker threads.
  asio::thread_pool::executor_type workerExecutor() { return workers_.get_executor(); }

  /// Runs every main-thread handler that is ready, without waiting for more.
  void OnUpdate() override;

  /// Becomes true when the system starts shutting down, before it waits for the running
  /// worker jobs: long jobs (network transfers) watch it to end early.
  std::shared_ptr<const std::atomic<bool>> stopping() const { return stopping_; }

 private:
  std::shared_ptr<std::atomic<bool>> stopping_ = std::make_shared<std::atomic<bool>>(false);
  // Declared first so it outlives the pool: tearing down a coroutine parked on a worker
  // still posts its unwinding to the main executor.
  asio::io_context main_;
  asio::executor_work_guard<asio::io_context::executor_type> keepPolling_;
  asio::thread_pool workers_;
};

}  // namespace engine

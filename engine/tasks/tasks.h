#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <asio/co_spawn.hpp>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>

#include "engine/tasks/task.h"

namespace engine {

/// Awaitable tasks on the running engine's TaskSystem. A task is a coroutine returning
/// Tasks::Awaitable<T>; it runs on the executor it was spawned on and comes back to it after
/// every co_await: one started on the main thread resumes on the main thread (inside a
/// frame), one started on the workers stays on the workers. An exception thrown inside a
/// task is rethrown at the co_await that waits for it; a spawned task that fails logs an
/// error and reports it through its Task handle.
class Tasks {
 public:
  using Executor = asio::any_io_executor;
  template <typename T = void>
  using Awaitable = asio::awaitable<T>;

  /// The main-thread executor: its work runs during TaskSystem::OnUpdate.
  static Executor Main();
  /// The worker pool.
  static Executor Workers();
  /// True once the task system has begun shutting down (see TaskSystem::stopping).
  static std::shared_ptr<const std::atomic<bool>> Stopping();

  /// Starts work on the main thread at the next poll (this frame's when called before it).
  template <typename T>
  static Task<T> Spawn(Awaitable<T> work) {
    return Spawn(Main(), std::move(work));
  }
  /// Starts work on the given executor (Main() or Workers()).
  template <typename T>
  static Task<T> Spawn(const Executor& where, Awaitable<T> work);

  /// Runs fn on a worker; the awaiting task resumes on its own executor with fn's result,
  /// or with fn's exception rethrown.
  template <typename F>
  static Awaitable<std::invoke_result_t<F&>> RunOnWorker(F fn);

 private:
  /// Runs job on a worker and resumes the awaiting task where it came from.
  static Awaitable<void> RunJobOnWorker(std::function<void()> job);
  /// Logs the error a spawned task ended with.
  static void ReportFailure(const std::exception_ptr& error);
};

// ---- templates ----

template <typename T>
Task<T> Tasks::Spawn(const Executor& where, Awaitable<T> work) {
  auto state = std::make_shared<typename Task<T>::State>();
  if constexpr (std::is_void_v<T>) {
    asio::co_spawn(where, std::move(work), [state](std::exception_ptr error) {
      if (error) {
        ReportFailure(error);
        state->Fail(std::move(error));
        return;
      }
      state->Complete();
    });
  } else {
    asio::co_spawn(where, std::move(work), [state](std::exception_ptr error, T value) {
      if (error) {
        ReportFailure(error);
        state->Fail(std::move(error));
        return;
      }
      state->Complete(std::move(value));
    });
  }
  return Task<T>(std::move(state));
}

template <typename F>
Tasks::Awaitable<std::invoke_result_t<F&>> Tasks::RunOnWorker(F fn) {
  using Result = std::invoke_result_t<F&>;
  // fn and the result live in this frame, which stays suspended until the job is over.
  if constexpr (std::is_void_v<Result>) {
    co_await RunJobOnWorker([&fn] { fn(); });
  } else {
    std::optional<Result> result;
    co_await RunJobOnWorker([&fn, &result] { result.emplace(fn()); });
    co_return std::move(*result);
  }
}

}  // namespace engine

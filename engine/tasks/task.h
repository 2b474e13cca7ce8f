#pragma once

#include <atomic>
#include <cassert>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>

namespace engine {

/// The handle of a spawned task: the main thread polls IsReady once per frame and then reads
/// the result. Copies share one result; dropping every copy does not stop the task.
template <typename T>
class Task {
 public:
  /// The result slot the task fills, from whichever thread it ends on.
  class State {
   public:
    /// Stores the value (none for Task<void>) and marks the task ready.
    template <typename... Value>
    void Complete(Value&&... value) {
      if constexpr (!std::is_void_v<T>) {
        value_.emplace(std::forward<Value>(value)...);
      }
      ready_.store(true, std::memory_order_release);
    }
    /// Stores the error and marks the task ready.
    void Fail(std::exception_ptr error) {
      error_ = std::move(error);
      ready_.store(true, std::memory_order_release);
    }

   private:
    friend class Task;
    std::atomic<bool> ready_{false};
    std::exception_ptr error_;
    std::conditional_t<std::is_void_v<T>, std::monostate, std::optional<T>> value_;
  };

  /// No task.
  Task() = default;
  /// A handle on the slot a spawned task fills (made by Tasks::Spawn).
  explicit Task(std::shared_ptr<State> state) : state_(std::move(state)) {}

  /// True when this handle names a task.
  bool valid() const { return state_ != nullptr; }
  /// True once the task has ended, with a value or with an error.
  bool IsReady() const { return state_ && state_->ready_.load(std::memory_order_acquire); }
  /// True once the task has ended with an error.
  bool Failed() const { return IsReady() && state_->error_ != nullptr; }
  /// The error the task ended with; null while running or after success.
  std::exception_ptr error() const { return IsReady() ? state_->error_ : nullptr; }
  /// The task's value once it is ready; rethrows the task's error.
  std::add_lvalue_reference_t<T> Get() const {
    assert(IsReady() && "Task::Get before the task is ready: poll IsReady first");
    if (state_->error_) {
      std::rethrow_exception(state_->error_);
    }
    if constexpr (!std::is_void_v<T>) {
      return *state_->value_;
    }
  }

 private:
  std::shared_ptr<State> state_;
};

}  // namespace engine

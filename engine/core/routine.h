#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

/// Suspends a routine for seconds of scaled game time (stops while the time scale is 0).
struct WaitForSeconds {
  float seconds = 0.0f;
};
/// Suspends a routine for seconds of real time.
struct WaitForSecondsRealtime {
  float seconds = 0.0f;
};
/// Suspends a routine until the next frame.
struct NextFrame {};
/// Suspends a routine until the predicate holds; checked once per frame.
struct WaitUntil {
  std::function<bool()> predicate;
};

/// Names a started routine so it can be stopped or awaited.
struct Coroutine {
  std::uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
};

/// What a suspended routine waits for. Read by the scheduler once per frame.
struct RoutineWait {
  enum class Kind { NextFrame, ScaledTime, RealTime, Predicate, OtherRoutine };
  Kind kind = Kind::NextFrame;
  double until = 0.0;
  std::function<bool()> predicate;
  std::uint64_t routine = 0;
};

/// A timed sequence written as a C++20 coroutine: a member function returning Routine,
/// started with Component::StartCoroutine. It runs on the main thread, resumes once per
/// frame after Update when its wait is over, and ends with its component or when its
/// object is deactivated.
class Routine {
 public:
  struct promise_type {
    RoutineWait wait;
    std::exception_ptr error;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { error = std::current_exception(); }

    struct Suspend {
      bool await_ready() const noexcept { return false; }
      void await_suspend(std::coroutine_handle<>) const noexcept {}
      void await_resume() const noexcept {}
    };
    Suspend await_transform(WaitForSeconds w);
    Suspend await_transform(WaitForSecondsRealtime w);
    Suspend await_transform(NextFrame);
    Suspend await_transform(WaitUntil w);
    Suspend await_transform(Coroutine c);
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  /// Hands the coroutine frame to the scheduler.
  Handle Release() { return std::exchange(handle_, {}); }

 private:
  explicit Routine(Handle h) : handle_(h) {}
  void Reset() {
    if (handle_) {
      handle_.destroy();
      handle_ = {};
    }
  }
  Handle handle_;
};

}  // namespace engine

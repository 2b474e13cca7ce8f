#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Component;
struct TimeState;

/// Runs the routines and delayed calls of every component, once per frame after Update.
class RoutineScheduler {
 public:
  explicit RoutineScheduler(const TimeState& time) : time_(time) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  /// Runs the routine up to its first wait and keeps it if it did not finish.
  Coroutine Start(Component& owner, Routine routine);
  void Stop(Coroutine routine);
  void StopAll(const Component& owner);
  bool IsRunning(Coroutine routine) const;
  void Invoke(Component& owner, std::function<void()> callback, float seconds);
  void CancelInvokes(const Component& owner);

  /// Resumes every routine whose wait is over and fires due delayed calls.
  void Tick();
  std::size_t routineCount() const { return routines_.size(); }

 private:
  struct Entry {
    std::uint64_t id;
    Ref<Component> owner;
    const Component* ownerKey;
    Routine::Handle handle;
    long long suspendedFrame;
    bool stopped = false;
  };
  struct Delayed {
    Ref<Component> owner;
    const Component* ownerKey;
    double due;
    std::function<void()> callback;
    bool cancelled = false;
  };

  bool Ready(const Entry& entry) const;
  /// Resumes once; returns false when the routine has finished or failed.
  bool Resume(Entry& entry);
  void PrepareWait(Entry& entry);
  void Compact();

  const TimeState& time_;
  std::vector<Entry> routines_;
  std::vector<Delayed> delayed_;
  std::uint64_t nextId_ = 1;
  int ticking_ = 0;
};

}  // namespace engine

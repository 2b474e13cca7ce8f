/*
 * Runs routines and delayed callbacks against the frame clock. Start runs a routine up to its
 * first wait, and each Tick resumes those whose wait is over, then fires the callbacks that are
 * due. Stopping only marks an entry; Compact destroys marked frames once the ticking_ counter is
 * back to 0, so indexes and running frames stay valid in between.
 */
#include "engine/core/routine.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/time.h"

namespace engine {
namespace {

// Deadlines are sums of frame times; this slack lets 30 frames of 1/60 s end a 0.5 s wait.
constexpr double kDeadlineSlack = 1e-9;

}  // namespace

// Waits record what they wait for as durations; the scheduler turns them into deadlines
// when the routine suspends, against the clock of the running engine.
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitForSeconds w) {
  wait = RoutineWait{RoutineWait::Kind::ScaledTime, w.seconds, {}, 0};
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitForSecondsRealtime w) {
  wait = RoutineWait{RoutineWait::Kind::RealTime, w.seconds, {}, 0};
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(NextFrame) {
  wait = RoutineWait{RoutineWait::Kind::NextFrame, 0.0, {}, 0};
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(WaitUntil w) {
  wait = RoutineWait{RoutineWait::Kind::Predicate, 0.0, std::move(w.predicate), 0};
  return {};
}
Routine::promise_type::Suspend Routine::promise_type::await_transform(Coroutine c) {
  wait = RoutineWait{RoutineWait::Kind::OtherRoutine, 0.0, {}, c.id};
  return {};
}

RoutineScheduler::~RoutineScheduler() {
  // A coroutine handle does not free its frame, so routines still suspended are destroyed by hand.
  for (Entry& e : routines_) {
    if (e.handle) {
      e.handle.destroy();
    }
  }
}

Coroutine RoutineScheduler::Start(Component& owner, Routine routine) {
  Routine::Handle handle = routine.Release();
  if (!handle) {
    return {};
  }
  Entry entry{nextId_++, Ref<Component>(owner), &owner, handle, time_.frameCount};
  const Coroutine id{entry.id};
  // A routine that ends or fails before its first wait is never listed, so its id already reads as
  // not running.
  if (!Resume(entry)) {
    handle.destroy();
    return id;
  }
  routines_.push_back(std::move(entry));
  return id;
}

void RoutineScheduler::Stop(Coroutine routine) {
  for (Entry& e : routines_) {
    if (e.id == routine.id) {
      e.stopped = true;
    }
  }
  Compact();
}

void RoutineScheduler::StopAll(const Component& owner) {
  for (Entry& e : routines_) {
    // Compares the raw address, which still matches after the owner Ref has gone null.
    if (e.ownerKey == &owner) {
      e.stopped = true;
    }
  }
  Compact();
}

bool RoutineScheduler::IsRunning(Coroutine routine) const {
  return std::any_of(routines_.begin(), routines_.end(),
                     [&](const Entry& e) { return e.id == routine.id && !e.stopped; });
}

void RoutineScheduler::Invoke(Component& owner, std::function<void()> callback, float seconds) {
  delayed_.push_back(
      Delayed{Ref<Component>(owner), &owner, time_.time + seconds, std::move(callback)});
}

void RoutineScheduler::CancelInvokes(const Component& owner) {
  for (Delayed& d : delayed_) {
    if (d.ownerKey == &owner) {
      // Only marked here, because Tick may be walking this list by index; the next pass erases it.
      d.cancelled = true;
    }
  }
}

void RoutineScheduler::Tick() {
  ++ticking_;
  // Routines started during this tick already ran their first part; they wait a frame.
  const std::size_t count = routines_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Entry& e = routines_[i];
    if (e.stopped) {
      continue;
    }
    if (!e.owner) {
      e.stopped = true;
      continue;
    }
    if (!Ready(e)) {
      continue;
    }
    // Resume may start routines and grow the vector: work on a copy of the entry.
    Entry current = e;
    const bool alive = Resume(current);
    Entry& after = routines_[i];
    // Only the frame number is copied back. The stopped flag may have been set on the listed entry
    // while the routine ran, and overwriting it would lose that request.
    after.suspendedFrame = current.suspendedFrame;
    if (!alive) {
      after.stopped = true;
    }
  }

  const std::size_t delayedCount = delayed_.size();
  for (std::size_t i = 0; i < delayedCount; ++i) {
    if (delayed_[i].cancelled || !delayed_[i].owner ||
        delayed_[i].due > time_.time + kDeadlineSlack) {
      continue;
    }
    // Marked and moved out before the call: the callback may use Invoke, which can grow the list
    // and move its entries. Callbacks added that way lie beyond delayedCount and wait for a later
    // Tick.
    delayed_[i].cancelled = true;
    auto callback = std::move(delayed_[i].callback);
    callback();
  }
  std::erase_if(delayed_, [](const Delayed& d) { return d.cancelled || !d.owner; });
  --ticking_;
  Compact();
}

bool RoutineScheduler::Ready(const Entry& entry) const {
  // Holds a routine back for at least one frame, so even WaitForSeconds{0} does not resume in the
  // frame it suspended in.
  if (time_.frameCount <= entry.suspendedFrame) {
    return false;
  }
  const RoutineWait& wait = entry.handle.promise().wait;
  switch (wait.kind) {
    case RoutineWait::Kind::NextFrame:
      return true;
    case RoutineWait::Kind::ScaledTime:
      return time_.time + kDeadlineSlack >= wait.until;
    case RoutineWait::Kind::RealTime:
      return time_.unscaledTime + kDeadlineSlack >= wait.until;
    case RoutineWait::Kind::Predicate:
      // An empty predicate counts as fulfilled.
      return !wait.predicate || wait.predicate();
    case RoutineWait::Kind::OtherRoutine:
      // An id that is not listed, 0 included, counts as finished. If the awaited routine ends in
      // this Tick, a waiter later in the list resumes in the same Tick, an earlier one in the
      // next.
      return !IsRunning(Coroutine{wait.routine});
  }
  return true;
}

bool RoutineScheduler::Resume(Entry& entry) {
  // A counter and not a flag, since a routine resumed by Tick may Start another one.
  ++ticking_;
  entry.handle.resume();
  --ticking_;
  Routine::promise_type& promise = entry.handle.promise();
  if (promise.error) {
    try {
      // The exception ends here, so one failing routine does not keep the others from running;
      // false tells the caller to dispose of the frame.
      std::rethrow_exception(std::exchange(promise.error, nullptr));
    } catch (const std::exception& ex) {
      LogError("routine stopped by an error: {}", ex.what());
    } catch (...) {
      LogError("routine stopped by an unknown error");
    }
    return false;
  }
  if (entry.handle.done()) {
    return false;
  }
  PrepareWait(entry);
  return true;
}

void RoutineScheduler::PrepareWait(Entry& entry) {
  RoutineWait& wait = entry.handle.promise().wait;
  if (wait.kind == RoutineWait::Kind::ScaledTime) {
    // Turns the duration into a deadline, so it must run once per suspension: 0.5 s awaited at
    // time 2.0 gives 2.5, and a second pass would add the clock again.
    wait.until += time_.time;
  } else if (wait.kind == RoutineWait::Kind::RealTime) {
    wait.until += time_.unscaledTime;
  }
  entry.suspendedFrame = time_.frameCount;
}

void RoutineScheduler::Compact() {
  if (ticking_ > 0) {
    return;  // a routine is running; its frame must not be destroyed under it
  }
  std::erase_if(routines_, [](Entry& e) {
    if (!e.stopped) {
      return false;
    }
    // Entries are copied along with their handle, so the frame is destroyed here and not by a
    // destructor of Entry.
    e.handle.destroy();
    return true;
  });
}

}  // namespace engine

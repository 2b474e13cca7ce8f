#pragma once

#include <chrono>

namespace engine {

/// The source of real time for the frame loop. Injected so tests run exact frames.
class Clock {
 public:
  virtual ~Clock() = default;
  /// Seconds since an arbitrary fixed origin; never goes backwards.
  virtual double Now() = 0;
  /// Whether time moves only when the host says so (headless runs, tests): nothing real
  /// waits on it, so time-driven work may take the time it needs within a frame.
  virtual bool simulated() const { return false; }
};

/// Wall-clock time from the steady clock.
class SteadyClock final : public Clock {
 public:
  double Now() override {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  }
};

/// A clock that moves only when told to: headless tests and autoplay.
class ManualClock final : public Clock {
 public:
  double Now() override { return now_; }
  /// True unless its frames keep to real time: then the host waits for real time between
  /// frames, and nothing may wait inside one (a video's opening among them).
  bool simulated() const override { return !keepsToRealTime_; }
  void Advance(double seconds) { now_ += seconds; }
  /// Whether the host paces the frames of this clock to real time.
  void SetKeepsToRealTime(bool keeps) { keepsToRealTime_ = keeps; }

 private:
  double now_ = 0.0;
  bool keepsToRealTime_ = false;
};

}  // namespace engine

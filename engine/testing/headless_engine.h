#pragma once

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine::testing {

/// The frame rate headless runs simulate.
inline constexpr double kHeadlessFrameRate = 60.0;

/// An Engine driven by a manual clock: every RunFrames step is exactly 1/60 s, so runs are
/// repeatable. The assets folder is the project's own.
class HeadlessEngine {
 public:
  HeadlessEngine();
  ~HeadlessEngine();

  Engine& engine() { return *engine_; }
  const Engine& engine() const { return *engine_; }
  ManualClock& clock() { return *clock_; }
  /// Runs frames of 1/60 s each.
  void RunFrames(int count);
  /// Runs frames until the predicate holds or maxFrames pass; returns whether it held.
  template <typename Pred>
  bool RunUntil(Pred pred, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
      if (pred()) {
        return true;
      }
      RunFrames(1);
    }
    return pred();
  }
  /// Runs frames until the predicate holds or limit of real time passed, pausing a
  /// millisecond between frames so other threads get on (the task pool, a server); returns
  /// whether it held. For waits on work outside the frame loop, which frame counts cannot bound.
  template <typename Pred>
  bool RunUntilInRealTime(Pred pred, std::chrono::milliseconds limit = kRealTimeLimit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!pred() && std::chrono::steady_clock::now() < deadline) {
      RunFrames(1);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return pred();
  }
  /// How long RunUntilInRealTime waits by default: generous, so a slow machine passes and a
  /// broken wait fails instead of hanging.
  static constexpr std::chrono::milliseconds kRealTimeLimit{20000};
  /// Runs frames for seconds of real (unscaled) time, rounded up to whole frames.
  void RunSeconds(double seconds);

 private:
  ManualClock* clock_;
  std::unique_ptr<Engine> engine_;
};

/// Records every engine log line while it lives, from any thread (worker tasks log too).
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  struct Line {
    LogLevel level;
    std::string text;
  };
  /// A copy of the lines so far.
  std::vector<Line> lines() const;
  /// True when a line contains the text.
  bool Contains(std::string_view text) const;
  bool ContainsError(std::string_view text) const;
  int Count(std::string_view text) const;
  void Clear();

 private:
  int id_;
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

/// The project's assets folder (build-time constant of the test build, or DG_ASSET_DIR).
std::string AssetDir();
/// The folder of the assets the build makes (art/, sound/, promo/...); empty when the test
/// build does not know it.
std::string GeneratedDir();

}  // namespace engine::testing

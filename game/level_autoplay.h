#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/math.h"

namespace engine {
class Engine;
}  // namespace engine

/// How one scripted attempt at a level ended.
struct LevelAttempt {
  bool won = false;
  int stars = 0;
  /// Stroke length charged against the ink budget.
  float inkUsed = 0.0f;
  /// Frames from entering the level to the result.
  int frames = 0;
  /// Why the attempt could not be played; empty when it was.
  std::string error;
};

/// Plays levels of the real game without a player: hands the boot scene over to the game
/// scene, draws the level's reference stroke (or taps its losing baseline) through the input
/// system, and watches the level state until the result. Each attempt restarts the engine's
/// random sequence from its seed, so an attempt repeats exactly.
class LevelAutoplay {
 public:
  /// Frames of play the level clock allows (10 s at 60 frames a second).
  static constexpr int kClockFrames = 600;

  /// stepFrame advances the engine's clock by one frame and runs it.
  LevelAutoplay(engine::Engine& engine, std::function<void()> stepFrame);

  /// Stops an attempt after this many frames (0: no limit), to look at it midway.
  int frameLimit = 0;
  /// Starts every attempt where the physics steps (50 a second) fell within the frames
  /// (60 a second) for the first attempt, so that a level plays as it does alone whatever
  /// was played before it: for runs through many levels.
  bool alignSteps = false;

  /// Number of levels in the level data; boots first when needed. 0 when it failed, with
  /// the reason in error when given.
  int LevelCount(std::string* error = nullptr);
  /// Plays the level's reference stroke with every point moved by up to jitter world units
  /// (a seeded random offset), the engine's random sequence started from seed.
  LevelAttempt PlaySolution(int levelIndex, float jitter = 0.0f, std::uint32_t seed = 0);
  /// Taps the level's losing baseline.
  LevelAttempt PlayBaseline(int levelIndex);
  /// The reference stroke of the level as played, after jitter.
  static std::vector<engine::Vector2> Jittered(const std::vector<engine::Vector2>& points,
                                               float jitter, std::uint32_t seed);

 private:
  /// Boots once, restarts the random sequence from seed, then loads the game scene for the
  /// level; false with the attempt's error set when it failed.
  bool Enter(int levelIndex, std::uint32_t seed, LevelAttempt& attempt);
  bool Boot(std::string& error);
  /// Runs frames until the stroke is released and then the level is decided.
  void Watch(LevelAttempt& attempt);
  /// Runs one frame and counts it.
  void Step(LevelAttempt& attempt);
  /// Runs one frame.
  void RunFrame();

  engine::Engine& engine_;
  std::function<void()> stepFrame_;
  bool booted_ = false;
  /// Frames run so far, and where the first level was entered (-1 before).
  long long framesRun_ = 0;
  long long firstEnterFrame_ = -1;
};

#pragma once

namespace engine {

/// Frame timing as the game reads it. Values are owned by the running Engine and read
/// through these static accessors, like the design's `Time.deltaTime`.
class Time {
 public:
  /// Scaled seconds since the last frame; inside FixedUpdate, the fixed step.
  static float deltaTime();
  /// Real seconds since the last frame, ignoring the time scale.
  static float unscaledDeltaTime();
  /// The fixed physics step, 0.02 s by default.
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
  /// Scaled seconds since start; stops while timeScale is 0.
  static double time();
  /// Real seconds since start.
  static double unscaledTime();
  static double realtimeSinceStartup();
  /// Multiplies game time; 0 stops fixed steps and scaled waits.
  static float timeScale();
  static void SetTimeScale(float scale);
  /// Frames begun since start.
  static long long frameCount();
  /// Frame cap of the windowed loop; -1 means uncapped.
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
};

/// The values behind Time, one set per Engine.
struct TimeState {
  static constexpr float kDefaultFixedStep = 0.02f;
  /// A frame that took longer than this counts as this long, so one hitch cannot
  /// queue a burst of physics steps.
  static constexpr double kMaximumDeltaTime = 1.0 / 3.0;

  double time = 0.0;
  double unscaledTime = 0.0;
  double fixedTime = 0.0;
  double realtimeSinceStartup = 0.0;
  float deltaTime = 0.0f;
  float unscaledDeltaTime = 0.0f;
  float fixedDeltaTime = kDefaultFixedStep;
  float timeScale = 1.0f;
  long long frameCount = 0;
  int targetFrameRate = -1;
  bool inFixedStep = false;
};

}  // namespace engine

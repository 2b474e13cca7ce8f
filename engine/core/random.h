#pragma once

#include <cstdint>
#include <random>

#include "engine/core/math.h"

namespace engine {

/// Random numbers in the design's style: static calls on the running engine's generator.
/// Each Engine starts from the same seed, so headless runs repeat exactly; the app may
/// reseed with InitState.
class Random {
 public:
  /// Restarts the running engine's sequence from seed.
  static void InitState(std::uint32_t seed);
  /// A float in [0, 1].
  static float value();
  /// A float in [min, max] (both ends included).
  static float Range(float min, float max);
  /// An integer in [min, max): max is excluded; min when the range is empty.
  static int Range(int min, int max);
  /// A point inside (or on) the circle of radius 1 around the origin, uniformly.
  static Vector2 insideUnitCircle();
};

/// The generator behind Random, one per Engine.
struct RandomState {
  static constexpr std::uint32_t kDefaultSeed = 20240601u;
  std::mt19937 generator{kDefaultSeed};
};

}  // namespace engine

/*
 * Draws random values from the running engine's generator, looked up on each call, so draws share
 * one sequence and their order decides the results.
 */
#include "engine/core/random.h"

#include <cmath>
#include <numbers>

#include "engine/core/engine.h"

namespace engine {
namespace {

std::mt19937& Generator() {
  return Engine::Current().random().generator;
}

}  // namespace

void Random::InitState(std::uint32_t seed) {
  Generator().seed(seed);
}

float Random::value() {
  // The distribution excludes its upper bound, so the next float above 1 lets 1 itself come up.
  return std::uniform_real_distribution<float>(0.0f, std::nextafter(1.0f, 2.0f))(Generator());
}

float Random::Range(float min, float max) {
  if (max <= min) {
    return min;
  }
  return std::uniform_real_distribution<float>(min, std::nextafter(max, max + 1.0f))(Generator());
}

int Random::Range(int min, int max) {
  if (max <= min) {
    return min;
  }
  // This distribution includes both ends: Range(0, 3) draws from 0 to 2.
  return std::uniform_int_distribution<int>(min, max - 1)(Generator());
}

Vector2 Random::insideUnitCircle() {
  // Square root of a uniform radius fraction keeps the density even over the area.
  const float radius = std::sqrt(value());
  const float angle = Range(0.0f, 2.0f * std::numbers::pi_v<float>);
  return {radius * std::cos(angle), radius * std::sin(angle)};
}

}  // namespace engine

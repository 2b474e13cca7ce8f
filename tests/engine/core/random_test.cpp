/*
 * Checks that the random numbers are repeatable and stay within their ranges. Each test keeps a
 * headless engine alive while it draws, because creating one restarts the sequence.
 */
#include "engine/core/random.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "engine/testing/headless_engine.h"

namespace engine {
namespace {

// Advances the shared generator by count values, so a second call continues the sequence instead
// of repeating it.
std::vector<float> Draw(int count) {
  std::vector<float> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(Random::value());
  }
  return out;
}

TEST(Random, EveryEngineStartsTheSameSequenceAndASeedRestartsIt) {
  std::vector<float> first;
  {
    // This engine is gone before the next one is built, so the equal draws come from a fresh
    // start.
    testing::HeadlessEngine h;
    first = Draw(8);
  }
  testing::HeadlessEngine h;
  EXPECT_EQ(Draw(8), first);
  Random::InitState(7);
  const std::vector<float> seeded = Draw(8);
  EXPECT_NE(seeded, first);
  Random::InitState(7);
  EXPECT_EQ(Draw(8), seeded);
}

TEST(Random, IntegerRangesExcludeTheirMaximum) {
  testing::HeadlessEngine h;
  std::set<int> seen;
  // With 400 draws from two values, both should turn up; the exact set also proves that 1 never
  // did.
  for (int i = 0; i < 400; ++i) {
    seen.insert(Random::Range(-1, 1));
  }
  EXPECT_EQ(seen, (std::set<int>{-1, 0}));
  EXPECT_EQ(Random::Range(3, 3), 3) << "an empty range gives its minimum";
}

TEST(Random, FloatRangesAndTheUnitCircleStayInBounds) {
  testing::HeadlessEngine h;
  // Both start on the wrong side of the range, so the first draw replaces them.
  float low = 1.0f;
  float high = -1.0f;
  for (int i = 0; i < 2000; ++i) {
    const float f = Random::Range(-0.5f, 0.5f);
    ASSERT_GE(f, -0.5f);
    ASSERT_LE(f, 0.5f);
    low = std::min(low, f);
    high = std::max(high, f);
    const Vector2 p = Random::insideUnitCircle();
    ASSERT_LE(p.x * p.x + p.y * p.y, 1.0f + 1e-6f);
  }
  EXPECT_LT(low, -0.45f);
  EXPECT_GT(high, 0.45f);
}

}  // namespace
}  // namespace engine

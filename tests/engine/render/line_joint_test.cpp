#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/render/line_renderer.h"
#include "engine/render/render_test_world.h"

namespace engine {
namespace {

using test::RenderTestWorld;

// A stroke as the player draws one: the game's width and colour, points a thinned drag
// apart, on a light background where a missing or doubled pixel shows.
constexpr int kOutputWidth = 540;
constexpr int kOutputHeight = 960;
constexpr float kPixelsPerUnit = 50.0f;  // 19.2 units of height on 960 pixels
constexpr float kStrokeWidth = 0.2f;
constexpr float kPointSpacing = 0.15f;
const Color32 kInk{0, 0, 0, 255};
// Pixels this far inside the stroke's edge are wholly covered, whatever the feather.
constexpr float kCoreMargin = 1.5f;
// A stroke pixel lighter than this (0 to 255) lets the background through.
constexpr int kInkTolerance = 8;

Vector2 ToOutput(Vector2 world) {
  return {kOutputWidth * 0.5f + world.x * kPixelsPerUnit,
          kOutputHeight * 0.5f - world.y * kPixelsPerUnit};
}

float DistanceToSegment(Vector2 p, Vector2 a, Vector2 b) {
  const Vector2 ab = b - a;
  const float length = ab.SqrMagnitude();
  const float t = length > 0.0f ? std::clamp(Vector2::Dot(p - a, ab) / length, 0.0f, 1.0f) : 0.0f;
  return Vector2::Distance(p, a + ab * t);
}

struct JointCase {
  const char* name;
  /// A point of the stroke at a fraction 0 to 1 along it.
  Vector2 (*at)(float);
  float length;  // world units, for the point count
};

Vector2 Arc(float f) {
  const float a = -2.6f + 5.2f * f;
  return {3.0f * std::cos(a), 3.0f * std::sin(a)};
}

Vector2 Wave(float f) {
  const float x = -4.5f + 9.0f * f;
  return {x, 2.0f * std::sin(x * 1.4f)};
}

Vector2 TightSpiral(float f) {
  const float a = 14.0f * f;
  const float r = 0.6f + 2.4f * f;
  return {r * std::cos(a), r * std::sin(a)};
}

const JointCase kJointCases[] = {
    {"GentleArc", Arc, 15.6f},
    {"Wave", Wave, 16.0f},
    {"TightSpiral", TightSpiral, 25.0f},
};

class StrokeJoints : public ::testing::TestWithParam<JointCase> {};

// Every pixel well inside a drawn stroke is ink: the joints between its segments leave no
// lighter tick across it.
TEST_P(StrokeJoints, LeaveNoLightPixelInsideTheStroke) {
  const JointCase& c = GetParam();
  RenderTestWorld world(kOutputWidth, kOutputHeight);
  world.AddCamera({1.0f, 1.0f, 1.0f, 1.0f});
  auto& line = world.engine().CreateGameObject("Stroke").AddComponent<LineRenderer>();
  line.startWidth = line.endWidth = kStrokeWidth;
  line.startColor = line.endColor = {0.0f, 0.0f, 0.0f, 1.0f};
  const int count = static_cast<int>(c.length / kPointSpacing) + 1;
  std::vector<Vector2> out;
  for (int i = 0; i < count; ++i) {
    const Vector2 p = c.at(static_cast<float>(i) / static_cast<float>(count - 1));
    line.positions.push_back({p.x, p.y, 0.0f});
    out.push_back(ToOutput(p));
  }
  world.RunFrames(1);
  std::vector<std::uint8_t> rgba;
  ASSERT_TRUE(world.render().device()->ReadPixels(rgba));

  const float core = kStrokeWidth * 0.5f * kPixelsPerUnit - kCoreMargin;
  std::vector<bool> covered(static_cast<std::size_t>(kOutputWidth) * kOutputHeight);
  for (std::size_t i = 1; i < out.size(); ++i) {
    const Vector2 a = out[i - 1];
    const Vector2 b = out[i];
    const int x0 = std::max(0, static_cast<int>(std::min(a.x, b.x) - core));
    const int x1 = std::min(kOutputWidth - 1, static_cast<int>(std::max(a.x, b.x) + core));
    const int y0 = std::max(0, static_cast<int>(std::min(a.y, b.y) - core));
    const int y1 = std::min(kOutputHeight - 1, static_cast<int>(std::max(a.y, b.y) + core));
    for (int y = y0; y <= y1; ++y) {
      for (int x = x0; x <= x1; ++x) {
        const Vector2 centre{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
        if (DistanceToSegment(centre, a, b) <= core) {
          covered[static_cast<std::size_t>(y) * kOutputWidth + x] = true;
        }
      }
    }
  }
  int inside = 0;
  int light = 0;
  std::string first;
  for (std::size_t i = 0; i < covered.size(); ++i) {
    if (!covered[i]) {
      continue;
    }
    ++inside;
    const int brightest = std::max({rgba[4 * i], rgba[4 * i + 1], rgba[4 * i + 2]});
    if (brightest > kInk.r + kInkTolerance && ++light <= 5) {
      first += " (" + std::to_string(i % kOutputWidth) + ", " + std::to_string(i / kOutputWidth) +
               "): " + std::to_string(brightest);
    }
  }
  EXPECT_GT(inside, 1000);
  EXPECT_EQ(light, 0) << "light pixels inside the stroke, the first at" << first;
}

INSTANTIATE_TEST_SUITE_P(Strokes, StrokeJoints, ::testing::ValuesIn(kJointCases),
                         [](const ::testing::TestParamInfo<JointCase>& info) {
                           return std::string(info.param.name);
                         });

}  // namespace
}  // namespace engine

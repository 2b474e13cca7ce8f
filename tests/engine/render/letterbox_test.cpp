/*
 * Checks how the tall design screen is fitted into windows of other shapes and how points travel
 * between the two. Most tests run once for each window in one table, which holds the scale and bar
 * sizes worked out by hand; each test fits a fresh box and compares it with that row or with the
 * box's own area. The last steps join the box to a camera, taking a window point to design pixels,
 * then to the world and back. An output with no width is tried on its own.
 */
#include "engine/render/letterbox.h"

#include <gtest/gtest.h>

#include "engine/render/camera.h"
#include "engine/render/render_test_world.h"

namespace engine {
namespace {

constexpr float kW = 1080.0f;
constexpr float kH = 1920.0f;

// The scale is the smaller of width / 1080 and height / 1920, and the offsets are half of what is
// left, rounded down. For 1280 x 720 that is 0.375; the area is 405 wide, and (1280 - 405) / 2 =
// 437.5 gives 437.
struct WindowCase {
  const char* name;
  float width;
  float height;
  float scale;
  float offsetX;
  float offsetY;
};

// Portrait windows fill exactly or get bars above and below; landscape ones bars beside.
const WindowCase kWindows[] = {
    {"design", 1080, 1920, 1.0f, 0, 0},          {"half", 540, 960, 0.5f, 0, 0},
    {"landscape720", 1280, 720, 0.375f, 437, 0}, {"wide", 1920, 1080, 0.5625f, 656, 0},
    {"tall", 540, 1200, 0.5f, 0, 120},           {"square", 800, 800, 800.0f / 1920.0f, 175, 0},
    {"hidpi", 1080 * 2, 1920 * 2, 2.0f, 0, 0},
};

class LetterboxWindows : public ::testing::TestWithParam<WindowCase> {};

TEST_P(LetterboxWindows, FitsTheDesignScreenCentredWithWholePixelBars) {
  const WindowCase& w = GetParam();
  const Letterbox box = Letterbox::Fit(kW, kH, w.width, w.height);
  EXPECT_FLOAT_EQ(box.scale, w.scale);
  EXPECT_FLOAT_EQ(box.offsetX, w.offsetX);
  EXPECT_FLOAT_EQ(box.offsetY, w.offsetY);
}

TEST_P(LetterboxWindows, MapsTheDesignCornersToTheAreaCornersAndBack) {
  const WindowCase& w = GetParam();
  const Letterbox box = Letterbox::Fit(kW, kH, w.width, w.height);
  const Rect area = box.DesignArea();
  // Design origin is bottom left with y up; the output's is top left with y down.
  const Vector2 bottomLeft = box.DesignToOutput({0, 0});
  const Vector2 topRight = box.DesignToOutput({kW, kH});
  EXPECT_NEAR(bottomLeft.x, area.x, 1e-3f);
  EXPECT_NEAR(bottomLeft.y, area.y + area.height, 1e-3f);
  EXPECT_NEAR(topRight.x, area.x + area.width, 1e-3f);
  EXPECT_NEAR(topRight.y, area.y, 1e-3f);
  for (const Vector2 p :
       {Vector2{0, 0}, Vector2{540, 960}, Vector2{1080, 1920}, Vector2{13, 1700}}) {
    // The round trip alone would pass if both directions shared a mistake, such as the same
    // missing flip of y; the corner checks above rule that out.
    const Vector2 back = box.OutputToDesign(box.DesignToOutput(p));
    EXPECT_NEAR(back.x, p.x, 1e-2f);
    EXPECT_NEAR(back.y, p.y, 1e-2f);
  }
}

TEST_P(LetterboxWindows, TellsBarsFromTheDesignArea) {
  const WindowCase& w = GetParam();
  const Letterbox box = Letterbox::Fit(kW, kH, w.width, w.height);
  EXPECT_TRUE(box.ContainsOutput({w.width * 0.5f, w.height * 0.5f}));
  // Windows without side bars skip this. For 1280 x 720 the points are x 218.5 and 1061.5, on
  // either side of an area that spans 437 to 842.
  if (w.offsetX > 1.0f) {
    EXPECT_FALSE(box.ContainsOutput({w.offsetX * 0.5f, w.height * 0.5f}));
    EXPECT_FALSE(box.ContainsOutput({w.width - w.offsetX * 0.5f, w.height * 0.5f}));
  }
  if (w.offsetY > 1.0f) {
    EXPECT_FALSE(box.ContainsOutput({w.width * 0.5f, w.offsetY * 0.5f}));
  }
}

TEST_P(LetterboxWindows, TakesAWindowPointThroughDesignPixelsToTheWorld) {
  const WindowCase& w = GetParam();
  test::RenderTestWorld world(0, 0);
  Camera& camera = world.AddCamera();
  // Placed off the origin so that leaving out the camera's position would show in the results.
  camera.transform().SetPosition({2.0f, -1.0f, -10.0f});
  const Letterbox box = Letterbox::Fit(kW, kH, w.width, w.height);
  // The design area's centre is the camera's position; its top-right corner is half the
  // view away (100 design pixels per unit: 5.4 by 9.6).
  const Rect area = box.DesignArea();
  const Vector3 centre = camera.ScreenToWorldPoint(
      box.OutputToDesign({area.x + area.width * 0.5f, area.y + area.height * 0.5f}));
  EXPECT_NEAR(centre.x, 2.0f, 0.01f);
  EXPECT_NEAR(centre.y, -1.0f, 0.01f);
  // Output y grows downwards, so area.y is the top edge and this is the top right corner, at (7.4,
  // 8.6) in the world.
  const Vector3 corner =
      camera.ScreenToWorldPoint(box.OutputToDesign({area.x + area.width, area.y}));
  EXPECT_NEAR(corner.x, 2.0f + 5.4f, 0.01f);
  EXPECT_NEAR(corner.y, -1.0f + 9.6f, 0.01f);
  const Vector2 back = box.DesignToOutput(camera.WorldToScreenPoint(corner));
  EXPECT_NEAR(back.x, area.x + area.width, 0.01f);
  EXPECT_NEAR(back.y, area.y, 0.01f);
}

INSTANTIATE_TEST_SUITE_P(Windows, LetterboxWindows, ::testing::ValuesIn(kWindows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Letterbox, EmptyOutputHasNoScale) {
  // The height alone would allow a scale of 0.3125; one empty side is enough to make it zero.
  const Letterbox box = Letterbox::Fit(kW, kH, 0, 600);
  EXPECT_EQ(box.scale, 0.0f);
  EXPECT_FALSE(box.ContainsOutput({0, 0}));
}

}  // namespace
}  // namespace engine

// Sliced and tiled sprites and textured polygons: a scaled wall or strip keeps its borders
// and its pattern's size instead of stretching.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "engine/render/polygon_renderer.h"
#include "engine/render/render_test_world.h"
#include "engine/render/sprite_renderer.h"

namespace engine {
namespace {

using test::Near;

using test::RenderTestWorld;

using test::kBlue;
using test::kGreen;
using test::kRed;

// 40 texels at 20 a unit: every test sprite is 2 x 2 world units.
constexpr int kTexels = 40;
constexpr float kPixelsPerUnit = 20.0f;
// The test world's output shows 25 pixels a world unit, the origin at (135, 240).
constexpr float kOutputPerUnit = 25.0f;

std::shared_ptr<Sprite> Painted(const std::function<Color32(int x, int y)>& texel,
                                SpriteBorder border = {}) {
  std::vector<std::uint8_t> px(static_cast<std::size_t>(kTexels) * kTexels * 4);
  for (int y = 0; y < kTexels; ++y) {
    for (int x = 0; x < kTexels; ++x) {
      const Color32 c = texel(x, y);
      const std::size_t at = (static_cast<std::size_t>(y) * kTexels + x) * 4;
      px[at] = c.r;
      px[at + 1] = c.g;
      px[at + 2] = c.b;
      px[at + 3] = c.a;
    }
  }
  auto texture = std::make_shared<Texture>(kTexels, kTexels, std::move(px));
  return std::make_shared<Sprite>(texture, Rect{0.0f, 0.0f, kTexels, kTexels}, Vector2{0.5f, 0.5f},
                                  kPixelsPerUnit, border);
}

// A red frame 10 texels wide around a green middle: nine-slice borders of half a unit.
std::shared_ptr<Sprite> Framed() {
  const auto texel = [](int x, int y) {
    const bool frame = x < 10 || y < 10 || x >= kTexels - 10 || y >= kTexels - 10;
    return frame ? kRed : kGreen;
  };
  return Painted(texel, SpriteBorder{10.0f, 10.0f, 10.0f, 10.0f});
}

// Red on the left half, blue on the right; the top quarter green.
std::shared_ptr<Sprite> Halves() {
  return Painted([](int x, int y) { return y < 10 ? kGreen : x < kTexels / 2 ? kRed : kBlue; });
}

Color32 WorldPixel(RenderTestWorld& world, float x, float y) {
  return world.Pixel(static_cast<int>(135.0f + x * kOutputPerUnit),
                     static_cast<int>(240.0f - y * kOutputPerUnit));
}

struct ModeCase {
  const char* name;
  SpriteDrawMode mode;
  std::shared_ptr<Sprite> (*sprite)();
  Vector2 scale;
  // A world point of the object's box and the colour each mode must show there.
  Vector2 probe;
  Color32 expected;
};

class SpriteDrawModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(SpriteDrawModes, CoverTheScaledBoxTheirOwnWay) {
  const ModeCase& c = GetParam();
  RenderTestWorld world;
  world.AddCamera({0.0f, 0.0f, 0.0f, 1.0f});
  GameObject& o = world.engine().CreateGameObject("Wall");
  o.transform().SetLocalScale({c.scale.x, c.scale.y, 1.0f});
  auto& r = o.AddComponent<SpriteRenderer>();
  r.sprite = c.sprite();
  r.drawMode = c.mode;
  world.RunFrames(1);
  const Color32 seen = WorldPixel(world, c.probe.x, c.probe.y);
  EXPECT_TRUE(Near(seen, c.expected))
      << int(seen.r) << "," << int(seen.g) << "," << int(seen.b) << "," << int(seen.a);
}

// Scaled 3 x 1, the box runs from x = -3 to 3 and y = -1 to 1.
INSTANTIATE_TEST_SUITE_P(
    Modes, SpriteDrawModes,
    ::testing::Values(
        // A unit in from the left: inside the stretched frame, but past a kept half-unit one.
        ModeCase{"SimpleStretchesTheFrame",
                 SpriteDrawMode::Simple,
                 Framed,
                 {3.0f, 1.0f},
                 {-2.0f, 0.0f},
                 kRed},
        ModeCase{"SlicedKeepsTheFrameWidth",
                 SpriteDrawMode::Sliced,
                 Framed,
                 {3.0f, 1.0f},
                 {-2.0f, 0.0f},
                 kGreen},
        ModeCase{"SlicedDrawsTheFrameAtTheEdge",
                 SpriteDrawMode::Sliced,
                 Framed,
                 {3.0f, 1.0f},
                 {-2.8f, 0.0f},
                 kRed},
        ModeCase{"SlicedDrawsTheTopBorder",
                 SpriteDrawMode::Sliced,
                 Framed,
                 {3.0f, 1.0f},
                 {0.0f, 0.8f},
                 kRed},
        // 1.5 units from the left: the first copy's blue half, or the stretched red half.
        ModeCase{"SimpleStretchesTheHalves",
                 SpriteDrawMode::Simple,
                 Halves,
                 {3.0f, 1.0f},
                 {-1.5f, -0.5f},
                 kRed},
        ModeCase{"TiledRepeatsTheHalves",
                 SpriteDrawMode::Tiled,
                 Halves,
                 {3.0f, 1.0f},
                 {-1.5f, -0.5f},
                 kBlue},
        ModeCase{"TiledKeepsTheTopRowUpright",
                 SpriteDrawMode::Tiled,
                 Halves,
                 {3.0f, 1.0f},
                 {1.5f, 0.8f},
                 kGreen}),
    [](const ::testing::TestParamInfo<ModeCase>& info) { return std::string(info.param.name); });

TEST(SpriteDrawModes, TiledCutsTheLastCopyAtTheBoxEdge) {
  RenderTestWorld world;
  world.AddCamera({0.0f, 0.0f, 0.0f, 1.0f});
  GameObject& o = world.engine().CreateGameObject("Strip");
  // 1.5 copies: the box ends at x = 1.5 after a whole copy and the red half of the next.
  o.transform().SetLocalScale({1.5f, 1.0f, 1.0f});
  o.transform().SetPosition({0.0f, 0.0f, 0.0f});
  auto& r = o.AddComponent<SpriteRenderer>();
  r.sprite = Halves();
  r.drawMode = SpriteDrawMode::Tiled;
  world.RunFrames(1);
  EXPECT_TRUE(Near(WorldPixel(world, 1.2f, -0.5f), kRed));
  EXPECT_TRUE(Near(WorldPixel(world, 1.8f, -0.5f), (Color32{0, 0, 0, 255})));
}

TEST(TexturedPolygon, RepeatsItsFillSpriteAndHangsTheEdgeStripFromTheTop) {
  RenderTestWorld world;
  world.AddCamera({0.0f, 0.0f, 0.0f, 1.0f});
  GameObject& o = world.engine().CreateGameObject("Ground");
  auto& r = o.AddComponent<PolygonRenderer>();
  // Clockwise, to show the top is found whichever way the outline runs.
  r.points = {{-4.0f, 2.0f}, {4.0f, 2.0f}, {4.0f, -4.0f}, {-4.0f, -4.0f}};
  r.color = Color::White();
  r.sprite = Halves();
  r.edgeSprite = Painted([](int, int) { return kGreen; });
  r.edgeRise = 0.0f;
  world.RunFrames(1);
  // The fill repeats every two units from the local origin: red from 0 to 1, blue to 2.
  EXPECT_TRUE(Near(WorldPixel(world, 2.5f, -1.5f), kRed));
  EXPECT_TRUE(Near(WorldPixel(world, 3.5f, -1.5f), kBlue));
  EXPECT_TRUE(Near(WorldPixel(world, -1.5f, -3.5f), kRed));
  // The strip, two units deep, hangs from the top edge only; nothing rises above it.
  EXPECT_TRUE(Near(WorldPixel(world, 2.5f, 1.5f), kGreen));
  EXPECT_TRUE(Near(WorldPixel(world, 2.5f, 0.5f), kGreen));
  EXPECT_TRUE(Near(WorldPixel(world, 2.5f, 2.3f), (Color32{0, 0, 0, 255})));
  EXPECT_TRUE(Near(WorldPixel(world, 3.5f, -3.5f), kBlue));
}

}  // namespace
}  // namespace engine

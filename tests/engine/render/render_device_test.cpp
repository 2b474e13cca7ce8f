#include "engine/render/render_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "engine/render/draw_list.h"
#include "engine/render/texture.h"

namespace engine {
namespace {

constexpr int kTexels = 10;
constexpr int kOutput = 32;

/// A 10 x 10 texture whose texel (c, r) is red 20 * (c + 1), green 20 * (r + 1): a drawn
/// pixel tells its texel.
Texture Texels() {
  std::vector<std::uint8_t> rgba;
  for (int r = 0; r < kTexels; ++r) {
    for (int c = 0; c < kTexels; ++c) {
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(20 * (c + 1)),
                               static_cast<std::uint8_t>(20 * (r + 1)), 0, 255});
    }
  }
  return Texture(kTexels, kTexels, std::move(rgba));
}

/// One rectangle of two triangles from (x, y), 8 x 8 pixels, showing texels t0..1 across and
/// down; or only its lower left half, which the renderer cannot draw as a rectangle.
void Tile(DrawList& list, const Texture& texture, float x, float y, float t0, bool half = false) {
  const Color32 white{255, 255, 255, 255};
  const int i = list.BeginMesh(&texture);
  list.PushVertex({x, y}, white, {t0, t0});
  list.PushVertex({x + 8.0f, y}, white, {1.0f, t0});
  list.PushVertex({x + 8.0f, y + 8.0f}, white, {1.0f, 1.0f});
  list.PushVertex({x, y + 8.0f}, white, {t0, 1.0f});
  if (!half) {
    list.PushTriangle(i, i + 1, i + 2);
  }
  list.PushTriangle(i, i + 2, i + 3);
}

/// Red and green of an output pixel.
std::pair<int, int> Texel(const std::vector<std::uint8_t>& rgba, int x, int y) {
  const std::size_t i = (static_cast<std::size_t>(y) * kOutput + x) * 4;
  return {rgba[i], rgba[i + 1]};
}

// Two tiles of a strip whose corners came out of the float maths a hair apart, one under
// the whole texel or pixel, one over: the software renderer must draw them alike.
class TileSeams : public ::testing::TestWithParam<bool> {};

TEST_P(TileSeams, TilesWhoseCornersDifferInTheirLastBitsDrawAlike) {
  const bool half = GetParam();
  const std::unique_ptr<RenderDevice> device = RenderDevice::CreateOffscreen(kOutput, kOutput);
  ASSERT_NE(device, nullptr);
  ASSERT_TRUE(device->software());
  const Texture texture = Texels();
  DrawList list;
  // Texel 7 starts at 0.7; 0.7f is a hair under it, the next float a hair over.
  Tile(list, texture, 0.0f, 9.9999995f, 0.7f, half);
  Tile(list, texture, 8.0f, 10.0f, 0.70000005f, half);
  device->Clear({0.0f, 0.0f, 0.0f, 1.0f});
  device->Submit(list);
  std::vector<std::uint8_t> rgba;
  ASSERT_TRUE(device->ReadPixels(rgba));
  for (int y = 8; y < 20; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(Texel(rgba, x, y), Texel(rgba, x + 8, y)) << "at " << x << "," << y;
    }
  }
  EXPECT_GT(Texel(rgba, 1, 16).first, 0) << "the tiles were drawn";
}

INSTANTIATE_TEST_SUITE_P(RenderDevice, TileSeams, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Triangles" : "Rectangles"; });

// A strip of an atlas drawn texel for texel as tiles side by side, the second tile's corner
// a hair under its texel as the float maths leaves it: it shows its own texels, not one early.
TEST_P(TileSeams, ATileAHairUnderItsTexelStartsThere) {
  const bool half = GetParam();
  constexpr int kWidth = 256;
  std::vector<std::uint8_t> rgba;
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < kWidth; ++c) {
      rgba.insert(rgba.end(), {static_cast<std::uint8_t>(c), 0, 0, 255});
    }
  }
  const Texture atlas(kWidth, 8, std::move(rgba));
  const std::unique_ptr<RenderDevice> device = RenderDevice::CreateOffscreen(kOutput, kOutput);
  ASSERT_NE(device, nullptr);
  const Color32 white{255, 255, 255, 255};
  DrawList list;
  for (int tile = 0; tile < 2; ++tile) {
    const float u0 = static_cast<float>(100 + 8 * tile) / kWidth;
    const float u = tile == 0 ? u0 : std::nextafter(u0, 0.0f);
    const float u1 = u0 + 8.0f / kWidth;
    const float x = 8.0f * tile;
    const int i = list.BeginMesh(&atlas);
    list.PushVertex({x, 0.0f}, white, {u, 0.0f});
    list.PushVertex({x + 8.0f, 0.0f}, white, {u1, 0.0f});
    list.PushVertex({x + 8.0f, 8.0f}, white, {u1, 1.0f});
    list.PushVertex({x, 8.0f}, white, {u, 1.0f});
    if (!half) {
      list.PushTriangle(i, i + 1, i + 2);
    }
    list.PushTriangle(i, i + 2, i + 3);
  }
  device->Clear({0.0f, 0.0f, 0.0f, 1.0f});
  device->Submit(list);
  std::vector<std::uint8_t> out;
  ASSERT_TRUE(device->ReadPixels(out));
  for (int x = 0; x < 7; ++x) {  // the bottom row, left of the half's diagonal
    EXPECT_EQ(Texel(out, x + 8, 7).first, Texel(out, x, 7).first + 8) << "column " << x;
  }
}

}  // namespace
}  // namespace engine

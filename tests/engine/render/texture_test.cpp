/*
 * Checks how a texture gets, gives up and regains its pixels. The fixture writes a tiny PNG, and
 * the tests load, open or decode it, draw it on offscreen devices and compare what comes back. A
 * texture from a file drops its pixels once a device has them and decodes the file again when they
 * are next needed. A texture built from pixels in memory keeps them, and a file that no longer
 * decodes must log its error only once.
 */
#include "engine/render/texture.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_device.h"
#include "engine/testing/temp_data_folder.h"

namespace engine {
namespace {

// Side of both the image and the offscreen devices, so one texel lands on one output pixel and
// colours can be compared exactly.
constexpr int kSide = 4;

// A 4 x 4 image: the left half opaque red, the right half opaque blue, except the two right
// texels of the top row: fully transparent green (on decode they take the colour of their
// visible neighbours).
std::vector<std::uint8_t> TwoColours() {
  std::vector<std::uint8_t> rgba(kSide * kSide * 4);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      std::uint8_t* p = &rgba[static_cast<std::size_t>(y * kSide + x) * 4];
      const bool left = x < kSide / 2;
      const bool hidden = y == 0 && !left;
      p[0] = left ? 255 : 0;
      p[1] = hidden ? 255 : 0;
      p[2] = left || hidden ? 0 : 255;
      p[3] = hidden ? 0 : 255;
    }
  }
  return rgba;
}

class TextureTest : public ::testing::Test {
 protected:
  // Written afresh for each test, so the one that damages the file does not affect the others.
  void SetUp() override { ASSERT_TRUE(WritePng(file().string(), kSide, kSide, TwoColours())); }

  std::filesystem::path file() const { return dir_ / "two.png"; }

  // Draws the whole texture over a new 4 x 4 offscreen device and reads what it shows.
  static std::vector<std::uint8_t> DrawOn(RenderDevice& device, const Texture& texture) {
    DrawList list;
    // Source and target are the same 4 x 4 rectangle and the tint is white, so the copy neither
    // scales nor recolours.
    list.AddCopy(texture, {0, 0, kSide, kSide}, {0, 0, kSide, kSide}, {255, 255, 255, 255});
    device.Clear({0.0f, 0.0f, 0.0f, 1.0f});
    device.Submit(list);
    std::vector<std::uint8_t> rgba;
    // EXPECT rather than ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_TRUE(device.ReadPixels(rgba));
    return rgba;
  }

  // Inside namespace engine, plain testing means engine::testing here; GoogleTest's own names need
  // the leading colons.
  testing::TempDataFolder dir_{"texture"};
};

// Copies the four bytes of one texel, rows running from the top: (3, 0) starts at byte 12 and (0,
// 3) at byte 48.
std::vector<std::uint8_t> Texel(const std::vector<std::uint8_t>& rgba, int x, int y) {
  const auto at = rgba.begin() + static_cast<std::ptrdiff_t>((y * kSide + x) * 4);
  return {at, at + 4};
}

TEST_F(TextureTest, DecodesAPngAsTheImageLibraryDoesWithHiddenTexelsTakingTheirNeighbours) {
  std::string error;
  const std::shared_ptr<Texture> fromFile = Texture::LoadFromFile(file(), error);
  ASSERT_NE(fromFile, nullptr) << error;
  std::ifstream in(file(), std::ios::binary);
  // The extra parentheses keep this from being parsed as a function declaration.
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
  const std::shared_ptr<Texture> fromMemory = Texture::LoadFromMemory(bytes, error);
  ASSERT_NE(fromMemory, nullptr) << error;
  EXPECT_EQ(fromFile->width(), kSide);
  EXPECT_EQ(fromFile->height(), kSide);
  EXPECT_EQ(fromFile->pixels(), fromMemory->pixels());
  // The corner sees two blue texels below it (its hidden neighbour does not count); the
  // other hidden texel sees two red and two blue ones.
  EXPECT_EQ(Texel(fromFile->pixels(), 3, 0), (std::vector<std::uint8_t>{0, 0, 255, 0}));
  // The two red and two blue neighbours average to 255 * 2 / 4 = 127.5, cut to 127 in both
  // channels. Alpha stays 0, so the texel remains invisible.
  EXPECT_EQ(Texel(fromFile->pixels(), 2, 0), (std::vector<std::uint8_t>{127, 0, 127, 0}));
  EXPECT_EQ(Texel(fromFile->pixels(), 0, 0), (std::vector<std::uint8_t>{255, 0, 0, 255}));
}

TEST_F(TextureTest, AFileTextureLetsItsPixelsGoOnceUploadedAndStillDrawsOnANewDevice) {
  std::string error;
  const std::shared_ptr<Texture> texture = Texture::LoadFromFile(file(), error);
  ASSERT_NE(texture, nullptr) << error;
  // A copy taken before the first draw, to compare with what is decoded again at the end.
  const std::vector<std::uint8_t> decoded = texture->pixels();
  ASSERT_TRUE(texture->pixelsHeld());

  std::unique_ptr<RenderDevice> first = RenderDevice::CreateOffscreen(kSide, kSide);
  ASSERT_NE(first, nullptr);
  const std::vector<std::uint8_t> shown = DrawOn(*first, *texture);
  EXPECT_FALSE(texture->pixelsHeld()) << "the device holds them now";
  // Sampled in the bottom row because the right half of the top row is transparent.
  EXPECT_EQ(Texel(shown, 0, 3), (std::vector<std::uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(Texel(shown, 3, 3), (std::vector<std::uint8_t>{0, 0, 255, 255}));
  EXPECT_EQ(DrawOn(*first, *texture), shown) << "drawn again from the device copy";

  // Destroys the device that held the only decoded copy, so the next draw has to go back to the
  // file.
  first.reset();
  std::unique_ptr<RenderDevice> second = RenderDevice::CreateOffscreen(kSide, kSide);
  EXPECT_EQ(DrawOn(*second, *texture), shown) << "decoded again for the new device";
  // Must come before the pixels() call below, which brings the pixels back.
  EXPECT_FALSE(texture->pixelsHeld());
  EXPECT_EQ(texture->pixels(), decoded) << "a reader of pixels gets the file's pixels back";
}

TEST_F(TextureTest, AnOpenedPngIsDecodedOnlyWhenFirstDrawn) {
  std::string error;
  const std::shared_ptr<Texture> texture = Texture::OpenFile(file(), error);
  ASSERT_NE(texture, nullptr) << error;
  // The size is already known here although no pixels are held.
  EXPECT_EQ(texture->width(), kSide);
  EXPECT_EQ(texture->height(), kSide);
  EXPECT_FALSE(texture->pixelsHeld()) << "decoded before anyone needed it";
  std::unique_ptr<RenderDevice> device = RenderDevice::CreateOffscreen(kSide, kSide);
  const std::vector<std::uint8_t> shown = DrawOn(*device, *texture);
  EXPECT_EQ(Texel(shown, 0, 3), (std::vector<std::uint8_t>{255, 0, 0, 255}));
  EXPECT_EQ(Texel(shown, 3, 3), (std::vector<std::uint8_t>{0, 0, 255, 255}));
  EXPECT_FALSE(texture->pixelsHeld());

  EXPECT_EQ(Texture::OpenFile(dir_ / "missing.png", error), nullptr);
  EXPECT_NE(error.find("cannot read the image"), std::string::npos) << error;
}

TEST_F(TextureTest, AFileDamagedAfterOpeningIsLoggedOnceAndNotDecodedEveryFrame) {
  std::string error;
  const std::shared_ptr<Texture> texture = Texture::OpenFile(file(), error);
  ASSERT_NE(texture, nullptr) << error;
  // Keeps the eight-byte PNG signature but replaces the rest, so the file still exists and starts
  // like a PNG yet cannot be decoded.
  std::ofstream(file(), std::ios::binary | std::ios::trunc) << "\x89PNG\r\n\x1a\nnot the rest";
  int errors = 0;
  const int listener = Logger::AddListener(
      [&](LogLevel level, std::string_view) { errors += level == LogLevel::Error ? 1 : 0; });
  std::unique_ptr<RenderDevice> device = RenderDevice::CreateOffscreen(kSide, kSide);
  DrawOn(*device, *texture);
  // The second draw meets the same bad file; the count stays at 1 only if the first failure is
  // remembered.
  DrawOn(*device, *texture);
  Logger::RemoveListener(listener);
  EXPECT_EQ(errors, 1);
  // A failed decode gives an empty pixel vector, so callers must check before indexing.
  EXPECT_TRUE(texture->pixels().empty());
}

TEST_F(TextureTest, PixelsMadeAtRunTimeStayAfterTheUpload) {
  // Built straight from bytes with no file behind it, so dropping the pixels after the upload
  // would lose them for any later device.
  Texture texture(kSide, kSide, TwoColours());
  std::unique_ptr<RenderDevice> device = RenderDevice::CreateOffscreen(kSide, kSide);
  DrawOn(*device, texture);
  EXPECT_TRUE(texture.pixelsHeld()) << "nothing could give them back";
  EXPECT_EQ(texture.pixels(), TwoColours());
}

}  // namespace
}  // namespace engine

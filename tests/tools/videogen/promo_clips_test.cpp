/*
 * Checks the promotional clips and icons that the build has already written, then makes one game's
 * files again and compares them byte for byte. The tests read from the generated folder, so the
 * build must have produced the art and the clips before they run. Fresh output goes to temporary
 * folders and leaves the build's files alone.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>

#include "engine/testing/temp_data_folder.h"
#include "tools/videogen/promo_games.h"
#include "tools/videogen/promo_painter.h"
#include "tools/videogen/promo_writer.h"

namespace videogen {

// Test names and failures show the game, not the bytes of the table entry.
void PrintTo(const PromoGame& game, std::ostream* out) {
  *out << game.title;
}

namespace {

// Clips stream before they are cached: each must stay small.
constexpr std::uintmax_t kMaximumClipBytes = 1024 * 1024;

const std::filesystem::path kPromoDir = std::filesystem::path(DG_GENERATED_DIR) / "promo";
const std::filesystem::path kArtDir = std::filesystem::path(DG_GENERATED_DIR) / "art";

// A file that cannot be opened reads as an empty string.
std::string ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class PromoClip : public ::testing::TestWithParam<PromoGame> {};

TEST_P(PromoClip, TheBuildMadeASmallClipAndAStoreSizedIcon) {
  const std::filesystem::path clip = kPromoDir / GetParam().clipFile();
  ASSERT_TRUE(std::filesystem::exists(clip)) << clip;
  // The lower limit catches a clip that was created but holds next to no video.
  EXPECT_GT(std::filesystem::file_size(clip), 10'000u);
  EXPECT_LT(std::filesystem::file_size(clip), kMaximumClipBytes);

  const std::filesystem::path icon = kPromoDir / GetParam().iconFile();
  cairo_surface_t* image = cairo_image_surface_create_from_png(icon.string().c_str());
  // Cairo reports a missing or broken PNG through the status of the surface it returns, not
  // through a null pointer, so this must come before the size checks.
  ASSERT_EQ(cairo_surface_status(image), CAIRO_STATUS_SUCCESS) << icon;
  EXPECT_EQ(cairo_image_surface_get_width(image), kIconSide);
  EXPECT_EQ(cairo_image_surface_get_height(image), kIconSide);
  cairo_surface_destroy(image);
}

INSTANTIATE_TEST_SUITE_P(Games, PromoClip, ::testing::ValuesIn(PromoGames()),
                         [](const ::testing::TestParamInfo<PromoGame>& info) {
                           // Stems become test names, so they must be unique and made of letters,
                           // digits and underscores.
                           return info.param.stem;
                         });

// Writes a game's clip and icon into dir with the build's art.
void MakeAgain(const PromoGame& game, const std::filesystem::path& dir) {
  SpriteSheet sheet;
  std::string error;
  ASSERT_TRUE(sheet.Load(kArtDir, {"dogs", "actors", "ui"}, error)) << error;
  ASSERT_TRUE(WriteClip(sheet, game, dir, error)) << error;
  ASSERT_TRUE(WriteIcon(sheet, game, dir, error)) << error;
}

TEST(PromoClips, AreMadeTheSameEveryTime) {
  const PromoGame game = PromoGames().front();
  const engine::testing::TempDataFolder folder("videogen");
  const std::filesystem::path& dir = folder.path();
  MakeAgain(game, dir);
  ReleaseFontCaches();  // the sheet and surfaces are gone; the titles were the only text
  // Compares inside EXPECT_TRUE so that a mismatch does not print whole files of binary data.
  EXPECT_TRUE(ReadAll(dir / game.clipFile()) == ReadAll(kPromoDir / game.clipFile()));
  EXPECT_TRUE(ReadAll(dir / game.iconFile()) == ReadAll(kPromoDir / game.iconFile()));
  // The intermediate file must not be left behind once the clip is finished.
  EXPECT_FALSE(std::filesystem::exists(dir / (game.stem + ".part.mp4")));
}

TEST(PromoClips, ArtWithoutTheirSpritesIsRefused) {
  SpriteSheet sheet;
  std::string error;
  ASSERT_TRUE(sheet.Load(kArtDir, {"ui"}, error)) << error;  // no dogs, bees or balloons
  const engine::testing::TempDataFolder folder("videogen-no-art");
  const std::filesystem::path& dir = folder.path();
  for (const PromoGame& game : PromoGames()) {
    // Cleared for each game so that a message from the previous one cannot satisfy the check
    // below.
    error.clear();
    EXPECT_FALSE(WriteClip(sheet, game, dir, error)) << game.title;
    EXPECT_NE(error.find(game.title), std::string::npos) << error;
    // A refused game must leave no clip under its final name.
    EXPECT_FALSE(std::filesystem::exists(dir / game.clipFile()));
  }
}

}  // namespace
}  // namespace videogen

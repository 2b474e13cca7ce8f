/*
 * Packs box lists, renders small solid-colour atlases and writes one to disk, checking geometry,
 * pixels and files against each other. The packing tests use plain sizes and no drawing. The
 * rendering tests feed squares made by Square through RenderAtlas and read colours back with
 * PixelAt at the positions in the returned rects. The writing tests go one step further, saving
 * with WriteAtlas and reading the PNG and the JSON back, so image, rects and description must all
 * agree on where a sprite lies.
 */
#include "tools/artgen/atlas.h"
#include "engine/testing/temp_data_folder.h"

#include <gtest/gtest.h>
#include <unistd.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace artgen {
namespace {

// Treats a box as covering x up to but not including x + w, so boxes that share an edge do not
// overlap: with a at x 0 and w 10, a box at x 10 gives 10 < 10, which is false. Both axes must
// intersect for a hit.
bool Overlap(const PixelRect& a, const PixelRect& b) {
  return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}

// One layout to try. The name becomes part of the gtest test name, so it may hold letters, digits
// and underscores and must be unique in the list.
struct PackCase {
  const char* name;
  std::vector<std::array<int, 2>> sizes;
  int maxWidth;
};

class PackShelvesTest : public testing::TestWithParam<PackCase> {};

TEST_P(PackShelvesTest, PlacesEveryBoxInsideTheImageApartFromTheOthers) {
  const PackCase& c = GetParam();
  std::optional<Packing> packing = PackShelves(c.sizes, c.maxWidth, kMaxAtlasSide);
  ASSERT_TRUE(packing.has_value());
  // Stops here on a mismatch, because the loop below indexes rects by the position of the box in
  // sizes. The packer must therefore keep the input order, whatever order it places boxes in.
  ASSERT_EQ(packing->rects.size(), c.sizes.size());
  EXPECT_LE(packing->width, c.maxWidth);
  for (size_t i = 0; i < c.sizes.size(); ++i) {
    const PixelRect& r = packing->rects[i];
    EXPECT_EQ(r.w, c.sizes[i][0]) << "box " << i;
    EXPECT_EQ(r.h, c.sizes[i][1]) << "box " << i;
    // The padding is also required at the image border, on the left and top here and on the right
    // and bottom below, since a sprite beside the border has extruded edges too.
    EXPECT_GE(r.x, kSpritePadding);
    EXPECT_GE(r.y, kSpritePadding);
    EXPECT_LE(r.x + r.w + kSpritePadding, packing->width) << "box " << i;
    EXPECT_LE(r.y + r.h + kSpritePadding, packing->height) << "box " << i;
    // Boxes grown by the padding must still not touch: the gap holds the extruded edges.
    PixelRect grown{r.x - kSpritePadding / 2, r.y - kSpritePadding / 2, r.w + kSpritePadding,
                    r.h + kSpritePadding};
    // Each box grew by half the padding on every side, so two grown boxes stay apart when the real
    // gap is at least the whole padding. With a padding of 4, a box from 4 to 14 grows to 2 to 16,
    // and a neighbour on its right must start at 18 or later.
    for (size_t j = i + 1; j < c.sizes.size(); ++j) {
      const PixelRect& o = packing->rects[j];
      PixelRect other{o.x - kSpritePadding / 2, o.y - kSpritePadding / 2, o.w + kSpritePadding,
                      o.h + kSpritePadding};
      EXPECT_FALSE(Overlap(grown, other)) << "boxes " << i << " and " << j;
    }
  }
}

// The widths force different paths. Three boxes of 40 need 120 and cannot share a shelf of 100,
// the box of 52 leaves 12 of 64 pixels for both side margins, and 40 boxes of 30 fit at most six
// to a row of 200, giving seven rows or more.
INSTANTIATE_TEST_SUITE_P(
    Layouts, PackShelvesTest,
    testing::Values(PackCase{"single", {{10, 10}}, 64},
                    PackCase{"wraps_to_new_shelf", {{40, 10}, {40, 20}, {40, 5}}, 100},
                    PackCase{
                        "mixed_heights", {{30, 50}, {60, 10}, {20, 20}, {90, 40}, {5, 5}}, 128},
                    PackCase{"exact_fit", {{52, 8}}, 64},
                    PackCase{"many_frames",
                             std::vector<std::array<int, 2>>(40, std::array<int, 2>{30, 30}), 200}),
    [](const testing::TestParamInfo<PackCase>& info) { return std::string(info.param.name); });

TEST(PackSmallest, LeavesLessEmptyThanTheWidestShelvesAndStillFitsEveryBox) {
  // A tall sprite among short ones: at full width it makes one tall, mostly empty shelf.
  std::vector<std::array<int, 2>> sizes(12, std::array<int, 2>{100, 40});
  // The boxes now cover 12 * 100 * 40 + 100 * 400 = 88000 pixels, while one shelf holding all 13
  // is at least 1300 by 400, or 520000.
  sizes.push_back({100, 400});
  const std::optional<Packing> widest = PackShelves(sizes, kMaxAtlasSide, kMaxAtlasSide);
  const std::optional<Packing> smallest = PackSmallest(sizes, kMaxAtlasSide);
  ASSERT_TRUE(widest.has_value());
  ASSERT_TRUE(smallest.has_value());
  // Asks for less than half the area, so a marginal gain over the widest layout does not pass.
  EXPECT_LT(smallest->width * smallest->height, widest->width * widest->height / 2);
  for (size_t i = 0; i < sizes.size(); ++i) {
    const PixelRect& r = smallest->rects[i];
    EXPECT_LE(r.x + r.w + kSpritePadding, smallest->width) << "box " << i;
    EXPECT_LE(r.y + r.h + kSpritePadding, smallest->height) << "box " << i;
    // Compares the bare boxes, without the padding that the shelf test adds.
    for (size_t j = i + 1; j < sizes.size(); ++j) {
      EXPECT_FALSE(Overlap(r, smallest->rects[j])) << "boxes " << i << " and " << j;
    }
  }
  EXPECT_FALSE(PackSmallest({{3000, 10}}, kMaxAtlasSide).has_value()) << "wider than the image";
}

// Covers one refusal each: a box of 100 in a width of 64; three boxes of 30 that go one to a shelf
// in a width of 50 and stack to 90, over the limit of 80; and a box with no width.
TEST(PackShelves, RefusesWhatCannotFit) {
  EXPECT_FALSE(PackShelves({{100, 10}}, 64, 64).has_value()) << "wider than the image";
  EXPECT_FALSE(PackShelves({{30, 30}, {30, 30}, {30, 30}}, 50, 80).has_value()) << "too tall";
  EXPECT_FALSE(PackShelves({{0, 10}}, 64, 64).has_value()) << "empty box";
}

// Makes a sprite filled edge to edge with one opaque colour, so any pixel inside its rect has a
// known value. The painter captures the colour by value because it runs after this function has
// returned.
SpriteSpec Square(std::string name, int size, double r, double g, double b) {
  SpriteSpec sprite;
  sprite.name = std::move(name);
  sprite.width = size;
  sprite.height = size;
  sprite.paint = [r, g, b](cairo_t* cr) {
    cairo_set_source_rgb(cr, r, g, b);
    cairo_paint(cr);
  };
  return sprite;
}

// Reads a pixel as cairo stores it, a native 32-bit 0xAARRGGBB value with premultiplied colour.
// Rows are stride bytes apart, which can be more than 4 * width. The coordinates are not checked
// and must lie inside the image.
std::uint32_t PixelAt(cairo_surface_t* image, int x, int y) {
  const unsigned char* data = cairo_image_surface_get_data(image);
  int stride = cairo_image_surface_get_stride(image);
  return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
}

TEST(RenderAtlas, PutsEachSpriteWhereItsRectSaysAndExtrudesItsEdges) {
  AtlasSpec spec{"test", {Square("red", 8, 1, 0, 0), Square("blue", 12, 0, 0, 1)}};
  std::string error;
  std::optional<RenderedAtlas> atlas = RenderAtlas(spec, error);
  ASSERT_TRUE(atlas.has_value()) << error;
  const PixelRect red = atlas->rects.at("red");
  const PixelRect blue = atlas->rects.at("blue");
  EXPECT_EQ(PixelAt(atlas->image.get(), red.x + 3, red.y + 3), 0xffff0000u);
  EXPECT_EQ(PixelAt(atlas->image.get(), blue.x + 5, blue.y + 5), 0xff0000ffu);
  // One pixel outside the sprite carries its edge colour, three pixels out is empty.
  EXPECT_EQ(PixelAt(atlas->image.get(), red.x - 1, red.y + 2), 0xffff0000u);
  // The rect ends before y + h, so this is the first row below the sprite: rows 0 to 7 belong to
  // the square of 8 and row 8 must repeat its colour.
  EXPECT_EQ(PixelAt(atlas->image.get(), red.x + 2, red.y + red.h), 0xffff0000u);
  EXPECT_EQ(PixelAt(atlas->image.get(), red.x + 2, red.y + red.h + kSpritePadding / 2), 0u);
}

// Rects are looked up by name, so a second sprite of the same name could not be told from the
// first. The error has to contain that name.
TEST(RenderAtlas, RejectsTwoSpritesWithOneName) {
  AtlasSpec spec{"test", {Square("same", 8, 1, 0, 0), Square("same", 8, 0, 1, 0)}};
  std::string error;
  EXPECT_FALSE(RenderAtlas(spec, error).has_value());
  EXPECT_NE(error.find("same"), std::string::npos) << error;
}

TEST(WriteAtlas, WritesAPngAndADescriptionThatAgree) {
  SpriteSpec sliced = Square("panel", 20, 0, 1, 0);
  // Four different values, so a border written in the wrong order does not compare equal.
  sliced.border = Border{4, 5, 6, 7};
  AtlasSpec spec{"roundtrip", {Square("a", 16, 1, 0, 0), sliced}};
  std::string error;
  std::optional<RenderedAtlas> atlas = RenderAtlas(spec, error);
  ASSERT_TRUE(atlas.has_value()) << error;
  const engine::testing::TempDataFolder dir("artgen");
  ASSERT_TRUE(WriteAtlas(*atlas, dir.path(), error)) << error;

  SurfacePtr png{cairo_image_surface_create_from_png((dir / "roundtrip.png").string().c_str())};
  // Cairo reports a failed load through the status of the surface it returns, not through a null
  // pointer, so this comes before any size or pixel is read.
  ASSERT_EQ(cairo_surface_status(png.get()), CAIRO_STATUS_SUCCESS);
  EXPECT_EQ(cairo_image_surface_get_width(png.get()),
            cairo_image_surface_get_width(atlas->image.get()));
  nlohmann::json json = nlohmann::json::parse(std::ifstream(dir / "roundtrip.json"));
  EXPECT_EQ(json["pixelsPerUnit"], 100);
  const nlohmann::json& a = json["sprites"]["a"];
  EXPECT_EQ(a["x"], atlas->rects.at("a").x);
  EXPECT_EQ(a["y"], atlas->rects.at("a").y);
  EXPECT_EQ(a["w"], 16);
  EXPECT_EQ(a["h"], 16);
  EXPECT_EQ(a["pivot"], nlohmann::json::array({0.5, 0.5}));
  // A sprite without a border has no such key at all, rather than one filled with zeros.
  EXPECT_FALSE(a.contains("border"));
  EXPECT_EQ(json["sprites"]["panel"]["border"], nlohmann::json::array({4, 5, 6, 7}));
  // The PNG holds the sprite where the description says.
  int x = a["x"].get<int>() + 8;
  // Half of 16 in each direction lands in the middle of the red square, clear of its edges.
  int y = a["y"].get<int>() + 8;
  EXPECT_EQ(PixelAt(png.get(), x, y), 0xffff0000u);
}

TEST(WriteAtlas, ReportsAFolderThatCannotBeWritten) {
  AtlasSpec spec{"nowhere", {Square("a", 4, 1, 0, 0)}};
  std::string error;
  std::optional<RenderedAtlas> atlas = RenderAtlas(spec, error);
  ASSERT_TRUE(atlas.has_value());
  const engine::testing::TempDataFolder dir("artgen-missing");
  // Two levels are absent, so the parent of the target folder does not exist either. WriteAtlas
  // must report this and not create the path.
  const std::filesystem::path missing = dir / "missing" / "deeper";
  EXPECT_FALSE(WriteAtlas(*atlas, missing, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace artgen

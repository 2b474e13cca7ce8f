#pragma once

#include <cairo.h>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace artgen {

/// World size of one atlas pixel: every atlas is drawn at this many pixels per world unit.
inline constexpr int kPixelsPerUnit = 100;
/// Largest atlas side in pixels; phones of every age can load textures this big.
inline constexpr int kMaxAtlasSide = 2048;
/// Empty pixels between two sprites in an atlas (edges are extruded into half of it).
inline constexpr int kSpritePadding = 6;

/// Nine-slice insets in pixels: the corners keep their size when the sprite is stretched.
struct Border {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

/// One sprite to draw: paint fills a surface of width x height pixels, origin top left.
struct SpriteSpec {
  std::string name;
  int width = 0;
  int height = 0;
  std::function<void(cairo_t*)> paint;
  /// The sprite repeats horizontally: its left and right edges meet without a seam.
  bool tilesHorizontally = false;
  /// The sprite repeats vertically as well (fill tiles).
  bool tilesVertically = false;
  std::optional<Border> border;
};

/// All sprites of one atlas file.
struct AtlasSpec {
  std::string name;
  std::vector<SpriteSpec> sprites;
};

/// A sprite's place in its atlas, pixels from the top left of the image.
struct PixelRect {
  int x = 0;
  int y = 0;
  int w = 0;
  int h = 0;
};

struct CairoSurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using SurfacePtr = std::unique_ptr<cairo_surface_t, CairoSurfaceDeleter>;

/// A drawn atlas: the image and where each sprite sits in it.
struct RenderedAtlas {
  std::string name;
  SurfacePtr image;
  std::map<std::string, PixelRect> rects;
  std::map<std::string, Border> borders;
};

/// Places boxes of the given sizes on shelves no wider than maxWidth, kSpritePadding apart
/// and from the image edge. Returns one rect per size in input order and the image size,
/// or nothing when they do not fit in maxWidth x maxHeight.
struct Packing {
  std::vector<PixelRect> rects;
  int width = 0;
  int height = 0;
};
std::optional<Packing> PackShelves(const std::vector<std::array<int, 2>>& sizes, int maxWidth,
                                   int maxHeight);
/// The shelf packing of the smallest image (fewest pixels) within maxSide x maxSide, trying
/// every shelf width: at the widest, tall sprites make tall shelves that the short ones
/// beside them leave mostly empty, and every empty pixel is held on the device while the
/// atlas is drawn. Nothing when they do not fit.
std::optional<Packing> PackSmallest(const std::vector<std::array<int, 2>>& sizes, int maxSide);

/// Draws one sprite on its own transparent surface.
SurfacePtr PaintSprite(const SpriteSpec& sprite);

/// Draws and packs an atlas; nothing when its sprites do not fit in kMaxAtlasSide or two
/// sprites share a name (the reason goes to error).
std::optional<RenderedAtlas> RenderAtlas(const AtlasSpec& spec, std::string& error);

/// The atlas description: {"pixelsPerUnit", "sprites": {name: {x, y, w, h, pivot[, border]}}}.
std::string AtlasJson(const RenderedAtlas& atlas);

/// Writes <dir>/<name>.png and <dir>/<name>.json; false with the reason in error.
bool WriteAtlas(const RenderedAtlas& atlas, const std::filesystem::path& dir, std::string& error);

}  // namespace artgen

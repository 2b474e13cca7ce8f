/*
 * Turns a list of sprite descriptions into one packed image and a JSON table of where each sprite
 * lies. RenderAtlas refuses repeated names, looks for the smallest sheet by trying shelf packings
 * at many widths, then paints each sprite on its own surface, copies it into place and spreads its
 * edge pixels into the padding. WriteAtlas saves the result as a PNG and a JSON file of the same
 * base name. Failures come back as an empty result or false; the two public steps that take an
 * error string also fill it in.
 */
#include "tools/artgen/atlas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <numeric>
#include <set>

namespace artgen {
namespace {

// Copying the outermost pixels outwards keeps linear filtering from blending a sprite's edge
// with transparent padding, which would show as a seam between tiles.
constexpr int kExtrude = kSpritePadding / 2;

void ExtrudeEdges(cairo_surface_t* atlas, const PixelRect& r) {
  // Pixels are about to be changed behind cairo's back: the flush finishes pending drawing first,
  // and the mark_dirty at the end tells cairo to read them again.
  cairo_surface_flush(atlas);
  auto* data = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(atlas));
  // Cairo gives the stride in bytes; dividing by 4 turns it into 32-bit pixels for the index
  // arithmetic.
  int stride = cairo_image_surface_get_stride(atlas) / 4;
  int width = cairo_image_surface_get_width(atlas);
  int height = cairo_image_surface_get_height(atlas);
  auto pixel = [&](int x, int y) -> std::uint32_t& { return data[y * stride + x]; };
  for (int y = r.y; y < r.y + r.h; ++y) {
    for (int d = 1; d <= kExtrude; ++d) {
      if (r.x - d >= 0) {
        pixel(r.x - d, y) = pixel(r.x, y);
      }
      if (r.x + r.w - 1 + d < width) {
        pixel(r.x + r.w - 1 + d, y) = pixel(r.x + r.w - 1, y);
      }
    }
  }
  // Runs over the widened range, including the columns just filled at the sides, so the corners of
  // the padding get the sprite's corner pixels. Swapping the two passes would leave them empty.
  for (int x = std::max(0, r.x - kExtrude); x < std::min(width, r.x + r.w + kExtrude); ++x) {
    for (int d = 1; d <= kExtrude; ++d) {
      if (r.y - d >= 0) {
        pixel(x, r.y - d) = pixel(x, r.y);
      }
      if (r.y + r.h - 1 + d < height) {
        pixel(x, r.y + r.h - 1 + d) = pixel(x, r.y + r.h - 1);
      }
    }
  }
  cairo_surface_mark_dirty(atlas);
}

}  // namespace

// Fills rows from left to right and opens a new one below when the next sprite would pass
// maxWidth. Rectangles are stored under the input index, not the sorted one, so callers can match
// them to their sprites.
std::optional<Packing> PackShelves(const std::vector<std::array<int, 2>>& sizes, int maxWidth,
                                   int maxHeight) {
  std::vector<size_t> order(sizes.size());
  std::iota(order.begin(), order.end(), size_t{0});
  // Tallest first keeps shelves full; the stable sort keeps equal-height frames in order.
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return sizes[a][1] > sizes[b][1]; });
  Packing packing;
  packing.rects.resize(sizes.size());
  int x = kSpritePadding;
  int y = kSpritePadding;
  int shelfHeight = 0;
  for (size_t index : order) {
    int w = sizes[index][0];
    int h = sizes[index][1];
    // Once this check has passed, a sprite is sure to fit at the start of an empty shelf, so one
    // wrap below is always enough.
    if (w <= 0 || h <= 0 || w + 2 * kSpritePadding > maxWidth) {
      return std::nullopt;
    }
    if (x + w + kSpritePadding > maxWidth) {
      x = kSpritePadding;
      y += shelfHeight + kSpritePadding;
      shelfHeight = 0;
    }
    packing.rects[index] = {x, y, w, h};
    x += w + kSpritePadding;
    shelfHeight = std::max(shelfHeight, h);
    packing.width = std::max(packing.width, x);
  }
  packing.height = y + shelfHeight + kSpritePadding;
  // Sides rounded up to a multiple of 4 keep rows aligned for every texture upload path.
  packing.width = (packing.width + 3) / 4 * 4;
  packing.height = (packing.height + 3) / 4 * 4;
  if (packing.height > maxHeight) {
    return std::nullopt;
  }
  return packing;
}

std::optional<Packing> PackSmallest(const std::vector<std::array<int, 2>>& sizes, int maxSide) {
  // Widths a multiple of 4 apart: the sides are rounded up to one anyway.
  constexpr int kWidthStep = 4;
  std::optional<Packing> best;
  for (int width = maxSide; width >= kWidthStep; width -= kWidthStep) {
    std::optional<Packing> packing = PackShelves(sizes, width, maxSide);
    if (!packing) {
      break;  // narrower only grows taller, or the widest sprite no longer fits
    }
    const long long area = static_cast<long long>(packing->width) * packing->height;
    // A strict comparison, so of two packings with equal area the first, tried at the larger
    // width, is kept. The products are 64-bit to rule out overflow.
    if (!best || area < static_cast<long long>(best->width) * best->height) {
      best = std::move(packing);
    }
  }
  return best;
}

// Every sprite gets a new, fully transparent surface and its own context, so a painter may leave a
// transform or clip behind without touching the next sprite.
SurfacePtr PaintSprite(const SpriteSpec& sprite) {
  SurfacePtr surface{cairo_image_surface_create(CAIRO_FORMAT_ARGB32, sprite.width, sprite.height)};
  cairo_t* cr = cairo_create(surface.get());
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
  sprite.paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(surface.get());
  return surface;
}

std::optional<RenderedAtlas> RenderAtlas(const AtlasSpec& spec, std::string& error) {
  std::set<std::string> names;
  std::vector<std::array<int, 2>> sizes;
  for (const SpriteSpec& sprite : spec.sprites) {
    // The rectangles are stored by name, so a second sprite with the same name would silently
    // replace the first.
    if (!names.insert(sprite.name).second) {
      error = "sprite '" + sprite.name + "' appears twice in atlas '" + spec.name + "'";
      return std::nullopt;
    }
    sizes.push_back({sprite.width, sprite.height});
  }
  std::optional<Packing> packing = PackSmallest(sizes, kMaxAtlasSide);
  if (!packing) {
    error = "the sprites of atlas '" + spec.name + "' do not fit in " +
            std::to_string(kMaxAtlasSide) + " pixels";
    return std::nullopt;
  }
  RenderedAtlas atlas;
  atlas.name = spec.name;
  atlas.image.reset(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, packing->width, packing->height));
  cairo_t* cr = cairo_create(atlas.image.get());
  for (size_t i = 0; i < spec.sprites.size(); ++i) {
    const SpriteSpec& sprite = spec.sprites[i];
    const PixelRect& rect = packing->rects[i];
    SurfacePtr drawn = PaintSprite(sprite);
    // SOURCE copies colour and alpha as they are instead of blending them with what the sheet
    // holds.
    cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
    cairo_set_source_surface(cr, drawn.get(), rect.x, rect.y);
    cairo_rectangle(cr, rect.x, rect.y, rect.w, rect.h);
    cairo_fill(cr);
    cairo_surface_flush(atlas.image.get());
    ExtrudeEdges(atlas.image.get(), rect);
    atlas.rects[sprite.name] = rect;
    if (sprite.border) {
      atlas.borders[sprite.name] = *sprite.border;
    }
  }
  cairo_destroy(cr);
  cairo_surface_flush(atlas.image.get());
  return atlas;
}

std::string AtlasJson(const RenderedAtlas& atlas) {
  // This JSON type keeps its keys sorted, so the same atlas gives the same text on each run.
  nlohmann::json sprites = nlohmann::json::object();
  for (const auto& [name, rect] : atlas.rects) {
    nlohmann::json entry = {
        {"x", rect.x}, {"y", rect.y}, {"w", rect.w}, {"h", rect.h}, {"pivot", {0.5, 0.5}}};
    auto border = atlas.borders.find(name);
    if (border != atlas.borders.end()) {
      const Border& b = border->second;
      entry["border"] = {b.left, b.top, b.right, b.bottom};
    }
    sprites[name] = std::move(entry);
  }
  nlohmann::json document = {{"pixelsPerUnit", kPixelsPerUnit}, {"sprites", std::move(sprites)}};
  return document.dump(1);
}

// Does not create dir, which must exist. The image is written first, so a failure on the JSON
// leaves the new PNG in place.
bool WriteAtlas(const RenderedAtlas& atlas, const std::filesystem::path& dir, std::string& error) {
  std::filesystem::path png = dir / (atlas.name + ".png");
  cairo_status_t status = cairo_surface_write_to_png(atlas.image.get(), png.string().c_str());
  if (status != CAIRO_STATUS_SUCCESS) {
    error = "cannot write " + png.string() + ": " + cairo_status_to_string(status);
    return false;
  }
  std::filesystem::path json = dir / (atlas.name + ".json");
  std::ofstream out(json, std::ios::binary | std::ios::trunc);
  out << AtlasJson(atlas) << '\n';
  // Closing before the check forces out buffered text, so a write that fails only at that point is
  // still reported.
  out.close();
  if (!out) {
    error = "cannot write " + json.string();
    return false;
  }
  return true;
}

}  // namespace artgen

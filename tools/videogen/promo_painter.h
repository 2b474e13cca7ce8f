#pragma once

#include <cairo.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tools/videogen/promo_games.h"

namespace videogen {

struct SurfaceDeleter {
  void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDeleter>;

/// The sprites of the art tool's atlases, drawn by name.
class SpriteSheet {
 public:
  /// Reads every atlas (name.png + name.json) named from the folder; false with error.
  bool Load(const std::filesystem::path& artDir, const std::vector<std::string>& atlases,
            std::string& error);
  /// Whether a sprite of that name exists.
  bool Has(const std::string& name) const { return sprites_.count(name) > 0; }
  /// Sprites whose names start with prefix, in name order.
  std::vector<std::string> Named(const std::string& prefix) const;
  /// Draws a sprite centred on (x, y), its height scaled to height, turned by radians.
  void Draw(cairo_t* cr, const std::string& name, double x, double y, double height,
            double radians = 0.0, double alpha = 1.0) const;

 private:
  struct Placed {
    cairo_surface_t* atlas;  // owned by atlases_
    int x, y, w, h;
  };
  std::vector<Surface> atlases_;
  std::map<std::string, Placed> sprites_;
};

/// Checks that the sprites a game's pictures use exist; false with error naming one.
bool CheckSprites(const SpriteSheet& sheet, const PromoGame& game, std::string& error);
/// Paints the clip's picture at seconds into a kClipWidth x kClipHeight surface.
void PaintClipPicture(cairo_t* cr, const SpriteSheet& sheet, const PromoGame& game, double seconds);
/// Paints the game's kIconSide square icon.
void PaintIcon(cairo_t* cr, const SpriteSheet& sheet, const PromoGame& game);
/// Frees the caches behind the title font (cairo's and the font matcher's), so a leak
/// checker finds nothing left behind. Only once no cairo object lives any more.
void ReleaseFontCaches();

}  // namespace videogen

/*
 * Renders a game's clip and icon with cairo and places each in the output folder. Both writers
 * check the game's sprites first, paint into an ARGB32 image surface, write under a ".part" name
 * and pass that to Publish, which renames it. The first step that fails ends the run with false
 * and a reason in error.
 */
#include "tools/videogen/promo_writer.h"

#include <system_error>

#include "tools/videogen/clip_encoder.h"

namespace videogen {
namespace {

struct ContextDeleter {
  void operator()(cairo_t* cr) const { cairo_destroy(cr); }
};

// Writes to a temporary name first, so a failed run never leaves a file that looks done.
bool Publish(const std::filesystem::path& temporary, const std::filesystem::path& final,
             std::string& error) {
  std::error_code ec;
  // Both names lie in the same folder, so this is a plain rename, and it replaces a file left by
  // an earlier run.
  std::filesystem::rename(temporary, final, ec);
  if (ec) {
    // The message is built before the cleanup, because remove overwrites ec.
    error = "cannot move " + temporary.string() + " into place: " + ec.message();
    std::filesystem::remove(temporary, ec);
    return false;
  }
  return true;
}

}  // namespace

bool WriteClip(const SpriteSheet& sheet, const PromoGame& game, const std::filesystem::path& dir,
               std::string& error) {
  if (!CheckSprites(sheet, game, error)) {
    return false;
  }
  const std::filesystem::path final = dir / game.clipFile();
  const std::filesystem::path temporary = dir / (game.stem + ".part.mp4");
  // One surface and one context serve the whole clip, and nothing in this loop clears them between
  // frames.
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kClipWidth, kClipHeight));
  std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
  ClipEncoder encoder;
  if (!encoder.Open(temporary, kClipWidth, kClipHeight, kClipFramesPerSecond, error)) {
    return false;
  }
  const int frames = game.frameCount();
  for (int i = 0; i < frames; ++i) {
    // The cast keeps the division fractional: at 30 frames per second, frame 45 would be painted
    // at 1.5 seconds.
    PaintClipPicture(cr.get(), sheet, game, static_cast<double>(i) / kClipFramesPerSecond);
    // Cairo may hold back drawing, so it must be flushed before the pixels are read directly.
    cairo_surface_flush(surface.get());
    if (!encoder.Add(cairo_image_surface_get_data(surface.get()),
                     cairo_image_surface_get_stride(surface.get()), error)) {
      return false;
    }
  }
  if (!encoder.Finish(error)) {
    return false;
  }
  return Publish(temporary, final, error);
}

bool WriteIcon(const SpriteSheet& sheet, const PromoGame& game, const std::filesystem::path& dir,
               std::string& error) {
  if (!CheckSprites(sheet, game, error)) {
    return false;
  }
  Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kIconSide, kIconSide));
  {
    // The scope ends the context before the surface is written out.
    std::unique_ptr<cairo_t, ContextDeleter> cr(cairo_create(surface.get()));
    PaintIcon(cr.get(), sheet, game);
  }
  const std::filesystem::path final = dir / game.iconFile();
  const std::filesystem::path temporary = dir / (game.stem + "_icon.part.png");
  if (cairo_surface_write_to_png(surface.get(), temporary.string().c_str()) !=
      CAIRO_STATUS_SUCCESS) {
    error = "cannot write " + temporary.string();
    return false;
  }
  return Publish(temporary, final, error);
}

}  // namespace videogen

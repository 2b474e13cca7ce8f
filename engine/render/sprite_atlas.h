#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/scene/asset_database.h"

namespace engine {

/// Many sprites on one texture, described by a JSON file next to its image:
/// "<atlas>.json" beside "<atlas>.png", holding
///   {"pixelsPerUnit": 100,
///    "sprites": {"coin": {"x": 0, "y": 0, "w": 96, "h": 96, "pivot": [0.5, 0.5],
///                         "border": [left, top, right, bottom]}}}
/// with rectangles in texels from the image's top left and nine-slice insets in texels
/// (the art tool's layout); pivot, border and a per-sprite "pixelsPerUnit" are optional.
class SpriteAtlas : public Asset {
 public:
  /// Reads the JSON file and opens the PNG beside it, whose pixels are decoded when first
  /// drawn (Texture::OpenFile); nullptr with error when either is broken.
  static std::shared_ptr<SpriteAtlas> LoadFromFile(const std::filesystem::path& path,
                                                   std::string& error);
  /// The same with the pixels decoded now. Safe on a worker thread once PrepareWorkerLoads
  /// ran: AssetPreload decodes atlases this way.
  static std::shared_ptr<SpriteAtlas> DecodeFromFile(const std::filesystem::path& path,
                                                     std::string& error);
  /// Readies the image decoders for workers.
  static void PrepareWorkerLoads() { Texture::PrepareWorkerLoads(); }
  /// Whether the image's pixels are decoded (or already on a device).
  bool decoded() const { return !texture_ || texture_->pixelsHeld() || texture_->uploaded(); }
  /// Once preloaded: takes the decoded pixels of the worker's copy when this one has none,
  /// and uploads them to the running engine's render device, if it has one, so the first
  /// frame that draws the atlas does not.
  void OnPreloaded(SpriteAtlas& loaded);

  /// The sprite of that name, or nullptr.
  std::shared_ptr<Sprite> GetSprite(std::string_view name) const;
  /// Every sprite name, sorted.
  std::vector<std::string> names() const;
  /// The shared image.
  const std::shared_ptr<Texture>& texture() const { return texture_; }

 private:
  static std::shared_ptr<SpriteAtlas> Read(const std::filesystem::path& path, bool decodeNow,
                                           std::string& error);

  std::shared_ptr<Texture> texture_;
  std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites_;
};

}  // namespace engine

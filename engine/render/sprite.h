#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/core/math.h"
#include "engine/render/texture.h"
#include "engine/scene/asset_database.h"

namespace engine {

/// The borders of a nine-slice sprite in texels: the parts that keep their size.
struct SpriteBorder {
  float left = 0.0f;
  float bottom = 0.0f;
  float right = 0.0f;
  float top = 0.0f;

  /// True when no side has a border (not nine-sliced).
  bool empty() const { return left <= 0.0f && bottom <= 0.0f && right <= 0.0f && top <= 0.0f; }
};

/// A region of a texture drawn as one picture. Asset paths are "atlas.json#name" for a
/// sprite of an atlas (see SpriteAtlas) or an image file for a sprite of the whole image.
class Sprite : public Asset {
 public:
  /// Texture pixels per world unit when nothing else is said.
  static constexpr float kDefaultPixelsPerUnit = 100.0f;

  /// A sprite of the texture region rect (texels, origin at the texture's top left) whose
  /// pivot is given in fractions of the region from its bottom left.
  Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot = {0.5f, 0.5f},
         float pixelsPerUnit = kDefaultPixelsPerUnit, SpriteBorder border = {},
         std::string name = {});

  /// Loads "atlas.json#name" through its atlas, or an image file as one sprite.
  static std::shared_ptr<Sprite> LoadFromFile(const std::filesystem::path& path,
                                              std::string& error);
  /// A sprite of a whole texture, pivot in the centre.
  static std::shared_ptr<Sprite> FromTexture(std::shared_ptr<Texture> texture,
                                             float pixelsPerUnit = kDefaultPixelsPerUnit);

  /// The texture the region is cut from.
  const std::shared_ptr<Texture>& texture() const { return texture_; }
  /// The region in texels, origin at the texture's top left.
  Rect rect() const { return rect_; }
  /// Fractions of the region from its bottom left.
  Vector2 pivot() const { return pivot_; }
  /// Texels per world unit.
  float pixelsPerUnit() const { return pixelsPerUnit_; }
  /// Nine-slice borders in texels.
  SpriteBorder border() const { return border_; }
  /// Its name in its atlas; empty otherwise.
  const std::string& name() const { return name_; }
  /// Size in world units.
  Vector2 worldSize() const {
    return {rect_.width / pixelsPerUnit_, rect_.height / pixelsPerUnit_};
  }

 private:
  std::shared_ptr<Texture> texture_;
  Rect rect_;
  Vector2 pivot_;
  float pixelsPerUnit_;
  SpriteBorder border_;
  std::string name_;
};

}  // namespace engine

/*
 * Makes sprites from a whole image or from an atlas, depending on the path. LoadFromFile looks for
 * a '#': without one it wraps the image's texture through FromTexture, with one it gets the atlas
 * from the asset database and hands out the sprite that atlas already holds.
 */
#include "engine/render/sprite.h"

#include "engine/render/sprite_atlas.h"

namespace engine {

// A density of zero or less falls back to kDefaultPixelsPerUnit, since worldSize divides by it.
Sprite::Sprite(std::shared_ptr<Texture> texture, Rect rect, Vector2 pivot, float pixelsPerUnit,
               SpriteBorder border, std::string name)
    : texture_(std::move(texture)),
      rect_(rect),
      pivot_(pivot),
      pixelsPerUnit_(pixelsPerUnit > 0.0f ? pixelsPerUnit : kDefaultPixelsPerUnit),
      border_(border),
      name_(std::move(name)) {}

std::shared_ptr<Sprite> Sprite::FromTexture(std::shared_ptr<Texture> texture, float pixelsPerUnit) {
  // The size is read before the texture is moved away below, so the pointer must not be null.
  const Rect whole{0.0f, 0.0f, static_cast<float>(texture->width()),
                   static_cast<float>(texture->height())};
  return std::make_shared<Sprite>(std::move(texture), whole, Vector2{0.5f, 0.5f}, pixelsPerUnit);
}

std::shared_ptr<Sprite> Sprite::LoadFromFile(const std::filesystem::path& path,
                                             std::string& error) {
  const std::string full = path.string();
  // The last '#' splits the path: "ui/a.json#coin" gives "ui/a.json" and "coin".
  const std::size_t hash = full.rfind('#');
  if (hash == std::string::npos) {
    std::shared_ptr<Texture> texture = Texture::LoadFromFile(path, error);
    return texture ? FromTexture(std::move(texture)) : nullptr;
  }
  const std::filesystem::path atlasFile = full.substr(0, hash);
  const std::string name = full.substr(hash + 1);
  // The atlas goes through the asset database so all its sprites share one texture.
  AssetDatabase& assets = CurrentAssets();
  // lexically_relative gives an empty path when the two cannot be related, such as one absolute
  // and one relative; the path is then used as it came.
  const std::string relative = atlasFile.lexically_relative(assets.root()).generic_string();
  const std::shared_ptr<SpriteAtlas> atlas =
      assets.Load<SpriteAtlas>(relative.empty() ? atlasFile.generic_string() : relative);
  if (!atlas) {
    error = "its atlas '" + atlasFile.generic_string() + "' did not load";
    return nullptr;
  }
  std::shared_ptr<Sprite> sprite = atlas->GetSprite(name);
  if (!sprite) {
    error = "the atlas has no sprite '" + name + "'";
  }
  return sprite;
}

}  // namespace engine

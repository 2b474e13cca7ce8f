/*
 * Turns an atlas's JSON description into sprites that share one texture. Both loaders go through
 * Read and differ only in whether the pixels are decoded at once. Read opens the image before it
 * walks the entries, since each sprite is built around that texture, and one malformed entry fails
 * the whole load. After a preload, OnPreloaded hands over pixels and binds the texture.
 */
#include "engine/render/sprite_atlas.h"

#include "engine/core/engine.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/scene/serialization.h"

namespace engine {
namespace {

// On failure out may already hold the leading numbers, so callers must give up instead of using
// it.
bool ReadNumbers(const Json& v, std::size_t count, float* out) {
  if (!v.is_array() || v.size() != count) {
    return false;
  }
  for (std::size_t i = 0; i < count; ++i) {
    if (!v[i].is_number()) {
      return false;
    }
    out[i] = v[i].get<float>();
  }
  return true;
}

bool ReadSpriteEntry(const Json& entry, float atlasPpu, Rect& rect, Vector2& pivot, float& ppu,
                     SpriteBorder& border) {
  if (!entry.is_object()) {
    return false;
  }
  float r[4];
  // A missing key becomes a null here, which ReadNumbers refuses, so all four are required. The
  // object check has to come first because value() throws on other types.
  const Json box = Json::array({entry.value("x", Json()), entry.value("y", Json()),
                                entry.value("w", Json()), entry.value("h", Json())});
  if (!ReadNumbers(box, 4, r)) {
    return false;
  }
  rect = {r[0], r[1], r[2], r[3]};
  float p[2] = {0.5f, 0.5f};
  if (entry.contains("pivot") && !ReadNumbers(entry["pivot"], 2, p)) {
    return false;
  }
  pivot = {p[0], p[1]};
  // The sprite's own scale wins over the atlas's, which wins over the default.
  ppu = atlasPpu;
  if (entry.contains("pixelsPerUnit")) {
    if (!entry["pixelsPerUnit"].is_number()) {
      return false;
    }
    ppu = entry["pixelsPerUnit"].get<float>();
  }
  // Insets from the image's point of view: left, top, right, bottom.
  float b[4] = {0, 0, 0, 0};
  if (entry.contains("border") && !ReadNumbers(entry["border"], 4, b)) {
    return false;
  }
  // The file's order differs from the struct's: [1, 2, 3, 4] becomes left 1, bottom 4, right 3,
  // top 2.
  border = {b[0], b[3], b[2], b[1]};
  return true;
}

}  // namespace

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadFromFile(const std::filesystem::path& path,
                                                       std::string& error) {
  return Read(path, false, error);
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::DecodeFromFile(const std::filesystem::path& path,
                                                         std::string& error) {
  return Read(path, true, error);
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Read(const std::filesystem::path& path, bool decodeNow,
                                               std::string& error) {
  const Json doc = ReadJsonFile(path, error);
  if (doc.is_discarded()) {
    return nullptr;
  }
  if (!doc.is_object() || !doc.contains("sprites") || !doc["sprites"].is_object()) {
    error = "expected an object with \"sprites\"";
    return nullptr;
  }
  std::filesystem::path image = path;
  image.replace_extension(".png");
  auto atlas = std::make_shared<SpriteAtlas>();
  atlas->texture_ =
      decodeNow ? Texture::LoadFromFile(image, error) : Texture::OpenFile(image, error);
  if (!atlas->texture_) {
    error = "image '" + image.filename().string() + "': " + error;
    return nullptr;
  }
  float atlasPpu = Sprite::kDefaultPixelsPerUnit;
  if (doc.contains("pixelsPerUnit")) {
    if (!doc["pixelsPerUnit"].is_number()) {
      error = "\"pixelsPerUnit\" must be a number";
      return nullptr;
    }
    atlasPpu = doc["pixelsPerUnit"].get<float>();
  }
  for (const auto& [name, entry] : doc["sprites"].items()) {
    Rect rect;
    Vector2 pivot;
    float ppu = atlasPpu;
    SpriteBorder border;
    if (!ReadSpriteEntry(entry, atlasPpu, rect, pivot, ppu, border)) {
      error = "sprite '" + name + "' needs numbers x, y, w, h (and optional pivot [x, y], " +
              "border [left, top, right, bottom])";
      return nullptr;
    }
    // Each sprite shares ownership of the texture, so one that a caller keeps holds the image
    // alive after the atlas is gone.
    atlas->sprites_.emplace(
        name, std::make_shared<Sprite>(atlas->texture_, rect, pivot, ppu, border, name));
  }
  return atlas;
}

void SpriteAtlas::OnPreloaded(SpriteAtlas& loaded) {
  // Pixels go into the existing texture instead of replacing it, because the sprites already made
  // point at that object. This comes before Bind so that the texture has them when it is bound.
  if (&loaded != this && texture_ && loaded.texture_) {
    texture_->AdoptPixels(*loaded.texture_);
  }
  RenderSystem* render = Engine::Current().GetSystem<RenderSystem>();
  if (render != nullptr && render->device() != nullptr && texture_) {
    render->device()->Bind(*texture_);
  }
}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(std::string_view name) const {
  // The map's transparent comparison allows a string_view lookup without building a string.
  const auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : it->second;
}

std::vector<std::string> SpriteAtlas::names() const {
  std::vector<std::string> out;
  for (const auto& [name, sprite] : sprites_) {
    out.push_back(name);
  }
  return out;
}

}  // namespace engine

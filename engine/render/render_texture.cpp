/*
 * Builds render textures from a size or a JSON template and makes their device copy on first use.
 * Loading checks the template and constructs the object without touching a device; Acquire later
 * creates the SDL target, stores its handle and clears it, and Release drops that handle so that
 * the next Acquire starts again.
 */
#include "engine/render/render_texture.h"

#include <SDL2/SDL.h>

#include "engine/core/log.h"
#include "engine/render/render_device.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/serialization.h"

namespace engine {
namespace {

// Larger targets than this are refused by some devices; a template asking for one is wrong.
constexpr int kMaximumSide = 4096;

// Writes out only on success and error only on failure. A number written as 256.0 is refused, as
// JSON reads it as a float.
bool ReadSide(const Json& doc, const char* key, int& out, std::string& error) {
  const auto it = doc.find(key);
  if (it == doc.end() || !it->is_number_integer()) {
    error = std::string("'") + key + "' must be a whole number";
    return false;
  }
  // Read wide so the range is tested before narrowing: 4294967297 cut to 32 bits would pass as 1.
  const auto value = it->get<long long>();
  if (value < 1 || value > kMaximumSide) {
    error = fmt::format("'{}' is {}; it must be 1 to {}", key, value, kMaximumSide);
    return false;
  }
  out = static_cast<int>(value);
  return true;
}

}  // namespace

RenderTexture::RenderTexture(int width, int height) : Texture(width, height) {}

RenderTexture::RenderTexture(const RenderTextureDescriptor& descriptor)
    : Texture(descriptor.width, descriptor.height) {}

std::shared_ptr<RenderTexture> RenderTexture::LoadFromFile(const std::filesystem::path& path,
                                                           std::string& error) {
  const Json doc = ReadJsonFile(path, error);
  if (doc.is_discarded()) {
    return nullptr;
  }
  // The object test must come first, because value() throws on any other kind of JSON.
  if (!doc.is_object() || doc.value("type", std::string()) != "RenderTexture") {
    error = "not a render texture (\"type\": \"RenderTexture\" expected)";
    return nullptr;
  }
  RenderTextureDescriptor descriptor;
  if (!ReadSide(doc, "width", descriptor.width, error) ||
      !ReadSide(doc, "height", descriptor.height, error)) {
    return nullptr;
  }
  return std::make_shared<RenderTexture>(descriptor);
}

void RenderTexture::Release() {
  created_ = false;
  ReleaseHandle();
}

SDL_Texture* RenderTexture::Acquire(RenderDevice& device) const {
  if (SDL_Texture* handle = HandleOn(device)) {
    return handle;
  }
  SDL_Texture* handle = SDL_CreateTexture(device.renderer(), SDL_PIXELFORMAT_RGBA32,
                                          SDL_TEXTUREACCESS_TARGET, width(), height());
  if (handle == nullptr) {
    LogError("RenderTexture: the device refused a {}x{} target: {}", width(), height(),
             SDL_GetError());
    return nullptr;
  }
  StoreHandle(device, handle);
  // Start transparent rather than with whatever memory held.
  SDL_Texture* previous = SDL_GetRenderTarget(device.renderer());
  SDL_SetRenderTarget(device.renderer(), handle);
  SDL_SetRenderDrawColor(device.renderer(), 0, 0, 0, 0);
  SDL_RenderClear(device.renderer());
  // A texture can be acquired while the device is drawing into another target, so that target is
  // put back.
  SDL_SetRenderTarget(device.renderer(), previous);
  return handle;
}

}  // namespace engine

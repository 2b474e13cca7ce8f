/*
 * Holds the newest frame in CPU memory and sends it to the device only when a draw asks for it.
 * Update and Acquire share the inherited dirty flag: one sets it after overwriting the frame, the
 * other clears it after uploading, so of several frames between two draws only the last is
 * uploaded.
 */
#include "engine/render/streaming_texture.h"

#include <SDL2/SDL.h>

#include <algorithm>

#include "engine/core/log.h"
#include "engine/render/render_device.h"

namespace engine {

StreamingTexture::StreamingTexture(int width, int height)
    : Texture(width, height), frame_(static_cast<std::size_t>(width) * height * 4, 0) {}

bool StreamingTexture::Update(std::span<const std::uint8_t> rgba) {
  if (rgba.size() != frame_.size()) {
    LogError("StreamingTexture::Update: {} bytes given for {}x{} pixels", rgba.size(), width(),
             height());
    return false;
  }
  std::copy(rgba.begin(), rgba.end(), frame_.begin());
  dirty_ = true;
  ++updates_;
  return true;
}

SDL_Texture* StreamingTexture::Acquire(RenderDevice& device) const {
  SDL_Texture* handle = HandleOn(device);
  if (handle == nullptr) {
    handle = SDL_CreateTexture(device.renderer(), SDL_PIXELFORMAT_RGBA32,
                               SDL_TEXTUREACCESS_STREAMING, width(), height());
    if (handle == nullptr) {
      LogError("StreamingTexture: the device refused a {}x{} stream: {}", width(), height(),
               SDL_GetError());
      return nullptr;
    }
    StoreHandle(device, handle);
    // A new device texture holds no frame yet, so upload even when Update has not run since the
    // last upload.
    dirty_ = true;
  }
  if (dirty_) {
    SDL_UpdateTexture(handle, nullptr, frame_.data(), width() * 4);
    dirty_ = false;
  }
  return handle;
}

}  // namespace engine

#include "engine/render/render_texture.h"

#include <SDL2/SDL.h>

#include "engine/core/log.h"
#include "engine/render/render_device.h"

namespace engine {

RenderTexture::RenderTexture(int width, int height) : Texture(width, height) {}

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
  SDL_SetRenderTarget(device.renderer(), previous);
  return handle;
}

}  // namespace engine

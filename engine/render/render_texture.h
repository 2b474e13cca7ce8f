#pragma once

#include "engine/render/texture.h"

namespace engine {

/// A texture the device draws into (level thumbnails, a camera's off-screen view). Its
/// pixels live on the device only: on a new device it starts out transparent.
class RenderTexture final : public Texture {
 public:
  /// A target of the size in pixels.
  RenderTexture(int width, int height);

 private:
  SDL_Texture* Acquire(RenderDevice& device) const override;
};

}  // namespace engine

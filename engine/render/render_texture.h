#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/texture.h"

namespace engine {

/// What a render texture is made of; copied to make another one like it.
struct RenderTextureDescriptor {
  int width = 0;
  int height = 0;
};

/// A texture the device draws into (level thumbnails, a camera's off-screen view, a video
/// player's frames). Its pixels live on the device only: on a new device it starts out
/// transparent. Templates are JSON assets: {"type": "RenderTexture", "width": W, "height": H}.
class RenderTexture final : public Texture {
 public:
  /// A target of the size in pixels.
  RenderTexture(int width, int height);
  /// A new target with the same description as a template's.
  explicit RenderTexture(const RenderTextureDescriptor& descriptor);

  /// Reads a template file; nullptr with error when it is not one.
  static std::shared_ptr<RenderTexture> LoadFromFile(const std::filesystem::path& path,
                                                     std::string& error);

  RenderTextureDescriptor descriptor() const { return {width(), height()}; }
  /// Marks it in use; the device copy is made when it is first drawn into or drawn.
  void Create() { created_ = true; }
  /// Frees the device copy and its contents; drawing it again makes a new, empty one.
  void Release();
  /// Between Create and Release.
  bool IsCreated() const { return created_; }

 private:
  SDL_Texture* Acquire(RenderDevice& device) const override;

  bool created_ = false;
};

}  // namespace engine

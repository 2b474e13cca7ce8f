#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/scene/asset_database.h"

struct SDL_Surface;
struct SDL_Texture;

namespace engine {

class RenderDevice;

/// An image in memory: RGBA pixels, rows from the top, uploaded to a RenderDevice the first
/// time it is drawn there (again after it changed, or on a new device). Loaded from PNG as an
/// asset, or made from pixels at run time. A texture loaded from a file lets its CPU pixels
/// go once they are on a device and decodes the file again when they are needed (a new
/// device, a reader of pixels()); pixels made at run time are kept.
class Texture : public Asset {
 public:
  /// Takes width * height * 4 bytes of straight-alpha RGBA.
  Texture(int width, int height, std::vector<std::uint8_t> rgba);
  ~Texture() override;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  /// Loads a PNG (or any format the image library reads); nullptr with error when it cannot.
  /// Safe on a worker thread once PrepareWorkerLoads ran.
  static std::shared_ptr<Texture> LoadFromFile(const std::filesystem::path& path,
                                               std::string& error);
  /// Opens an image whose pixels are decoded when first needed (an upload, a reader of
  /// pixels()): of a PNG only the size is read now, other formats decode at once. A headless
  /// run never decodes the art it does not read. nullptr with error when it is no image.
  static std::shared_ptr<Texture> OpenFile(const std::filesystem::path& path, std::string& error);
  /// Readies the image decoders on the main thread, so workers may decode images.
  static void PrepareWorkerLoads();
  /// Decodes a PNG or JPEG (or any format the image library reads) held in memory; nullptr
  /// with error when the bytes are not an image. Safe to call from a worker thread.
  static std::shared_ptr<Texture> LoadFromMemory(std::span<const std::uint8_t> bytes,
                                                 std::string& error);

  /// Size in texels.
  int width() const { return width_; }
  int height() const { return height_; }
  /// The CPU pixels (RGBA, rows from the top), decoded again from the file when they were let
  /// go after an upload; empty for textures that live on the device only.
  const std::vector<std::uint8_t>& pixels() const;
  /// Whether the CPU pixels are in memory now (false once a file's pixels were let go).
  bool pixelsHeld() const { return !pixels_.empty(); }
  /// Whether the pixels were uploaded to a device and have not changed since.
  bool uploaded() const { return !dirty_; }
  /// Takes the pixels of another texture of the same size decoded from the same file, when
  /// this one holds none and has not been uploaded (a copy decoded on a worker).
  void AdoptPixels(Texture& decoded);
  /// The file the pixels come from; empty for pixels made at run time.
  const std::filesystem::path& sourceFile() const { return source_; }
  /// Replaces the pixels (same size); the device copy is refreshed on the next draw.
  /// False with an error log when the size does not match.
  bool SetPixels(std::vector<std::uint8_t> rgba);

 protected:
  /// For textures whose pixels live on the device (render targets, streams).
  Texture(int width, int height);

  /// Converts and frees a decoded surface; nullptr (loaded was nullptr) reports the decoder's
  /// error.
  static std::shared_ptr<Texture> FromSurface(SDL_Surface* loaded, std::string& error);

  /// The device texture, created or refreshed as needed; nullptr when the device refuses.
  virtual SDL_Texture* Acquire(RenderDevice& device) const;
  /// The texture created on this device earlier, or nullptr (also after that device died).
  SDL_Texture* HandleOn(const RenderDevice& device) const;
  /// Remembers the device texture, releasing one made on an earlier device.
  void StoreHandle(const RenderDevice& device, SDL_Texture* handle) const;
  void ReleaseHandle() const;

  /// The CPU side changed since the last upload.
  mutable bool dirty_ = true;

 private:
  friend class RenderDevice;

  /// Decodes the source file into pixels_ again; false (logged) when it no longer can.
  bool Reload() const;

  int width_;
  int height_;
  // Emptied after an upload when source_ can give them back.
  mutable std::vector<std::uint8_t> pixels_;
  std::filesystem::path source_;
  mutable bool sourceBroken_ = false;  // logged once; never decoded again
  // The device copy is a cache of the pixels, so it may change on const textures.
  mutable SDL_Texture* handle_ = nullptr;
  mutable std::weak_ptr<const int> handleDevice_;
};

}  // namespace engine

/*
 * Decodes images into RGBA rows and keeps a device copy of them for drawing. PNG files go through
 * libpng, everything else through SDL_image, and both routes bleed colour into transparent texels
 * before the pixels are kept. Acquire creates the device texture and uploads when dirty_ is set;
 * if source_ names a file, it then drops the CPU pixels, and pixels() decodes them again on
 * demand. The device handle is valid only while the life token of the device that made it is
 * alive.
 */
#include "engine/render/texture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <png.h>

#include <array>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/render/render_device.h"

namespace engine {
namespace {

constexpr std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Fully transparent texels take the colour of their visible neighbours, so linear filtering
// at a sprite's edge blends towards the sprite's colour instead of towards black. Done in
// place: only transparent texels change and only visible ones are read, so no copy is needed.
void BleedTransparentTexels(std::vector<std::uint8_t>& rgba, int width, int height) {
  const std::vector<std::uint8_t>& source = rgba;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = (static_cast<std::size_t>(y) * width + x) * 4;
      if (source[at + 3] != 0) {
        continue;
      }
      int sum[3] = {0, 0, 0};
      int count = 0;
      for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
          const int nx = x + dx;
          const int ny = y + dy;
          // Edge and corner texels average only the neighbours inside the image.
          if (nx < 0 || ny < 0 || nx >= width || ny >= height) {
            continue;
          }
          const std::size_t n = (static_cast<std::size_t>(ny) * width + nx) * 4;
          if (source[n + 3] == 0) {
            continue;
          }
          for (int c = 0; c < 3; ++c) {
            sum[c] += source[n + c];
          }
          ++count;
        }
      }
      // With no visible neighbour the texel keeps its colour, so the bleed reaches one texel out.
      // The division truncates: two neighbours with red 200 and 101 give 301 / 2 = 150. Alpha
      // stays 0.
      if (count > 0) {
        for (int c = 0; c < 3; ++c) {
          rgba[at + c] = static_cast<std::uint8_t>(sum[c] / count);
        }
      }
    }
  }
}

// Judges by the first eight bytes, not the extension. A missing or shorter file counts as not PNG,
// which sends LoadFromFile to SDL_image and lets that report the error.
bool IsPngFile(const std::filesystem::path& path) {
  std::FILE* file = std::fopen(path.string().c_str(), "rb");
  if (file == nullptr) {
    return false;
  }
  std::array<std::uint8_t, kPngSignature.size()> head{};
  const bool png =
      std::fread(head.data(), 1, head.size(), file) == head.size() && head == kPngSignature;
  std::fclose(file);
  return png;
}

// Decodes a PNG file straight into straight-alpha RGBA rows: the only full-size buffer is
// the result (the image library's loader would hold a surface and a converted copy besides).
bool DecodePng(const std::filesystem::path& path, int& width, int& height,
               std::vector<std::uint8_t>& pixels, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.string().c_str()) == 0) {
    error = std::string("cannot read the image: ") + image.message;
    png_image_free(&image);
    return false;
  }
  // The format must be set before PNG_IMAGE_SIZE, which computes the buffer size from it: four
  // bytes per texel here.
  image.format = PNG_FORMAT_RGBA;
  pixels.assign(PNG_IMAGE_SIZE(image), 0);
  // A row stride of 0 means tightly packed rows, as the rest of the class expects. On success
  // libpng frees its own state, so only the early exits call png_image_free.
  if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
    error = std::string("cannot read the image: ") + image.message;
    png_image_free(&image);
    pixels = {};
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  BleedTransparentTexels(pixels, width, height);
  return true;
}

}  // namespace

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {
  // A wrong-sized buffer is replaced by transparent black of the right size, so an upload never
  // reads past the end of pixels_.
  if (pixels_.size() != static_cast<std::size_t>(width_) * height_ * 4) {
    LogError("Texture: {} bytes given for {}x{} pixels", pixels_.size(), width_, height_);
    pixels_.assign(static_cast<std::size_t>(width_) * height_ * 4, 0);
  }
}

// Leaves pixels_ and source_ empty. OpenFile fills in source_ afterwards; without it pixels()
// stays empty.
Texture::Texture(int width, int height) : width_(width), height_(height) {}

Texture::~Texture() {
  ReleaseHandle();
}

std::shared_ptr<Texture> Texture::LoadFromFile(const std::filesystem::path& path,
                                               std::string& error) {
  std::shared_ptr<Texture> texture;
  if (IsPngFile(path)) {
    int w = 0;
    int h = 0;
    std::vector<std::uint8_t> pixels;
    if (DecodePng(path, w, h, pixels, error)) {
      texture = std::make_shared<Texture>(w, h, std::move(pixels));
    }
  } else {
    texture = FromSurface(IMG_Load(path.string().c_str()), error);
  }
  if (texture) {
    // Setting source_ is what allows Acquire to drop the pixels after an upload, since Reload can
    // then fetch them again.
    texture->source_ = path;
  }
  return texture;
}

// Reads only the PNG header, so damage further into the file shows up later, when Reload decodes
// it.
std::shared_ptr<Texture> Texture::OpenFile(const std::filesystem::path& path, std::string& error) {
  if (!IsPngFile(path)) {
    return LoadFromFile(path, error);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.string().c_str()) == 0) {
    error = std::string("cannot read the image: ") + image.message;
    png_image_free(&image);
    return nullptr;
  }
  png_image_free(&image);
  // The size fields remain in the struct after png_image_free. Plain new is used because
  // make_shared cannot reach the protected constructor.
  std::shared_ptr<Texture> texture(
      new Texture(static_cast<int>(image.width), static_cast<int>(image.height)));
  texture->source_ = path;
  return texture;
}

void Texture::PrepareWorkerLoads() {
  // The loaders set themselves up on first use; doing it here keeps workers from racing.
  IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
}

std::shared_ptr<Texture> Texture::LoadFromMemory(std::span<const std::uint8_t> bytes,
                                                 std::string& error) {
  // The stream reads the caller's bytes without copying them; they need to live only until this
  // call returns, as decoding finishes here.
  SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  if (stream == nullptr) {
    error = std::string("cannot read the image: ") + SDL_GetError();
    return nullptr;
  }
  // The 1 makes SDL_image close the stream, also on failure. The result has no source_, so its
  // pixels stay in memory after an upload.
  return FromSurface(IMG_Load_RW(stream, 1), error);
}

std::shared_ptr<Texture> Texture::FromSurface(SDL_Surface* loaded, std::string& error) {
  if (loaded == nullptr) {
    error = std::string("cannot read the image: ") + IMG_GetError();
    return nullptr;
  }
  SDL_Surface* rgba = loaded;
  if (loaded->format->format != SDL_PIXELFORMAT_RGBA32) {
    rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    // The original is freed whether or not the conversion worked, so the null check below has
    // nothing left to release.
    SDL_FreeSurface(loaded);
  }
  if (rgba == nullptr) {
    error = std::string("cannot convert the image: ") + SDL_GetError();
    return nullptr;
  }
  const int w = rgba->w;
  const int h = rgba->h;
  std::vector<std::uint8_t> pixels(static_cast<std::size_t>(w) * h * 4);
  SDL_LockSurface(rgba);
  for (int y = 0; y < h; ++y) {
    // Surface rows may be padded, so step by pitch but copy w * 4 bytes. A surface 3 texels wide
    // could have a pitch of 16 with only 12 bytes of pixels per row.
    const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
    std::copy(row, row + w * 4, pixels.begin() + static_cast<std::ptrdiff_t>(y) * w * 4);
  }
  SDL_UnlockSurface(rgba);
  SDL_FreeSurface(rgba);
  BleedTransparentTexels(pixels, w, h);
  return std::make_shared<Texture>(w, h, std::move(pixels));
}

bool Texture::SetPixels(std::vector<std::uint8_t> rgba) {
  if (rgba.size() != static_cast<std::size_t>(width_) * height_ * 4) {
    LogError("Texture::SetPixels: {} bytes given for {}x{} pixels", rgba.size(), width_, height_);
    return false;
  }
  pixels_ = std::move(rgba);
  source_.clear();  // made at run time now: nothing to decode them from again
  dirty_ = true;
  return true;
}

// Does nothing, without a log, unless this texture still waits for its first pixels and both came
// from the same file at the same size. A caller can therefore offer a late worker result without
// checking first.
void Texture::AdoptPixels(Texture& decoded) {
  if (!pixels_.empty() || !dirty_ || decoded.source_ != source_ || decoded.width_ != width_ ||
      decoded.height_ != height_) {
    return;
  }
  pixels_ = std::move(decoded.pixels_);
  decoded.pixels_ = {};
}

// The reference is to pixels_ itself, which a later Acquire may empty, so do not keep it across a
// draw. A failed decode sets sourceBroken_, so the file is not tried and logged again on each
// call.
const std::vector<std::uint8_t>& Texture::pixels() const {
  if (pixels_.empty() && !source_.empty() && !sourceBroken_) {
    sourceBroken_ = !Reload();
  }
  return pixels_;
}

bool Texture::Reload() const {
  std::string error;
  const std::shared_ptr<Texture> again = LoadFromFile(source_, error);
  if (!again) {
    LogError("Texture '{}': cannot decode it: {}", source_.string(), error);
    return false;
  }
  // Width and height are fixed at construction and size the device texture, so a file that changed
  // size is refused and pixels_ stays as it was.
  if (again->width_ != width_ || again->height_ != height_) {
    LogError("Texture '{}': the file changed size to {}x{}", source_.string(), again->width_,
             again->height_);
    return false;
  }
  pixels_ = std::move(again->pixels_);
  return true;
}

SDL_Texture* Texture::Acquire(RenderDevice& device) const {
  SDL_Texture* handle = HandleOn(device);
  if (handle == nullptr) {
    handle = SDL_CreateTexture(device.renderer(), SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                               width_, height_);
    if (handle == nullptr) {
      LogError("Texture: the device refused a {}x{} texture: {}", width_, height_, SDL_GetError());
      return nullptr;
    }
    StoreHandle(device, handle);
    // The new device texture is blank, so its pixels must be uploaded even if an earlier device
    // already had them.
    dirty_ = true;
  }
  // Test dirty_ first: pixels() decodes the file when the CPU copy is gone, which would otherwise
  // happen on every draw after the upload. If decoding fails, dirty_ stays set and the handle is
  // returned without an upload.
  if (dirty_ && !pixels().empty()) {
    SDL_UpdateTexture(handle, nullptr, pixels_.data(), width_ * 4);
    dirty_ = false;
    if (!source_.empty()) {
      pixels_ = {};  // the device holds them now; the file gives them back if ever needed
    }
  }
  return handle;
}

// Compares life tokens rather than device addresses, so a new device at a reused address is not
// mistaken for the old one. A dead device's token no longer locks and gives nullptr.
SDL_Texture* Texture::HandleOn(const RenderDevice& device) const {
  const std::shared_ptr<const int> owner = handleDevice_.lock();
  return owner != nullptr && owner == device.lifeToken() ? handle_ : nullptr;
}

void Texture::StoreHandle(const RenderDevice& device, SDL_Texture* handle) const {
  // Must come before the assignments: it destroys whatever handle_ holds and clears both fields.
  ReleaseHandle();
  handle_ = handle;
  handleDevice_ = device.lifeToken();
  SDL_SetTextureBlendMode(handle, SDL_BLENDMODE_BLEND);
  SDL_SetTextureScaleMode(handle, SDL_ScaleModeLinear);
}

void Texture::ReleaseHandle() const {
  // A dead device already freed its textures with its renderer.
  if (handle_ != nullptr && !handleDevice_.expired()) {
    SDL_DestroyTexture(handle_);
  }
  handle_ = nullptr;
  handleDevice_.reset();
}

}  // namespace engine

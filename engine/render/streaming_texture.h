#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "engine/render/texture.h"

namespace engine {

/// A texture refilled often from memory (decoded video frames). Update copies a frame;
/// the device copy is refreshed once, on the next draw, however many updates came before.
/// Main thread only.
class StreamingTexture final : public Texture {
 public:
  /// A stream of frames of the size in pixels, black until the first Update.
  StreamingTexture(int width, int height);

  /// Takes width * height * 4 bytes of RGBA, rows from the top. False with an error log
  /// when the size is wrong.
  bool Update(std::span<const std::uint8_t> rgba);
  /// Frames given to Update so far.
  long long updateCount() const { return updates_; }

 private:
  SDL_Texture* Acquire(RenderDevice& device) const override;

  std::vector<std::uint8_t> frame_;
  long long updates_ = 0;
};

}  // namespace engine

#pragma once

#include <memory>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"

namespace engine {

/// Any texture in its rectangle: a loaded image, a RenderTexture, a StreamingTexture that
/// a video decoder fills.
class RawImage final : public Graphic {
 public:
  /// Without one the rectangle is filled with the colour.
  std::shared_ptr<Texture> texture;
  /// The part of the texture shown, in fractions of it from its top left.
  Rect uvRect{0.0f, 0.0f, 1.0f, 1.0f};

  void Populate(const UiDrawContext& context, Rect screenRect) override;
};

}  // namespace engine

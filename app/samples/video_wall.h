#pragma once

#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/render_texture.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/text.h"
#include "engine/video/video_player.h"

namespace samples {

/// Engine sample: one tile of the video scene. Makes a render texture like the template,
/// shows it in the raw image, gives it to the player as its target and plays; the label
/// follows the player's events (prepared, each loop, errors) and its frame. The texture is
/// released when the tile goes.
class VideoWall final : public engine::Component {
 public:
  engine::Ref<engine::VideoPlayer> player;
  engine::Ref<engine::RawImage> screen;
  engine::Ref<engine::Text> label;
  /// The render-texture template, an asset path.
  std::string renderTextureTemplate = "textures/VideoPlayerTexture.json";
  /// Loop points reached so far.
  int loops = 0;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  std::shared_ptr<engine::RenderTexture> texture_;
  std::string status_ = "preparing";
};

}  // namespace samples

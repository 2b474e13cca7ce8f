/*
 * Plays a video into a render texture of its own and reports the player's state on a label. Start
 * connects texture, screen, player and listeners, and only then starts playback; the listeners
 * update status_ and loops, which Update writes out each frame.
 */
#include "app/samples/video_wall.h"

#include <fmt/format.h>

#include "engine/core/log.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/type_registry.h"

namespace samples {

DG_REGISTER_COMPONENT(VideoWall, "VideoWall") {
  type.Field("player", &VideoWall::player)
      .Field("screen", &VideoWall::screen)
      .Field("label", &VideoWall::label)
      .Field("renderTextureTemplate", &VideoWall::renderTextureTemplate);
}

void VideoWall::Start() {
  // The label is not required here; without it the video plays and Update does nothing.
  if (!player || !screen) {
    engine::LogError("VideoWall on '{}' needs a player and a screen", gameObject().name());
    return;
  }
  const auto templ = engine::CurrentAssets().Load<engine::RenderTexture>(renderTextureTemplate);
  if (!templ) {
    return;  // the asset database logged why
  }
  // Only the template's descriptor is used, so tiles that name the same template still draw into
  // separate textures.
  texture_ = std::make_shared<engine::RenderTexture>(templ->descriptor());
  screen->texture = texture_;
  player->targetTexture = texture_;
  texture_->Create();
  // The listeners are in place before Play, so even an early event is caught.
  player->prepareCompleted.AddListener([this](engine::VideoPlayer&) { status_ = "playing"; });
  player->loopPointReached.AddListener([this](engine::VideoPlayer& p) {
    ++loops;
    engine::Log("VideoWall: '{}' reached its end ({} times)", p.url, loops);
  });
  // The error text becomes the status, so the label shows it in place of "preparing" or "playing".
  player->errorReceived.AddListener(
      [this](engine::VideoPlayer&, const std::string& message) { status_ = message; });
  player->Play();
}

void VideoWall::Update() {
  if (!label || !player) {
    return;
  }
  label->text = fmt::format("{} {:.1f}/{:.1f} s  frame {}  loops {}", status_, player->time(),
                            player->length(), player->frame(), loops);
}

void VideoWall::OnDestroy() {
  // Empty when Start returned early, in which case there is nothing to release.
  if (texture_) {
    texture_->Release();
  }
}

}  // namespace samples

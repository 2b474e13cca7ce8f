/*
 * Plays a sprite list on a renderer through a coroutine begun in Start, then repeats it or
 * destroys the object.
 */
#include "game/frame_animation.h"

#include "engine/core/engine.h"
#include "engine/core/routine.h"
#include "engine/scene/type_registry.h"

DG_REGISTER_COMPONENT(FrameAnimation, "FrameAnimation") {
  type.Field("spriteRenderer", &FrameAnimation::spriteRenderer)
      .Field("frames", &FrameAnimation::frames)
      .Field("frameTime", &FrameAnimation::frameTime)
      .Field("loop", &FrameAnimation::loop)
      .Field("destroyAtEnd", &FrameAnimation::destroyAtEnd);
}

void FrameAnimation::Start() {
  // With no frames, a looping Play would never reach its wait and would spin forever.
  if (!frames.empty() && frameTime > 0.0f) {
    StartCoroutine(Play());
  }
}

engine::Routine FrameAnimation::Play() {
  do {
    for (const std::shared_ptr<engine::Sprite>& frame : frames) {
      if (engine::SpriteRenderer* renderer = spriteRenderer.Get()) {
        renderer->sprite = frame;
      }
      // The last frame waits too: three frames of 0.1 end after about 0.3 seconds.
      co_await engine::WaitForSeconds{frameTime};
    }
  } while (loop);
  if (destroyAtEnd) {
    engine::Destroy(gameObject());
  }
}

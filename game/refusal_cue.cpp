/*
 * Drives a short pop and fade from one clock, age_: Show resets it and switches the object on,
 * Update advances it and switches the object off at the end. Apply turns the age into scale and
 * alpha.
 */
#include "game/refusal_cue.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/type_registry.h"

namespace {

// The pop starts from this fraction of the full size.
constexpr float kPopFrom = 0.5f;

}  // namespace

DG_REGISTER_COMPONENT(RefusalCue, "RefusalCue") {
  type.Field("size", &RefusalCue::size);
}

void RefusalCue::Show(engine::Vector2 at) {
  age_ = 0.0f;
  const float z = transform().position().z;
  transform().SetPosition({at.x, at.y, z});
  gameObject().SetActive(true);
  // Applied at once, so the mark does not appear with the scale and alpha of its last fade.
  Apply();
}

void RefusalCue::Update() {
  age_ += engine::Time::deltaTime();
  if (age_ >= kSeconds) {
    gameObject().SetActive(false);
    return;
  }
  Apply();
}

void RefusalCue::Apply() {
  if (!sprite_) {
    sprite_ = GetComponent<engine::SpriteRenderer>();
  }
  engine::SpriteRenderer* sprite = sprite_.Get();
  if (sprite == nullptr || !sprite->sprite) {
    return;
  }
  const float pop = std::min(1.0f, age_ / kPopSeconds);
  const float across = sprite->sprite->worldSize().x;
  // With size 0.9 and a sprite 1.8 across, the scale runs from 0.25 to 0.5; a sprite of zero width
  // avoids the division.
  const float scale = across > 0.0f ? size / across * (kPopFrom + (1.0f - kPopFrom) * pop) : 1.0f;
  transform().SetLocalScale({scale, scale, 1.0f});
  // Opaque until 0.4 s, then falling: at 0.55 s it is 0.15 / 0.3 = 0.5.
  sprite->color.a = std::clamp((kSeconds - age_) / kFadeSeconds, 0.0f, 1.0f);
}

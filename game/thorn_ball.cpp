/*
 * Releases the collected thorn balls by changing their physics bodies.
 */
#include "game/thorn_ball.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/scene/type_registry.h"

DG_REGISTER_COMPONENT(ThornBall, "ThornBall") {}

ThornBall::ThornBall() {
  // Set at construction, so the tag is ready before CollectProp searches with it.
  propTag = kTag;
}

void ThornBall::SetWhenGamePlaying() {
  for (const engine::Ref<engine::GameObject>& ball : propList) {
    // A ball destroyed since collection is skipped.
    if (!ball) {
      continue;
    }
    if (auto* body = ball->GetComponent<engine::Rigidbody2D>()) {
      body->SetBodyType(engine::RigidbodyType2D::Dynamic);
      body->SetGravityScale(kGravityScale);
    }
  }
}

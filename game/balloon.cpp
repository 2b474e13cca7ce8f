/*
 * Turns a level's waiting balloons loose when play starts, working through the propList inherited
 * from Prop.
 */
#include "game/balloon.h"

#include "engine/core/game_object.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/scene/type_registry.h"
#include "game/temporary_ballon.h"

DG_REGISTER_COMPONENT(Balloon, "Balloon") {}

Balloon::Balloon() {
  propTag = kTag;
}

void Balloon::SetWhenGamePlaying() {
  for (const engine::Ref<engine::GameObject>& balloon : propList) {
    // An entry may be empty, for instance when its object is gone.
    if (!balloon) {
      continue;
    }
    if (auto* body = balloon->GetComponent<engine::Rigidbody2D>()) {
      body->SetBodyType(engine::RigidbodyType2D::Dynamic);
    }
    balloon->AddComponent<TemporaryBallon>();
  }
}

/*
 * Probes once per prop kind at startup, keeps the kinds found, and passes the start of play on to
 * those still alive.
 */
#include "game/prop_manager.h"

#include "engine/core/engine.h"
#include "engine/scene/type_registry.h"
#include "game/balloon.h"
#include "game/thorn_ball.h"

DG_REGISTER_COMPONENT(PropManager, "PropManager") {}

void PropManager::Awake() {
  // A second manager leaves a live first one in place.
  if (!instance) {
    instance = this;
  }
}

void PropManager::Start() {
  AddKindIfPresent<ThornBall>();
  AddKindIfPresent<Balloon>();
}

template <typename T>
void PropManager::AddKindIfPresent() {
  if (engine().FindWithTag(T::kTag) == nullptr) {
    return;
  }
  propAllList.emplace_back(&gameObject().AddComponent<T>());
}

void PropManager::SetWhenGamePlaying() {
  for (const engine::Ref<Prop>& prop : propAllList) {
    if (prop) {
      prop->SetWhenGamePlaying();
    }
  }
}

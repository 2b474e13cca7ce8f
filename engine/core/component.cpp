/*
 * Passes a component's requests on to its GameObject and the engine. A component counts as active
 * only when its own flag, its object's activity and its not being destroyed all agree, so both
 * enabling and starting routines check the object first.
 */
#include "engine/core/component.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/routine_scheduler.h"

namespace engine {

Component::~Component() = default;

Transform& Component::transform() const {
  return gameObject_->transform();
}
const std::string& Component::tag() const {
  return gameObject_->tag();
}
Engine& Component::engine() const {
  return gameObject_->engine();
}

void Component::SetEnabled(bool on) {
  if (enabled_ == on) {
    return;
  }
  // Stored before the early return, so a change made on an inactive object is remembered:
  // WakeComponent reads the flag when the object becomes active.
  enabled_ = on;
  if (IsDestroyed() || !gameObject_->activeInHierarchy()) {
    return;
  }
  if (on) {
    // Runs OnEnable before SetEnabled returns; Start is only queued.
    engine().EnableComponent(*this);
  } else {
    engine().DisableComponent(*this);
  }
}

bool Component::isActiveAndEnabled() const {
  return enabled_ && !IsDestroyed() && gameObject_->activeInHierarchy();
}

Coroutine Component::StartCoroutine(Routine routine) {
  if (IsDestroyed() || !gameObject_->activeInHierarchy()) {
    return {};  // an inactive object cannot run routines
  }
  return engine().routines().Start(*this, std::move(routine));
}

void Component::StopCoroutine(Coroutine routine) {
  engine().routines().Stop(routine);
}
void Component::StopAllCoroutines() {
  engine().routines().StopAll(*this);
}

void Component::Invoke(std::function<void()> callback, float seconds) {
  engine().routines().Invoke(*this, std::move(callback), seconds);
}

void Component::CancelInvoke() {
  engine().routines().CancelInvokes(*this);
}

}  // namespace engine

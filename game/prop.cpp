/*
 * Collects a kind's objects by tag once at Start, so propTag must be set before then.
 */
#include "game/prop.h"

#include "engine/core/engine.h"

void Prop::Start() {
  CollectProp();
}

void Prop::CollectProp() {
  const std::vector<engine::GameObject*> found = engine().FindGameObjectsWithTag(propTag);
  propCount_ = static_cast<int>(found.size());
  for (engine::GameObject* object : found) {
    propList.emplace_back(object);
  }
}

/*
 * Fills the level's dog list at start from tagged objects, filtered by name.
 */
#include "game/level.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/type_registry.h"

namespace {

constexpr const char* kDogName = "Dog";

}  // namespace

DG_REGISTER_COMPONENT(Level, "Level") {
  type.Field("dogTag", &Level::dogTag);
}

void Level::Start() {
  dogList.clear();
  CollectDogs();
}

void Level::CollectDogs() {
  for (engine::GameObject* o : engine().FindGameObjectsWithTag(dogTag)) {
    // The tag alone does not suffice: a tagged object named "dog" is skipped, because the match is
    // case-sensitive.
    if (o->name().find(kDogName) != std::string::npos) {
      dogList.emplace_back(&o->transform());
    }
  }
  engine::Log("Found {} dogs in the scene.", dogList.size());
}

/*
 * Compares an object's tag with the configured name; Awake fills in the default, so IsMeantFor
 * relies on Awake having run.
 */
#include "game/target.h"

#include "engine/core/game_object.h"
#include "engine/scene/type_registry.h"

namespace {

constexpr const char* kDefaultTargetTag = "Character";

}  // namespace

DG_REGISTER_COMPONENT(Target, "Target") {
  type.Field("targetTagName", &Target::targetTagName);
}

void Target::Awake() {
  if (targetTagName.empty()) {
    targetTagName = kDefaultTargetTag;
  }
}

bool Target::IsMeantFor(const engine::GameObject& other) const {
  return other.CompareTag(targetTagName);
}

/*
 * Answers transform and tag queries through gameObject, the other side's object, which therefore
 * must not be null.
 */
#include "engine/physics/collision_2d.h"

#include "engine/core/game_object.h"

namespace engine {

Transform& Collision2D::transform() const {
  return gameObject->transform();
}
const std::string& Collision2D::tag() const {
  return gameObject->tag();
}
bool Collision2D::CompareTag(std::string_view tag) const {
  return gameObject->CompareTag(tag);
}

}  // namespace engine

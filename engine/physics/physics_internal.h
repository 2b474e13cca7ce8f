/*
 * Translates vectors between engine and Box2D types, and recovers engine components from the user
 * data of backend objects.
 */
#pragma once

// Conversions shared by the physics module's sources; game code never includes this.

#include <box2d/box2d.h>

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

class Collider2D;
class Joint2D;
class Rigidbody2D;

namespace physics_detail {

inline b2Vec2 ToB2(Vector2 v) {
  return {v.x, v.y};
}
inline Vector2 FromB2(const b2Vec2& v) {
  return {v.x, v.y};
}

inline Collider2D* ColliderOf(b2Fixture& fixture) {
  return reinterpret_cast<Collider2D*>(fixture.GetUserData().pointer);
}
inline Rigidbody2D* RigidbodyOf(b2Body& body) {
  return reinterpret_cast<Rigidbody2D*>(body.GetUserData().pointer);
}
inline Joint2D* JointOf(b2Joint& joint) {
  return reinterpret_cast<Joint2D*>(joint.GetUserData().pointer);
}
// T must be exactly the type read back, such as Joint2D rather than a subclass, because the
// integer round trip applies no base-class pointer adjustment.
template <typename T>
std::uintptr_t UserPointer(T* object) {
  return reinterpret_cast<std::uintptr_t>(object);
}

}  // namespace physics_detail
}  // namespace engine

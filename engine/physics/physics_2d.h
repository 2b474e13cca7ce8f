#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/core/tags.h"
#include "engine/physics/physics_world.h"

namespace engine {

/// Static access to the running engine's PhysicsWorld, in the design's style. Without a
/// world the queries log an error and find nothing.
class Physics2D {
 public:
  static constexpr float kInfinity = PhysicsWorld::kInfinity;

  /// See PhysicsWorld::RaycastAll.
  static std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction,
                                              float distance = kInfinity,
                                              LayerMask mask = LayerMask::Everything());
  /// The nearest hit; with a zero direction, the point probe at origin.
  static RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                              LayerMask mask = LayerMask::Everything());
  static Collider2D* OverlapPoint(Vector2 point, LayerMask mask = LayerMask::Everything());
  static std::vector<Collider2D*> OverlapPointAll(Vector2 point,
                                                  LayerMask mask = LayerMask::Everything());
  static void IgnoreLayerCollision(int a, int b, bool ignore = true);
  static bool GetIgnoreLayerCollision(int a, int b);
  static Vector2 gravity();
  static void SetGravity(Vector2 gravity);
};

}  // namespace engine

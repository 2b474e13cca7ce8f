/*
 * Forwards static calls to the running engine's PhysicsWorld, which is looked up again on each
 * call, so no pointer outlives an engine. When the lookup fails, an error is logged, queries
 * return an empty or default result and setters do nothing.
 */
#include "engine/physics/physics_2d.h"

#include "engine/core/log.h"

namespace engine {
namespace {

PhysicsWorld* World() {
  PhysicsWorld* world = PhysicsWorld::Find();
  if (world == nullptr) {
    LogError("Physics2D: the running engine has no PhysicsWorld system");
  }
  return world;
}

}  // namespace

// Hits come sorted nearest first, one per collider; a collider containing origin is reported at
// fraction 0.
std::vector<RaycastHit2D> Physics2D::RaycastAll(Vector2 origin, Vector2 direction, float distance,
                                                LayerMask mask) {
  PhysicsWorld* world = World();
  return world != nullptr ? world->RaycastAll(origin, direction, distance, mask)
                          : std::vector<RaycastHit2D>{};
}

RaycastHit2D Physics2D::Raycast(Vector2 origin, Vector2 direction, float distance, LayerMask mask) {
  PhysicsWorld* world = World();
  return world != nullptr ? world->Raycast(origin, direction, distance, mask) : RaycastHit2D{};
}

// Where several colliders overlap the point, the one with the lowest instance id is returned.
Collider2D* Physics2D::OverlapPoint(Vector2 point, LayerMask mask) {
  PhysicsWorld* world = World();
  return world != nullptr ? world->OverlapPoint(point, mask) : nullptr;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(Vector2 point, LayerMask mask) {
  PhysicsWorld* world = World();
  return world != nullptr ? world->OverlapPointAll(point, mask) : std::vector<Collider2D*>{};
}

void Physics2D::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (PhysicsWorld* world = World()) {
    world->IgnoreLayerCollision(a, b, ignore);
  }
}

// False can also mean that there is no world or that a layer is out of range.
bool Physics2D::GetIgnoreLayerCollision(int a, int b) {
  PhysicsWorld* world = World();
  return world != nullptr && world->GetIgnoreLayerCollision(a, b);
}

Vector2 Physics2D::gravity() {
  PhysicsWorld* world = World();
  return world != nullptr ? world->gravity() : Vector2{};
}

// The world also wakes its registered bodies, so resting ones react to the change.
void Physics2D::SetGravity(Vector2 gravity) {
  if (PhysicsWorld* world = World()) {
    world->SetGravity(gravity);
  }
}

}  // namespace engine

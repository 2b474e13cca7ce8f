#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <span>
#include <vector>

#include "engine/core/engine_system.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/tags.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/rigidbody_2d.h"

class b2Body;
class b2Contact;
class b2Fixture;
class b2Joint;
class b2World;

namespace engine {

class Joint2D;
class Transform;

/// One hit of a ray cast or point probe. Holds Refs, so a hit kept across frames reads as
/// empty once its collider is gone.
struct RaycastHit2D {
  Ref<Collider2D> collider;
  /// The hit collider's body, or empty for a static collider.
  Ref<Rigidbody2D> rigidbody;
  /// World point where the ray entered the collider (the origin for a ray starting inside).
  Vector2 point;
  /// Surface normal at the point; the reversed ray direction for a ray starting inside.
  Vector2 normal;
  /// Distance from the origin along the ray (metres).
  float distance = 0.0f;
  /// distance divided by the ray's length.
  float fraction = 0.0f;

  /// The body's transform when the collider has a Rigidbody2D, else the collider's.
  Transform* transform() const;
  explicit operator bool() const { return static_cast<bool>(collider); }
};

/// Receives the world-space outline of every collider shape from PhysicsWorld::DebugDraw.
/// color is a suggestion by state: triggers, static, kinematic, awake and sleeping bodies.
class DebugDrawSink {
 public:
  virtual ~DebugDrawSink() = default;
  /// A circle; axis is the body's local x axis in world space, to show rotation.
  virtual void DrawCircle(const Collider2D& collider, Vector2 center, float radius, Vector2 axis,
                          Color color) = 0;
  /// A convex polygon, counter-clockwise; radius is the rounded skin around it.
  virtual void DrawPolygon(const Collider2D& collider, std::span<const Vector2> vertices,
                           float radius, Color color) = 0;
  /// One edge segment with its rounded radius.
  virtual void DrawSegment(const Collider2D& collider, Vector2 a, Vector2 b, float radius,
                           Color color) = 0;
};

/// The 2D physics host system: owns the backend world (units metres, gravity (0, -9.81))
/// and, once per fixed step, applies forces, moves bodies whose transforms game code moved,
/// steps the simulation, writes the poses back and then reports contacts that began to the
/// components of both objects. Add it with engine.AddSystem<PhysicsWorld>() before any
/// physics component wakes; without it physics components stay inert.
class PhysicsWorld final : public EngineSystem {
 public:
  /// Solver iterations per step.
  static constexpr int kVelocityIterations = 8;
  static constexpr int kPositionIterations = 3;
  /// How far a ray of "infinite" length reaches (metres).
  static constexpr float kMaxRayDistance = 100000.0f;
  static constexpr float kInfinity = std::numeric_limits<float>::infinity();

  PhysicsWorld();
  ~PhysicsWorld() override;
  PhysicsWorld(const PhysicsWorld&) = delete;
  PhysicsWorld& operator=(const PhysicsWorld&) = delete;

  /// The physics world of the running engine, or nullptr when it has none.
  static PhysicsWorld* Find();

  /// Forces, transform sync, backend step, pose write-back, contact dispatch.
  void OnFixedStep(float step) override;

  /// World gravity (m/s^2); changing it wakes every body.
  Vector2 gravity() const;
  void SetGravity(Vector2 gravity);

  /// Makes contacts between layers a and b (either order) ignored, or allowed again.
  void IgnoreLayerCollision(int a, int b, bool ignore = true);
  bool GetIgnoreLayerCollision(int a, int b) const;

  /// Every collider the ray crosses within distance, triggers included, sorted by
  /// distance; one hit per collider (its nearest). A ray starting inside a collider hits it
  /// at distance 0. A zero direction or distance is a point probe at the origin.
  std::vector<RaycastHit2D> RaycastAll(Vector2 origin, Vector2 direction,
                                       float distance = kInfinity,
                                       LayerMask mask = LayerMask::Everything()) const;
  /// The nearest hit of RaycastAll, or an empty hit.
  RaycastHit2D Raycast(Vector2 origin, Vector2 direction, float distance = kInfinity,
                       LayerMask mask = LayerMask::Everything()) const;
  /// The first collider containing the point, triggers included, or nullptr.
  Collider2D* OverlapPoint(Vector2 point, LayerMask mask = LayerMask::Everything()) const;
  /// Every collider containing the point, in a stable order.
  std::vector<Collider2D*> OverlapPointAll(Vector2 point,
                                           LayerMask mask = LayerMask::Everything()) const;

  /// Emits the world-space shape of every enabled collider, in creation order.
  void DebugDraw(DebugDrawSink& sink) const;

  /// Bodies in the backend world, the world's own anchor body excluded.
  int bodyCount() const;

 private:
  friend class Collider2D;
  friend class Joint2D;
  friend class Rigidbody2D;
  struct Impl;

  b2World& backend();
  /// A static body at the origin that world-anchored joints attach to.
  b2Body& anchorBody();
  bool LayersCollide(int a, int b) const;

  void AddBody(Rigidbody2D& body);
  void RemoveBody(Rigidbody2D& body);
  void AddCollider(Collider2D& collider);
  void RemoveCollider(Collider2D& collider);
  void AddJoint(Joint2D& joint);
  void RemoveJoint(Joint2D& joint);

  void PrepareStep();
  void FinishStep();
  void DispatchContacts();

  // Backend callbacks, relayed by Impl. They only record: nothing is created or
  // destroyed while the backend is inside its step.
  void BeginContact(b2Contact& contact);
  void EndContact(b2Contact& contact);
  bool ShouldCollide(b2Fixture& a, b2Fixture& b) const;
  void ForgetJoint(b2Joint& joint);
  void ForgetFixture(b2Fixture& fixture);

  std::unique_ptr<Impl> impl_;
};

}  // namespace engine

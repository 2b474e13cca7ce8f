#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/collision_2d.h"

class b2Body;

namespace engine {

class Collider2D;
class PhysicsWorld;
class Transform;

/// How a body moves: under forces, only by its velocity, or not at all.
enum class RigidbodyType2D { Dynamic = 0, Kinematic = 1, Static = 2 };

/// Force: applied over the next physics step (N). Impulse: applied at once (N s).
enum class ForceMode2D { Force = 0, Impulse = 1 };

/// Discrete bodies are tested at every step's end and may pass through thin shapes when
/// fast. Continuous bodies with a solid collider are swept between steps against everything
/// they are not already touching (a touching pair is held apart by the solver); while any
/// is, every dynamic body is also swept against static shapes. A continuous body of
/// triggers only is tested like a discrete one: it stops at nothing.
enum class CollisionDetectionMode2D { Discrete = 0, Continuous = 1 };

/// Degrees of freedom the physics may not change; bit flags.
enum class RigidbodyConstraints2D {
  None = 0,
  FreezePositionX = 1,
  FreezePositionY = 2,
  FreezePosition = 3,
  FreezeRotation = 4,
  FreezeAll = 7,
};

constexpr RigidbodyConstraints2D operator|(RigidbodyConstraints2D a, RigidbodyConstraints2D b) {
  return static_cast<RigidbodyConstraints2D>(static_cast<int>(a) | static_cast<int>(b));
}
constexpr bool HasConstraint(RigidbodyConstraints2D set, RigidbodyConstraints2D flag) {
  return (static_cast<int>(set) & static_cast<int>(flag)) != 0;
}

/// A physics body. Colliders on its object and on its children without a body of their own
/// become its shapes. The body moves the transform after every physics step; a transform
/// moved by game code moves (teleports) the body before the next one. Settings survive
/// body type switches: mass, centre of mass and velocity are kept (a static body reads a
/// velocity of zero).
class Rigidbody2D final : public Component {
 public:
  Rigidbody2D();
  ~Rigidbody2D() override;

  RigidbodyType2D bodyType() const { return bodyType_; }
  /// Switches at any time; an explicit mass and centre of mass are kept.
  void SetBodyType(RigidbodyType2D type);
  bool isKinematic() const { return bodyType_ == RigidbodyType2D::Kinematic; }
  /// Kinematic when true, dynamic when false.
  void SetIsKinematic(bool kinematic);

  /// A body that is not simulated has no contacts and is not found by queries.
  bool simulated() const { return simulated_; }
  void SetSimulated(bool on);

  /// Multiplies gravity for this body; negative values make it rise.
  float gravityScale() const { return gravityScale_; }
  void SetGravityScale(float scale);

  /// With automatic mass the mass is the colliders' area times their density; otherwise
  /// it is the value given to SetMass (the colliders only spread it for rotation).
  bool useAutoMass() const { return useAutoMass_; }
  void SetUseAutoMass(bool on);
  /// The body's mass in kilograms, automatic or explicit, whatever the body type.
  float mass() const;
  /// Sets the explicit mass (kg, above zero); used while automatic mass is off.
  void SetMass(float kilograms);
  /// Centre of mass in the body's local space: the one set, else the colliders' centroid.
  Vector2 centerOfMass() const;
  void SetCenterOfMass(Vector2 local);
  /// Returns to the colliders' centroid.
  void ResetCenterOfMass();
  Vector2 worldCenterOfMass() const;
  /// Rotational inertia about the centre of mass (kg m^2); 0 when rotation is frozen.
  float inertia() const;

  /// Linear velocity (m/s).
  Vector2 velocity() const;
  void SetVelocity(Vector2 velocity);
  /// Angular velocity (degrees/s, counter-clockwise).
  float angularVelocity() const;
  void SetAngularVelocity(float degreesPerSecond);
  /// Linear and angular damping: velocity loses this fraction per second.
  float drag() const { return drag_; }
  void SetDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void SetAngularDrag(float drag);

  RigidbodyConstraints2D constraints() const { return constraints_; }
  void SetConstraints(RigidbodyConstraints2D constraints);
  bool freezeRotation() const;
  void SetFreezeRotation(bool freeze);
  CollisionDetectionMode2D collisionDetectionMode() const { return detection_; }
  void SetCollisionDetectionMode(CollisionDetectionMode2D mode);

  /// The body's world position and rotation (degrees) as the physics holds them.
  Vector2 position() const;
  float rotation() const;

  /// Force mode: applied during the next physics step only (call it every step for a
  /// steady push); impulse mode changes the velocity now. Only dynamic bodies react.
  void AddForce(Vector2 force, ForceMode2D mode = ForceMode2D::Force);
  /// As AddForce, at a world point: also turns the body.
  void AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode = ForceMode2D::Force);
  /// Torque (N m) or angular impulse, counter-clockwise.
  void AddTorque(float torque, ForceMode2D mode = ForceMode2D::Force);

  /// The solid points where this body's shapes touch other shapes now (as of the last
  /// physics step), normals pointing from the other shape towards this body; triggers and
  /// contacts switched off for the step are left out. Replaces out's content.
  void GetContacts(std::vector<ContactPoint2D>& out) const;

  bool IsAwake() const;
  void WakeUp();
  void Sleep();

  /// The body is made on Awake, switched off while disabled, removed on destroy.
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  friend class Collider2D;
  friend class Joint2D;
  friend class PhysicsWorld;

  struct MassProperties {
    float mass = 1.0f;
    Vector2 center;
    float inertia = 0.0f;  // about center
  };

  /// Creates the backend body now if it does not exist yet (a collider may need it
  /// before this component's own Awake).
  void EnsureBody();
  b2Body* body() const { return body_; }
  /// Moves colliders of this subtree that belong to this body onto it.
  void AdoptColliders();
  bool acceptsColliders() const { return !releasing_ && !IsDestroyed(); }
  void MarkShapesChanged();
  void ApplyMassData();
  MassProperties ComputeMassProperties() const;
  void SyncTransformToBody();
  void ApplyPendingForces();
  /// Tells the backend whether this body is swept in the coming step: when continuous
  /// with a solid collider (a body of triggers only never stops at anything). Returns it.
  bool UpdateSweep();
  /// A collider of this body came, went or switched between trigger and solid.
  void MarkCollidersChanged() { solidDirty_ = true; }
  void WriteBackPose();
  void PinFrozenPosition();

  PhysicsWorld* world_ = nullptr;
  b2Body* body_ = nullptr;
  std::vector<Collider2D*> colliders_;  // whose shapes are on this body, in attach order
  Transform* pose_ = nullptr;           // this object's transform, kept for the step's passes

  RigidbodyType2D bodyType_ = RigidbodyType2D::Dynamic;
  bool simulated_ = true;
  float gravityScale_ = 1.0f;
  bool useAutoMass_ = false;
  float mass_ = 1.0f;
  bool hasCustomCenter_ = false;
  Vector2 customCenter_;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  RigidbodyConstraints2D constraints_ = RigidbodyConstraints2D::None;
  CollisionDetectionMode2D detection_ = CollisionDetectionMode2D::Discrete;

  Vector2 pendingVelocity_;  // held until the body exists
  float pendingAngularVelocity_ = 0.0f;
  Vector2 force_;
  float torque_ = 0.0f;
  Vector2 syncedPosition_;  // the pose last exchanged with the transform
  float syncedRotation_ = 0.0f;
  bool massDirty_ = false;
  // Whether a collider of this body is solid, found again after a change.
  bool solidDirty_ = true;
  bool hasSolidCollider_ = false;
  bool releasing_ = false;  // OnDestroy is moving the colliders off this body
};

}  // namespace engine

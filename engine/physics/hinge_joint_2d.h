#pragma once

#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/physics/joint_2d.h"

namespace engine {

/// Pins a point of the body to a point of the connected body (or of the world when there
/// is none), leaving rotation free.
class HingeJoint2D final : public Joint2D {
 public:
  /// The other body; read every step, so assigning it reconnects the hinge.
  Ref<Rigidbody2D> connectedBody;

  /// The pin in this body's local space.
  Vector2 anchor() const { return anchor_; }
  void SetAnchor(Vector2 local);
  /// The pin in the connected body's local space, or in the world without one.
  Vector2 connectedAnchor() const { return connectedAnchor_; }
  void SetConnectedAnchor(Vector2 point);
  /// When on, the connected anchor is put where the anchor is when the hinge is made.
  bool autoConfigureConnectedAnchor() const { return autoConfigure_; }
  void SetAutoConfigureConnectedAnchor(bool on);
  /// Whether the two joined bodies still collide with each other.
  bool enableCollision() const { return enableCollision_; }
  void SetEnableCollision(bool on);
  /// This body's rotation relative to the connected one since the hinge was made (degrees).
  float jointAngle() const;

 protected:
  b2Joint* CreateJoint(b2World& world, b2Body& body) override;
  bool NeedsRebuild() const override;

 private:
  Vector2 anchor_;
  Vector2 connectedAnchor_;
  bool autoConfigure_ = true;
  bool enableCollision_ = false;
  const Rigidbody2D* builtConnected_ = nullptr;  // identity only; never dereferenced
  bool reportedSelf_ = false;
};

}  // namespace engine

#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

class b2Body;
class b2Joint;
class b2World;

namespace engine {

class PhysicsWorld;
class Rigidbody2D;

/// Base of joints. A joint acts on the Rigidbody2D of its object and may be added at run
/// time, also from a contact callback: the backend joint is made (or made again after a
/// settings change) just before the next physics step, and removed while disabled.
class Joint2D : public Component {
 public:
  ~Joint2D() override;

  /// The body the joint acts on, or nullptr when its object has none.
  Rigidbody2D* attachedRigidbody() const;
  /// Whether the backend joint exists (it is made at the next physics step).
  bool isActive() const { return joint_ != nullptr; }

  /// The joint is made at the next step once enabled, and removed when disabled.
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 protected:
  Joint2D() = default;

  /// Makes the backend joint on body; nullptr when it cannot be made yet.
  virtual b2Joint* CreateJoint(b2World& world, b2Body& body) = 0;
  /// Whether a setting read each step changed, so the joint must be made again.
  virtual bool NeedsRebuild() const { return false; }
  /// Pushes settings that a live joint can take without being made again.
  virtual void SyncJoint(b2Joint& /*joint*/) {}
  /// Makes the joint again before the next step.
  void MarkDirty() { dirty_ = true; }
  b2Joint* joint() const { return joint_; }
  /// The world's static anchor body, for joints to a fixed point.
  b2Body& AnchorBody() const;
  /// The backend body of a Rigidbody2D, created if needed; nullptr when it cannot exist.
  static b2Body* BodyOf(Rigidbody2D& body);

 private:
  friend class PhysicsWorld;

  void PrepareStep();
  void DestroyJoint();
  /// The backend destroyed the joint together with one of its bodies.
  void ForgetJoint() { joint_ = nullptr; }

  PhysicsWorld* world_ = nullptr;
  b2Joint* joint_ = nullptr;
  Ref<Rigidbody2D> builtOn_;
  bool dirty_ = true;
  bool reportedNoBody_ = false;
};

}  // namespace engine

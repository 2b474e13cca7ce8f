#pragma once

#include "engine/core/math.h"
#include "engine/physics/joint_2d.h"

namespace engine {

/// Pulls a point of the body towards a world target like a damped spring, with at most
/// maxForce. Target changes (every step if wanted) take effect at the next step.
class TargetJoint2D final : public Joint2D {
 public:
  /// The pulled point in the body's local space.
  Vector2 anchor() const { return anchor_; }
  void SetAnchor(Vector2 local);
  /// The world point pulled towards; setting it switches autoConfigureTarget off.
  Vector2 target() const { return target_; }
  void SetTarget(Vector2 world);
  /// When on, the target is put where the anchor is when the joint is made.
  bool autoConfigureTarget() const { return autoConfigureTarget_; }
  void SetAutoConfigureTarget(bool on);
  /// Largest pulling force (N).
  float maxForce() const { return maxForce_; }
  void SetMaxForce(float force);
  /// Spring frequency (Hz) and damping ratio (1 = critical).
  float frequency() const { return frequency_; }
  void SetFrequency(float hertz);
  float dampingRatio() const { return dampingRatio_; }
  void SetDampingRatio(float ratio);

 protected:
  b2Joint* CreateJoint(b2World& world, b2Body& body) override;
  void SyncJoint(b2Joint& joint) override;

 private:
  void ApplySpring(b2Joint& joint);

  Vector2 anchor_;
  Vector2 target_;
  bool autoConfigureTarget_ = true;
  float maxForce_ = 1000.0f;
  float frequency_ = 5.0f;
  float dampingRatio_ = 1.0f;
  float springMass_ = -1.0f;  // body mass the spring was tuned for
  bool springDirty_ = true;
};

}  // namespace engine

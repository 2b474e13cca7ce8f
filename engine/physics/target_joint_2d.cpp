/*
 * Pulls a point of a body towards a world target with a Box2D mouse joint. The setters mostly
 * store values and flags; CreateJoint turns them into a joint, and SyncJoint later carries over
 * the target and force limit and retunes the spring when needed. The anchor is different: a mouse
 * joint fixes its body point when it is made, so SetAnchor calls MarkDirty rather than leaving the
 * change to SyncJoint.
 */
#include "engine/physics/target_joint_2d.h"

#include <algorithm>

#include "engine/core/transform.h"
#include "engine/physics/physics_internal.h"
#include "engine/scene/type_registry.h"

namespace engine {

using physics_detail::FromB2;
using physics_detail::ToB2;

void TargetJoint2D::SetAnchor(Vector2 local) {
  anchor_ = local;
  MarkDirty();
}

// Switching auto-configure off keeps a later CreateJoint from overwriting this target with the
// anchor's position.
void TargetJoint2D::SetTarget(Vector2 world) {
  target_ = world;
  autoConfigureTarget_ = false;
}

void TargetJoint2D::SetAutoConfigureTarget(bool on) {
  autoConfigureTarget_ = on;
}

void TargetJoint2D::SetMaxForce(float force) {
  maxForce_ = std::max(0.0f, force);
}

// Only flags the change, because stiffness and damping also depend on the bodies' masses, which
// ApplySpring reads from the joint.
void TargetJoint2D::SetFrequency(float hertz) {
  frequency_ = std::max(0.0f, hertz);
  springDirty_ = true;
}

void TargetJoint2D::SetDampingRatio(float ratio) {
  dampingRatio_ = std::max(0.0f, ratio);
  springDirty_ = true;
}

b2Joint* TargetJoint2D::CreateJoint(b2World& world, b2Body& body) {
  const Vector3 scale = transform().lossyScale();
  // Box2D bodies carry no scale, so it is applied first: an anchor of (1, 0) on an object scaled
  // by 2 becomes (2, 0) before the body's pose is added.
  const b2Vec2 anchorWorld = body.GetWorldPoint(ToB2(Vector2::Scale(anchor_, {scale.x, scale.y})));
  if (autoConfigureTarget_) {
    target_ = FromB2(anchorWorld);
  }
  b2MouseJointDef def;
  def.bodyA = &AnchorBody();
  def.bodyB = &body;
  def.target = anchorWorld;  // fixes the pulled point on the body
  def.maxForce = maxForce_;
  // For a 2 kg body against a static one, 5 Hz and ratio 1 give about 1974 N/m and 126 N s/m.
  b2LinearStiffness(def.stiffness, def.damping, frequency_, dampingRatio_, def.bodyA, def.bodyB);
  auto* joint = static_cast<b2MouseJoint*>(world.CreateJoint(&def));
  // Must follow creation: put in the definition, a distant target_ would become the pulled point
  // in place of the anchor.
  joint->SetTarget(ToB2(target_));
  springMass_ = body.GetMass();
  springDirty_ = false;
  return joint;
}

void TargetJoint2D::ApplySpring(b2Joint& joint) {
  auto& mouse = static_cast<b2MouseJoint&>(joint);
  float stiffness = 0.0f;
  float damping = 0.0f;
  b2LinearStiffness(stiffness, damping, frequency_, dampingRatio_, mouse.GetBodyA(),
                    mouse.GetBodyB());
  mouse.SetStiffness(stiffness);
  mouse.SetDamping(damping);
  springMass_ = mouse.GetBodyB()->GetMass();
  springDirty_ = false;
}

void TargetJoint2D::SyncJoint(b2Joint& joint) {
  auto& mouse = static_cast<b2MouseJoint&>(joint);
  mouse.SetTarget(ToB2(target_));  // wakes the body only when the target moved
  mouse.SetMaxForce(maxForce_);
  // The spring is tuned to the body's mass, which a type switch or new shapes change.
  if (springDirty_ || mouse.GetBodyB()->GetMass() != springMass_) {
    ApplySpring(joint);
  }
}

// Writes go through the setters, so clamping and flags apply here too. Writing target also clears
// autoConfigureTarget; to set both, write the flag last.
DG_REGISTER_COMPONENT(TargetJoint2D, "TargetJoint2D") {
  type.Property<Vector2>(
          "anchor", [](const TargetJoint2D& j) { return j.anchor(); },
          [](TargetJoint2D& j, Vector2 v) { j.SetAnchor(v); })
      .Property<Vector2>(
          "target", [](const TargetJoint2D& j) { return j.target(); },
          [](TargetJoint2D& j, Vector2 v) { j.SetTarget(v); })
      .Property<bool>(
          "autoConfigureTarget", [](const TargetJoint2D& j) { return j.autoConfigureTarget(); },
          [](TargetJoint2D& j, bool v) { j.SetAutoConfigureTarget(v); })
      .Property<float>(
          "maxForce", [](const TargetJoint2D& j) { return j.maxForce(); },
          [](TargetJoint2D& j, float v) { j.SetMaxForce(v); })
      .Property<float>(
          "frequency", [](const TargetJoint2D& j) { return j.frequency(); },
          [](TargetJoint2D& j, float v) { j.SetFrequency(v); })
      .Property<float>(
          "dampingRatio", [](const TargetJoint2D& j) { return j.dampingRatio(); },
          [](TargetJoint2D& j, float v) { j.SetDampingRatio(v); });
}

}  // namespace engine

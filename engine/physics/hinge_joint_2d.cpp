/*
 * Builds a Box2D revolute joint between this object's body and either the connected body or the
 * world's anchor body. The setters only store a value and mark the joint dirty; CreateJoint later
 * reads them all together. Anchors are kept in unscaled local units and multiplied by the object's
 * scale on the way in, because Box2D bodies have no scale.
 */
#include "engine/physics/hinge_joint_2d.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/scene/type_registry.h"

namespace engine {

using physics_detail::FromB2;
using physics_detail::ToB2;

namespace {

Vector2 ScaleOf(const Component& c) {
  const Vector3 s = c.transform().lossyScale();
  return {s.x, s.y};
}

Vector2 Unscale(Vector2 v, Vector2 scale) {
  // An axis scaled to zero cannot be inverted, so it yields 0 instead of infinity or NaN.
  return {scale.x != 0.0f ? v.x / scale.x : 0.0f, scale.y != 0.0f ? v.y / scale.y : 0.0f};
}

}  // namespace

void HingeJoint2D::SetAnchor(Vector2 local) {
  anchor_ = local;
  MarkDirty();
}

void HingeJoint2D::SetConnectedAnchor(Vector2 point) {
  connectedAnchor_ = point;
  MarkDirty();
}

void HingeJoint2D::SetAutoConfigureConnectedAnchor(bool on) {
  autoConfigure_ = on;
  MarkDirty();
}

void HingeJoint2D::SetEnableCollision(bool on) {
  enableCollision_ = on;
  MarkDirty();
}

float HingeJoint2D::jointAngle() const {
  const b2Joint* j = joint();
  return j != nullptr ? static_cast<const b2RevoluteJoint*>(j)->GetJointAngle() * kRad2Deg : 0.0f;
}

bool HingeJoint2D::NeedsRebuild() const {
  // Compares addresses only, so swapping, setting or clearing the connected body all count as a
  // change.
  return connectedBody.Get() != builtConnected_;
}

b2Joint* HingeJoint2D::CreateJoint(b2World& world, b2Body& body) {
  Rigidbody2D* other = connectedBody.Get();
  b2Body* otherBody = &AnchorBody();
  if (other != nullptr) {
    otherBody = BodyOf(*other);
    if (otherBody == nullptr) {
      return nullptr;
    }
    // Box2D requires two different bodies. The flag is never reset, so repeated attempts log once
    // per component.
    if (otherBody == &body) {
      if (!reportedSelf_) {
        LogError("HingeJoint2D on '{}' is connected to its own body; it does nothing",
                 gameObject().name());
        reportedSelf_ = true;
      }
      return nullptr;
    }
  }
  // With anchor (0.5, 0) and scale (2, 1), localB is (1, 0); an unrotated body at (3, 0) then has
  // its pin at (4, 0).
  const b2Vec2 localB = ToB2(Vector2::Scale(anchor_, ScaleOf(*this)));
  const b2Vec2 pin = body.GetWorldPoint(localB);
  b2Vec2 localA;
  if (autoConfigure_) {
    localA = otherBody->GetLocalPoint(pin);
    // Overwrites any value set by hand, and stays as the setting if auto-configuration is turned
    // off later.
    connectedAnchor_ = other != nullptr ? Unscale(FromB2(localA), ScaleOf(*other)) : FromB2(pin);
  } else {
    localA = ToB2(other != nullptr ? Vector2::Scale(connectedAnchor_, ScaleOf(*other))
                                   : connectedAnchor_);  // the anchor body sits at the origin
  }
  b2RevoluteJointDef def;
  def.bodyA = otherBody;
  def.bodyB = &body;
  def.localAnchorA = localA;
  def.localAnchorB = localB;
  // Makes the present pose read as angle 0: bodies at 30 and 10 degrees store 20, so turning this
  // one to 50 gives 20. Every rebuild starts from zero again.
  def.referenceAngle = body.GetAngle() - otherBody->GetAngle();
  def.collideConnected = enableCollision_;
  // Set only past the early returns, so a refused attempt is not recorded as built.
  builtConnected_ = other;
  return world.CreateJoint(&def);
}

DG_REGISTER_COMPONENT(HingeJoint2D, "HingeJoint2D") {
  type.Field("connectedBody", &HingeJoint2D::connectedBody)
      .Property<Vector2>(
          "anchor", [](const HingeJoint2D& j) { return j.anchor(); },
          [](HingeJoint2D& j, Vector2 v) { j.SetAnchor(v); })
      .Property<Vector2>(
          "connectedAnchor", [](const HingeJoint2D& j) { return j.connectedAnchor(); },
          [](HingeJoint2D& j, Vector2 v) { j.SetConnectedAnchor(v); })
      .Property<bool>(
          "autoConfigureConnectedAnchor",
          [](const HingeJoint2D& j) { return j.autoConfigureConnectedAnchor(); },
          [](HingeJoint2D& j, bool v) { j.SetAutoConfigureConnectedAnchor(v); })
      .Property<bool>(
          "enableCollision", [](const HingeJoint2D& j) { return j.enableCollision(); },
          [](HingeJoint2D& j, bool v) { j.SetEnableCollision(v); });
}

}  // namespace engine

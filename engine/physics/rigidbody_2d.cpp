/*
 * Gives a game object a Box2D body and keeps the two in agreement. Settings live in fields, so
 * setters work before the body exists; EnsureBody builds the body from them, and later setters
 * also pass the change on to it. In a step, SyncTransformToBody carries outside moves into the
 * body and ApplyPendingForces hands over the gathered forces; WriteBackPose belongs after the
 * solver and returns the result to the transform. The synced pose shared by these methods tells an
 * outside move from the solver's own. Angles are degrees here and radians in the backend.
 */
#include "engine/physics/rigidbody_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/scene/type_registry.h"

namespace engine {

using physics_detail::FromB2;
using physics_detail::ToB2;
using physics_detail::UserPointer;

namespace {

// The floor for an explicit mass. Box2D replaces a mass of zero or less with 1, so a tiny positive
// value is kept instead.
constexpr float kMinMass = 1e-4f;
// The backend stores inertia about the body origin and subtracts the centre's share again;
// an inertia smaller than this fraction of that share would not survive the subtraction.
constexpr float kInertiaCancellation = 1e-5f;

// Dynamic leaves the switch and shares the final return with values outside the enum, so the
// function returns a valid backend type for any input.
b2BodyType ToBackend(RigidbodyType2D type) {
  switch (type) {
    case RigidbodyType2D::Kinematic:
      return b2_kinematicBody;
    case RigidbodyType2D::Static:
      return b2_staticBody;
    case RigidbodyType2D::Dynamic:
      break;
  }
  return b2_dynamicBody;
}

// The z part of the 3D cross product, positive when b lies counter-clockwise of a: (1, 0) and (0,
// 2) give 2.
float Cross(Vector2 a, Vector2 b) {
  return a.x * b.y - a.y * b.x;
}

}  // namespace

// Neither of these touches the backend: EnsureBody creates the body and OnDestroy releases it.
Rigidbody2D::Rigidbody2D() = default;
Rigidbody2D::~Rigidbody2D() = default;

// ---- lifecycle ----

void Rigidbody2D::Awake() {
  // The body has to come first, because AdoptColliders does nothing without one.
  EnsureBody();
  AdoptColliders();
}

// Tries again to create the body in case Awake found no physics world. A body whose simulated_ is
// off stays disabled even though the component is now enabled.
void Rigidbody2D::OnEnable() {
  EnsureBody();
  if (body_ != nullptr) {
    body_->SetEnabled(simulated_);
  }
}

// The body is only switched off, not destroyed, so its fixtures and velocity are still there when
// OnEnable switches it on again.
void Rigidbody2D::OnDisable() {
  if (body_ != nullptr) {
    body_->SetEnabled(false);
  }
}

// The order matters: releasing_ stops EnsureBody from making a new body while colliders look for a
// new home, the colliders leave while the old body still exists, and the world drops its entry
// before the backend frees the memory.
void Rigidbody2D::OnDestroy() {
  if (body_ == nullptr) {
    return;
  }
  // Colliders that outlive this component move to another body or become static.
  releasing_ = true;
  const std::vector<Collider2D*> colliders = colliders_;  // each leaves the list
  for (Collider2D* collider : colliders) {
    collider->Reattach();
  }
  world_->RemoveBody(*this);
  world_->backend().DestroyBody(body_);  // joints on it go with it
  body_ = nullptr;
}

// Can be called repeatedly: an existing body is kept. When no physics world is found, world_ stays
// null and a later call looks again.
void Rigidbody2D::EnsureBody() {
  if (body_ != nullptr || IsDestroyed() || releasing_) {
    return;
  }
  if (world_ == nullptr) {
    world_ = engine().GetSystem<PhysicsWorld>();
  }
  if (world_ == nullptr) {
    return;
  }
  // Cached for the per-step methods, which read pose_ without a null check once body_ is set.
  pose_ = &transform();
  const Vector3 p = pose_->position();
  const float degrees = pose_->rotation();
  b2BodyDef def;
  def.type = ToBackend(bodyType_);
  def.position = {p.x, p.y};
  def.angle = degrees * kDeg2Rad;
  // Hands over velocities set before the body existed. A static body gets none, in line with
  // velocity() and angularVelocity() reporting zero for it.
  if (bodyType_ != RigidbodyType2D::Static) {
    def.linearVelocity = ToB2(pendingVelocity_);
    def.angularVelocity = pendingAngularVelocity_ * kDeg2Rad;
  }
  def.linearDamping = drag_;
  def.angularDamping = angularDrag_;
  def.gravityScale = gravityScale_;
  def.fixedRotation = freezeRotation();
  def.enabled = simulated_ && isActiveAndEnabled();
  def.userData.pointer = UserPointer(this);
  body_ = world_->backend().CreateBody(&def);
  // Recording the starting pose keeps the first SyncTransformToBody from seeing a move. The
  // rotation is stored in degrees as read, since a trip through radians could change its last bits
  // and break the exact comparison.
  syncedPosition_ = {p.x, p.y};
  syncedRotation_ = degrees;
  world_->AddBody(*this);
  // The new body has no fixtures yet, so its mass is marked stale rather than computed.
  massDirty_ = true;
}

// Takes over colliders that were attached before this body existed. Only those whose own lookup
// leads to this component move; a child collider that resolves to another rigidbody stays with
// that one.
void Rigidbody2D::AdoptColliders() {
  if (body_ == nullptr) {
    return;
  }
  for (Collider2D* collider : gameObject().GetComponentsInChildren<Collider2D>()) {
    if (collider->attached() && collider->rigidbody_ != this && collider->FindRigidbody() == this) {
      collider->Reattach();
    }
  }
}

// ---- body type and simulation ----

void Rigidbody2D::SetBodyType(RigidbodyType2D type) {
  // Guards against integers cast to the enum; a rejected value leaves the current type in place.
  if (type != RigidbodyType2D::Dynamic && type != RigidbodyType2D::Kinematic &&
      type != RigidbodyType2D::Static) {
    LogError("Rigidbody2D on '{}': unknown body type {}", gameObject().name(),
             static_cast<int>(type));
    return;
  }
  if (type == bodyType_) {
    return;
  }
  bodyType_ = type;
  if (body_ == nullptr) {
    return;
  }
  body_->SetType(ToBackend(type));
  // The backend recomputed the mass from the shapes; the explicit values win again.
  ApplyMassData();
}

// False means dynamic, even for a body that was static before.
void Rigidbody2D::SetIsKinematic(bool kinematic) {
  SetBodyType(kinematic ? RigidbodyType2D::Kinematic : RigidbodyType2D::Dynamic);
}

void Rigidbody2D::SetSimulated(bool on) {
  simulated_ = on;
  if (body_ != nullptr) {
    // Turning simulation on while the component is inactive only stores the wish; OnEnable applies
    // it.
    body_->SetEnabled(on && isActiveAndEnabled());
  }
}

void Rigidbody2D::SetGravityScale(float scale) {
  gravityScale_ = scale;
  if (body_ != nullptr) {
    body_->SetGravityScale(scale);
    if (bodyType_ == RigidbodyType2D::Dynamic) {
      body_->SetAwake(true);  // a resting body must notice the new pull
    }
  }
}

// ---- mass ----

void Rigidbody2D::SetUseAutoMass(bool on) {
  if (useAutoMass_ == on) {
    return;
  }
  // The flag must change before ApplyMassData, since ComputeMassProperties reads it to choose
  // between density and explicit mass.
  useAutoMass_ = on;
  ApplyMassData();
}

// An automatic mass is summed from the fixtures on every call, so it is current even while
// massDirty_ is set, but it is not a plain field read.
float Rigidbody2D::mass() const {
  return useAutoMass_ ? ComputeMassProperties().mass : mass_;
}

void Rigidbody2D::SetMass(float kilograms) {
  // Written as a negated comparison so that NaN fails it too. A mass of -3 is logged and becomes
  // 1e-4, while 0.00001 passes the test and is raised to 1e-4 silently.
  if (!(kilograms > 0.0f) || !std::isfinite(kilograms)) {
    LogError("Rigidbody2D on '{}': mass must be above zero; got {}", gameObject().name(),
             kilograms);
    kilograms = kMinMass;
  }
  mass_ = std::max(kilograms, kMinMass);
  if (!useAutoMass_) {
    ApplyMassData();
  }
}

Vector2 Rigidbody2D::centerOfMass() const {
  return ComputeMassProperties().center;
}

void Rigidbody2D::SetCenterOfMass(Vector2 local) {
  hasCustomCenter_ = true;
  customCenter_ = local;
  ApplyMassData();
}

void Rigidbody2D::ResetCenterOfMass() {
  hasCustomCenter_ = false;
  ApplyMassData();
}

// Uses the body's pose when there is one, which may differ from the transform's until the next
// sync.
Vector2 Rigidbody2D::worldCenterOfMass() const {
  const Vector2 local = centerOfMass();
  if (body_ != nullptr) {
    return FromB2(body_->GetWorldPoint(ToB2(local)));
  }
  return transform().TransformPoint(local);
}

float Rigidbody2D::inertia() const {
  return ComputeMassProperties().inertia;
}

// Only raises a flag, so several collider changes in a row cost nothing here; ApplyMassData clears
// it.
void Rigidbody2D::MarkShapesChanged() {
  massDirty_ = true;
}

// Example with an explicit mass of 10 and two 1x1 boxes centred at x = 0 and x = 2: total is 2,
// the centroid (1, 0) and the inertia about the origin 4.333. Moving it to the centroid takes off
// 2 * 1, leaving 2.333, and scaling by 10 / 2 gives 11.667.
Rigidbody2D::MassProperties Rigidbody2D::ComputeMassProperties() const {
  // Area-weighted shapes for an explicit mass, density-weighted for an automatic one.
  float total = 0.0f;
  Vector2 weighted;
  float inertiaAtOrigin = 0.0f;
  for (const b2Fixture* f = body_ != nullptr ? body_->GetFixtureList() : nullptr; f != nullptr;
       f = f->GetNext()) {
    b2MassData data;
    // With an explicit mass, density 1 makes the result the plain area, so shapes of zero density
    // still help to place the centre.
    f->GetShape()->ComputeMass(&data, useAutoMass_ ? f->GetDensity() : 1.0f);
    if (!(data.mass > 0.0f)) {
      continue;  // edges, zero density
    }
    total += data.mass;
    weighted += FromB2(data.center) * data.mass;
    inertiaAtOrigin += data.I;
  }
  const Vector2 centroid = total > 0.0f ? weighted / total : Vector2{};
  MassProperties out;
  // An automatic mass without any weighted shape falls back to 1, so the body can still be pushed.
  out.mass = useAutoMass_ ? (total > 0.0f ? total : 1.0f) : mass_;
  out.center = hasCustomCenter_ ? customCenter_ : centroid;
  // The test on total also protects the division below.
  if (total > 0.0f && !freezeRotation()) {
    // The parallel axis theorem, used twice: first from the origin to the centroid, then out to a
    // custom centre. The clamp in between absorbs a slightly negative rounding result.
    const float atCentroid = inertiaAtOrigin - total * centroid.SqrMagnitude();
    const float scaled = std::max(0.0f, atCentroid) * (out.mass / total);
    out.inertia = scaled + out.mass * (out.center - centroid).SqrMagnitude();
  }
  return out;
}

// Has to run after backend calls that recompute the mass themselves, such as a change of type or
// of fixed rotation, or the explicit mass and centre would be lost.
void Rigidbody2D::ApplyMassData() {
  massDirty_ = false;
  if (body_ == nullptr || bodyType_ != RigidbodyType2D::Dynamic) {
    return;  // applied when the body becomes dynamic
  }
  const MassProperties p = ComputeMassProperties();
  const float originShare = p.mass * p.center.SqrMagnitude();
  b2MassData data;
  data.mass = p.mass;
  data.center = ToB2(p.center);
  // The backend expects inertia about the body origin. With mass 2 and centre (100, 0) the share
  // is 20000 and the limit 0.2, so an inertia of 0.1 is sent as zero, which Box2D takes as a body
  // that torque cannot turn.
  data.I = p.inertia > kInertiaCancellation * originShare ? p.inertia + originShare : 0.0f;
  body_->SetMassData(&data);
}

// ---- velocity and damping ----

Vector2 Rigidbody2D::velocity() const {
  // The pending value counts only until the body exists; from then on the body is the one source
  // of velocity.
  if (body_ == nullptr) {
    return bodyType_ == RigidbodyType2D::Static ? Vector2{} : pendingVelocity_;
  }
  return FromB2(body_->GetLinearVelocity());
}

void Rigidbody2D::SetVelocity(Vector2 velocity) {
  if (body_ == nullptr) {
    pendingVelocity_ = velocity;
    return;
  }
  body_->SetLinearVelocity(ToB2(velocity));
}

float Rigidbody2D::angularVelocity() const {
  if (body_ == nullptr) {
    return bodyType_ == RigidbodyType2D::Static ? 0.0f : pendingAngularVelocity_;
  }
  return body_->GetAngularVelocity() * kRad2Deg;
}

void Rigidbody2D::SetAngularVelocity(float degreesPerSecond) {
  if (body_ == nullptr) {
    pendingAngularVelocity_ = degreesPerSecond;
    return;
  }
  body_->SetAngularVelocity(degreesPerSecond * kDeg2Rad);
}

void Rigidbody2D::SetDrag(float drag) {
  // With zero as the first argument, std::max also turns NaN into zero, because the comparison
  // with it is false.
  drag_ = std::max(0.0f, drag);
  if (body_ != nullptr) {
    body_->SetLinearDamping(drag_);
  }
}

void Rigidbody2D::SetAngularDrag(float drag) {
  angularDrag_ = std::max(0.0f, drag);
  if (body_ != nullptr) {
    body_->SetAngularDamping(angularDrag_);
  }
}

// ---- constraints ----

bool Rigidbody2D::freezeRotation() const {
  return HasConstraint(constraints_, RigidbodyConstraints2D::FreezeRotation);
}

// Changes the rotation bit alone, so frozen position axes stay frozen.
void Rigidbody2D::SetFreezeRotation(bool freeze) {
  const int bits = static_cast<int>(constraints_);
  const int flag = static_cast<int>(RigidbodyConstraints2D::FreezeRotation);
  SetConstraints(static_cast<RigidbodyConstraints2D>(freeze ? bits | flag : bits & ~flag));
}

void Rigidbody2D::SetConstraints(RigidbodyConstraints2D constraints) {
  const int bits = static_cast<int>(constraints);
  if (bits < 0 || bits > static_cast<int>(RigidbodyConstraints2D::FreezeAll)) {
    LogError("Rigidbody2D on '{}': unknown constraints {}", gameObject().name(), bits);
    return;
  }
  constraints_ = constraints;
  if (body_ != nullptr) {
    // Only the rotation lock is handed to the backend; frozen axes are enforced by
    // ApplyPendingForces and PinFrozenPosition around the step.
    body_->SetFixedRotation(freezeRotation());
    ApplyMassData();  // the backend reset the mass when rotation was locked or freed
  }
}

void Rigidbody2D::SetCollisionDetectionMode(CollisionDetectionMode2D mode) {
  detection_ = mode;  // the backend hears of it before the next step
}

// ---- sweeps ----

bool Rigidbody2D::UpdateSweep() {
  // Needs an existing body. A discrete body that is still flagged as a bullet goes on, so that the
  // flag is cleared below.
  if (detection_ == CollisionDetectionMode2D::Discrete && !body_->IsBullet()) {
    return false;
  }
  // The scan over the colliders is cached and repeated only once solidDirty_ is raised again.
  if (solidDirty_) {
    solidDirty_ = false;
    hasSolidCollider_ = false;
    for (const Collider2D* collider : colliders_) {
      hasSolidCollider_ = hasSolidCollider_ || !collider->isTrigger();
    }
  }
  // A body with nothing but triggers is not swept, even in continuous mode.
  const bool sweep = detection_ == CollisionDetectionMode2D::Continuous && hasSolidCollider_;
  if (body_->IsBullet() != sweep) {
    body_->SetBullet(sweep);
  }
  return sweep;
}

// ---- pose ----

Vector2 Rigidbody2D::position() const {
  return body_ != nullptr ? FromB2(body_->GetPosition()) : Vector2(transform().position());
}

float Rigidbody2D::rotation() const {
  return body_ != nullptr ? body_->GetAngle() * kRad2Deg : transform().rotation();
}

// ---- forces ----

void Rigidbody2D::AddForce(Vector2 force, ForceMode2D mode) {
  // Forces gather until ApplyPendingForces, even before a body exists. Impulses act at once and
  // are dropped when there is no dynamic body.
  if (mode == ForceMode2D::Force) {
    force_ += force;
    return;
  }
  if (body_ != nullptr && bodyType_ == RigidbodyType2D::Dynamic) {
    body_->ApplyLinearImpulseToCenter(ToB2(force), true);
  }
}

void Rigidbody2D::AddForceAtPosition(Vector2 force, Vector2 worldPoint, ForceMode2D mode) {
  if (mode == ForceMode2D::Force) {
    force_ += force;
    // The lever arm is taken now, not at the step. A force of (0, 10) applied 2 units right of the
    // centre adds a torque of 20, counter-clockwise.
    torque_ += Cross(worldPoint - worldCenterOfMass(), force);
    return;
  }
  if (body_ != nullptr && bodyType_ == RigidbodyType2D::Dynamic) {
    body_->ApplyLinearImpulse(ToB2(force), ToB2(worldPoint), true);
  }
}

void Rigidbody2D::AddTorque(float torque, ForceMode2D mode) {
  if (mode == ForceMode2D::Force) {
    torque_ += torque;
    return;
  }
  if (body_ != nullptr && bodyType_ == RigidbodyType2D::Dynamic) {
    body_->ApplyAngularImpulse(torque, true);
  }
}

// Clears out first, so a component without a body yields an empty list rather than old contacts.
void Rigidbody2D::GetContacts(std::vector<ContactPoint2D>& out) const {
  out.clear();
  if (body_ == nullptr) {
    return;
  }
  for (const b2ContactEdge* edge = body_->GetContactList(); edge != nullptr; edge = edge->next) {
    const b2Contact& contact = *edge->contact;
    if (!contact.IsTouching() || !contact.IsEnabled() || contact.GetFixtureA()->IsSensor() ||
        contact.GetFixtureB()->IsSensor()) {
      continue;
    }
    b2WorldManifold manifold;
    contact.GetWorldManifold(&manifold);
    // The backend's normal points from fixture A to fixture B.
    const float towardsThis = contact.GetFixtureB()->GetBody() == body_ ? 1.0f : -1.0f;
    // The manifold arrays have a fixed size; only the first pointCount entries hold data.
    const int points = contact.GetManifold()->pointCount;
    for (int i = 0; i < points; ++i) {
      // The normal is turned to point at this body. If this body is fixture A resting on B, the
      // backend gives (0, -1) and the list gets (0, 1).
      out.push_back({FromB2(manifold.points[i]), FromB2(manifold.normal) * towardsThis,
                     manifold.separations[i]});
    }
  }
}

bool Rigidbody2D::IsAwake() const {
  return body_ != nullptr && body_->IsAwake();
}

void Rigidbody2D::WakeUp() {
  if (body_ != nullptr && bodyType_ != RigidbodyType2D::Static) {
    body_->SetAwake(true);
  }
}

// Box2D also zeroes the velocity of a body put to sleep. Forces already gathered in force_ remain
// and wake it again when they are applied.
void Rigidbody2D::Sleep() {
  if (body_ != nullptr) {
    body_->SetAwake(false);
  }
}

// ---- per step ----

void Rigidbody2D::SyncTransformToBody() {
  // A disabled body keeps its old synced pose, so a move made meanwhile is picked up once it is
  // enabled again.
  if (body_ == nullptr || !body_->IsEnabled()) {
    return;
  }
  const Transform& t = *pose_;
  // A root object's pose is its local one; no walk up the hierarchy.
  const bool root = t.parent() == nullptr;
  const Vector3 p = root ? t.localPosition() : t.position();
  const float degrees = root ? t.localRotation() : t.rotation();
  // Exact comparison works because the synced values are the very ones last read from or written
  // to the transform; a tolerance would swallow small moves.
  if (p.x == syncedPosition_.x && p.y == syncedPosition_.y && degrees == syncedRotation_) {
    return;
  }
  // This is a jump to the new pose: it gives the body no velocity.
  body_->SetTransform({p.x, p.y}, degrees * kDeg2Rad);
  if (bodyType_ != RigidbodyType2D::Static) {
    body_->SetAwake(true);
  }
  syncedPosition_ = {p.x, p.y};
  syncedRotation_ = degrees;
}

void Rigidbody2D::ApplyPendingForces() {
  const bool pushing = force_.x != 0.0f || force_.y != 0.0f || torque_ != 0.0f;
  if (pushing && body_ != nullptr && bodyType_ == RigidbodyType2D::Dynamic && body_->IsEnabled()) {
    body_->ApplyForceToCenter(ToB2(force_), true);
    if (torque_ != 0.0f) {
      body_->ApplyTorque(torque_, true);
    }
  }
  // Cleared even when nothing was applied, so a disabled or non-dynamic body does not save up
  // forces and release them in one burst later.
  force_ = {};
  torque_ = 0.0f;
  const bool freezeX = HasConstraint(constraints_, RigidbodyConstraints2D::FreezePositionX);
  const bool freezeY = HasConstraint(constraints_, RigidbodyConstraints2D::FreezePositionY);
  // Stops motion on a frozen axis before the solver runs; PinFrozenPosition then removes what
  // contacts add during the step.
  if ((freezeX || freezeY) && body_ != nullptr) {
    b2Vec2 v = body_->GetLinearVelocity();
    v.x = freezeX ? 0.0f : v.x;
    v.y = freezeY ? 0.0f : v.y;
    body_->SetLinearVelocity(v);
  }
}

// Relies on syncedPosition_ still holding the position from before the step, so it must run before
// WriteBackPose updates it. With x frozen at 3 and a contact pushing the body to (3.02, 5), the
// body returns to (3, 5) and loses its x velocity. The caller makes sure that body_ exists.
void Rigidbody2D::PinFrozenPosition() {
  const bool freezeX = HasConstraint(constraints_, RigidbodyConstraints2D::FreezePositionX);
  const bool freezeY = HasConstraint(constraints_, RigidbodyConstraints2D::FreezePositionY);
  if (!freezeX && !freezeY) {
    return;
  }
  // The solver may still have moved the body through contacts; put the frozen axis back.
  b2Vec2 p = body_->GetPosition();
  b2Vec2 v = body_->GetLinearVelocity();
  if (freezeX) {
    p.x = syncedPosition_.x;
    v.x = 0.0f;
  }
  if (freezeY) {
    p.y = syncedPosition_.y;
    v.y = 0.0f;
  }
  body_->SetTransform(p, body_->GetAngle());
  body_->SetLinearVelocity(v);
}

void Rigidbody2D::WriteBackPose() {
  // Sleeping bodies are written too: the step that put a body to sleep still moved it.
  if (body_ == nullptr || bodyType_ == RigidbodyType2D::Static || !body_->IsEnabled()) {
    return;
  }
  PinFrozenPosition();
  const b2Vec2& p = body_->GetPosition();
  const float degrees = body_->GetAngle() * kRad2Deg;
  // A body that did not move leaves its transform untouched.
  if (p.x == syncedPosition_.x && p.y == syncedPosition_.y && degrees == syncedRotation_) {
    return;
  }
  Transform& t = *pose_;
  if (t.parent() == nullptr) {
    // Physics knows only x and y, so the transform's own z is passed back in. The synced pose is
    // updated along with it, or the next SyncTransformToBody would take this write for an outside
    // move.
    t.SetLocalPosition({p.x, p.y, t.localPosition().z});
    t.SetLocalRotation(degrees);
    syncedPosition_ = {p.x, p.y};
    syncedRotation_ = degrees;
    return;
  }
  t.SetPosition({p.x, p.y, t.position().z});
  t.SetRotation(degrees);
  // Read back what the transform holds, so a parent's rounding is not taken for a move.
  const Vector3 stored = t.position();
  syncedPosition_ = {stored.x, stored.y};
  syncedRotation_ = t.rotation();
}

// Writes go through the setters, so loaded values get the same checks and reach an existing body.
// While useAutoMass is on, reading mass gives the value computed from the shapes, and writing it
// only stores the explicit mass for later.
DG_REGISTER_COMPONENT(Rigidbody2D, "Rigidbody2D") {
  type.Property<RigidbodyType2D>(
          "bodyType", [](const Rigidbody2D& r) { return r.bodyType(); },
          [](Rigidbody2D& r, RigidbodyType2D v) { r.SetBodyType(v); })
      .Property<bool>(
          "simulated", [](const Rigidbody2D& r) { return r.simulated(); },
          [](Rigidbody2D& r, bool v) { r.SetSimulated(v); })
      .Property<bool>(
          "useAutoMass", [](const Rigidbody2D& r) { return r.useAutoMass(); },
          [](Rigidbody2D& r, bool v) { r.SetUseAutoMass(v); })
      .Property<float>(
          "mass", [](const Rigidbody2D& r) { return r.mass(); },
          [](Rigidbody2D& r, float v) { r.SetMass(v); })
      .Property<float>(
          "drag", [](const Rigidbody2D& r) { return r.drag(); },
          [](Rigidbody2D& r, float v) { r.SetDrag(v); })
      .Property<float>(
          "angularDrag", [](const Rigidbody2D& r) { return r.angularDrag(); },
          [](Rigidbody2D& r, float v) { r.SetAngularDrag(v); })
      .Property<float>(
          "gravityScale", [](const Rigidbody2D& r) { return r.gravityScale(); },
          [](Rigidbody2D& r, float v) { r.SetGravityScale(v); })
      .Property<RigidbodyConstraints2D>(
          "constraints", [](const Rigidbody2D& r) { return r.constraints(); },
          [](Rigidbody2D& r, RigidbodyConstraints2D v) { r.SetConstraints(v); })
      .Property<CollisionDetectionMode2D>(
          "collisionDetectionMode", [](const Rigidbody2D& r) { return r.collisionDetectionMode(); },
          [](Rigidbody2D& r, CollisionDetectionMode2D v) { r.SetCollisionDetectionMode(v); });
}

}  // namespace engine

#include "engine/physics/collider_2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_material_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/scene/type_registry.h"

namespace engine {

using physics_detail::ColliderOf;
using physics_detail::FromB2;
using physics_detail::ToB2;
using physics_detail::UserPointer;

namespace {

// Above this many shapes, removing them all from a dynamic body goes through a kinematic
// switch: the backend recomputes a dynamic body's mass after every single removal.
constexpr std::size_t kBulkRemoval = 16;

// Each axis is scaled before it is turned, so the two stay perpendicular here; skew can only arise
// when frames are composed.
ShapeFrame LocalFrame(const Transform& t) {
  const Vector3 scale = t.localScale();
  ShapeFrame frame;
  frame.axisX = Rotate({scale.x, 0.0f}, t.localRotation());
  frame.axisY = Rotate({0.0f, scale.y}, t.localRotation());
  frame.origin = t.localPosition();
  return frame;
}

}  // namespace

// ---- frame ----

float ShapeFrame::MaxScale() const {
  return std::max(axisX.Magnitude(), axisY.Magnitude());
}

// The axes are directions and take only the linear part of this map, while the origin takes the
// shift as well. An outer scale of 2 with origin (1, 0) moves an inner origin (3, 0) to (7, 0).
ShapeFrame ShapeFrame::Compose(const ShapeFrame& inner) const {
  ShapeFrame out;
  out.axisX = axisX * inner.axisX.x + axisY * inner.axisX.y;
  out.axisY = axisX * inner.axisY.x + axisY * inner.axisY.y;
  out.origin = Apply(inner.origin);
  return out;
}

// ---- lifecycle ----

Collider2D::~Collider2D() = default;

void Collider2D::OnEnable() {
  Attach();
}
void Collider2D::OnDisable() {
  Detach();
}
// After OnDisable this does nothing, since Detach returns when there is no body.
void Collider2D::OnDestroy() {
  Detach();
}

// The search starts at the collider's own object, so a body there wins over one higher up. A body
// that does not accept colliders is passed over and the walk goes on.
Rigidbody2D* Collider2D::FindRigidbody() const {
  for (const Transform* t = &transform(); t != nullptr; t = t->parent()) {
    Rigidbody2D* body = t->gameObject().GetComponent<Rigidbody2D>();
    if (body != nullptr && body->acceptsColliders()) {
      return body;
    }
  }
  return nullptr;
}

// Repeated calls are harmless, and without a PhysicsWorld the collider simply stays detached. The
// body must be chosen before the frame is computed, because the frame is relative to it.
void Collider2D::Attach() {
  if (body_ != nullptr) {
    return;
  }
  if (world_ == nullptr) {
    world_ = engine().GetSystem<PhysicsWorld>();
  }
  if (world_ == nullptr) {
    return;
  }
  Rigidbody2D* rigidbody = FindRigidbody();
  if (rigidbody != nullptr) {
    rigidbody->EnsureBody();
  }
  // If the Rigidbody2D still has no body after EnsureBody, the collider falls back to a static
  // body of its own and rigidbody_ stays null.
  if (rigidbody != nullptr && rigidbody->body() != nullptr) {
    rigidbody_ = rigidbody;
    body_ = rigidbody->body();
    rigidbody->colliders_.push_back(this);
    rigidbody->MarkCollidersChanged();
  } else {
    const Vector3 p = transform().position();
    syncedPosition_ = {p.x, p.y};
    syncedRotation_ = transform().rotation();
    b2BodyDef def;
    def.type = b2_staticBody;
    def.position = {p.x, p.y};
    def.angle = syncedRotation_ * kDeg2Rad;
    ownBody_ = world_->backend().CreateBody(&def);
    body_ = ownBody_;
  }
  syncedLayer_ = gameObject().layer();
  syncedMaterial_ = material_.get();
  syncedMaterialVersion_ = material_ ? material_->version() : 0;
  onBodyObject_ = rigidbody_ == nullptr || &rigidbody_->transform() == &transform();
  frame_ = ComputeFrame();
  const Vector3 scale = transform().lossyScale();
  frameScale_ = {scale.x, scale.y};
  world_->AddCollider(*this);
  // Subclasses read frame() and AddShape needs body_, so both are set by now.
  BuildShapes();
  NotifyShapesChanged();
}

// The order matters: ClearShapes destroys fixtures through body_, and NotifyShapesChanged needs
// rigidbody_, so both pointers are reset last. world_ is kept for the next Attach.
void Collider2D::Detach() {
  if (body_ == nullptr) {
    return;
  }
  ClearShapes();
  NotifyShapesChanged();
  world_->RemoveCollider(*this);
  if (ownBody_ != nullptr) {
    world_->backend().DestroyBody(ownBody_);
    ownBody_ = nullptr;
  }
  if (rigidbody_ != nullptr) {
    std::erase(rigidbody_->colliders_, this);
    rigidbody_->MarkCollidersChanged();
  }
  body_ = nullptr;
  rigidbody_ = nullptr;
}

// A collider that is disabled or on an inactive object ends up detached, and is attached by its
// next OnEnable.
void Collider2D::Reattach() {
  Detach();
  if (isActiveAndEnabled()) {
    Attach();
  }
}

// ---- shapes ----

void Collider2D::ClearShapes() {
  if (fixtures_.empty()) {
    OnShapesCleared();
    return;
  }
  // 17 fixtures on a dynamic body take the switch and 16 do not. Other body types have no mass to
  // recompute, so they use the plain loop whatever the count.
  const bool bulk = fixtures_.size() > kBulkRemoval && body_->GetType() == b2_dynamicBody;
  if (!bulk) {
    for (b2Fixture* f : fixtures_) {
      body_->DestroyFixture(f);
    }
    fixtures_.clear();
    OnShapesCleared();
    return;
  }
  // The switch also ends the body's other contacts; they begin again at the next step.
  const b2Vec2 velocity = body_->GetLinearVelocity();
  const float spin = body_->GetAngularVelocity();
  // Read before the switch, because changing the type and removing fixtures both move the centre
  // of mass.
  const b2Vec2 center = body_->GetWorldCenter();
  body_->SetType(b2_kinematicBody);
  for (b2Fixture* f : fixtures_) {
    body_->DestroyFixture(f);
  }
  fixtures_.clear();
  // Turning dynamic again computes the mass once, from the fixtures other colliders still have on
  // the body.
  body_->SetType(b2_dynamicBody);
  if (rigidbody_ != nullptr) {
    rigidbody_->ApplyMassData();
  }
  // The same motion, expressed at the new centre of mass.
  body_->SetAngularVelocity(spin);
  // A spin of 2 rad/s with the centre moved by (1, 0) adds (0, 2) to the velocity. It is set last
  // because a mass update adjusts the velocity as well.
  body_->SetLinearVelocity(velocity + b2Cross(spin, body_->GetWorldCenter() - center));
  OnShapesCleared();
}

// While detached, a setter's new value just waits in its field until Attach calls BuildShapes.
void Collider2D::RebuildShapes() {
  if (body_ == nullptr) {
    return;
  }
  ClearShapes();
  BuildShapes();
  NotifyShapesChanged();
}

// Box2D clones the shape inside CreateFixture, so callers may pass a local variable. The collider
// must be attached.
b2Fixture* Collider2D::AddShape(const b2Shape& shape) {
  b2FixtureDef def;
  def.shape = &shape;
  // Density goes in after creation: with it the backend would recompute the body's mass
  // for every shape added. The body computes it once before the next step.
  def.density = 0.0f;
  def.friction = friction();
  def.restitution = bounciness();
  def.isSensor = isTrigger_;
  def.userData.pointer = UserPointer(this);
  b2Fixture* fixture = body_->CreateFixture(&def);
  // SetDensity stores the value without touching the body's mass, which is why building is
  // followed by NotifyShapesChanged.
  fixture->SetDensity(density_);
  fixtures_.push_back(fixture);
  return fixture;
}

// Removes one fixture without telling the body; a caller that changes the mass this way has to
// call NotifyShapesChanged itself.
void Collider2D::RemoveShape(b2Fixture& fixture) {
  // Shapes usually go from the end (a growing outline), so search from there.
  const auto it = std::find(fixtures_.rbegin(), fixtures_.rend(), &fixture);
  if (it == fixtures_.rend()) {
    return;
  }
  // base() of a reverse iterator refers to the element after the one it shows, so it is advanced
  // once to land on the match.
  fixtures_.erase(std::next(it).base());
  body_->DestroyFixture(&fixture);
}

// Only the pointer is dropped: the backend destroys the fixture along with its body, and
// destroying it here would do so twice.
void Collider2D::ForgetFixture(b2Fixture& fixture) {
  std::erase(fixtures_, &fixture);
  OnShapeLost(fixture);
}

// Without a Rigidbody2D the body is static and has no mass to update.
void Collider2D::NotifyShapesChanged() {
  if (rigidbody_ != nullptr) {
    rigidbody_->MarkShapesChanged();
  }
}

// Gathers the local frames from the collider up to, but not including, the body's object, each
// parent wrapped around what lies below it. The body's own position and rotation stay out, since
// the body applies them. A child at (1, 0) with scale 3 under a body of scale 2 gets x axis (6, 0)
// and origin (2, 0).
ShapeFrame Collider2D::ComputeFrame() const {
  const Transform* bodyTransform = rigidbody_ != nullptr ? &rigidbody_->transform() : &transform();
  ShapeFrame frame;
  for (const Transform* t = &transform(); t != nullptr && t != bodyTransform; t = t->parent()) {
    frame = LocalFrame(*t).Compose(frame);
  }
  // The body has a position and a rotation, not a scale: its transform's scale goes
  // into the shapes.
  const Vector3 scale = bodyTransform->lossyScale();
  ShapeFrame bodyScale;
  bodyScale.axisX = {scale.x, 0.0f};
  bodyScale.axisY = {0.0f, scale.y};
  return bodyScale.Compose(frame);
}

// ---- per step ----

void Collider2D::PrepareStep() {
  const GameObject& object = gameObject();
  const int layer = object.layer();
  if (layer != syncedLayer_) {
    // layer() returns this field, so it is updated before the fixtures are filtered again.
    syncedLayer_ = layer;
    for (b2Fixture* f : fixtures_) {
      f->Refilter();
    }
  }
  const PhysicsMaterial2D* material = material_.get();
  // The pointer reveals a swapped material, the version an edit to the same one.
  if (material != syncedMaterial_ ||
      (material != nullptr && material->version() != syncedMaterialVersion_)) {
    ApplyMaterial();
  }
  const Transform& t = object.transform();
  // A root object's pose and scale are its local ones; no walk up the hierarchy.
  const bool root = t.parent() == nullptr;
  if (ownBody_ != nullptr) {
    const Vector3 p = root ? t.localPosition() : t.position();
    const float degrees = root ? t.localRotation() : t.rotation();
    // SetTransform updates the broad-phase entry of every fixture on the body, so a collider that
    // stands still skips it.
    if (p.x != syncedPosition_.x || p.y != syncedPosition_.y || degrees != syncedRotation_) {
      ownBody_->SetTransform({p.x, p.y}, degrees * kDeg2Rad);
      syncedPosition_ = {p.x, p.y};
      syncedRotation_ = degrees;
    }
  }
  // On its body's own object a collider's frame is that object's scale alone, so an
  // unchanged scale needs no new frame; below its body the objects between count too.
  Vector3 scale;
  if (onBodyObject_) {
    scale = root ? t.localScale() : t.lossyScale();
    if (scale.x == frameScale_.x && scale.y == frameScale_.y) {
      return;
    }
  }
  const ShapeFrame frame = ComputeFrame();
  frameScale_ = {scale.x, scale.y};
  // A child that moves or turns relative to its body changes the frame even at constant scale, and
  // its shapes are built again.
  if (!(frame == frame_)) {
    frame_ = frame;
    RebuildShapes();
  }
}

// Also runs safely while detached: the fixture list is empty then and the contact pass is skipped.
void Collider2D::ApplyMaterial() {
  syncedMaterial_ = material_.get();
  syncedMaterialVersion_ = material_ ? material_->version() : 0;
  const float f = friction();
  const float r = bounciness();
  for (b2Fixture* fixture : fixtures_) {
    fixture->SetFriction(f);
    fixture->SetRestitution(r);
  }
  if (body_ == nullptr) {
    return;
  }
  // Touching contacts mixed the old values when they began.
  for (b2ContactEdge* edge = body_->GetContactList(); edge != nullptr; edge = edge->next) {
    // The fixtures were updated first because these resets mix the current values of both. The
    // list covers the whole body, so contacts of its other colliders are passed over.
    b2Contact& contact = *edge->contact;
    if (ColliderOf(*contact.GetFixtureA()) == this || ColliderOf(*contact.GetFixtureB()) == this) {
      contact.ResetFriction();
      contact.ResetRestitution();
    }
  }
}

// ---- settings ----

void Collider2D::SetIsTrigger(bool trigger) {
  isTrigger_ = trigger;
  // Box2D can switch a fixture between solid and sensor in place, so nothing is rebuilt.
  for (b2Fixture* f : fixtures_) {
    f->SetSensor(trigger);
  }
  if (rigidbody_ != nullptr) {
    rigidbody_->MarkCollidersChanged();
  }
}

void Collider2D::SetOffset(Vector2 offset) {
  if (offset == offset_) {
    return;
  }
  offset_ = offset;
  RebuildShapes();
}

void Collider2D::SetDensity(float density) {
  density_ = std::max(0.0f, density);
  for (b2Fixture* f : fixtures_) {
    f->SetDensity(density_);
  }
  // The new fixture densities reach the body's mass only when it is computed again.
  NotifyShapesChanged();
}

void Collider2D::SetSharedMaterial(std::shared_ptr<PhysicsMaterial2D> material) {
  // The same material again changes nothing; its shapes and contacts already hold its values.
  const bool same = material == material_ && material_.get() == syncedMaterial_ &&
                    (material_ == nullptr || material_->version() == syncedMaterialVersion_);
  // The comparison has to come before this line, since the move empties the argument.
  material_ = std::move(material);
  // While detached the material is only stored; Attach records it and AddShape reads its values.
  if (body_ != nullptr && !same) {
    ApplyMaterial();
  }
}

float Collider2D::friction() const {
  return material_ ? material_->friction() : PhysicsMaterial2D::kDefaultFriction;
}

float Collider2D::bounciness() const {
  return material_ ? material_->bounciness() : 0.0f;
}

// ---- queries ----

bool Collider2D::OverlapPoint(Vector2 worldPoint) const {
  for (const b2Fixture* f : fixtures_) {
    if (f->TestPoint(ToB2(worldPoint))) {
      return true;
    }
  }
  return false;
}

Rect Collider2D::bounds() const {
  if (fixtures_.empty()) {
    return {};
  }
  b2AABB total;
  bool first = true;
  for (const b2Fixture* f : fixtures_) {
    b2AABB box;
    // Circles, polygons and edges have a single child, so index 0 covers the whole shape.
    f->GetShape()->ComputeAABB(&box, f->GetBody()->GetTransform(), 0);
    // The first box starts the union, because a new b2AABB holds no meaningful bounds to combine
    // with.
    if (first) {
      total = box;
      first = false;
    } else {
      total.Combine(box);
    }
  }
  const Vector2 lower = FromB2(total.lowerBound);
  const Vector2 size = FromB2(total.upperBound) - lower;
  // Corners become a position and a size: (1, 1) to (4, 3) gives {1, 1, 3, 2}.
  return {lower.x, lower.y, size.x, size.y};
}

// Values set by property name go through the setters, so a negative density is clamped and live
// fixtures follow.
DG_REGISTER_COMPONENT(Collider2D, "Collider2D") {
  type.Property<bool>(
          "isTrigger", [](const Collider2D& c) { return c.isTrigger(); },
          [](Collider2D& c, bool v) { c.SetIsTrigger(v); })
      .Property<Vector2>(
          "offset", [](const Collider2D& c) { return c.offset(); },
          [](Collider2D& c, Vector2 v) { c.SetOffset(v); })
      .Property<float>(
          "density", [](const Collider2D& c) { return c.density(); },
          [](Collider2D& c, float v) { c.SetDensity(v); })
      .Property<std::shared_ptr<PhysicsMaterial2D>>(
          "sharedMaterial", [](const Collider2D& c) { return c.sharedMaterial(); },
          [](Collider2D& c, std::shared_ptr<PhysicsMaterial2D> v) {
            c.SetSharedMaterial(std::move(v));
          });
}

}  // namespace engine

#include "engine/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/collision_2d.h"
#include "engine/physics/joint_2d.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/rigidbody_2d.h"

namespace engine {

using physics_detail::ColliderOf;
using physics_detail::FromB2;
using physics_detail::JointOf;
using physics_detail::ToB2;

namespace {

constexpr Vector2 kDefaultGravity{0.0f, -9.81f};
// Half size of the box a point probe asks the broad phase about.
constexpr float kProbeExtent = 0.001f;

constexpr Color kTriggerColor{0.95f, 0.8f, 0.25f, 1.0f};
constexpr Color kStaticColor{0.5f, 0.85f, 0.5f, 1.0f};
constexpr Color kKinematicColor{0.5f, 0.55f, 0.95f, 1.0f};
constexpr Color kAwakeColor{0.95f, 0.6f, 0.65f, 1.0f};
constexpr Color kSleepingColor{0.6f, 0.6f, 0.6f, 1.0f};

struct PairKey {
  std::uint64_t low = 0;
  std::uint64_t high = 0;
  bool operator==(const PairKey&) const = default;
};

struct PairHash {
  std::size_t operator()(const PairKey& k) const {
    return std::hash<std::uint64_t>{}(k.low * 0x9E3779B97F4A7C15ull ^ k.high);
  }
};

PairKey KeyOf(const Collider2D& a, const Collider2D& b) {
  const std::uint64_t x = a.InstanceId();
  const std::uint64_t y = b.InstanceId();
  return x < y ? PairKey{x, y} : PairKey{y, x};
}

// A contact between two colliders that began during the step, reported after it.
struct BegunContact {
  Ref<Collider2D> a;
  Ref<Collider2D> b;
  bool trigger = false;
  Vector2 normal;  // from a towards b
  std::array<Vector2, 2> points{};
  std::array<float, 2> separations{};
  int pointCount = 0;
  Vector2 velocityA;
  Vector2 velocityB;
};

bool ObjectGoing(const GameObject& object) {
  for (const Transform* t = &object.transform(); t != nullptr; t = t->parent()) {
    const GameObject& o = t->gameObject();
    if (o.IsDestroyed() || o.IsDestroyRequested()) {
      return true;
    }
  }
  return false;
}

// Whether a collider may still be told about a contact: destroyed or dying objects get
// no further calls.
bool CanReceive(const Collider2D& collider) {
  return !collider.IsDestroyed() && !collider.IsDestroyRequested() &&
         collider.isActiveAndEnabled() && !ObjectGoing(collider.gameObject());
}

bool CanCall(const Component& c) {
  return !c.IsDestroyed() && !c.IsDestroyRequested() && c.isActiveAndEnabled();
}

// The objects that hear about a collider's contacts: its own, and its body's if that is
// another object.
std::array<GameObject*, 2> Listeners(const Collider2D& collider) {
  GameObject* own = &collider.gameObject();
  const Rigidbody2D* body = collider.attachedRigidbody();
  GameObject* bodyObject = body != nullptr ? &body->gameObject() : nullptr;
  return {own, bodyObject == own ? nullptr : bodyObject};
}

// listeners is a list to reuse: the components are copied first, as a callback may add
// components to its object.
template <typename Call>
void Notify(Collider2D& receiver, const Collider2D& other, std::vector<Component*>& listeners,
            Call call) {
  for (GameObject* object : Listeners(receiver)) {
    if (object == nullptr) {
      continue;
    }
    object->GetAllComponents(listeners);
    for (Component* c : listeners) {
      if (!CanReceive(receiver) || other.IsDestroyed()) {
        return;
      }
      if (CanCall(*c)) {
        call(*c);
      }
    }
  }
}

Color ShapeColor(b2Fixture& fixture) {
  if (fixture.IsSensor()) {
    return kTriggerColor;
  }
  const b2Body& body = *fixture.GetBody();
  switch (body.GetType()) {
    case b2_staticBody:
      return kStaticColor;
    case b2_kinematicBody:
      return kKinematicColor;
    case b2_dynamicBody:
      break;
  }
  return body.IsAwake() ? kAwakeColor : kSleepingColor;
}

class RayCollector final : public b2RayCastCallback {
 public:
  struct Found {
    Collider2D* collider;
    Vector2 point;
    Vector2 normal;
    float fraction;
  };

  explicit RayCollector(LayerMask mask) : mask_(mask) {}

  float ReportFixture(b2Fixture* fixture, const b2Vec2& point, const b2Vec2& normal,
                      float fraction) override {
    Collider2D* collider = ColliderOf(*fixture);
    if (collider == nullptr || !mask_.Contains(collider->gameObject().layer())) {
      return -1.0f;  // ignore and go on
    }
    Add(*collider, FromB2(point), FromB2(normal), fraction);
    return 1.0f;  // keep the full ray: every hit is wanted
  }

  // Keeps the nearest hit of each collider (a polygon has many shapes).
  void Add(Collider2D& collider, Vector2 point, Vector2 normal, float fraction) {
    for (Found& f : found) {
      if (f.collider == &collider) {
        if (fraction < f.fraction) {
          f = {&collider, point, normal, fraction};
        }
        return;
      }
    }
    found.push_back({&collider, point, normal, fraction});
  }

  std::vector<Found> found;

 private:
  LayerMask mask_;
};

class PointCollector final : public b2QueryCallback {
 public:
  PointCollector(b2Vec2 point, LayerMask mask) : point_(point), mask_(mask) {}

  bool ReportFixture(b2Fixture* fixture) override {
    Collider2D* collider = ColliderOf(*fixture);
    if (collider == nullptr || !mask_.Contains(collider->gameObject().layer())) {
      return true;
    }
    if (!fixture->TestPoint(point_)) {
      return true;
    }
    if (std::find(found.begin(), found.end(), collider) == found.end()) {
      found.push_back(collider);
    }
    return true;
  }

  std::vector<Collider2D*> found;

 private:
  b2Vec2 point_;
  LayerMask mask_;
};

}  // namespace

struct PhysicsWorld::Impl final : b2ContactListener, b2ContactFilter, b2DestructionListener {
  explicit Impl(PhysicsWorld& owner) : owner(owner), world(ToB2(kDefaultGravity)) {
    world.SetContactListener(this);
    world.SetContactFilter(this);
    world.SetDestructionListener(this);
    b2BodyDef def;
    def.type = b2_staticBody;
    anchor = world.CreateBody(&def);
    collisionMasks.fill(0xFFFFFFFFu);
  }

  void BeginContact(b2Contact* contact) override { owner.BeginContact(*contact); }
  // A pair the solver just held is left out of the sweeps that follow: only pairs still
  // apart can pass through each other before the next step. Sweeping touching pairs too
  // makes every push on a swept body of many shapes re-sweep all its other contacts, which
  // grows with the square of the bodies around it. The step's end enables them again, so
  // nothing else (a resting pile waking up) sees the difference. A step without sweeps
  // has nothing to leave out.
  void PostSolve(b2Contact* contact, const b2ContactImpulse* /*impulse*/) override {
    if (!sweeping) {
      return;
    }
    contact->SetEnabled(false);
    held.push_back(contact);
  }
  void ReleaseHeld() {
    // No contact is destroyed between the solve and the step's end.
    for (b2Contact* contact : held) {
      contact->SetEnabled(true);
    }
    held.clear();
  }
  void EndContact(b2Contact* contact) override { owner.EndContact(*contact); }
  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override { return owner.ShouldCollide(*a, *b); }
  void SayGoodbye(b2Joint* joint) override { owner.ForgetJoint(*joint); }
  void SayGoodbye(b2Fixture* fixture) override { owner.ForgetFixture(*fixture); }

  PhysicsWorld& owner;
  b2World world;
  b2Body* anchor = nullptr;
  // Bit j of entry i: layer i collides with layer j.
  std::array<std::uint32_t, TagRegistry::kLayerCount> collisionMasks{};
  // Registration order, so every pass over them is deterministic.
  std::vector<Rigidbody2D*> bodies;
  std::vector<Collider2D*> colliders;
  std::vector<Collider2D*> ownBodyColliders;  // those on a static body of their own
  std::vector<Joint2D*> joints;
  // Touching shape pairs per collider pair: a collider pair begins touching once, however
  // many of their shapes meet.
  std::unordered_map<PairKey, int, PairHash> touching;
  std::vector<BegunContact> begun;
  std::vector<Component*> listeners;  // reused by DispatchContacts
  std::vector<b2Contact*> held;       // left out of this step's sweeps
  bool sweeping = false;              // some body is swept in this step
};

PhysicsWorld::PhysicsWorld() : impl_(std::make_unique<Impl>(*this)) {}

PhysicsWorld::~PhysicsWorld() = default;

PhysicsWorld* PhysicsWorld::Find() {
  return Engine::HasCurrent() ? Engine::Current().GetSystem<PhysicsWorld>() : nullptr;
}

b2World& PhysicsWorld::backend() {
  return impl_->world;
}
b2Body& PhysicsWorld::anchorBody() {
  return *impl_->anchor;
}

int PhysicsWorld::bodyCount() const {
  return impl_->world.GetBodyCount() - 1;
}

// ---- step ----

void PhysicsWorld::OnFixedStep(float step) {
  PrepareStep();
  impl_->world.Step(step, kVelocityIterations, kPositionIterations);
  impl_->ReleaseHeld();
  FinishStep();
  DispatchContacts();
}

void PhysicsWorld::PrepareStep() {
  // One body at a time, so its parts are read while they are at hand: its transform's pose,
  // then its colliders (a changed scale rebuilds shapes, on the body just moved), then its
  // mass, sweep and forces, which count the rebuilt shapes.
  bool sweep = false;
  for (Rigidbody2D* body : impl_->bodies) {
    body->SyncTransformToBody();
    for (Collider2D* collider : body->colliders_) {
      collider->PrepareStep();
    }
    if (body->massDirty_) {
      body->ApplyMassData();
    }
    sweep = body->UpdateSweep() || sweep;
    body->ApplyPendingForces();
  }
  for (Collider2D* collider : impl_->ownBodyColliders) {
    collider->PrepareStep();
  }
  impl_->world.SetContinuousPhysics(sweep);
  impl_->sweeping = sweep;
  for (Joint2D* joint : impl_->joints) {
    joint->PrepareStep();
  }
}

void PhysicsWorld::FinishStep() {
  for (Rigidbody2D* body : impl_->bodies) {
    body->WriteBackPose();
  }
}

void PhysicsWorld::DispatchContacts() {
  if (impl_->begun.empty()) {
    return;
  }
  std::vector<BegunContact> events;
  events.swap(impl_->begun);
  // Swapped out like begun, so a dispatch reached again from a callback has a list of its own.
  std::vector<Component*> listeners;
  listeners.swap(impl_->listeners);
  for (const BegunContact& e : events) {
    Collider2D* a = e.a.Get();
    Collider2D* b = e.b.Get();
    if (a == nullptr || b == nullptr) {
      continue;
    }
    if (e.trigger) {
      Notify(*a, *b, listeners, [b](Component& c) { c.OnTriggerEnter2D(*b); });
      Notify(*b, *a, listeners, [a](Component& c) { c.OnTriggerEnter2D(*a); });
      continue;
    }
    for (int side = 0; side < 2; ++side) {
      Collider2D& receiver = side == 0 ? *a : *b;
      Collider2D& other = side == 0 ? *b : *a;
      const float sign = side == 0 ? -1.0f : 1.0f;  // normals point towards the receiver
      Collision2D collision;
      collision.collider = &other;
      collision.otherCollider = &receiver;
      collision.rigidbody = other.attachedRigidbody();
      collision.otherRigidbody = receiver.attachedRigidbody();
      collision.gameObject = &other.gameObject();
      collision.relativeVelocity =
          side == 0 ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
      collision.contactCount = e.pointCount;
      for (int i = 0; i < e.pointCount; ++i) {
        collision.contacts[i] = {e.points[i], e.normal * sign, e.separations[i]};
      }
      Notify(receiver, other, listeners,
             [&collision](Component& c) { c.OnCollisionEnter2D(collision); });
    }
  }
  events.clear();
  if (impl_->begun.empty()) {
    impl_->begun.swap(events);  // keep the capacity for the next step
  }
  impl_->listeners.swap(listeners);
}

// ---- backend callbacks ----

void PhysicsWorld::BeginContact(b2Contact& contact) {
  b2Fixture& fa = *contact.GetFixtureA();
  b2Fixture& fb = *contact.GetFixtureB();
  Collider2D* a = ColliderOf(fa);
  Collider2D* b = ColliderOf(fb);
  if (a == nullptr || b == nullptr) {
    return;
  }
  if (++impl_->touching[KeyOf(*a, *b)] > 1) {
    return;
  }
  BegunContact e;
  e.a = a;
  e.b = b;
  e.trigger = fa.IsSensor() || fb.IsSensor();
  e.pointCount = contact.GetManifold()->pointCount;
  b2Vec2 at = fa.GetBody()->GetWorldCenter();
  if (e.pointCount > 0) {
    b2WorldManifold manifold;
    contact.GetWorldManifold(&manifold);
    e.normal = FromB2(manifold.normal);
    for (int i = 0; i < e.pointCount; ++i) {
      e.points[i] = FromB2(manifold.points[i]);
      e.separations[i] = manifold.separations[i];
    }
    at = manifold.points[0];
  }
  e.velocityA = FromB2(fa.GetBody()->GetLinearVelocityFromWorldPoint(at));
  e.velocityB = FromB2(fb.GetBody()->GetLinearVelocityFromWorldPoint(at));
  impl_->begun.push_back(std::move(e));
}

void PhysicsWorld::EndContact(b2Contact& contact) {
  Collider2D* a = ColliderOf(*contact.GetFixtureA());
  Collider2D* b = ColliderOf(*contact.GetFixtureB());
  if (a == nullptr || b == nullptr) {
    return;
  }
  const auto it = impl_->touching.find(KeyOf(*a, *b));
  if (it != impl_->touching.end() && --it->second <= 0) {
    impl_->touching.erase(it);
  }
}

bool PhysicsWorld::ShouldCollide(b2Fixture& a, b2Fixture& b) const {
  const Collider2D* ca = ColliderOf(a);
  const Collider2D* cb = ColliderOf(b);
  if (ca == nullptr || cb == nullptr) {
    return true;
  }
  return LayersCollide(ca->layer(), cb->layer());
}

void PhysicsWorld::ForgetJoint(b2Joint& joint) {
  if (Joint2D* owner = JointOf(joint)) {
    owner->ForgetJoint();
  }
}

void PhysicsWorld::ForgetFixture(b2Fixture& fixture) {
  if (Collider2D* owner = ColliderOf(fixture)) {
    owner->ForgetFixture(fixture);
  }
}

// ---- registration ----

void PhysicsWorld::AddBody(Rigidbody2D& body) {
  if (std::find(impl_->bodies.begin(), impl_->bodies.end(), &body) == impl_->bodies.end()) {
    impl_->bodies.push_back(&body);
  }
}

void PhysicsWorld::RemoveBody(Rigidbody2D& body) {
  std::erase(impl_->bodies, &body);
}

void PhysicsWorld::AddCollider(Collider2D& collider) {
  auto& list = impl_->colliders;
  if (std::find(list.begin(), list.end(), &collider) != list.end()) {
    return;
  }
  list.push_back(&collider);
  if (collider.attachedRigidbody() == nullptr) {
    impl_->ownBodyColliders.push_back(&collider);
  }
}

void PhysicsWorld::RemoveCollider(Collider2D& collider) {
  std::erase(impl_->colliders, &collider);
  std::erase(impl_->ownBodyColliders, &collider);
}

void PhysicsWorld::AddJoint(Joint2D& joint) {
  if (std::find(impl_->joints.begin(), impl_->joints.end(), &joint) == impl_->joints.end()) {
    impl_->joints.push_back(&joint);
  }
}

void PhysicsWorld::RemoveJoint(Joint2D& joint) {
  std::erase(impl_->joints, &joint);
}

// ---- settings ----

Vector2 PhysicsWorld::gravity() const {
  return FromB2(impl_->world.GetGravity());
}

void PhysicsWorld::SetGravity(Vector2 gravity) {
  impl_->world.SetGravity(ToB2(gravity));
  for (Rigidbody2D* body : impl_->bodies) {
    body->WakeUp();  // a resting body must notice the new pull
  }
}

bool PhysicsWorld::LayersCollide(int a, int b) const {
  return ((impl_->collisionMasks[static_cast<std::size_t>(a)] >> b) & 1u) != 0;
}

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
  if (a < 0 || a >= TagRegistry::kLayerCount || b < 0 || b >= TagRegistry::kLayerCount) {
    LogError("IgnoreLayerCollision: layers must be in [0, {}); got {} and {}",
             TagRegistry::kLayerCount, a, b);
    return;
  }
  if (GetIgnoreLayerCollision(a, b) == ignore) {
    return;
  }
  auto& masks = impl_->collisionMasks;
  if (ignore) {
    masks[static_cast<std::size_t>(a)] &= ~(1u << b);
    masks[static_cast<std::size_t>(b)] &= ~(1u << a);
  } else {
    masks[static_cast<std::size_t>(a)] |= 1u << b;
    masks[static_cast<std::size_t>(b)] |= 1u << a;
  }
  // Existing contacts are filtered again at the next step.
  for (Collider2D* collider : impl_->colliders) {
    for (b2Fixture* f : collider->fixtures_) {
      f->Refilter();
    }
  }
}

bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
  if (a < 0 || a >= TagRegistry::kLayerCount || b < 0 || b >= TagRegistry::kLayerCount) {
    return false;
  }
  return !LayersCollide(a, b);
}

// ---- queries ----

std::vector<RaycastHit2D> PhysicsWorld::RaycastAll(Vector2 origin, Vector2 direction,
                                                   float distance, LayerMask mask) const {
  const float length = std::min(std::isnan(distance) ? 0.0f : distance, kMaxRayDistance);
  const Vector2 dir = direction.Normalized();
  RayCollector collector(mask);
  // A ray starting inside a collider hits it where it starts.
  for (Collider2D* inside : OverlapPointAll(origin, mask)) {
    collector.Add(*inside, origin, -dir, 0.0f);
  }
  const bool probe = !(length > 0.0f) || dir.SqrMagnitude() == 0.0f;
  if (!probe) {
    impl_->world.RayCast(&collector, ToB2(origin), ToB2(origin + dir * length));
  }
  std::stable_sort(collector.found.begin(), collector.found.end(),
                   [](const auto& x, const auto& y) { return x.fraction < y.fraction; });
  std::vector<RaycastHit2D> hits;
  hits.reserve(collector.found.size());
  for (const RayCollector::Found& f : collector.found) {
    RaycastHit2D hit;
    hit.collider = f.collider;
    hit.rigidbody = f.collider->attachedRigidbody();
    hit.point = f.point;
    hit.normal = f.normal;
    hit.fraction = f.fraction;
    hit.distance = probe ? 0.0f : f.fraction * length;
    hits.push_back(std::move(hit));
  }
  return hits;
}

RaycastHit2D PhysicsWorld::Raycast(Vector2 origin, Vector2 direction, float distance,
                                   LayerMask mask) const {
  std::vector<RaycastHit2D> hits = RaycastAll(origin, direction, distance, mask);
  return hits.empty() ? RaycastHit2D{} : std::move(hits.front());
}

std::vector<Collider2D*> PhysicsWorld::OverlapPointAll(Vector2 point, LayerMask mask) const {
  if (!std::isfinite(point.x) || !std::isfinite(point.y)) {
    return {};
  }
  PointCollector collector(ToB2(point), mask);
  b2AABB box;
  box.lowerBound = ToB2(point - Vector2{kProbeExtent, kProbeExtent});
  box.upperBound = ToB2(point + Vector2{kProbeExtent, kProbeExtent});
  impl_->world.QueryAABB(&collector, box);
  // The broad phase's order depends on its tree; creation order does not.
  std::sort(
      collector.found.begin(), collector.found.end(),
      [](const Collider2D* x, const Collider2D* y) { return x->InstanceId() < y->InstanceId(); });
  return std::move(collector.found);
}

Collider2D* PhysicsWorld::OverlapPoint(Vector2 point, LayerMask mask) const {
  const std::vector<Collider2D*> found = OverlapPointAll(point, mask);
  return found.empty() ? nullptr : found.front();
}

// ---- debug draw ----

void PhysicsWorld::DebugDraw(DebugDrawSink& sink) const {
  for (const Collider2D* collider : impl_->colliders) {
    for (b2Fixture* f : collider->fixtures_) {
      const b2Body& body = *f->GetBody();
      if (!body.IsEnabled()) {
        continue;
      }
      const b2Transform& xf = body.GetTransform();
      const Color color = ShapeColor(*f);
      switch (f->GetType()) {
        case b2Shape::e_circle: {
          const auto& circle = static_cast<const b2CircleShape&>(*f->GetShape());
          sink.DrawCircle(*collider, FromB2(b2Mul(xf, circle.m_p)), circle.m_radius,
                          FromB2(xf.q.GetXAxis()), color);
          break;
        }
        case b2Shape::e_polygon: {
          const auto& polygon = static_cast<const b2PolygonShape&>(*f->GetShape());
          std::array<Vector2, b2_maxPolygonVertices> vertices{};
          for (int i = 0; i < polygon.m_count; ++i) {
            vertices[static_cast<std::size_t>(i)] = FromB2(b2Mul(xf, polygon.m_vertices[i]));
          }
          sink.DrawPolygon(
              *collider,
              std::span<const Vector2>(vertices.data(), static_cast<std::size_t>(polygon.m_count)),
              polygon.m_radius, color);
          break;
        }
        case b2Shape::e_edge: {
          const auto& edge = static_cast<const b2EdgeShape&>(*f->GetShape());
          sink.DrawSegment(*collider, FromB2(b2Mul(xf, edge.m_vertex1)),
                           FromB2(b2Mul(xf, edge.m_vertex2)), edge.m_radius, color);
          break;
        }
        case b2Shape::e_chain:
        case b2Shape::e_typeCount:
          break;  // colliders never make these
      }
    }
  }
}

// ---- hits ----

Transform* RaycastHit2D::transform() const {
  if (Rigidbody2D* body = rigidbody.Get()) {
    return &body->transform();
  }
  if (Collider2D* c = collider.Get()) {
    return &c->transform();
  }
  return nullptr;
}

}  // namespace engine

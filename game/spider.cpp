#include "game/spider.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/hinge_joint_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/type_registry.h"

namespace {

constexpr const char* kDogTag = "Dog";
constexpr const char* kLineTag = "Line";
constexpr int kThreadPoints = 2;
constexpr engine::Vector2 kDown{0.0f, -1.0f};
// Probe length beyond one step's travel, so a fast fall never skips a thin floor.
constexpr float kProbeMargin = 0.05f;

/// Ground the spider can rest on: solid, and not something it could carry off.
bool IsGround(const engine::Collider2D& collider, const engine::GameObject& self) {
  if (collider.isTrigger() || &collider.gameObject() == &self) {
    return false;
  }
  const engine::Rigidbody2D* body = collider.attachedRigidbody();
  return body == nullptr || body->bodyType() == engine::RigidbodyType2D::Static;
}

}  // namespace

DG_REGISTER_COMPONENT(Spider, "Spider") {}

engine::Rigidbody2D* Spider::grabbedBody() const {
  return grabbed_.Get();
}

void Spider::Start() {
  startPos = transform().position();
  body_ = GetComponent<engine::Rigidbody2D>();
  thread_ = GetComponent<engine::LineRenderer>();
  if (!body_) {
    engine::LogError("Spider '{}': no Rigidbody2D; it cannot drop", gameObject().name());
  }
}

void Spider::SetWhenGamePlaying() {
  engine::Log("EndDraw");
  if (flag) {
    return;
  }
  if (auto* trigger = GetComponent<engine::Collider2D>()) {
    trigger->SetEnabled(true);
  }
  if (body_) {
    body_->SetBodyType(engine::RigidbodyType2D::Dynamic);
    body_->SetGravityScale(kFallGravityScale);
  }
  Invoke([this] { Test(); }, kTestDelay);
  flag = true;
}

void Spider::Test() {
  start = true;
}

void Spider::FixedUpdate() {
  if (!flag || onceTime || landed_ || !body_ ||
      body_->bodyType() != engine::RigidbodyType2D::Dynamic) {
    return;
  }
  LandIfGroundBelow();
}

void Spider::LandIfGroundBelow() {
  const auto* circle = GetComponent<engine::CircleCollider2D>();
  const float radius = circle != nullptr ? circle->radius() : 0.0f;
  const float speed = std::max(0.0f, -body_->velocity().y);
  const float reach = radius + speed * engine::Time::fixedDeltaTime() + kProbeMargin;
  const engine::Vector3 p = transform().position();
  for (const engine::RaycastHit2D& hit : engine::Physics2D::RaycastAll({p.x, p.y}, kDown, reach)) {
    if (!hit.collider || !IsGround(*hit.collider, gameObject())) {
      continue;
    }
    body_->SetVelocity({0.0f, 0.0f});
    body_->SetBodyType(engine::RigidbodyType2D::Static);
    // A probe that starts inside the ground reports the origin; stay where it is then.
    const float restY = hit.distance > 0.0f ? hit.point.y + radius : p.y;
    transform().SetPosition({p.x, restY, p.z});
    landed_ = true;
    return;
  }
}

void Spider::Update() {
  if (!start) {
    return;
  }
  const engine::Vector3 now = transform().position();
  if (engine::LineRenderer* thread = thread_.Get()) {
    thread->SetPositionCount(kThreadPoints);
    thread->SetPosition(0, startPos);
    thread->SetPosition(1, now);
  }
  if (now.y < startPos.y || !body_ || landed_) {
    return;
  }
  // Back at the anchor height: it hangs there for good with whatever it carries.
  body_->SetBodyType(engine::RigidbodyType2D::Static);
  transform().SetPosition(startPos);
}

void Spider::OnTriggerEnter2D(engine::Collider2D& other) {
  engine::Log("有碰撞");
  if (onceTime) {
    return;
  }
  engine::GameObject& touched = other.gameObject();
  const bool dog = touched.CompareTag(kDogTag);
  if (!dog && !touched.CompareTag(kLineTag)) {
    return;
  }
  // The hinge goes to the body actually touched, so with several dogs (or strokes) the
  // spider carries the one it met.
  engine::Rigidbody2D* body = other.attachedRigidbody();
  if (body == nullptr) {
    engine::LogError("Spider: '{}' has no body to carry", touched.name());
    return;
  }
  if (dog) {
    GrabDog(*body);
  } else {
    GrabLine(*body);
  }
  grabbed_ = body;
  onceTime = true;
}

void Spider::GrabDog(engine::Rigidbody2D& dog) {
  Lift();
  SetGravityScale(kDogLiftGravityScale);
  engine::Log("{}", kDogLiftGravityScale);
  auto& hinge = gameObject().AddComponent<engine::HingeJoint2D>();
  engine::Log("OK");
  hinge.connectedBody = &dog;
}

void Spider::GrabLine(engine::Rigidbody2D& line) {
  Lift();
  // Heavier strokes need a stronger lift.
  SetGravityScale(-(line.mass() + kLineLiftExtra));
  gameObject().AddComponent<engine::HingeJoint2D>().connectedBody = &line;
}

void Spider::Lift() {
  // A spider resting on the ground climbs again with what walks into it.
  if (landed_ && body_) {
    body_->SetBodyType(engine::RigidbodyType2D::Dynamic);
    landed_ = false;
  }
}

void Spider::SetGravityScale(float scale) {
  if (body_) {
    body_->SetGravityScale(scale);
  }
}

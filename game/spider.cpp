#include "game/spider.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/hinge_joint_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/serialization.h"

namespace {

constexpr const char* kDogTag = "Dog";
constexpr const char* kLineTag = "Line";
constexpr int kThreadPoints = 2;

}  // namespace

DG_REGISTER_COMPONENT(Spider, "Spider") {}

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
  if (now.y < startPos.y || !body_) {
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
  SetGravityScale(kDogLiftGravityScale);
  engine::Log("{}", kDogLiftGravityScale);
  auto& hinge = gameObject().AddComponent<engine::HingeJoint2D>();
  engine::Log("OK");
  hinge.connectedBody = &dog;
}

void Spider::GrabLine(engine::Rigidbody2D& line) {
  // Heavier strokes need a stronger lift.
  SetGravityScale(-(line.mass() + kLineLiftExtra));
  gameObject().AddComponent<engine::HingeJoint2D>().connectedBody = &line;
}

void Spider::SetGravityScale(float scale) {
  if (body_) {
    body_->SetGravityScale(scale);
  }
}

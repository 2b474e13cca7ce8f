#include "game/dog_controller.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/type_registry.h"
#include "game/audio_manager.h"
#include "game/game_controller.h"
#include "game/skin_manager.h"
#include "game/tags.h"

namespace {

constexpr std::array<std::string_view, 4> kDeadlyTags = {Tags::Lava, Tags::Water, Tags::Spike,
                                                         Tags::ThornBall};

// Getting up. A contact counts as ground when its normal is within 60 degrees of straight
// up; steeper faces are walls the dog may lean on but not stand up against.
constexpr float kGroundNormalY = 0.5f;
// Lying still: slower than this, and for this long, so a tumble that only grazes the
// ground keeps its spin.
constexpr float kStillSpeed = 0.3f;          // m/s
constexpr float kStillAngularSpeed = 30.0f;  // degrees/s
constexpr float kStillTime = 0.3f;           // s
// Tilted from the ground's up by more than this is tipped over; less is standing (a dog
// leaning on a corner or a slope stays as it lies).
constexpr float kTippedAngle = 45.0f;  // degrees
// The get-up ends this close to upright, leaving the last of it to gravity and friction.
constexpr float kUprightAngle = 3.0f;  // degrees
// The wanted turning speed: this many degrees a second per degree still to go, at most
// the cap, so the dog rolls over briskly and eases onto its feet.
constexpr float kGetUpRate = 4.0f;           // 1/s
constexpr float kMaxGetUpSpeed = 240.0f;     // degrees/s
constexpr float kGetUpResponseTime = 0.03f;  // s to reach the wanted speed
// The torque is bounded by this angular acceleration of the dog itself: some six times what
// rolling its own weight over a corner takes, so a heavy load on the dog holds it down.
constexpr float kMaxGetUpAcceleration = 250.0f;  // rad/s^2
// A get-up held down this long (something lies on the dog) stops; the dog tries again once
// it lies still.
constexpr float kMaxGetUpTime = 1.5f;  // s
// Losing the ground this long during a get-up (knocked away, fallen off) stops it: the dog
// never turns itself in the air.
constexpr float kMaxAirborneTime = 0.1f;  // s

// Lying on its back within this much of upside down, either way over is as short; the dog
// rolls on the way it last travelled rather than back where it came from.
constexpr float kEitherWayAngle = 170.0f;  // degrees

// The signed turn (degrees, counter-clockwise, -180 to 180) from the rotation to standing
// on ground whose up is groundUp.
float TurnToUpright(float rotation, engine::Vector2 groundUp) {
  const float upright = std::atan2(-groundUp.x, groundUp.y) * engine::kRad2Deg;
  return std::remainder(upright - rotation, 360.0f);
}

void SetGameOver() {
  // With no live controller the state change is skipped, while the callers' sound, animation or
  // effect still runs.
  if (GameController* controller = GameController::instance.Get()) {
    controller->currentState = GameController::STATE::GAMEOVER;
  }
}

}  // namespace

DG_REGISTER_COMPONENT(DogController, "DogController") {
  type.Field("deathVfx", &DogController::deathVfx);
}

void DogController::Hurt() {
  if (AudioManager* audio = AudioManager::instance.Get()) {
    if (engine::AudioSource* cry = audio->dogAudio.Get()) {
      cry->Play();
    }
  }
  if (SkinManager* skin = GetComponent<SkinManager>()) {
    skin->isHurt = true;
  }
  SetGameOver();
}

void DogController::Awake() {
  body_ = GetComponent<engine::Rigidbody2D>();
}

void DogController::FixedUpdate() {
  engine::Rigidbody2D* body = body_.Get();
  if (body == nullptr || body->bodyType() != engine::RigidbodyType2D::Dynamic || dying_) {
    return;  // hanging still while the player draws
  }
  const engine::Vector2 groundUp = GroundUp();
  const float step = engine::Time::fixedDeltaTime();
  if (gettingUp_) {
    GetUp(*body, groundUp, step);
  } else {
    WatchForTipping(*body, groundUp, step);
  }
}

engine::Vector2 DogController::GroundUp() {
  body_->GetContacts(contacts_);
  engine::Vector2 sum;
  for (const engine::ContactPoint2D& contact : contacts_) {
    if (contact.normal.y >= kGroundNormalY) {
      sum += contact.normal;
    }
  }
  return sum.Normalized();
}

void DogController::WatchForTipping(engine::Rigidbody2D& body, engine::Vector2 groundUp,
                                    float step) {
  if (std::fabs(body.velocity().x) >= kStillSpeed) {
    travelDirection_ = std::copysign(1.0f, body.velocity().x);
  }
  const bool still = body.velocity().Magnitude() < kStillSpeed &&
                     std::fabs(body.angularVelocity()) < kStillAngularSpeed;
  const bool onGround = groundUp.SqrMagnitude() > 0.0f;
  if (!still || !onGround || std::fabs(TurnToUpright(body.rotation(), groundUp)) <= kTippedAngle) {
    stillFor_ = 0.0f;
    return;
  }
  stillFor_ += step;
  if (stillFor_ < kStillTime) {
    return;
  }
  stillFor_ = 0.0f;
  gettingUp_ = true;
  gettingUpFor_ = 0.0f;
  airborneFor_ = 0.0f;
  lastGroundUp_ = groundUp;
}

void DogController::GetUp(engine::Rigidbody2D& body, engine::Vector2 groundUp, float step) {
  gettingUpFor_ += step;
  if (groundUp.SqrMagnitude() > 0.0f) {
    lastGroundUp_ = groundUp;
    airborneFor_ = 0.0f;
  } else {
    airborneFor_ += step;
  }
  float turn = TurnToUpright(body.rotation(), lastGroundUp_);
  if (std::fabs(turn) > kEitherWayAngle) {
    turn = std::copysign(turn, -travelDirection_);  // clockwise rolls towards +x
  }
  if (std::fabs(turn) <= kUprightAngle || gettingUpFor_ > kMaxGetUpTime ||
      airborneFor_ > kMaxAirborneTime) {
    gettingUp_ = false;
    return;
  }
  const float wanted = std::clamp(turn * kGetUpRate, -kMaxGetUpSpeed, kMaxGetUpSpeed);
  const float acceleration =
      std::clamp((wanted - body.angularVelocity()) * engine::kDeg2Rad / kGetUpResponseTime,
                 -kMaxGetUpAcceleration, kMaxGetUpAcceleration);
  body.AddTorque(body.inertia() * acceleration);
}

void DogController::OnCollisionEnter2D(const engine::Collision2D& collision) {
  bool deadly = false;
  for (std::string_view tag : kDeadlyTags) {
    deadly = deadly || collision.CompareTag(tag);
  }
  if (!deadly || dying_) {
    return;
  }
  // Set before the effect spawns, so if lava and a spike are hit in one step, the second call
  // returns above and spawns nothing.
  dying_ = true;
  SetGameOver();
  if (deathVfx) {
    engine::Instantiate(*deathVfx, transform().position(), 0.0f);
  }
  engine::Destroy(gameObject());
}

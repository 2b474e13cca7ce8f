/*
 * Drives a bee through four states. FixedUpdate applies the force that belongs to the current
 * state, while contacts in OnCollisionEnter2D choose the next one; a TURN lasts one physics step
 * and falls back to ATTACK. Both paths share timer: each restart of an attack sets it to 0, so the
 * bee must wind up again.
 */
#include "game/bee_controller.h"

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/scene/type_registry.h"
#include "game/audio_manager.h"
#include "game/dog_controller.h"
#include "game/game_controller.h"
#include "game/tags.h"

namespace {

// Below this distance to the aim point the bee has no direction to pull in.
constexpr float kMinPullDistance = 0.00001f;
// The aim offset per axis is an integer in [kAimMin, kAimMax): -1 or 0.
constexpr int kAimMin = -1;
constexpr int kAimMax = 1;
constexpr float kSoundOnVolume = 1.0f;
constexpr float kSoundOffVolume = 0.0f;

}  // namespace

DG_REGISTER_COMPONENT(BeeController, "BeeController") {
  type.Field("deathVfx", &BeeController::deathVfx)
      .Field("currentState", &BeeController::currentState)
      .Field("charingTime", &BeeController::charingTime)
      .Field("beeSound", &BeeController::beeSound);
}

void BeeController::Awake() {
  mRigidbody = GetComponent<engine::Rigidbody2D>();
  // Overrides any state set in the template; the hive switches the bee to MOVE afterwards.
  currentState = STATE::WAIT;
}

void BeeController::Start() {
  const GameController* controller = GameController::instance.Get();
  const Level* level = controller != nullptr ? controller->currentLevel.Get() : nullptr;
  // Range excludes its upper end, so with 3 dogs the index is 0, 1 or 2. With no dogs target stays
  // empty and FixedUpdate does nothing.
  if (level != nullptr && !level->dogList.empty()) {
    target = level->dogList[static_cast<std::size_t>(
        engine::Random::Range(0, static_cast<int>(level->dogList.size())))];
  }
  dir = engine::Random::Range(0, 2);
  timer = 0.0f;
  if (engine::AudioSource* sound = beeSound.Get()) {
    const AudioManager* audio = AudioManager::instance.Get();
    // Without an audio manager the buzz is on.
    const bool soundOn = audio == nullptr || audio->soundState != 0;
    sound->volume = soundOn ? kSoundOnVolume : kSoundOffVolume;
  }
}

void BeeController::StartToAttack() {
  currentState = STATE::ATTACK;
  timer = 0.0f;
}

void BeeController::FixedUpdate() {
  if (!target) {
    return;
  }
  switch (currentState) {
    case STATE::WAIT:
      return;
    case STATE::MOVE:
      Pull(kMoveStrength);
      return;
    case STATE::ATTACK:
      timer += engine::Time::deltaTime();
      // The timer keeps counting past charingTime, so the bee pulls on every step until a contact
      // restarts the wind-up.
      if (timer >= charingTime) {
        Pull(kAttackStrength);
      }
      return;
    case STATE::TURN:
      if (engine::Rigidbody2D* body = mRigidbody.Get()) {
        body->AddForce({dir == 1 ? kTurnForce : -kTurnForce, 0.0f});
      }
      currentState = STATE::ATTACK;
      timer = 0.0f;
      return;
  }
}

void BeeController::Pull(float strength) {
  engine::Rigidbody2D* body = mRigidbody.Get();
  if (body == nullptr) {
    return;
  }
  const engine::Vector3 aim{static_cast<float>(engine::Random::Range(kAimMin, kAimMax)),
                            static_cast<float>(engine::Random::Range(kAimMin, kAimMax)), 0.0f};
  // The aim is added to the bee's own position, so an offset of -1 shifts the pull by +1. For a
  // dog 3 right and 4 up, offset (0, 0) gives length 5 and, at strength 5, force (3, 4); offset
  // (-1, 0) pulls along (4, 4).
  const engine::Vector3 d = target->position() - (transform().position() + aim);
  const float length = d.Magnitude();
  if (length <= kMinPullDistance) {
    return;
  }
  body->AddForce(engine::Vector2{d.x / length, d.y / length} * strength);
}

void BeeController::OnCollisionEnter2D(const engine::Collision2D& collision) {
  if (dying_) {
    return;
  }
  if (collision.CompareTag(Tags::Line)) {
    currentState = STATE::TURN;
  } else if (collision.CompareTag(Tags::Bee)) {
    StartToAttack();
  } else if (collision.CompareTag(Tags::Dog)) {
    StartToAttack();
    if (DogController* dog = collision.gameObject->GetComponent<DogController>()) {
      dog->Hurt();
    }
  } else if (collision.CompareTag(Tags::Lava) || collision.CompareTag(Tags::Water)) {
    // Set before anything else, so another contact in the same step cannot spawn the effect again.
    dying_ = true;
    if (deathVfx) {
      engine::Instantiate(*deathVfx, transform().position(), 0.0f);
    }
    engine::Destroy(gameObject());
  }
}

#pragma once

#include <cstdint>
#include <memory>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"
#include "engine/physics/collision_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/scene/prefab.h"

/// A bee: flies at one dog of the level under forces, winds up before attacking, is shoved
/// sideways by the stroke, stings dogs and dies in lava or water.
class BeeController final : public engine::Component {
 public:
  enum class STATE : std::int32_t { WAIT = 0, MOVE = 1, ATTACK = 2, TURN = 3 };

  /// Pull strengths while cruising and after the wind-up of an attack.
  static constexpr float kMoveStrength = 5.0f;
  static constexpr float kAttackStrength = 10.0f;
  /// The sideways shove after touching the stroke, for one step.
  static constexpr float kTurnForce = 100.0f;

  /// The bee's rigid body, taken at creation.
  engine::Ref<engine::Rigidbody2D> mRigidbody;
  /// The dog the bee flies at; missing when the level has no dogs or the dog died.
  engine::Ref<engine::Transform> target;
  /// The effect spawned where the bee dies; nothing is spawned without one.
  std::shared_ptr<engine::Prefab> deathVfx;
  STATE currentState = STATE::WAIT;
  /// Wind-up seconds of an attack before it pulls.
  float charingTime = 0.5f;
  /// Wind-up time elapsed (seconds).
  float timer = 0.0f;
  /// Which way the stroke shoves the bee: 1 right, 0 left.
  int dir = 0;
  /// The buzz on the bee.
  engine::Ref<engine::AudioSource> beeSound;

  /// Switches to ATTACK and restarts the wind-up.
  void StartToAttack();

  void Awake() override;
  void Start() override;
  void FixedUpdate() override;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;

 private:
  /// Pushes towards the target (with a random aim offset) at strength.
  void Pull(float strength);

  bool dying_ = false;  // destroyed at the frame's end; later contacts of the step are late
};

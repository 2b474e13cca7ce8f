#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/physics/collision_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/scene/prefab.h"

/// The dog the player protects: a sting or a deadly contact ends the level in game over. A
/// dog that comes to rest tipped over (on its side or its back) gets back on its feet.
class DogController final : public engine::Component {
 public:
  /// The effect spawned where the dog dies; nothing is spawned without one.
  std::shared_ptr<engine::Prefab> deathVfx;

  /// The dog is stung: cry, hurt animation, game over. The dog stays.
  void Hurt();

  void Awake() override;
  /// Watches whether the dog lies tipped over on the ground and turns it back upright.
  void FixedUpdate() override;
  /// Lava, water, spikes or a thorn ball: game over, effect, the dog is destroyed.
  void OnCollisionEnter2D(const engine::Collision2D& collision) override;

 private:
  /// The ground's up (the mean normal of the contacts beneath the dog), or zero in the air.
  engine::Vector2 GroundUp();
  /// Counts how long the dog has lain still and tipped; starts the get-up once long enough.
  void WatchForTipping(engine::Rigidbody2D& body, engine::Vector2 groundUp, float step);
  /// One step of the get-up: a bounded torque towards upright on the ground last touched.
  void GetUp(engine::Rigidbody2D& body, engine::Vector2 groundUp, float step);

  bool dying_ = false;  // destroyed at the frame's end; later contacts of the step are late
  engine::Ref<engine::Rigidbody2D> body_;
  std::vector<engine::ContactPoint2D> contacts_;  // kept to spare an allocation a step
  float stillFor_ = 0.0f;                         // seconds lain still and tipped
  bool gettingUp_ = false;
  float gettingUpFor_ = 0.0f;  // seconds
  float airborneFor_ = 0.0f;   // seconds of the get-up without ground beneath
  engine::Vector2 lastGroundUp_;
  float travelDirection_ = 1.0f;  // the sign of the last clear horizontal motion
};

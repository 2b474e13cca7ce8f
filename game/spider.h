#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"

namespace engine {
class Collider2D;
class LineRenderer;
class Rigidbody2D;
}  // namespace engine

/// A hazard that hangs at its anchor while the player draws, drops on a thread when play
/// starts, and hauls up the first dog or stroke it touches until it is back at its anchor.
/// Its object carries a body that does not fall before release, a trigger collider that
/// starts disabled and a line renderer for the thread. A spider that catches nothing on
/// the way down stops on the first solid ground below it.
class Spider final : public engine::Component {
 public:
  /// Downward pull once released.
  static constexpr float kFallGravityScale = 1.0f;
  /// Gravity scale that lifts a grabbed dog.
  static constexpr float kDogLiftGravityScale = -2.0f;
  /// Added to the stroke's mass to get the (negative) gravity scale that lifts it.
  static constexpr float kLineLiftExtra = 2.0f;
  /// Seconds after release before the thread is drawn and the climb is checked.
  static constexpr float kTestDelay = 0.1f;

  /// The thread's anchor: the spider's position on its first frame.
  engine::Vector3 startPos;
  /// The spider has been released (it is released once).
  bool flag = false;
  /// The thread and the climb check are running.
  bool start = false;
  /// The spider has grabbed something; it grabs once.
  bool onceTime = false;

  /// Releases the spider: enables its trigger and lets it drop. Called when play starts.
  void SetWhenGamePlaying();
  /// Starts drawing the thread and checking the climb; run kTestDelay after release.
  void Test();
  /// The body the hinge holds, or nullptr before a grab (or once that body is gone).
  engine::Rigidbody2D* grabbedBody() const;
  /// It fell onto solid ground without catching anything and rests there.
  bool landed() const { return landed_; }

  void Start() override;
  void FixedUpdate() override;
  void Update() override;
  void OnTriggerEnter2D(engine::Collider2D& other) override;

 private:
  /// Hinges the spider to a dog's body and lets it rise.
  void GrabDog(engine::Rigidbody2D& dog);
  /// Hinges the spider to the stroke's body, with a lift that grows with its mass.
  void GrabLine(engine::Rigidbody2D& line);
  void SetGravityScale(float scale);
  /// Lets a landed spider climb again.
  void Lift();
  /// Stops the fall on a solid collider the spider would reach within this step.
  void LandIfGroundBelow();

  engine::Ref<engine::Rigidbody2D> body_;
  engine::Ref<engine::LineRenderer> thread_;
  engine::Ref<engine::Rigidbody2D> grabbed_;
  bool landed_ = false;
};

#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/core/tags.h"
#include "engine/physics/physics_world.h"
#include "game/game_controller.h"
#include "game/refusal_cue.h"

namespace engine {
class Camera;
class CircleCollider2D;
class GameObject;
class LineRenderer;
class PhysicsMaterial2D;
class PolygonCollider2D;
class Rigidbody2D;
class TargetJoint2D;
}  // namespace engine

/// Turns the player's finger into the level's one stroke: reads the first touch, samples
/// the pointer body that follows the finger into stroke points, refuses segments that
/// cross obstacles, makes the stroke a physics body on release and keeps the ink budget
/// that decides the stars. One per game scene, on the object "DrawingManager"; it switches
/// its own object off once the stroke is finished.
class DrawingManager final : public engine::Component {
 public:
  /// The live manager of the game scene.
  static inline engine::Ref<DrawingManager> Instance;
  /// Running number of stroke objects ("Drawing0", "Drawing1", ...); reset on the first frame.
  static inline int cloneNumber = 0;

  // ---- input ----

  /// The pointer body that follows the finger; found by name "MousePointer" on the first frame.
  engine::Ref<engine::GameObject> mousePointer;
  /// The point probe at the finger's world position against layerMask, refreshed every frame.
  engine::RaycastHit2D mouseRay;
  /// Layers whose colliders stop a stroke from starting where the finger lands.
  engine::LayerMask layerMask = engine::LayerMask::Nothing();
  /// The current touch may draw.
  bool canDraw = true;
  /// Set by the first touch-down on the play area in this level; never cleared.
  bool isStartDraw = false;
  /// A stroke has started during the current touch.
  bool isBeginDrawOnTouch = false;
  /// The stroke object of the current touch exists.
  bool prepareDrawFinish = false;
  /// Where the pointer was put at touch-down (world units).
  engine::Vector2 touchDownPosition;
  /// Minimum spacing of stroke points (world units).
  float verticesDistance = 0.1f;
  /// Accepted stroke points in drawing order, local to the stroke; plus the release point
  /// once the stroke is finished.
  std::vector<engine::Vector2> newVerticies;
  /// The same accepted points; the spacing test reads entry posCount.
  std::vector<engine::Vector2> newVerticies_;
  /// Index of the last accepted point.
  int posCount = 0;

  // ---- stroke ----

  /// The inactive stroke template: line renderer, rigid body, edge and polygon collider.
  engine::Ref<engine::GameObject> path;
  /// The stroke object of the current stroke ("Drawing" and its number) and its parts.
  engine::Ref<engine::GameObject> clone;
  engine::Ref<engine::LineRenderer> pathLineRenderer;
  /// Holds the stroke's outline polygon: the ribbon around the accepted points.
  engine::Ref<engine::PolygonCollider2D> pathPolygonCollider;
  engine::Ref<engine::Rigidbody2D> pathRigidbody;
  /// The inactive dot template: a visual, a rigid body and a collider.
  engine::Ref<engine::GameObject> dot;
  /// Two-point line shown while the next segment is refused.
  engine::Ref<engine::LineRenderer> blockLine;
  /// Shown where a touch is refused because it began on an obstacle; optional.
  engine::Ref<RefusalCue> refusalCue;
  /// Stroke colour at the first point; dots take it too.
  engine::Color colorStart = engine::Color::Black();
  /// Stroke colour at the last point.
  engine::Color colorEnd = engine::Color::Black();
  /// Stroke width at the first point (world units).
  float widthStart = 0.2f;
  /// Stroke width at the last point (world units).
  float widthEnd = 0.2f;
  /// Surface of the stroke and of dots.
  std::shared_ptr<engine::PhysicsMaterial2D> material;
  /// Gravity scale of the stroke body.
  float gravityScale = 1.0f;

  // ---- body ----

  /// Multiplies the stroke's mass.
  float massScale = 1.0f;
  /// The stroke's mass grows with its point count.
  bool dynamicMass = true;
  /// Samples per world unit of stroke length for the centre of mass.
  int massCenterPrecision = 100;
  /// Centre-of-mass accumulator: the sum of the samples, their average after release.
  engine::Vector2 centerOfMass;
  /// Samples in the accumulator.
  int centerOfMassCount = 0;

  // ---- ink ----

  /// The level's ink budget B (world units of stroke length).
  float maxPathDistance = 0.0f;
  /// Ink left below which the third star goes (B x 0.66).
  float threeStarDistance = 0.0f;
  /// Ink left below which the second star goes (B x 0.33).
  float twoStarDistance = 0.0f;
  /// Ink left: B minus the stroke length so far; negative once overdrawn.
  float currentPathDistance = 0.0f;
  /// The points of the last finished stroke as drawn (world units, drawing order); empty
  /// until a stroke was made.
  std::vector<engine::Vector2> lastStroke;
  /// Unlimited ink granted by the extra-ink reward.
  bool isInfinite = false;
  /// The level controller: its levelIndex picks the budget, its stars are lowered here.
  engine::Ref<GameController> gameController;

  // ---- touch handlers, called from the frame step ----

  /// A touch went down: decides whether it may draw and puts the pointer under the finger.
  void onTouchDown();
  /// The finger is held: starts the stroke once it moved far enough, then adds points.
  void onTouchMove();
  /// The finger lifted: a dot for a tap, else the stroke body; then drawing is over.
  void onTouchUp();
  /// Clears canDraw when the finger is on a collider of layerMask or on UI.
  void initCanDraw();
  /// Places the pointer under the finger at touch-down.
  void initDrawWhenTouch();
  /// Starts a stroke at the finger and creates its object.
  void prepareDraw();
  /// Adds the pointer's position as the next point if it is far enough and not blocked.
  void drawing();
  /// Does the work of drawing(): spacing test, blocking test, line and outline update.
  void DrawVisibleLine();
  /// Whether the segment may be drawn: nothing but the pointer, strokes and targets on it.
  bool canPassWhenDraw(engine::Vector2 begin, engine::Vector2 end);
  /// The touch-down probe at a world point: the first collider of layerMask there that a
  /// stroke may not start on, or an empty hit. What a stroke may be drawn through (a target
  /// band) it may start in too.
  engine::RaycastHit2D ProbeStart(engine::Vector2 world) const;
  /// Whether a touch going down at the world point could not start a stroke: on a collider
  /// ProbeStart finds, or under the UI.
  bool RefusesTouchAt(engine::Vector2 world);
  /// Puts the blocked indicator's two ends.
  void setBlockLine(engine::Vector3 begin, engine::Vector3 end);
  /// Shows or hides the blocked indicator.
  void setBlockLineVisiable(bool visiable);
  /// First-touch phase tests: began; moved or stationary; ended. A cancelled touch is none.
  static bool fixGetMouseButtonDown();
  /// Moved or stationary.
  static bool fixGetMouseButton();
  /// Ended.
  static bool fixGetMouseButtonUp();
  /// The first touch's screen position (design pixels, z = 0); the last pointer position
  /// when no touch is present.
  static engine::Vector3 getTouchPosition();

  // ---- stroke body ----

  /// Turns the current stroke into a solid dynamic body (called on release).
  void makeLinePhysics();
  /// Adds the length-weighted samples of the first width points to the centre-of-mass
  /// accumulator and, with dynamicMass, width to the body's mass.
  void CalculatesPrevCenterOfMassAndMass(float width);
  /// Creates a dot body at position.
  void makeAPoint(engine::Vector3 position);

  // ---- ink ----

  /// Fixes the budget and the star limits from the level data.
  void InitInk();
  /// Length of the polyline newVerticies. A list grown at its end costs only its new
  /// segments; one cleared, cut, replaced or with a changed end point is measured afresh.
  float CalculatePathDistance() const;
  /// The per-frame ink check: drops at most one star, ends the stroke when the ink is gone.
  void LimitInkAmount();
  /// Fraction of ink left; 0 for a budget of 0.
  float GetInk() const;
  /// Asks for the extra-ink rewarded video; its reward makes the ink unlimited.
  void ObtainInfiniteInk();

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

 private:
  /// The finger's world position through the main camera (z is the camera's).
  engine::Vector3 FingerWorldPosition();
  engine::Camera* MainCamera();
  /// Creates the stroke object at the pointer; false when the template is unusable.
  bool CreateStroke();
  /// Gives the stroke's polygon the outline of all of newVerticies, passing only the rungs
  /// the last point changed.
  void GrowOutline();
  /// Hands the stroke's polygon the ribbon around the first count points of newVerticies,
  /// its rungs from from on (those before are kept as the polygon has them).
  void HandRibbon(std::size_t count, std::size_t from);
  engine::Vector3 PointerPosition() const;

  engine::Ref<engine::Camera> camera_;
  /// The refusal cue was shown for the touch in progress.
  bool refusalShown_ = false;
  engine::Ref<engine::TargetJoint2D> pointerJoint_;
  engine::Ref<engine::CircleCollider2D> pointerCollider_;
  // What the stroke's polygon was last given: its points and widths.
  std::size_t outlinePoints_ = 0;
  float outlineWidthStart_ = 0.0f;
  float outlineWidthEnd_ = 0.0f;
  std::vector<engine::Vector2> tailMinus_;
  std::vector<engine::Vector2> tailPlus_;
  // The ink measurement so far: the length of the first inkPoints_ points of newVerticies,
  // which began at inkFirst_ and ended at inkLast_.
  mutable std::size_t inkPoints_ = 0;
  mutable float inkLength_ = 0.0f;
  mutable engine::Vector2 inkFirst_;
  mutable engine::Vector2 inkLast_;
};

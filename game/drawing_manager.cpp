/*
 * Turns the finger's path into a physical stroke and charges its length against an ink budget.
 * Update sends the touch phases to onTouchDown, onTouchMove and onTouchUp: the first clear
 * movement clones the stroke template, accepted points extend the line and its collider outline,
 * and the release gives the body its mass and makes it dynamic. Points are taken from the
 * mousePointer object, which a joint pulls after the finger. posCount is the index of the last
 * point in newVerticies_, while newVerticies feeds the ink, the outline and the mass. A finished
 * stroke switches the component's object off.
 */
#include "game/drawing_manager.h"

#include <algorithm>
#include <span>
#include <string>
#include <utility>

#include "ads/base_ads_manager.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/event_system.h"
#include "engine/input/input.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/collider_2d.h"
#include "engine/physics/edge_collider_2d.h"
#include "engine/physics/physics_2d.h"
#include "engine/physics/physics_material_2d.h"
#include "engine/physics/polygon_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/physics/target_joint_2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/render/polygon_renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/scene/prefab.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/ui_event.h"
#include "game/event_handle.h"
#include "game/game_data_manager.h"
#include "game/target.h"

namespace {

using engine::Vector2;
using engine::Vector3;

constexpr const char* kPointerName = "MousePointer";
constexpr const char* kStrokeName = "Drawing";
constexpr const char* kOnDrawLayer = "OnDraw";
constexpr const char* kDrawingLayer = "Drawing";
// The UI reports the finger as pointer 0.
constexpr int kFingerPointerId = 0;

// First-frame values that replace whatever the scene set.
constexpr float kVerticesDistance = 0.1f;
// Samples per world unit when the centre of mass is weighed.
constexpr int kMassCenterPrecision = 100;
constexpr float kGravityScale = 1.0f;
constexpr engine::Color kStrokeColor = engine::Color::Black();

// A finger that moves this far or less from the touch-down point is still a tap.
constexpr float kStartDrawDistance = 0.05f;
// A stroke body needs its first point, a second one and the release point.
constexpr std::size_t kMinStrokePoints = 3;
// A dot weighs this many times its automatic mass.
constexpr float kDotMassFactor = 5.0f;

constexpr float kDefaultInk = 50.0f;
// Shares of the budget below which the third and then the second star is lost: with 50 ink, 33 and
// 16.5 left.
constexpr float kThreeStarFactor = 0.66f;
constexpr float kTwoStarFactor = 0.33f;
constexpr int kThreeStars = 3;
constexpr int kTwoStars = 2;
constexpr int kOneStar = 1;

// The stroke may cross the pointer, any stroke (this one or an earlier one) and an object
// with a Target marker, and may start on them.
bool LetsStrokeThrough(const engine::GameObject& object, const engine::GameObject* pointer) {
  // Strokes are told by name: CreateStroke calls them "Drawing0", "Drawing1" and so on, and any
  // object whose name contains "Drawing" lets the stroke pass.
  return &object == pointer || object.name().find(kStrokeName) != std::string::npos ||
         object.GetComponent<Target>() != nullptr;
}

void Tint(engine::GameObject& object, engine::Color color) {
  if (auto* sprite = object.GetComponent<engine::SpriteRenderer>()) {
    sprite->color = color;
  }
  if (auto* shape = object.GetComponent<engine::PolygonRenderer>()) {
    shape->color = color;
  }
}

}  // namespace

// Scene values for the colours, gravityScale, dynamicMass, massCenterPrecision and
// verticesDistance do not last, because Start overwrites them. The widths and massScale are left
// alone there, but Adjustment::setConfigure writes them when it runs.
DG_REGISTER_COMPONENT(DrawingManager, "DrawingManager") {
  type.Field("layerMask", &DrawingManager::layerMask)
      .Field("path", &DrawingManager::path)
      .Field("dot", &DrawingManager::dot)
      .Field("blockLine", &DrawingManager::blockLine)
      .Field("refusalCue", &DrawingManager::refusalCue)
      .Field("colorStart", &DrawingManager::colorStart)
      .Field("colorEnd", &DrawingManager::colorEnd)
      .Field("widthStart", &DrawingManager::widthStart)
      .Field("widthEnd", &DrawingManager::widthEnd)
      .Field("material", &DrawingManager::material)
      .Field("gravityScale", &DrawingManager::gravityScale)
      .Field("massScale", &DrawingManager::massScale)
      .Field("dynamicMass", &DrawingManager::dynamicMass)
      .Field("massCenterPrecision", &DrawingManager::massCenterPrecision)
      .Field("verticesDistance", &DrawingManager::verticesDistance)
      .Field("gameController", &DrawingManager::gameController);
}

// The HUD's extra-ink button is bound to the ink reward in the game scene file.
DG_REGISTER_UI_METHOD(DrawingManager, ObtainInfiniteInk);

// ---- lifecycle ----

void DrawingManager::Awake() {
  Instance = this;
  isStartDraw = false;
}

void DrawingManager::Start() {
  // A controller set in the scene wins over the live one. It must be settled before InitInk, which
  // reads the level index from it.
  if (!gameController) {
    gameController = GameController::instance;
  }
  InitInk();

  const int onDraw = engine().tags().NameToLayer(kOnDrawLayer);
  if (onDraw >= 0) {
    engine::Physics2D::IgnoreLayerCollision(onDraw, onDraw);
  } else {
    engine::LogError("DrawingManager: the project has no layer \"{}\"", kOnDrawLayer);
  }

  mousePointer = engine().Find(kPointerName);
  if (mousePointer) {
    pointerJoint_ = mousePointer->GetComponent<engine::TargetJoint2D>();
    pointerCollider_ = mousePointer->GetComponent<engine::CircleCollider2D>();
  }
  if (!pointerJoint_ || !pointerCollider_) {
    engine::LogError("DrawingManager: no \"{}\" with a circle collider and a target joint",
                     kPointerName);
  }
  cloneNumber = 0;

  colorStart = kStrokeColor;
  colorEnd = kStrokeColor;
  massCenterPrecision = kMassCenterPrecision;
  dynamicMass = true;
  gravityScale = kGravityScale;
  verticesDistance = kVerticesDistance;

  // Set on the template so that clones draw in local space and the line moves with its body once
  // that is dynamic.
  if (engine::LineRenderer* line = path ? path->GetComponent<engine::LineRenderer>() : nullptr) {
    line->useWorldSpace = false;
  }
  posCount = 0;

  if (MainCamera() == nullptr) {
    engine::LogError("DrawingManager: no main camera; touches are read as world points");
  }
}

void DrawingManager::Update() {
  const bool touching = engine::Input::touchCount() > 0;
  // Until a first touch is accepted, a finger on the UI ends the frame here. Afterwards the move
  // and release handlers must keep running even when the finger slides over a button.
  if (touching && !isStartDraw && engine::EventSystem::IsPointerOverGameObject(kFingerPointerId)) {
    engine::Log("Touched the UI");
    return;
  }
  const Vector2 finger = FingerWorldPosition();
  // Refreshed before the handlers, because initCanDraw reads it to decide whether the touch is
  // refused.
  mouseRay = ProbeStart(finger);

  if (fixGetMouseButtonDown()) {
    onTouchDown();
    isStartDraw = true;
  }
  if (fixGetMouseButton() && isStartDraw) {
    onTouchMove();
  }
  if (fixGetMouseButtonUp() && isStartDraw) {
    onTouchUp();
  }
  // Comes last, so a point added in this frame is charged at once.
  LimitInkAmount();
}

void DrawingManager::FixedUpdate() {
  if (engine::Input::touchCount() > 0 && pointerJoint_) {
    // The joint pulls the pointer body rather than placing it, so the pointer can trail a fast
    // finger, and the stroke follows the pointer.
    pointerJoint_->SetTarget(FingerWorldPosition());
  }
}

// ---- touches ----

void DrawingManager::onTouchDown() {
  refusalShown_ = false;
  prepareDrawFinish = false;
  newVerticies.clear();
  // Set before initCanDraw, which can only withdraw permission.
  canDraw = true;
  isBeginDrawOnTouch = false;
  initCanDraw();
  if (canDraw) {
    initDrawWhenTouch();
  }
  // Raised for refused touches too.
  EventHandle::CallPaintStart();
}

void DrawingManager::initCanDraw() {
  if (mouseRay) {
    canDraw = false;
    // Once a touch, so a finger held on the obstacle does not keep popping the mark.
    if (refusalCue && !refusalShown_) {
      refusalCue->Show(FingerWorldPosition());
      refusalShown_ = true;
    }
  }
  if (engine::EventSystem::IsPointerOverGameObject(kFingerPointerId)) {
    canDraw = false;
  }
}

void DrawingManager::initDrawWhenTouch() {
  // A placeholder: one point has no length, so a tap uses no ink. CreateStroke clears it before
  // adding the real first point.
  newVerticies.emplace_back(0.0f, 0.0f);
  if (mousePointer) {
    mousePointer->transform().SetPosition(FingerWorldPosition());
  }
  // Read after the pointer was moved, so it holds the finger's touch-down point.
  touchDownPosition = PointerPosition();
}

void DrawingManager::onTouchMove() {
  // Until the stroke exists a touch that landed on an obstacle may still start one.
  if (!prepareDrawFinish) {
    canDraw = true;
    initCanDraw();
  }
  if (!canDraw) {
    return;
  }
  if (isBeginDrawOnTouch) {
    drawing();
    return;
  }
  const Vector2 finger = FingerWorldPosition();
  // With the threshold of 0.05, a finger 0.04 away is still tapping, and one 0.06 away starts the
  // stroke.
  if (Vector2::Distance(finger, touchDownPosition) > kStartDrawDistance && !prepareDrawFinish) {
    isBeginDrawOnTouch = true;
    prepareDraw();
  }
}

void DrawingManager::prepareDraw() {
  if (mousePointer) {
    mousePointer->transform().SetPosition(FingerWorldPosition());
    mousePointer->transform().SetLocalScale({widthEnd, widthEnd, widthEnd});
  }
  if (pointerCollider_) {
    // As a trigger the pointer pushes nothing while it is dragged through the level.
    pointerCollider_->SetIsTrigger(true);
  }
  if (!CreateStroke()) {
    // Without a stroke object the touch cannot draw; the release then only ends the level's
    // drawing phase.
    canDraw = false;
    isBeginDrawOnTouch = false;
    return;
  }
  // CalculatesPrevCenterOfMassAndMass adds to these two, so they must start at zero for each
  // stroke.
  centerOfMassCount = 0;
  centerOfMass = {};
  // From here on onTouchMove stops testing the start again; canPassWhenDraw judges each new
  // segment instead.
  prepareDrawFinish = true;
}

bool DrawingManager::CreateStroke() {
  if (!path) {
    engine::LogError("DrawingManager: no stroke template");
    return false;
  }
  const Vector3 pointer = PointerPosition();
  engine::GameObject& made = engine::Instantiate(*path, pointer, 0.0f);
  made.SetName(kStrokeName + std::to_string(cloneNumber));
  ++cloneNumber;
  made.SetActive(true);
  clone = &made;
  pathLineRenderer = made.GetComponent<engine::LineRenderer>();
  pathRigidbody = made.GetComponent<engine::Rigidbody2D>();
  pathPolygonCollider = made.GetComponent<engine::PolygonCollider2D>();
  if (!pathLineRenderer || !pathRigidbody || !pathPolygonCollider) {
    engine::LogError(
        "DrawingManager: the stroke template needs a line renderer, a rigid body "
        "and a polygon collider");
    --cloneNumber;
    engine::Destroy(made);
    clone.Reset();
    return false;
  }
  // Still while drawing.
  pathRigidbody->SetBodyType(engine::RigidbodyType2D::Kinematic);
  pathRigidbody->SetGravityScale(gravityScale);

  // With the clone at the origin, unrotated and at scale 1, local points equal world points, which
  // the ray tests and lastStroke rely on.
  made.transform().SetPosition({0.0f, 0.0f, 0.0f});
  made.transform().SetRotation(0.0f);
  pathRigidbody->SetCenterOfMass({0.0f, 0.0f});

  pathLineRenderer->startColor = colorStart;
  pathLineRenderer->endColor = colorEnd;
  pathLineRenderer->startWidth = widthStart;
  pathLineRenderer->endWidth = widthEnd;

  // Drops the touch-down placeholder; both lists then start with the same point.
  newVerticies.clear();
  newVerticies_.clear();

  const float cameraZ = MainCamera() != nullptr ? MainCamera()->transform().position().z : 0.0f;
  pathLineRenderer->SetPositionCount(1);
  // Depth is measured from the camera: a pointer at z 0 with the camera at z -10 gives 10.
  pathLineRenderer->SetPosition(0, {pointer.x, pointer.y, pointer.z - cameraZ});
  const Vector2 first = made.transform().InverseTransformPoint(pointer);
  newVerticies.push_back(first);
  newVerticies_.push_back(first);

  // The polygon is the stroke's collider; the template's edge collider is not used.
  if (auto* edge = made.GetComponent<engine::EdgeCollider2D>()) {
    engine::Destroy(*edge);
  }
  pathPolygonCollider->SetPath({});
  // Zero makes the first GrowOutline build the whole ribbon: it sees 2 points, and 2 is not 0 + 1.
  outlinePoints_ = 0;
  // The growing stroke must not push anything; makeLinePhysics makes it solid.
  pathPolygonCollider->SetIsTrigger(true);
  return true;
}

void DrawingManager::drawing() {
  DrawVisibleLine();
}

void DrawingManager::DrawVisibleLine() {
  if (!clone || !pathLineRenderer || !pathPolygonCollider ||
      posCount >= static_cast<int>(newVerticies_.size())) {
    return;
  }
  const Vector3 pointer = PointerPosition();
  const Vector2 p = clone->transform().InverseTransformPoint(pointer);
  const Vector2 last = newVerticies_[static_cast<std::size_t>(posCount)];
  // At most one point is added per call, so a fast pointer makes one long segment, and the ray
  // test covers its full length.
  if (Vector2::Distance(p, last) <= verticesDistance) {
    return;
  }
  if (!canPassWhenDraw(last, p)) {
    // The stroke waits at its last point; the indicator shows the refused direction.
    setBlockLine({last.x, last.y, 0.0f}, FingerWorldPosition());
    return;
  }
  setBlockLineVisiable(false);
  // The second point moves posCount from 0 to 1, so the line gets 2 positions and index 1 is
  // written.
  ++posCount;
  const float cameraZ = MainCamera() != nullptr ? MainCamera()->transform().position().z : 0.0f;
  pathLineRenderer->SetPositionCount(posCount + 1);
  pathLineRenderer->SetPosition(posCount, {p.x, p.y, pointer.z - cameraZ});
  newVerticies_.push_back(p);
  newVerticies.push_back(p);

  GrowOutline();
  pathPolygonCollider->SetSharedMaterial(material);
}

bool DrawingManager::canPassWhenDraw(Vector2 begin, Vector2 end) {
  // Shows the indicator before the test; DrawVisibleLine hides it again if the segment passes, or
  // stretches it towards the finger if not.
  if (blockLine && !blockLine->gameObject().activeSelf()) {
    setBlockLineVisiable(true);
  }
  const Vector2 along = end - begin;
  const float length = along.Magnitude();
  const engine::GameObject* pointer = mousePointer.Get();
  for (const engine::RaycastHit2D& hit : engine::Physics2D::RaycastAll(begin, along, length)) {
    if (!hit.collider) {
      continue;
    }
    if (!LetsStrokeThrough(hit.collider->gameObject(), pointer)) {
      return false;
    }
  }
  return true;
}

engine::RaycastHit2D DrawingManager::ProbeStart(Vector2 world) const {
  const engine::GameObject* pointer = mousePointer.Get();
  // A ray of length zero reports the colliders that cover the point.
  for (engine::RaycastHit2D& hit :
       engine::Physics2D::RaycastAll(world, Vector2{}, 0.0f, layerMask)) {
    if (hit.collider && !LetsStrokeThrough(hit.collider->gameObject(), pointer)) {
      return std::move(hit);
    }
  }
  return {};
}

// Makes the same two tests as initCanDraw, but for any point and without changing canDraw or
// showing the cue. Without a camera the UI test is left out.
bool DrawingManager::RefusesTouchAt(Vector2 world) {
  if (ProbeStart(world)) {
    return true;
  }
  const engine::Camera* camera = MainCamera();
  if (camera == nullptr) {
    return false;
  }
  const Vector3 screen = camera->WorldToScreenPoint(Vector3(world.x, world.y, 0.0f));
  return engine::EventSystem::IsPointerOverGameObject(Vector2{screen.x, screen.y});
}

void DrawingManager::setBlockLine(Vector3 begin, Vector3 end) {
  if (!blockLine) {
    return;
  }
  blockLine->SetPositionCount(2);
  blockLine->SetPosition(0, begin);
  blockLine->SetPosition(1, end);
}

void DrawingManager::setBlockLineVisiable(bool visiable) {
  if (blockLine) {
    blockLine->gameObject().SetActive(visiable);
  }
}

// Runs on release and also from LimitInkAmount when the ink is gone.
void DrawingManager::onTouchUp() {
  setBlockLineVisiable(false);
  if (canDraw) {
    if (!isBeginDrawOnTouch) {
      // A tap: a dot, and the manager stays on for another try.
      const Vector3 finger = FingerWorldPosition();
      makeAPoint({finger.x, finger.y, 0.0f});
      return;
    }
    if (pointerCollider_) {
      pointerCollider_->SetIsTrigger(true);
    }
    // Appends the release point, so the size test below counts it: a stroke with only its first
    // point has 2 entries and becomes a dot.
    makeLinePhysics();
    const int drawingLayer = engine().tags().NameToLayer(kDrawingLayer);
    if (clone && drawingLayer >= 0) {
      clone->SetLayer(drawingLayer);
    }
    // CreateStroke does not reset this, and DrawVisibleLine needs it at 0 for a new stroke.
    posCount = 0;
    // A stroke that never got past its first point, or one without width, becomes a dot.
    if (newVerticies.size() < kMinStrokePoints || (widthStart == 0.0f && widthEnd == 0.0f)) {
      --cloneNumber;
      if (clone) {
        engine::Destroy(*clone);
      }
      const Vector3 pointer = PointerPosition();
      makeAPoint({pointer.x, pointer.y, 0.0f});
    } else {
      // The stroke was drawn with its body at the origin, so its points are world points.
      lastStroke = newVerticies;
    }
  }
  gameObject().SetActive(false);
}

bool DrawingManager::fixGetMouseButtonDown() {
  return engine::Input::touchCount() > 0 &&
         engine::Input::GetTouch(0).phase == engine::TouchPhase::Began;
}

bool DrawingManager::fixGetMouseButton() {
  if (engine::Input::touchCount() <= 0) {
    return false;
  }
  const engine::TouchPhase phase = engine::Input::GetTouch(0).phase;
  // A resting finger counts as well, because the pointer may still be catching up with it.
  return phase == engine::TouchPhase::Moved || phase == engine::TouchPhase::Stationary;
}

bool DrawingManager::fixGetMouseButtonUp() {
  return engine::Input::touchCount() > 0 &&
         engine::Input::GetTouch(0).phase == engine::TouchPhase::Ended;
}

Vector3 DrawingManager::getTouchPosition() {
  if (engine::Input::touchCount() <= 0) {
    return engine::Input::mousePosition();
  }
  const Vector2 screen = engine::Input::GetTouch(0).position;
  return {screen.x, screen.y, 0.0f};
}

// ---- stroke body ----

void DrawingManager::makeLinePhysics() {
  if (!clone || !pathPolygonCollider || !pathRigidbody) {
    return;
  }
  pathPolygonCollider->SetIsTrigger(false);
  // The release point counts for the ink but gets no outline of its own.
  newVerticies.push_back(clone->transform().InverseTransformPoint(PointerPosition()));
  const std::size_t accepted = newVerticies.size() - 1;
  HandRibbon(accepted, 0);
  pathPolygonCollider->SetSharedMaterial(material);

  // The parameter called width receives the number of accepted points: with 4, i runs from 0 to 2,
  // which covers three segments, and the mass grows by 4.
  CalculatesPrevCenterOfMassAndMass(static_cast<float>(accepted));
  // A template mass of 1 plus 4 points, times a massScale of 2, gives 10.
  pathRigidbody->SetMass(pathRigidbody->mass() * massScale);
  // A single accepted point yields no samples, and the sum must not be divided by zero.
  if (centerOfMassCount > 0) {
    centerOfMass = centerOfMass / static_cast<float>(centerOfMassCount);
  }
  if (newVerticies.size() >= kMinStrokePoints && (widthStart != 0.0f || widthEnd != 0.0f)) {
    pathRigidbody->SetCenterOfMass(centerOfMass);
  }
  // Comes last so that the body starts to move with its shape, mass and centre already set.
  pathRigidbody->SetBodyType(engine::RigidbodyType2D::Dynamic);
}

void DrawingManager::CalculatesPrevCenterOfMassAndMass(float width) {
  // Each segment weighs one sample plus one per 1/massCenterPrecision of its length, so the
  // centre lies on the drawn line, not in the middle of its outline.
  for (int i = 0; static_cast<float>(i) <= width - 2.0f; ++i) {
    const std::size_t a = static_cast<std::size_t>(i);
    if (a + 1 >= newVerticies.size()) {
      break;
    }
    const Vector2 from = newVerticies[a];
    const Vector2 to = newVerticies[a + 1];
    // At precision 100 a segment of 0.25 gives k = 25 and so 26 samples, and one of 0.5 gives 51,
    // so longer segments pull the centre harder.
    const float k = Vector2::Distance(from, to) * static_cast<float>(massCenterPrecision);
    if (k < 0.0f) {
      continue;
    }
    const Vector2 middle = (from + to) * 0.5f;
    for (int j = 0; static_cast<float>(j) <= k; ++j) {
      centerOfMass += middle;
      ++centerOfMassCount;
    }
  }
  if (dynamicMass && newVerticies.size() >= kMinStrokePoints && pathRigidbody) {
    pathRigidbody->SetMass(pathRigidbody->mass() + width);
  }
}

void DrawingManager::makeAPoint(Vector3 position) {
  if (!dot) {
    engine::LogError("DrawingManager: no dot template");
    return;
  }
  engine::GameObject& made = engine::Instantiate(*dot, position, 0.0f);
  made.SetActive(true);
  Tint(made, colorStart);
  if (auto* body = made.GetComponent<engine::Rigidbody2D>()) {
    // Automatic mass is switched on just to read the value, then off so that the larger mass
    // stays: 2 becomes 10.
    body->SetUseAutoMass(true);
    const float automatic = body->mass();
    body->SetUseAutoMass(false);
    body->SetMass(automatic * kDotMassFactor);
  }
  if (auto* collider = made.GetComponent<engine::Collider2D>()) {
    collider->SetSharedMaterial(material);
  }
}

// ---- ink ----

void DrawingManager::InitInk() {
  const int level = gameController ? gameController->levelIndex : 0;
  const GameDataManager* data = GameDataManager::instance.Get();
  const std::vector<float>* budgets =
      data != nullptr && data->levelData ? &data->levelData->levelInk : nullptr;
  if (budgets != nullptr && level >= 0 && level < static_cast<int>(budgets->size())) {
    maxPathDistance = (*budgets)[static_cast<std::size_t>(level)];
    engine::Log("第{}关卡墨水已配置,为{}", level, maxPathDistance);
  } else {
    maxPathDistance = kDefaultInk;
    engine::LogError("第{}关未配置墨水，请在level data中配置需要的墨水量,否则为50 建议配置", level);
  }
  threeStarDistance = maxPathDistance * kThreeStarFactor;
  twoStarDistance = maxPathDistance * kTwoStarFactor;
  currentPathDistance = maxPathDistance - CalculatePathDistance();
}

float DrawingManager::CalculatePathDistance() const {
  // A stroke only grows between clears, so the sum goes on from the last point it measured:
  // the same additions in the same order as summing afresh, so the same total. A list
  // that no longer starts and goes on as measured (a clear, a new stroke) starts over.
  const std::size_t n = newVerticies.size();
  // The range checks come first because inkPoints_ - 1 is used as an index; at 0 it would wrap
  // around.
  const bool grown = inkPoints_ > 0 && inkPoints_ <= n && newVerticies.front() == inkFirst_ &&
                     newVerticies[inkPoints_ - 1] == inkLast_;
  if (!grown) {
    // Measuring restarts at index 1, since each step reads the point before it; an empty list
    // gives 0.
    inkPoints_ = std::min<std::size_t>(n, 1);
    inkLength_ = 0.0f;
  }
  for (std::size_t i = inkPoints_; i < n; ++i) {
    // With (0, 0) and (3, 4) already measured as 5, a new point (3, 5) adds 1 without touching the
    // first segment.
    inkLength_ += Vector2::Distance(newVerticies[i - 1], newVerticies[i]);
  }
  inkPoints_ = n;
  if (n > 0) {
    inkFirst_ = newVerticies.front();
    inkLast_ = newVerticies.back();
  }
  return inkLength_;
}

void DrawingManager::LimitInkAmount() {
  // Unlimited ink freezes the reading and the stars as they are.
  if (isInfinite) {
    return;
  }
  currentPathDistance = maxPathDistance - CalculatePathDistance();
  GameController* controller = gameController.Get();
  if (controller == nullptr) {
    return;
  }
  // Each step returns, so one call takes at most one star: a long segment that spends everything
  // at once needs three calls, two for the stars and one for the forced release.
  if (currentPathDistance < threeStarDistance && controller->Star() == kThreeStars) {
    controller->setToTwoStar();
    return;
  }
  if (currentPathDistance < twoStarDistance && controller->Star() == kTwoStars) {
    controller->setToOneStar();
    return;
  }
  // A stroke released in this frame is finished already: its release must not run twice.
  if (currentPathDistance < 0.0f && controller->Star() == kOneStar && gameObject().activeSelf()) {
    onTouchUp();
    controller->EndDrawing();
  }
}

// Falls from 1 as ink is used: 20 of 50 spent gives 0.6. It can dip below 0, because the last
// segment may overshoot the budget.
float DrawingManager::GetInk() const {
  // A budget of 0 has no fraction left to show.
  if (maxPathDistance == 0.0f) {
    return 0.0f;
  }
  return currentPathDistance / maxPathDistance;
}

void DrawingManager::ObtainInfiniteInk() {
  BaseAdsManager* ads = BaseAdsManager::INSTANCE.Get();
  if (ads == nullptr) {
    engine::LogError("DrawingManager: no ad manager for the extra-ink reward");
    return;
  }
  // The reward may arrive after this component is gone, so the callback holds a checked reference
  // instead of a bare this.
  ads->ShowRewardAds(BaseAdsManager::RewardType::Get_Ink,
                     [self = engine::Ref<DrawingManager>(this)] {
                       if (self) {
                         self->isInfinite = true;
                       }
                     });
}

// ---- helpers ----

engine::Camera* DrawingManager::MainCamera() {
  if (!camera_) {
    camera_ = engine::Camera::main();
  }
  return camera_.Get();
}

Vector3 DrawingManager::FingerWorldPosition() {
  engine::Camera* camera = MainCamera();
  const Vector3 screen = getTouchPosition();
  return camera != nullptr ? camera->ScreenToWorldPoint(screen) : screen;
}

// Gives the origin when there is no pointer object.
Vector3 DrawingManager::PointerPosition() const {
  return mousePointer ? mousePointer->transform().position() : Vector3{};
}

void DrawingManager::GrowOutline() {
  const std::size_t count = newVerticies.size();
  // With one width, and one point more than last time, the outline keeps its rungs but the
  // last one, which now points at the new point; a width that runs along the line, or one
  // that changed, moves every rung.
  const bool grown = count == outlinePoints_ + 1 && widthStart == outlineWidthStart_ &&
                     widthEnd == outlineWidthEnd_;
  outlinePoints_ = count;
  outlineWidthStart_ = widthStart;
  outlineWidthEnd_ = widthEnd;
  // Going from 4 to 5 points passes 3: rungs 0 to 2 stay, rung 3 is turned towards the new point
  // and rung 4 is added.
  HandRibbon(count, grown && widthStart == widthEnd && count >= 2 ? count - 2 : 0);
}

// The parameter from is the first rung to replace, and 0 replaces the whole ribbon. The two tail
// lists are members that are refilled on each call.
void DrawingManager::HandRibbon(std::size_t count, std::size_t from) {
  tailMinus_.clear();
  tailPlus_.clear();
  // One point has no segment, so no rungs.
  const std::span<const Vector2> centre(newVerticies.data(), count < 2 ? 0 : count);
  // A rung's direction depends on its neighbours, so the full centre line is passed even when only
  // the tail is built.
  for (std::size_t i = from; i < centre.size(); ++i) {
    const engine::RibbonRung rung = engine::RibbonRungAt(centre, i, widthStart, widthEnd);
    tailMinus_.push_back(rung.minus);
    tailPlus_.push_back(rung.plus);
  }
  pathPolygonCollider->SetRibbonTail(from, tailMinus_, tailPlus_);
}

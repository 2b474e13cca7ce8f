/*
 * Shows a looping demonstration of a level's reference stroke. Start decides whether to teach,
 * converts the stroke to screen points, measures it and lays the dots; Update then advances one
 * clock that places the hand. Both dots and hand are positioned by distance along the path, so
 * uneven point spacing does not change their pace. Hide ends the hint for good, since only Start
 * sets showing_.
 */
#include "game/stroke_hint.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/scene/prefab.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "game/game_controller.h"
#include "game/level_solution.h"
#include "save/save_manager.h"

DG_REGISTER_COMPONENT(StrokeHint, "StrokeHint") {
  type.Field("hand", &StrokeHint::hand)
      .Field("handTip", &StrokeHint::handTip)
      .Field("dotTemplate", &StrokeHint::dotTemplate);
}

bool StrokeHint::Teaches(int level, int lastTeachingLevelStars) {
  // With three teaching levels, level 2 and 0 stars gives true; level 4, or 1 star on level 3,
  // gives false.
  return level >= 1 && level <= kTeachingLevels && lastTeachingLevelStars <= 0;
}

void StrokeHint::Start() {
  const GameController* controller = GameController::instance.Get();
  const SaveManager* save = SaveManager::instance.Get();
  // Without a save manager the last teaching level counts as not won.
  const int wonLast = save != nullptr ? save->GetLevelStar(kTeachingLevels) : 0;
  if (controller != nullptr && Teaches(controller->levelIndex + 1, wonLast)) {
    path_ = ReadPath();
  }
  // Fewer than two points make no segment to trace; clearing also keeps path() empty while nothing
  // shows.
  if (path_.size() < 2) {
    path_.clear();
    Hide();
    return;
  }
  // along_[i] is the path length from the start to point i, one entry per point: (0,0), (30,40),
  // (30,100) give 0, 50, 110.
  along_.assign(1, 0.0f);
  for (std::size_t i = 1; i < path_.size(); ++i) {
    along_.push_back(along_.back() + engine::Vector2::Distance(path_[i - 1], path_[i]));
  }
  showing_ = true;
  LayDots();
  PlaceHand();
}

void StrokeHint::Update() {
  if (!showing_) {
    return;
  }
  const GameController* controller = GameController::instance.Get();
  const bool drawing =
      controller != nullptr && controller->currentState == GameController::STATE::DRAWING;
  if (engine::Input::touchCount() > 0 || !drawing) {
    Hide();
    return;
  }
  // Wraps after 2.2 s and keeps the remainder, so 2.3 becomes 0.1.
  clock_ = std::fmod(clock_ + engine::Time::deltaTime(), kTraceSeconds + kRestSeconds);
  PlaceHand();
}

std::vector<engine::Vector2> StrokeHint::ReadPath() const {
  const GameController* controller = GameController::instance.Get();
  const engine::Camera* camera = engine::Camera::main();
  if (controller == nullptr || !controller->currentLevel || camera == nullptr) {
    return {};
  }
  const auto* solution = controller->currentLevel->gameObject().GetComponent<LevelSolution>();
  if (solution == nullptr) {
    return {};
  }
  std::vector<engine::Vector2> points;
  // Converted once, from Start; a camera that moves later does not shift the path.
  for (const engine::Vector2 p : solution->solution) {
    const engine::Vector3 screen = camera->WorldToScreenPoint({p.x, p.y, 0.0f});
    points.emplace_back(screen.x, screen.y);
  }
  return points;
}

engine::Vector2 StrokeHint::fingertip() const {
  if (path_.empty()) {
    return {};
  }
  // Capped at 1, which holds the finger at the end during the rest.
  const float t = std::min(1.0f, clock_ / kTraceSeconds);
  const float at = t * along_.back();
  for (std::size_t i = 1; i < path_.size(); ++i) {
    if (along_[i] >= at) {
      const float span = along_[i] - along_[i - 1];
      // For lengths 0, 50, 110 and at = 80, k is 30 / 60 = 0.5 on the second segment. Repeated
      // points give a zero span, hence the guard.
      const float k = span > 0.0f ? (at - along_[i - 1]) / span : 0.0f;
      return path_[i - 1] + (path_[i] - path_[i - 1]) * k;
    }
  }
  return path_.back();
}

void StrokeHint::LayDots() {
  if (!dotTemplate) {
    return;
  }
  // A path 110 long gets dots at 0, 44 and 88; the end has its own dot only when the spacing lands
  // on it.
  for (float at = 0.0f; at <= along_.back(); at += kDotSpacing) {
    std::size_t i = 1;
    while (i + 1 < path_.size() && along_[i] < at) {
      ++i;
    }
    const float span = along_[i] - along_[i - 1];
    const float k = span > 0.0f ? std::clamp((at - along_[i - 1]) / span, 0.0f, 1.0f) : 0.0f;
    engine::GameObject& dot = engine::Instantiate(*dotTemplate, &transform());
    dot.SetActive(true);
    if (auto* rect = dot.GetComponent<engine::RectTransform>()) {
      rect->SetAnchoredPosition(path_[i - 1] + (path_[i] - path_[i - 1]) * k);
    }
    dots_.emplace_back(&dot);
  }
  // The hand sits on top of the dots.
  if (hand) {
    hand->transform().SetAsLastSibling();
  }
}

void StrokeHint::PlaceHand() {
  if (engine::RectTransform* h = hand.Get()) {
    h->gameObject().SetActive(true);
    // Puts the pivot where the fingertip meets the path: a tip at (100, 200) with the default
    // offset needs the pivot at (121, 122).
    h->SetAnchoredPosition(fingertip() - handTip);
  }
}

void StrokeHint::Hide() {
  showing_ = false;
  for (const engine::Ref<engine::GameObject>& dot : dots_) {
    if (dot) {
      dot->SetActive(false);
    }
  }
  if (engine::RectTransform* h = hand.Get()) {
    h->gameObject().SetActive(false);
  }
}

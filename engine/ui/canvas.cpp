/*
 * Ties a UI tree to the screen. Enabling a canvas registers it with the UiSystem and disabling
 * removes it; Layout then sizes its rectangle, either from the screen for a root canvas or from
 * the parent rectangle for a nested one. Awake adds a missing RectTransform, and Layout does
 * nothing without one.
 */
#include "engine/ui/canvas.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace engine {

DG_REGISTER_COMPONENT(Canvas, "Canvas") {
  type.Field("sortingOrder", &Canvas::sortingOrder)
      .Field("referenceResolution", &Canvas::referenceResolution);
}

float Canvas::scaleFactor() const {
  const ScreenState& screen = engine().screen();
  if (referenceResolution.x <= 0.0f || referenceResolution.y <= 0.0f) {
    return 1.0f;
  }
  // The smaller ratio wins, so the whole reference area fits. A 540 x 1200 screen against 1080 x
  // 1920 gives min(0.5, 0.625) = 0.5.
  return std::min(static_cast<float>(screen.width) / referenceResolution.x,
                  static_cast<float>(screen.height) / referenceResolution.y);
}

RectTransform* Canvas::rectTransform() const {
  return GetComponent<RectTransform>();
}

bool Canvas::isRootCanvas() const {
  for (const Transform* t = transform().parent(); t != nullptr; t = t->parent()) {
    if (t->gameObject().GetComponent<Canvas>() != nullptr) {
      return false;
    }
  }
  return true;
}

void Canvas::Layout() {
  RectTransform* rt = rectTransform();
  if (rt == nullptr) {
    return;
  }
  if (!isRootCanvas()) {
    if (RectTransform* parent = rt->parentRectTransform()) {
      rt->LayoutIn(parent->rect());
    }
    return;
  }
  const ScreenState& screen = engine().screen();
  const float scale = scaleFactor();
  // The axis with room to spare grows beyond the reference: 540 x 1200 at scale 0.5 becomes 1080 x
  // 2400 units.
  const Vector2 size{static_cast<float>(screen.width) / scale,
                     static_cast<float>(screen.height) / scale};
  rt->LayoutAsCanvas(size, {screen.width * 0.5f, screen.height * 0.5f}, scale);
}

void Canvas::Awake() {
  if (rectTransform() == nullptr) {
    gameObject().AddComponent<RectTransform>();
  }
}

void Canvas::OnEnable() {
  if (auto* ui = engine().GetSystem<UiSystem>()) {
    ui->Register(*this);
  }
}

void Canvas::OnDisable() {
  if (auto* ui = engine().GetSystem<UiSystem>()) {
    ui->Unregister(*this);
  }
}

}  // namespace engine

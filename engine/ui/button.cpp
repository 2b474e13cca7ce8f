/*
 * Turns pointer events into clicks and into press feedback. Pointer down and up only change the
 * held flag; ApplyVisualState works out the look from that flag, interactable and the current
 * pointer position, and eases the scale it returns. Pointer clicks and clicks from code both end
 * in Click, which makes the scene-bound calls before the code listeners.
 */
#include "engine/ui/button.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input_system.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// The press feedback settles in about this many seconds of real time.
constexpr float kFeedbackTime = 0.06f;

}  // namespace

DG_REGISTER_COMPONENT(Button, "Button") {
  type.Field("interactable", &Button::interactable)
      .Field("targetGraphic", &Button::targetGraphic)
      .Field("normalColor", &Button::normalColor)
      .Field("pressedColor", &Button::pressedColor)
      .Field("disabledColor", &Button::disabledColor)
      .Field("pressedScale", &Button::pressedScale)
      .Field("onClick", &Button::onClickCalls);
}

void Button::Awake() {
  for (const UiCall& call : onClickCalls) {
    if (const std::string problem = call.Problem(); !problem.empty()) {
      LogError("Button '{}': onClick '{}': {}", gameObject().name(), call.method, problem);
    }
  }
}

Graphic* Button::target() const {
  if (Graphic* g = targetGraphic.Get()) {
    return g;
  }
  return GetComponent<Graphic>();
}

bool Button::isPressed() const {
  if (!held_ || !interactable) {
    return false;
  }
  const auto* input = engine().GetSystem<InputSystem>();
  const RectTransform* rt = GetComponent<RectTransform>();
  // With no input system or no RectTransform there is nothing to test the position against, so the
  // held flag alone decides.
  return input == nullptr || rt == nullptr || rt->screenRect().Contains(input->pointerPosition());
}

float Button::ApplyVisualState() {
  const bool pressed = isPressed();
  if (Graphic* g = target()) {
    g->SetTint(!interactable ? disabledColor : (pressed ? pressedColor : normalColor));
  }
  const float goal = pressed ? pressedScale : 1.0f;
  // Each call covers a share of the remaining distance: at 0.015 s the step is 0.25, so 1 moves
  // towards 0.93 as far as 0.9825. The cap at 1 keeps a long frame from overshooting.
  const float step = std::min(1.0f, Time::unscaledDeltaTime() / kFeedbackTime);
  visualScale_ += (goal - visualScale_) * step;
  if (std::abs(goal - visualScale_) < 1e-3f) {
    visualScale_ = goal;
  }
  return visualScale_;
}

void Button::OnPointerDown(const PointerEventData&) {
  // A press begun while not interactable stays unheld, even if the button is enabled before the
  // release.
  held_ = interactable;
}

void Button::OnPointerUp(const PointerEventData&) {
  held_ = false;
}

void Button::OnPointerClick(const PointerEventData&) {
  Click();
}

void Button::Click() {
  if (!interactable || !isActiveAndEnabled()) {
    return;
  }
  // A call may edit onClickCalls or destroy the button, so the loop runs over a copy and self is
  // checked before any member is used again.
  const Ref<Button> self(this);
  for (const UiCall& call : std::vector<UiCall>(onClickCalls)) {
    call.Invoke();
    if (!self) {
      return;  // a call destroyed the button
    }
  }
  onClick.Invoke();
}

}  // namespace engine

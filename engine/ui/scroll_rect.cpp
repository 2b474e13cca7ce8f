/*
 * Moves a content rectangle through a viewport in answer to drags, the mouse wheel and a per-frame
 * update. Overshoot compares the two screen rectangles and gives the correction that brings the
 * content back within its limits; the handlers and LateUpdate turn that and the input into a step
 * in design pixels, which MoveContent applies. While dragging_ is set, the wheel and LateUpdate
 * leave the content alone; after OnEndDrag, LateUpdate springs, snaps or glides each axis by
 * itself.
 */
#include "engine/ui/scroll_rect.h"

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/rect_transform.h"

namespace engine {
namespace {

// Pulling past an end moves the content this much per pixel of finger movement.
constexpr float kOverPullResistance = 0.4f;
// Below this speed (design pixels per second) the glide stops.
constexpr float kRestSpeed = 4.0f;

/// A critically damped spring step towards zero (the standard smooth-damp form).
float SpringStep(float offset, float& speed, float smoothTime, float dt) {
  const float omega = 2.0f / std::max(smoothTime, 1e-4f);
  const float x = omega * dt;
  // Approximates exp(-x). Offset 100, speed 0, smoothTime 0.1 and dt 0.02 give omega 20, x 0.4 and
  // decay about 0.67, so about 93.8 is left and speed becomes about -536, carried into the next
  // frame.
  const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float temp = (speed + omega * offset) * dt;
  speed = (speed - omega * temp) * decay;
  return (offset + temp) * decay;  // the offset left
}

}  // namespace

DG_REGISTER_COMPONENT(ScrollRect, "ScrollRect") {
  type.Field("content", &ScrollRect::content)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("inertia", &ScrollRect::inertia)
      .Field("decelerationRate", &ScrollRect::decelerationRate)
      .Field("elasticity", &ScrollRect::elasticity)
      .Field("clipContent", &ScrollRect::clipContent)
      .Field("scrollSensitivity", &ScrollRect::scrollSensitivity);
}

Vector2 ScrollRect::Overshoot() const {
  const RectTransform* view = GetComponent<RectTransform>();
  const RectTransform* c = content.Get();
  if (view == nullptr || c == nullptr) {
    return {};
  }
  const Rect v = view->screenRect();
  const Rect r = c->screenRect();
  Vector2 out;
  if (horizontal) {
    // Content that fits is held to the left edge wherever it lies; wider content is corrected just
    // for a gap at either side. With a view from 0 to 300, content from -600 to 200 gives 100.
    if (r.width <= v.width || r.x > v.x) {
      out.x = v.x - r.x;
    } else if (r.x + r.width < v.x + v.width) {
      out.x = v.x + v.width - (r.x + r.width);
    }
  }
  if (vertical) {
    // Screen y grows upwards, so the top edge is y + height. Content that fits is held to the top,
    // as a list starts there.
    const float viewTop = v.y + v.height;
    const float top = r.y + r.height;
    if (r.height <= v.height || top < viewTop) {
      out.y = viewTop - top;
    } else if (r.y > v.y) {
      out.y = v.y - r.y;
    }
  }
  return out;
}

void ScrollRect::MoveContent(Vector2 delta) {
  RectTransform* c = content.Get();
  if (c == nullptr) {
    return;
  }
  const Transform* parent = c->transform().parent();
  const Vector3 scale = parent != nullptr ? parent->lossyScale() : Vector3::One();
  Vector2 p = c->anchoredPosition();
  if (horizontal && scale.x != 0.0f) {
    // anchoredPosition is in the parent's units: 30 design pixels under a parent scale of 2 are 15
    // units. A zero scale is skipped to avoid dividing by it.
    p.x += delta.x / scale.x;
  }
  if (vertical && scale.y != 0.0f) {
    p.y += delta.y / scale.y;
  }
  c->SetAnchoredPosition(p);
  c->ForceLayout();
}

float ScrollRect::verticalNormalizedPosition() const {
  const RectTransform* view = GetComponent<RectTransform>();
  const RectTransform* c = content.Get();
  if (view == nullptr || c == nullptr) {
    return 1.0f;
  }
  const Rect v = view->screenRect();
  const Rect r = c->screenRect();
  const float scrollable = r.height - v.height;
  if (scrollable <= 0.0f) {
    return 1.0f;
  }
  // With a view 400 high and content 1000 high, a content top 150 above the view's top gives 1 -
  // 150 / 600 = 0.75.
  return 1.0f - ((r.y + r.height) - (v.y + v.height)) / scrollable;
}

void ScrollRect::SetVerticalNormalizedPosition(float value) {
  const RectTransform* view = GetComponent<RectTransform>();
  RectTransform* c = content.Get();
  if (view == nullptr || c == nullptr) {
    return;
  }
  c->ForceLayout();
  const Rect v = view->screenRect();
  const Rect r = c->screenRect();
  const float scrollable = std::max(0.0f, r.height - v.height);
  // The inverse of verticalNormalizedPosition: 0.75 with 600 to scroll puts the content's top 150
  // above the view's top.
  const float wantedTop = v.y + v.height + (1.0f - Clamp01(value)) * scrollable;
  velocity_ = {};
  const bool wasHorizontal = horizontal;
  horizontal = false;
  MoveContent({0.0f, wantedTop - (r.y + r.height)});
  horizontal = wasHorizontal;
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {
  dragging_ = true;
  velocity_ = {};
  springVelocity_ = {};
}

void ScrollRect::OnDrag(const PointerEventData& event) {
  Vector2 delta = event.delta;
  // The correction points back inside, so a delta of the opposite sign pulls further out: a
  // correction of -50 turns a delta of 10 into 4.
  const Vector2 over = Overshoot();
  // Pulling further past an end meets resistance.
  if (over.x != 0.0f && over.x * delta.x < 0.0f) {
    delta.x *= kOverPullResistance;
  }
  if (over.y != 0.0f && over.y * delta.y < 0.0f) {
    delta.y *= kOverPullResistance;
  }
  MoveContent(delta);
  const float dt = Time::unscaledDeltaTime();
  if (dt > 0.0f) {
    // Smooths the release speed: a 0.02 s frame takes a fifth of the new speed, one of 0.1 s or
    // longer takes it whole. It uses the finger's delta, before any resistance.
    velocity_ = Vector2::Lerp(velocity_, event.delta / dt, std::min(1.0f, dt * 10.0f));
  }
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
  dragging_ = false;
  if (!inertia) {
    velocity_ = {};
  }
}

void ScrollRect::OnScroll(const PointerEventData& event) {
  if (dragging_) {
    return;  // the finger holds the content
  }
  velocity_ = {};
  springVelocity_ = {};
  // Turning the wheel away from the player shows what lies above: the content moves down.
  MoveContent(event.scrollDelta * -scrollSensitivity);
  // A wheel has no feel for an end to pull against: it stops there.
  const Vector2 over = Overshoot();
  if (over != Vector2{}) {
    MoveContent(over);
  }
}

void ScrollRect::LateUpdate() {
  if (dragging_ || !content) {
    return;
  }
  const float dt = Time::unscaledDeltaTime();
  if (dt <= 0.0f) {
    return;
  }
  const Vector2 over = Overshoot();
  Vector2 move;
  for (int axis = 0; axis < 2; ++axis) {
    const float o = axis == 0 ? over.x : over.y;
    float& v = axis == 0 ? velocity_.x : velocity_.y;
    float& spring = axis == 0 ? springVelocity_.x : springVelocity_.y;
    float step = 0.0f;
    if (std::fabs(o) > 0.5f) {
      // SpringStep returns the offset left, so the step is the part removed in this frame.
      // Clearing the glide speed keeps it from resuming once the content is back.
      step = o - SpringStep(o, spring, elasticity, dt);
      v = 0.0f;
    } else if (std::fabs(o) > 0.0f) {
      step = o;  // close enough: snap
      spring = 0.0f;
    } else if (inertia && std::fabs(v) > kRestSpeed) {
      step = v * dt;
      // Raising the rate to dt makes the slowdown independent of frame rate: at 0.135, two frames
      // of 0.5 s each keep about 0.367, together the same 0.135 as one full second.
      v *= std::pow(decelerationRate, dt);
    } else {
      v = 0.0f;
    }
    (axis == 0 ? move.x : move.y) = step;
  }
  if (move.x != 0.0f || move.y != 0.0f) {
    MoveContent(move);
  }
}

}  // namespace engine

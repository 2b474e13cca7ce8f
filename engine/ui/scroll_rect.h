#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/pointer_events.h"

namespace engine {

class RectTransform;

/// A window onto content larger than itself: dragging moves the content, which glides on
/// after release and springs back when pulled past its ends; the mouse wheel moves it in
/// steps that stop at the ends. Its own rectangle is the
/// viewport; content (usually a child with a layout group and fitHeight) is clipped to it.
/// Runs on real time, so it scrolls while the game is paused.
class ScrollRect final : public Component,
                         public IBeginDragHandler,
                         public IDragHandler,
                         public IEndDragHandler,
                         public IScrollHandler {
 public:
  /// What moves; a child of the viewport.
  Ref<RectTransform> content;
  /// The axes it scrolls along.
  bool horizontal = false;
  bool vertical = true;
  /// Keeps moving after release, slowing by decelerationRate per second.
  bool inertia = true;
  float decelerationRate = 0.135f;
  /// Seconds the spring takes to bring over-pulled content back.
  float elasticity = 0.1f;
  /// Clips what is drawn below it to its rectangle.
  bool clipContent = true;
  /// Design pixels the content moves for one notch of the mouse wheel.
  float scrollSensitivity = 120.0f;

  /// 1 with the content's top at the viewport's top, 0 with its bottom at the bottom.
  float verticalNormalizedPosition() const;
  /// Scrolls there at once, stopping any glide.
  void SetVerticalNormalizedPosition(float value);
  /// Design pixels per second.
  Vector2 velocity() const { return velocity_; }
  /// Whether a finger is moving it now.
  bool dragging() const { return dragging_; }

  void OnBeginDrag(const PointerEventData& event) override;
  void OnDrag(const PointerEventData& event) override;
  void OnEndDrag(const PointerEventData& event) override;
  void OnScroll(const PointerEventData& event) override;
  void LateUpdate() override;

 private:
  /// How far (design pixels) the content must move to be back within its limits.
  Vector2 Overshoot() const;
  /// Moves the content by design pixels along the enabled axes.
  void MoveContent(Vector2 delta);

  Vector2 velocity_;
  Vector2 springVelocity_;
  bool dragging_ = false;
};

}  // namespace engine

#pragma once

#include "engine/core/math.h"

namespace engine {

/// What a widget learns about the pointer. Positions are screen points in design pixels,
/// origin bottom left.
struct PointerEventData {
  Vector2 position;
  /// Where the pointer went down.
  Vector2 pressPosition;
  /// Movement since the last event of this press.
  Vector2 delta;
  /// False once a drag took the press over: the release is then no click.
  bool eligibleForClick = true;
  /// Whether the press turned into a drag.
  bool dragging = false;
  /// The mouse wheel's turn, in notches (scroll events only; see Input::mouseScrollDelta).
  Vector2 scrollDelta;
};

/// Pointer callbacks a component implements to receive them. The UI system sends each to
/// the nearest object, from the widget under the pointer up through its parents, that has a
/// component implementing it, and to every such component on that object.

/// The pointer went down on this widget.
class IPointerDownHandler {
 public:
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(const PointerEventData& event) = 0;
};

/// The pointer that went down on this widget was released or taken away (also off it).
class IPointerUpHandler {
 public:
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(const PointerEventData& event) = 0;
};

/// The pointer went down and up on this widget without a drag in between.
class IPointerClickHandler {
 public:
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(const PointerEventData& event) = 0;
};

/// The pointer moved further than the drag threshold while held.
class IBeginDragHandler {
 public:
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(const PointerEventData& event) = 0;
};

/// Each move of a drag, the first one included.
class IDragHandler {
 public:
  virtual ~IDragHandler() = default;
  virtual void OnDrag(const PointerEventData& event) = 0;
};

/// The drag ended (released or cancelled).
class IEndDragHandler {
 public:
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(const PointerEventData& event) = 0;
};

/// The mouse wheel turned with the pointer over this widget (held or not).
class IScrollHandler {
 public:
  virtual ~IScrollHandler() = default;
  virtual void OnScroll(const PointerEventData& event) = 0;
};

}  // namespace engine

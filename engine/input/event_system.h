#pragma once

#include "engine/core/math.h"

namespace engine {

/// Something on screen that catches the pointer (UI widgets). The UI layer implements it and
/// registers it with the InputSystem; the game asks through EventSystem.
class PointerHitProvider {
 public:
  virtual ~PointerHitProvider() = default;
  /// True when a raycast target covers the screen point (design pixels, origin bottom left).
  virtual bool HitTest(Vector2 screen) const = 0;
};

/// The pointer-over-UI test as the game calls it, answered by every PointerHitProvider of
/// the running engine's InputSystem. Without an InputSystem nothing is over UI.
class EventSystem {
 public:
  /// Whether the pointer (held or hovering) is over a raycast target.
  static bool IsPointerOverGameObject();
  /// The same for a pointer id: the engine has one pointer, named 0 (finger) or -1 (left
  /// mouse button); any other id is over nothing.
  static bool IsPointerOverGameObject(int pointerId);
  /// Whether a raycast target covers the screen point.
  static bool IsPointerOverGameObject(Vector2 screen);
};

}  // namespace engine

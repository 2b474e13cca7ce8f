#pragma once

#include <cstdint>

#include "engine/core/math.h"

namespace engine {

/// Where a touch is in its life. A touch is Began on the frame of the press, Moved or
/// Stationary while held, Ended (or Canceled) on the frame it goes, and absent afterwards.
enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

/// One finger as the game reads it. Positions are design pixels (ScreenState), origin at
/// the bottom left.
struct Touch {
  int fingerId = 0;
  Vector2 position;
  /// Movement since the previous frame; zero on the Began frame.
  Vector2 deltaPosition;
  /// An absent touch reads as Canceled, so phase tests on it all fail.
  TouchPhase phase = TouchPhase::Canceled;
};

/// Keyboard keys the engine knows. Engine-generic: what a key means is the game's business.
// clang-format off
enum class Key : std::uint8_t {
  Unknown,
  A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
  Alpha0, Alpha1, Alpha2, Alpha3, Alpha4, Alpha5, Alpha6, Alpha7, Alpha8, Alpha9,
  Space, Return, Escape, Backspace, Tab,
  LeftArrow, RightArrow, UpArrow, DownArrow,
  F1, F2, F3, F4, F5, F6, F7, F8, F9, F10, F11, F12,
  Count
};
// clang-format on

/// The per-frame input state of the running engine, read like the design's `Input`. Backed
/// by its InputSystem; without one there are no touches and no keys.
class Input {
 public:
  /// Touches present this frame (the engine tracks one pointer, so 0 or 1).
  static int touchCount();
  /// The touch at index; an index out of range logs an error and reads as an absent touch.
  static Touch GetTouch(int index);

  /// Button 0 is the pointer (left mouse button or the finger); other buttons never press.
  /// True on the frame the pointer went down.
  static bool GetMouseButtonDown(int button);
  /// True while the pointer is held: from its press frame up to the frame before its release.
  static bool GetMouseButton(int button);
  /// True on the frame the pointer went up or was cancelled.
  static bool GetMouseButtonUp(int button);
  /// The last pointer position in design pixels (z = 0), held or hovering.
  static Vector3 mousePosition();
  /// How far the mouse wheel turned this frame, in notches: y is positive turned away from
  /// the player (scrolling up), x positive tilted right.
  static Vector2 mouseScrollDelta();

  /// True on the frame the key went down.
  static bool GetKeyDown(Key key);
  /// True while the key is held: from its press frame up to the frame before its release.
  static bool GetKey(Key key);
  /// True on the frame the key went up.
  static bool GetKeyUp(Key key);
};

}  // namespace engine

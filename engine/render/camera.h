#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

/// An orthographic camera looking down -z at its object's position. Screen coordinates are
/// design pixels with the origin at the bottom left (see ScreenState). Pure math: it works
/// headless.
class Camera final : public Component {
 public:
  /// Half the visible height in world units.
  float orthographicSize = 5.0f;
  Color backgroundColor{0.53f, 0.81f, 0.92f, 1.0f};
  /// Cameras draw in ascending depth order.
  float depth = 0.0f;

  /// The first active, enabled camera tagged "MainCamera", or nullptr.
  static Camera* main();

  /// Screen width over height.
  float aspect() const;
  /// Visible world rectangle.
  Rect WorldRect() const;
  /// Maps a screen point (pixels; z is the distance in front of the camera) to the world.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  Vector3 WorldToScreenPoint(Vector3 world) const;
  /// Pixels per world unit on screen.
  float PixelsPerUnit() const;
};

}  // namespace engine

#pragma once

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/render/draw_list.h"
#include "engine/render/letterbox.h"

namespace engine {

class Camera;

/// How world points reach the output for one camera in one frame.
struct RenderView {
  /// Where the design area lies on the output.
  Letterbox letterbox;
  /// output = origin + axisX * world.x + axisY * world.y (output pixels, y down).
  Vector2 origin;
  Vector2 axisX{1.0f, 0.0f};
  Vector2 axisY{0.0f, -1.0f};
  /// Output pixels per world unit.
  float pixelsPerUnit = 1.0f;
  /// Width of anti-aliased edges in output pixels.
  float feather = 1.0f;

  /// The view of a camera onto the design area of a letterboxed output.
  static RenderView ForCamera(const Camera& camera, const Letterbox& letterbox);
  /// A world point in output pixels.
  Vector2 WorldToOutput(Vector2 world) const { return origin + axisX * world.x + axisY * world.y; }
  /// Whether a circle (output pixels) touches the design area.
  bool Visible(Vector2 output, float radius) const;
};

/// Base of what the camera draws in the world (sprites, lines, polygons). Drawn in
/// ascending sortingOrder, then from far (high z) to near, then in order of creation.
class Renderer : public Component {
 public:
  /// Higher orders draw on top.
  int sortingOrder = 0;

  /// Appends this frame's geometry in output pixels.
  virtual void Draw(const RenderView& view, DrawList& list) = 0;

  void OnEnable() override;
  void OnDisable() override;
};

}  // namespace engine

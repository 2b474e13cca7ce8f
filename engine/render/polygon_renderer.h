#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer.h"
#include "engine/render/shape_mesh.h"

namespace engine {

/// A filled polygon in the object's local space (level geometry: platforms, obstacles,
/// hazard surfaces), with anti-aliased edges and an optional outline. Any simple outline
/// of either winding; it is triangulated again only when its points change, and its
/// triangles are built again only when the points, colours, outline or place change.
class PolygonRenderer final : public Renderer {
 public:
  /// Outline points, local to the object.
  std::vector<Vector2> points;
  /// The fill; a transparent fill leaves only the outline.
  Color color = Color::White();
  /// Draws a stroke along the edge, in outlineColor.
  bool outline = false;
  Color outlineColor = Color::Black();
  /// Outline width in world units, centred on the edge.
  float outlineWidth = 0.05f;

  void Draw(const RenderView& view, DrawList& list) override;
  /// Times the outline was triangulated, for tests.
  int triangulations() const { return triangulations_; }

 private:
  /// What the kept triangles were made from besides the points.
  struct Inputs {
    Color color;
    bool outline = false;
    Color outlineColor;
    float outlineWidth = 0.0f;
    Vector2 origin;  // the object's local axes on the output
    Vector2 axisX;
    Vector2 axisY;
    float pixelsPerUnit = 0.0f;
    float feather = 0.0f;
    bool operator==(const Inputs&) const = default;
  };
  Inputs Current(const RenderView& view) const;
  void Build(const RenderView& view);

  std::vector<Vector2> triangulated_;
  std::vector<int> triangles_;
  std::vector<Vector2> output_;
  std::vector<StrokePoint> rim_;
  Inputs drawn_;
  bool built_ = false;
  DrawList kept_;  // the fill and the outline, as last built
  int triangulations_ = 0;
};

}  // namespace engine

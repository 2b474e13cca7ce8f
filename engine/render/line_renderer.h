#pragma once

#include <vector>

#include "engine/core/math.h"
#include "engine/render/renderer.h"
#include "engine/render/shape_mesh.h"

namespace engine {

/// A line through points, with anti-aliased edges, round joins and round caps. Width and
/// colour run from the start values to the end values along the line's length.
class LineRenderer final : public Renderer {
 public:
  /// The points; world positions, or local to the object when useWorldSpace is off.
  std::vector<Vector3> positions;
  /// Points are world positions; off, they move with the object.
  bool useWorldSpace = true;
  /// Widths in world units at the first and the last point.
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  /// Colours at the first and the last point.
  Color startColor = Color::White();
  Color endColor = Color::White();
  /// Joins the last point back to the first.
  bool loop = false;

  /// Number of points.
  int positionCount() const { return static_cast<int>(positions.size()); }
  /// Grows (with points at the origin) or shrinks the point list.
  void SetPositionCount(int count);
  /// Sets point index; an index out of range logs an error and changes nothing.
  void SetPosition(int index, Vector3 position);
  /// The point at index, or the origin with an error log when out of range.
  Vector3 GetPosition(int index) const;
  /// Replaces every point.
  void SetPositions(std::vector<Vector3> points) { positions = std::move(points); }

  void Draw(const RenderView& view, DrawList& list) override;
  /// How many times the line's triangles were built; they are kept while its points,
  /// widths and colours stay the same, and turned and moved with a line that moves with
  /// its object (a drawn stroke falling). A profiling aid.
  int meshBuilds() const { return mesh_.builds(); }
  /// How many times the kept triangles were moved to where the object went; a profiling aid.
  int meshPlacements() const { return mesh_.placements(); }

 private:
  /// What the kept triangles were made from: when all of it is the same, the points are
  /// not even mapped to the output again.
  struct Inputs {
    bool useWorldSpace = true;
    bool loop = false;
    float startWidth = 0.0f;
    float endWidth = 0.0f;
    Color startColor;
    Color endColor;
    Vector2 origin;  // the object's local axes on the output (local lines only)
    Vector2 axisX;
    Vector2 axisY;
    float pixelsPerUnit = 0.0f;
    float feather = 0.0f;
    bool operator==(const Inputs&) const = default;
  };
  Inputs Current(const RenderView& view) const;
  /// Appends the kept triangles turned and moved when the line only turned and moved with
  /// its object since they were built; false when they no longer fit.
  bool AppendMoved(const Inputs& in, DrawList& list);

  Inputs drawn_;
  std::vector<Vector3> drawnPositions_;
  std::vector<StrokePoint> scratch_;
  std::vector<float> lengths_;
  StrokeMesh mesh_;
};

}  // namespace engine

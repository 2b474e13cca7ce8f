#pragma once

#include <span>
#include <vector>

#include "engine/core/math.h"
#include "engine/render/draw_list.h"

namespace engine {

/// Anti-aliased shapes as triangles in output pixels. Edges fade out over `feather` pixels
/// (about one output pixel), so no multisampling is needed on any device.

/// One point of a stroke: where it is, half its width, its colour.
struct StrokePoint {
  Vector2 position;
  float halfWidth = 0.5f;
  Color32 color;
};

/// Appends a polyline with round joins and round caps (or a closed loop with round joins).
/// Joins add only the outer wedge, so an opaque stroke has no seams; a translucent one
/// shows its overlap on the inside of sharp turns.
void AppendStroke(DrawList& list, std::span<const StrokePoint> points, bool closed,
                  float feather = 1.0f);
/// A stroke's triangles kept from one frame to the next: Append builds them again only when
/// the points (positions, widths, colours), the closing or the feather differ from the last
/// call, and otherwise draws the kept ones. The result is always what AppendStroke gives.
/// The list references the kept triangles: it is drawn before the mesh is appended again.
class StrokeMesh {
 public:
  void Append(DrawList& list, std::span<const StrokePoint> points, bool closed, float feather);
  /// Appends the kept triangles as they are, for an owner that knows its input is the same.
  void AppendKept(DrawList& list) const { list.ReferenceMesh(mesh_); }
  /// The same with every position p moved to offset + axisX * p.x + axisY * p.y (a stroke
  /// turned and moved with its object); the moved copy is kept while they stay the same.
  void AppendKept(DrawList& list, Vector2 axisX, Vector2 axisY, Vector2 offset);
  /// Whether triangles were built at all.
  bool built() const { return builds_ > 0; }
  /// How many times the triangles were built; a profiling aid.
  int builds() const { return builds_; }
  /// How many times the kept triangles were moved to a new place; a profiling aid.
  int placements() const { return placements_; }

 private:
  struct Placement {
    Vector2 axisX;
    Vector2 axisY;
    Vector2 offset;
    int build = 0;  // the triangles it moved
    bool operator==(const Placement&) const = default;
  };

  std::vector<StrokePoint> points_;
  bool closed_ = false;
  float feather_ = 0.0f;
  DrawList mesh_;
  int builds_ = 0;
  std::vector<DrawVertex> placed_;
  Placement placedWith_;
  int placements_ = 0;
};

/// Appends a filled disc.
void AppendDisc(DrawList& list, Vector2 centre, float radius, Color32 color, float feather = 1.0f);
/// Triangulates a simple polygon of either winding by ear clipping: index triples into the
/// points, empty for fewer than three points. A self-crossing outline still gets triangles.
std::vector<int> Triangulate(std::span<const Vector2> polygon);
/// Appends a filled polygon with the given triangulation and a feathered rim.
void AppendPolygon(DrawList& list, std::span<const Vector2> outline, std::span<const int> triangles,
                   Color32 color, float feather = 1.0f);
/// Segments an arc of the radius needs so its chords stay within a quarter pixel.
int ArcSegments(float radius, float radians);

}  // namespace engine

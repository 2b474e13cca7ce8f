/*
 * Turns a list of points into a stroke in output pixels and avoids rebuilding it whenever it can.
 * Draw takes the cheapest of three paths: hand over the kept triangles as they are, hand them over
 * turned and moved, or map every point again and build a new stroke. The choice rests on drawn_
 * and drawnPositions_, which describe the last build and must change only together with mesh_.
 * Since the public fields are compared by value on each draw, callers may edit them directly
 * without marking anything as changed.
 */
#include "engine/render/line_renderer.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/scene/type_registry.h"

namespace engine {
namespace {

// How far (relative to the squared axis length) the axes may drift before the kept
// triangles no longer fit a turned and moved line.
constexpr float kShapeTolerance = 1e-5f;

}  // namespace

DG_REGISTER_COMPONENT(LineRenderer, "LineRenderer") {
  type.Base<Renderer>()
      .Field("positions", &LineRenderer::positions)
      .Field("useWorldSpace", &LineRenderer::useWorldSpace)
      .Field("startWidth", &LineRenderer::startWidth)
      .Field("endWidth", &LineRenderer::endWidth)
      .Field("startColor", &LineRenderer::startColor)
      .Field("endColor", &LineRenderer::endColor)
      .Field("loop", &LineRenderer::loop);
}

void LineRenderer::SetPositionCount(int count) {
  // The clamp comes before the cast, because a negative count turned into an unsigned size would
  // ask for an enormous list.
  positions.resize(static_cast<std::size_t>(std::max(count, 0)));
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  if (index < 0 || index >= positionCount()) {
    LogError("LineRenderer.SetPosition({}) on '{}': the line has {} positions", index,
             gameObject().name(), positionCount());
    return;
  }
  positions[static_cast<std::size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) {
    LogError("LineRenderer.GetPosition({}) on '{}': the line has {} positions", index,
             gameObject().name(), positionCount());
    return {};
  }
  return positions[static_cast<std::size_t>(index)];
}

LineRenderer::Inputs LineRenderer::Current(const RenderView& view) const {
  Inputs in;
  in.useWorldSpace = useWorldSpace;
  in.loop = loop;
  in.startWidth = startWidth;
  in.endWidth = endWidth;
  in.startColor = startColor;
  in.endColor = endColor;
  in.origin = view.origin;
  in.axisX = view.axisX;
  in.axisY = view.axisY;
  // A local line is described by where its object's origin and unit axes land on the output, so a
  // moved, turned or scaled object shows up as changed inputs. A world-space line keeps the view's
  // own values and ignores the transform.
  if (!useWorldSpace) {
    const Transform& t = transform();
    const Vector2 o = view.WorldToOutput(t.TransformPoint({}));
    in.origin = o;
    in.axisX = view.WorldToOutput(t.TransformPoint({1.0f, 0.0f, 0.0f})) - o;
    in.axisY = view.WorldToOutput(t.TransformPoint({0.0f, 1.0f, 0.0f})) - o;
  }
  in.pixelsPerUnit = view.pixelsPerUnit;
  in.feather = view.feather;
  return in;
}

bool LineRenderer::AppendMoved(const Inputs& in, DrawList& list) {
  // Copying the built origin and axes into the new inputs leaves the other fields to decide the
  // comparison: a changed width, colour, scale or feather forces a rebuild.
  Inputs same = in;
  same.origin = drawn_.origin;
  same.axisX = drawn_.axisX;
  same.axisY = drawn_.axisY;
  if (useWorldSpace || !(same == drawn_)) {
    return false;
  }
  // Only a turn and a move keep the triangles' shape: the axes' lengths and the angle
  // between them must be what they were.
  const auto cross = [](Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; };
  const float before = drawn_.axisX.SqrMagnitude();
  if (before <= 0.0f) {
    return false;
  }
  // The tolerance grows with the squared axis length: for an axis of 100 pixels it is 0.00001 *
  // 10000 = 0.1, about 0.0005 pixels of length. The cross product is needed besides the dot
  // product because mirroring one of two perpendicular axes leaves both lengths and the dot
  // product alone but flips its sign.
  const float tolerance = kShapeTolerance * before;
  if (std::fabs(in.axisX.SqrMagnitude() - before) > tolerance ||
      std::fabs(in.axisY.SqrMagnitude() - drawn_.axisY.SqrMagnitude()) > tolerance ||
      std::fabs(Vector2::Dot(in.axisX, in.axisY) - Vector2::Dot(drawn_.axisX, drawn_.axisY)) >
          tolerance ||
      std::fabs(cross(in.axisX, in.axisY) - cross(drawn_.axisX, drawn_.axisY)) > tolerance) {
    return false;
  }
  // The turn taking the old x axis to the new one, applied around the old origin.
  const Vector2 u = drawn_.axisX / std::sqrt(before);
  // This length cannot be zero, since it was just found to be within the tolerance of a positive
  // one.
  const Vector2 w = in.axisX / std::sqrt(in.axisX.SqrMagnitude());
  const float c = Vector2::Dot(u, w);
  const float s = cross(u, w);
  const Vector2 turnX{c, s};
  const Vector2 turnY{-s, c};
  // The offset carries the turned old origin onto the new one. For a quarter turn (c = 0, s = 1)
  // with the origin going from (10, 0) to (50, 50), the turned origin is (0, 10) and the offset
  // (50, 40). drawn_ stays as built, so each placement starts from the original triangles and
  // rounding does not add up over frames.
  const Vector2 offset = in.origin - (turnX * drawn_.origin.x + turnY * drawn_.origin.y);
  mesh_.AppendKept(list, turnX, turnY, offset);
  return true;
}

void LineRenderer::Draw(const RenderView& view, DrawList& list) {
  if (positions.empty() || (startColor.a <= 0.0f && endColor.a <= 0.0f)) {
    return;
  }
  const Inputs in = Current(view);
  if (mesh_.built() && positions == drawnPositions_) {
    if (in == drawn_) {
      mesh_.AppendKept(list);
      return;
    }
    if (AppendMoved(in, list)) {
      return;
    }
  }
  drawn_ = in;
  drawnPositions_ = positions;
  const Transform& t = transform();
  const std::size_t n = positions.size();
  scratch_.resize(n);
  lengths_.resize(n);
  float total = 0.0f;
  for (std::size_t i = 0; i < n; ++i) {
    const Vector3 world = useWorldSpace ? positions[i] : t.TransformPoint(positions[i]);
    scratch_[i].position = view.WorldToOutput(world);
    if (i > 0) {
      total += Vector2::Distance(scratch_[i].position, scratch_[i - 1].position);
    }
    lengths_[i] = total;
  }
  const float halfScale = 0.5f * view.pixelsPerUnit;
  for (std::size_t i = 0; i < n; ++i) {
    // Each point's share of the length travelled in output pixels: distances 0, 30 and 100 give 0,
    // 0.3 and 1. A loop's closing segment is not counted, so the last point has the full end
    // values. When all points coincide the index is used instead, and a single point takes the
    // start values.
    const float f = total > 0.0f
                        ? lengths_[i] / total
                        : (n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f);
    // The width scales with the view but not with the object: 0.1 units at 96 pixels per unit is a
    // half width of 4.8 pixels even on an enlarged object.
    scratch_[i].halfWidth = Lerp(startWidth, endWidth, f) * halfScale;
    scratch_[i].color = Color32::From(Color::Lerp(startColor, endColor, f));
  }
  mesh_.Append(list, scratch_, loop, view.feather);
}

}  // namespace engine

#include "engine/render/polygon_renderer.h"

#include "engine/core/transform.h"
#include "engine/scene/serialization.h"

namespace engine {

DG_REGISTER_COMPONENT(PolygonRenderer, "PolygonRenderer") {
  type.Base<Renderer>()
      .Field("points", &PolygonRenderer::points)
      .Field("color", &PolygonRenderer::color)
      .Field("outline", &PolygonRenderer::outline)
      .Field("outlineColor", &PolygonRenderer::outlineColor)
      .Field("outlineWidth", &PolygonRenderer::outlineWidth);
}

PolygonRenderer::Inputs PolygonRenderer::Current(const RenderView& view) const {
  const Transform& t = transform();
  const Vector2 o = view.WorldToOutput(t.TransformPoint({}));
  return {color,
          outline,
          outlineColor,
          outlineWidth,
          o,
          view.WorldToOutput(t.TransformPoint({1.0f, 0.0f, 0.0f})) - o,
          view.WorldToOutput(t.TransformPoint({0.0f, 1.0f, 0.0f})) - o,
          view.pixelsPerUnit,
          view.feather};
}

void PolygonRenderer::Draw(const RenderView& view, DrawList& list) {
  if (points.size() < 3) {
    return;
  }
  if (points != triangulated_) {
    triangulated_ = points;
    triangles_ = Triangulate(points);
    ++triangulations_;
    built_ = false;
  }
  const Inputs in = Current(view);
  if (!built_ || !(in == drawn_)) {
    drawn_ = in;
    Build(view);
  }
  list.AppendMesh(kept_);
}

void PolygonRenderer::Build(const RenderView& view) {
  built_ = true;
  kept_.Clear();
  const Transform& t = transform();
  output_.resize(points.size());
  for (std::size_t i = 0; i < points.size(); ++i) {
    output_[i] = view.WorldToOutput(t.TransformPoint(points[i]));
  }
  if (color.a > 0.0f) {
    AppendPolygon(kept_, output_, triangles_, Color32::From(color), view.feather);
  }
  if (!outline || outlineWidth <= 0.0f || outlineColor.a <= 0.0f) {
    return;
  }
  const float half = outlineWidth * 0.5f * view.pixelsPerUnit;
  const Color32 c = Color32::From(outlineColor);
  rim_.resize(output_.size());
  for (std::size_t i = 0; i < output_.size(); ++i) {
    rim_[i] = {output_[i], half, c};
  }
  AppendStroke(kept_, rim_, true, view.feather);
}

}  // namespace engine

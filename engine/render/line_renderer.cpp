#include "engine/render/line_renderer.h"

#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/scene/serialization.h"

namespace engine {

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

void LineRenderer::Draw(const RenderView& view, DrawList& list) {
  if (positions.empty() || (startColor.a <= 0.0f && endColor.a <= 0.0f)) {
    return;
  }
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
    const float f = total > 0.0f
                        ? lengths_[i] / total
                        : (n > 1 ? static_cast<float>(i) / static_cast<float>(n - 1) : 0.0f);
    scratch_[i].halfWidth = Lerp(startWidth, endWidth, f) * halfScale;
    scratch_[i].color = Color32::From(Color::Lerp(startColor, endColor, f));
  }
  mesh_.Append(list, scratch_, loop, view.feather);
}

}  // namespace engine

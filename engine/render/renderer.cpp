/*
 * Works out how world points reach the output for a camera, and keeps renderers registered with
 * the RenderSystem while they are enabled.
 */
#include "engine/render/renderer.h"

#include "engine/core/engine.h"
#include "engine/render/camera.h"
#include "engine/render/render_system.h"
#include "engine/scene/type_registry.h"

namespace engine {

DG_REGISTER_COMPONENT(Renderer, "Renderer") {
  type.Field("sortingOrder", &Renderer::sortingOrder);
}

RenderView RenderView::ForCamera(const Camera& camera, const Letterbox& letterbox) {
  RenderView view;
  view.letterbox = letterbox;
  const Vector3 cameraPosition = camera.transform().position();
  // Three points fix the camera's affine mapping; design pixels then go to the output.
  const Vector2 o = camera.WorldToScreenPoint(cameraPosition);
  const Vector2 x = camera.WorldToScreenPoint(cameraPosition + Vector3{1.0f, 0.0f, 0.0f});
  const Vector2 y = camera.WorldToScreenPoint(cameraPosition + Vector3{0.0f, 1.0f, 0.0f});
  const Vector2 oo = letterbox.DesignToOutput(o);
  view.axisX = letterbox.DesignToOutput(x) - oo;
  view.axisY = letterbox.DesignToOutput(y) - oo;
  // Solved so that the camera's position lands on oo. With the camera at x = 10, 50 pixels per
  // unit and oo.x = 400, origin.x is 400 - 500 = -100, and world x 10 maps back to 400.
  view.origin = oo - view.axisX * cameraPosition.x - view.axisY * cameraPosition.y;
  view.pixelsPerUnit = view.axisX.Magnitude();
  return view;
}

// Tests the circle's bounding box, so one just off a corner may still count as visible.
bool RenderView::Visible(Vector2 output, float radius) const {
  const Rect area = letterbox.DesignArea();
  return output.x + radius >= area.x && output.x - radius <= area.x + area.width &&
         output.y + radius >= area.y && output.y - radius <= area.y + area.height;
}

void Renderer::OnEnable() {
  if (auto* system = engine().GetSystem<RenderSystem>()) {
    system->Register(*this);
  }
}

void Renderer::OnDisable() {
  if (auto* system = engine().GetSystem<RenderSystem>()) {
    system->Unregister(*this);
  }
}

}  // namespace engine

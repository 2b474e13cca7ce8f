/*
 * Places an object once, at start, half a unit outside the camera's side edge; later changes of
 * the view do not move it.
 */
#include "ui/set_position.h"

#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/scene/type_registry.h"

namespace {

// World units between the screen edge and the object.
constexpr float kBeyondEdge = 0.5f;

}  // namespace

DG_REGISTER_COMPONENT(SetPosition, "SetPosition") {
  type.Field("side", &SetPosition::side);
}

void SetPosition::Start() {
  const engine::Camera* camera = engine::Camera::main();
  if (camera == nullptr) {
    return;
  }
  // Orthographic size 5 and aspect 0.5 give a half width of 2.5, so side -1 lands at x = -3,
  // measured from world zero.
  const float halfWidth = camera->orthographicSize * camera->aspect();
  const engine::Vector3 position = transform().position();
  transform().SetPosition({side * (halfWidth + kBeyondEdge), 0.0f, position.z});
}

/*
 * Picks the main camera and converts between design pixels and world units. The conversions rest
 * on the camera's position, orthographicSize and the engine's current screen size; nothing is
 * cached, so a move or resize shows in the next call, and the object's rotation plays no part.
 */
#include "engine/render/camera.h"

#include "engine/core/engine.h"
#include "engine/scene/type_registry.h"

namespace engine {

DG_REGISTER_COMPONENT(Camera, "Camera") {
  type.Field("orthographicSize", &Camera::orthographicSize)
      .Field("backgroundColor", &Camera::backgroundColor)
      .Field("depth", &Camera::depth);
}

Camera* Camera::main() {
  for (GameObject* o : Engine::Current().FindGameObjectsWithTag("MainCamera")) {
    if (Camera* c = o->GetComponent<Camera>(); c != nullptr && c->isActiveAndEnabled()) {
      return c;
    }
  }
  return nullptr;
}

float Camera::aspect() const {
  const ScreenState& s = engine().screen();
  return s.height > 0 ? static_cast<float>(s.width) / static_cast<float>(s.height) : 1.0f;
}

Rect Camera::WorldRect() const {
  const Vector3 p = transform().position();
  const float halfH = orthographicSize;
  const float halfW = orthographicSize * aspect();
  return {p.x - halfW, p.y - halfH, 2.0f * halfW, 2.0f * halfH};
}

// The visible height is twice orthographicSize: 960 pixels at size 5 give 960 / 10 = 96 pixels per
// unit.
float Camera::PixelsPerUnit() const {
  return static_cast<float>(engine().screen().height) / (2.0f * orthographicSize);
}

// The screen's centre falls on the camera's position: 540 pixels wide at 96 per unit, x = 366 lies
// (366 - 270) / 96 = 1 unit right of it. WorldToScreenPoint inverts this, so change both together.
Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  const ScreenState& s = engine().screen();
  const Vector3 p = transform().position();
  const float ppu = PixelsPerUnit();
  return {p.x + (screen.x - 0.5f * static_cast<float>(s.width)) / ppu,
          p.y + (screen.y - 0.5f * static_cast<float>(s.height)) / ppu, p.z + screen.z};
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  const ScreenState& s = engine().screen();
  const Vector3 p = transform().position();
  const float ppu = PixelsPerUnit();
  return {(world.x - p.x) * ppu + 0.5f * static_cast<float>(s.width),
          (world.y - p.y) * ppu + 0.5f * static_cast<float>(s.height), world.z - p.z};
}

}  // namespace engine

/*
 * Answers whether the pointer or a given screen point is over UI by asking the current engine's
 * InputSystem, looked up again on each call; with no engine or no such system the answer is false.
 */
#include "engine/input/event_system.h"

#include "engine/core/engine.h"
#include "engine/input/input_system.h"

namespace engine {
namespace {

const InputSystem* Current() {
  return Engine::HasCurrent() ? Engine::Current().GetSystem<InputSystem>() : nullptr;
}

}  // namespace

bool EventSystem::IsPointerOverGameObject() {
  const InputSystem* input = Current();
  return input != nullptr && input->IsOverUi(input->pointerPosition());
}

bool EventSystem::IsPointerOverGameObject(int pointerId) {
  if (pointerId != 0 && pointerId != -1) {
    return false;
  }
  return IsPointerOverGameObject();
}

bool EventSystem::IsPointerOverGameObject(Vector2 screen) {
  const InputSystem* input = Current();
  return input != nullptr && input->IsOverUi(screen);
}

}  // namespace engine

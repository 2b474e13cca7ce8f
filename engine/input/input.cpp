/*
 * Answers the game's static input queries by passing each one to the InputSystem of the running
 * engine. Nothing is stored here: every call looks the system up again, so the answers follow
 * whichever engine is current. Without an engine or an InputSystem each query falls back to a
 * neutral value (zero, false or an absent touch), which spares game code a check of its own.
 */
#include "engine/input/input.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input_system.h"

namespace engine {
namespace {

// HasCurrent is tested first, so Engine::Current() is reached only while there is an engine. Null
// means no engine or no such system, and callers must test for it.
const InputSystem* Current() {
  return Engine::HasCurrent() ? Engine::Current().GetSystem<InputSystem>() : nullptr;
}

}  // namespace

int Input::touchCount() {
  const InputSystem* input = Current();
  return input != nullptr ? input->touchCount() : 0;
}

Touch Input::GetTouch(int index) {
  const InputSystem* input = Current();
  if (input == nullptr) {
    LogError("Input.GetTouch({}): index out of range, no input system", index);
    return Touch{};
  }
  return input->GetTouch(index);
}

bool Input::GetMouseButtonDown(int button) {
  const InputSystem* input = Current();
  return input != nullptr && input->GetMouseButtonDown(button);
}

bool Input::GetMouseButton(int button) {
  const InputSystem* input = Current();
  return input != nullptr && input->GetMouseButton(button);
}

bool Input::GetMouseButtonUp(int button) {
  const InputSystem* input = Current();
  return input != nullptr && input->GetMouseButtonUp(button);
}

Vector3 Input::mousePosition() {
  const InputSystem* input = Current();
  return input != nullptr ? Vector3(input->pointerPosition()) : Vector3{};
}

Vector2 Input::mouseScrollDelta() {
  const InputSystem* input = Current();
  return input != nullptr ? input->scrollDelta() : Vector2{};
}

bool Input::GetKeyDown(Key key) {
  const InputSystem* input = Current();
  return input != nullptr && input->GetKeyDown(key);
}

bool Input::GetKey(Key key) {
  const InputSystem* input = Current();
  return input != nullptr && input->GetKey(key);
}

bool Input::GetKeyUp(Key key) {
  const InputSystem* input = Current();
  return input != nullptr && input->GetKeyUp(key);
}

}  // namespace engine

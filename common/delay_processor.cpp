/*
 * Runs an action after a wait by hosting a coroutine on a root object. The static entry finds or
 * creates that object and its component, then passes the action to the member function, which
 * starts the waiting routine.
 */
#include "common/delay_processor.h"

#include <utility>

#include "common/common_tools.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/type_registry.h"

namespace Assets::Scripts::Common {
namespace {

constexpr const char* kHolderName = "_DelayProcessor";

}  // namespace

DG_REGISTER_COMPONENT(DelayProcessor, "DelayProcessor") {}

void DelayProcessor::DelayProcess(float time, std::function<void()> action) {
  engine::GameObject* holder = CommonTools::FindSceneRoot(kHolderName);
  if (holder == nullptr) {
    holder = &engine::GameObject::Create(kHolderName);
  }
  // Looked up apart from the object, since a root with this name can exist without the component.
  DelayProcessor* processor = holder->GetComponent<DelayProcessor>();
  if (processor == nullptr) {
    processor = &holder->AddComponent<DelayProcessor>();
  }
  processor->DelayProcessFunc(time, std::move(action));
}

void DelayProcessor::DelayProcessFunc(float time, std::function<void()> action) {
  // The action has already been moved away when a failed start shows, so it can only be reported.
  if (!StartCoroutine(DelayRoutine(time, std::move(action)))) {
    engine::LogError("DelayProcess: the holder '{}' is inactive; the delayed call is dropped",
                     gameObject().name());
  }
}

engine::Routine DelayProcessor::DelayRoutine(float time, std::function<void()> action) {
  co_await engine::WaitForSeconds{time};
  // Calling an empty std::function would throw.
  if (action) {
    action();
  }
}

}  // namespace Assets::Scripts::Common

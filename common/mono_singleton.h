#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <typeinfo>

#include "engine/core/component.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace Assets::Scripts::Common {

/// "(singleton) " followed by the full (namespace-qualified) name of the type.
std::string SingletonObjectName(const std::type_info& type);

/// Base of a scene component with one instance found or made on demand:
/// `class Foo : public MonoSingleton<Foo>`. A made instance lives on its own object that
/// survives scene loads. A T that overrides OnDestroy must call MonoSingleton<T>::OnDestroy.
template <typename T>
class MonoSingleton : public engine::Component {
 public:
  /// The live T: the one already known, else the first active one in the scene, else a new
  /// one on a new object. Main thread only (it touches the scene), guarded all the same.
  static T& Instance();
  /// Whether an instance of T has been destroyed; never reset. Shutdown code tests it before
  /// calling Instance, which does not.
  static bool IsDestroy() { return applicationIsQuitting.load(); }

  void OnDestroy() override { applicationIsQuitting.store(true); }

 protected:
  MonoSingleton() = default;

 private:
  static inline engine::Ref<T> _instance;
  // Recursive: a T whose Awake asks for Instance re-enters on the same thread.
  static inline std::recursive_mutex _lock;
  static inline std::atomic<bool> applicationIsQuitting{false};
};

template <typename T>
T& MonoSingleton<T>::Instance() {
  std::lock_guard<std::recursive_mutex> lock(_lock);
  if (T* known = _instance.Get()) {
    return *known;
  }
  engine::Engine& engine = engine::Engine::Current();
  if (T* found = engine.FindObjectOfType<T>()) {
    _instance = found;
    return *found;
  }
  engine::GameObject& holder = engine.CreateGameObject(SingletonObjectName(typeid(T)));
  // Built inactive so that Awake of the new T already sees it as the instance.
  holder.SetActive(false);
  T& made = holder.template AddComponent<T>();
  _instance = made;
  engine.DontDestroyOnLoad(holder);
  holder.SetActive(true);
  return made;
}

}  // namespace Assets::Scripts::Common

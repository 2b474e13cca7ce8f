#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/transform.h"

namespace engine {

class Engine;

/// An object of the scene: a name, a tag, a layer, an active flag, a Transform and the
/// components attached to it. Owned by the Engine; hold a Ref<GameObject> to keep a handle.
class GameObject final : public Object {
 public:
  /// Creates an active root object in the running engine's scene.
  static GameObject& Create(std::string name = "GameObject");

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  /// Sets a tag known to the tag registry; an unknown tag is refused with an error log.
  void SetTag(std::string_view tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  /// True for a root kept across scene loads (DontDestroyOnLoad): it is in no scene's roots.
  bool keptAcrossLoads() const { return dontDestroyOnLoad_; }
  /// Activates or deactivates this object; components below get OnEnable / OnDisable,
  /// deactivation stops their routines.
  void SetActive(bool active);

  Transform& transform() const { return *transform_; }

  template <typename T, typename... Args>
  T& AddComponent(Args&&... args);
  /// The first live component of type T (or derived from it), or nullptr. Answers are kept
  /// per type until a component is added, so repeated lookups cost no casts.
  template <typename T>
  T* GetComponent() const;
  template <typename T>
  std::vector<T*> GetComponents() const;
  /// Searches this object and then its descendants, depth first.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  /// Every live component, in the order they were added (the Transform first).
  std::vector<Component*> GetAllComponents() const;
  /// The same into out (cleared first), for callers that reuse one list.
  void GetAllComponents(std::vector<Component*>& out) const;
  /// Changes whenever a component is added or destroyed: what was found among the
  /// components under an older value may be stale.
  std::uint32_t componentsVersion() const { return componentsVersion_; }

  Engine& engine() const { return *engine_; }

  GameObject(Engine& engine, std::string name);
  ~GameObject() override;

 private:
  friend class Engine;
  friend class Transform;

  Component& Attach(std::unique_ptr<Component> component);
  /// A component was added or destroyed.
  void ComponentsChanged();
  template <typename T>
  T* FindComponent() const;
  template <typename T>
  static Component* AsComponent(T* found);

  /// A GetComponent answer: the component found (or none) and it as the type asked for.
  struct Lookup {
    const std::type_info* type;
    Component* component;
    void* typed;
  };

  Engine* engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool dontDestroyOnLoad_ = false;
  bool tearingDown_ = false;      // OnDisable / OnDestroy of this object are running
  bool componentsDirty_ = false;  // a component was destroyed; compact at end of frame
  Transform* transform_ = nullptr;
  std::vector<std::unique_ptr<Component>> components_;
  std::uint32_t componentsVersion_ = 0;
  mutable std::vector<Lookup> lookups_;
};

// ---- templates ----

template <typename T, typename... Args>
T& GameObject::AddComponent(Args&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component type");
  static_assert(!std::is_same_v<T, Transform>, "every GameObject already has a Transform");
  auto component = std::make_unique<T>(std::forward<Args>(args)...);
  return static_cast<T&>(Attach(std::move(component)));
}

template <typename T>
Component* GameObject::AsComponent(T* found) {
  if constexpr (std::is_base_of_v<Component, T>) {
    return found;
  } else {
    return dynamic_cast<Component*>(found);
  }
}

template <typename T>
T* GameObject::FindComponent() const {
  for (const auto& c : components_) {
    if (c->IsDestroyed()) {
      continue;
    }
    if (auto* typed = dynamic_cast<T*>(c.get())) {
      return typed;
    }
  }
  return nullptr;
}

template <typename T>
T* GameObject::GetComponent() const {
  const std::type_info* type = &typeid(T);
  for (Lookup& l : lookups_) {
    if (l.type != type) {
      continue;
    }
    // A none stays none until a component is added; a find holds while it lives.
    if (l.component == nullptr || !l.component->IsDestroyed()) {
      return static_cast<T*>(l.typed);
    }
    T* found = FindComponent<T>();
    l = {type, AsComponent(found), found};
    return found;
  }
  T* found = FindComponent<T>();
  lookups_.push_back({type, AsComponent(found), found});
  return found;
}

template <typename T>
std::vector<T*> GameObject::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_) {
    if (c->IsDestroyed()) {
      continue;
    }
    if (auto* typed = dynamic_cast<T*>(c.get())) {
      out.push_back(typed);
    }
  }
  return out;
}

template <typename T>
T* GameObject::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) {
    return nullptr;
  }
  if (T* own = GetComponent<T>()) {
    return own;
  }
  for (Transform* child : transform_->children()) {
    if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) {
      return found;
    }
  }
  return nullptr;
}

template <typename T>
std::vector<T*> GameObject::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  if (!includeInactive && !activeInHierarchy_) {
    return out;
  }
  for (T* c : GetComponents<T>()) {
    out.push_back(c);
  }
  for (Transform* child : transform_->children()) {
    for (T* c : child->gameObject().GetComponentsInChildren<T>(includeInactive)) {
      out.push_back(c);
    }
  }
  return out;
}

template <typename T>
T* Component::GetComponent() const {
  return gameObject().GetComponent<T>();
}

template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject().GetComponentInChildren<T>(includeInactive);
}

}  // namespace engine

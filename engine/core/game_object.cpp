/*
 * Builds a game object around its Transform and guards the changes made to it afterwards. New
 * components pass through Attach, which takes ownership, drops the cached lookups and then hands
 * the component to the engine. Refused tags and layers are logged and leave the old value in
 * place.
 */
#include "engine/core/game_object.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

GameObject& GameObject::Create(std::string name) {
  return Engine::Current().CreateGameObject(std::move(name));
}

GameObject::GameObject(Engine& engine, std::string name)
    : engine_(&engine), name_(std::move(name)) {
  auto transform = std::unique_ptr<Transform>(new Transform());
  transform->gameObject_ = this;
  transform_ = transform.get();
  // The Transform skips Attach, so it is the first component and is not registered here.
  components_.push_back(std::move(transform));
}

GameObject::~GameObject() {
  for (auto& c : components_) {
    // Refs go null here, before the first component is freed.
    c->MarkDestroyed();
  }
  MarkDestroyed();
}

void GameObject::SetTag(std::string_view tag) {
  if (!engine_->tags().HasTag(tag)) {
    LogError("Tag: {} is not defined.", tag);
    return;
  }
  tag_ = std::string(tag);
}

void GameObject::SetLayer(int layer) {
  if (layer < 0 || layer >= TagRegistry::kLayerCount) {
    LogError(
        "A game object can only be in one layer. The layer needs to be in the range "
        "[0...31]; got {}",
        layer);
    return;
  }
  layer_ = layer;
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || IsDestroyed()) {
    return;
  }
  activeSelf_ = active;
  engine_->RefreshActivation(*this);
}

std::vector<Component*> GameObject::GetAllComponents() const {
  std::vector<Component*> out;
  GetAllComponents(out);
  return out;
}

void GameObject::GetAllComponents(std::vector<Component*>& out) const {
  out.clear();
  for (const auto& c : components_) {
    if (!c->IsDestroyed()) {
      out.push_back(c.get());
    }
  }
}

void GameObject::ComponentsChanged() {
  ++componentsVersion_;
  // A cached none would otherwise go on hiding the component just added.
  lookups_.clear();
}

Component& GameObject::Attach(std::unique_ptr<Component> component) {
  Component& ref = *component;
  ref.gameObject_ = this;
  components_.push_back(std::move(component));
  // Comes before registration so that lookups made during it find the component.
  ComponentsChanged();
  engine_->RegisterComponent(ref);
  return ref;
}

}  // namespace engine

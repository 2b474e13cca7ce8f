/*
 * Resolves calls stored as data, a target object plus a method name, to component code at the
 * moment they are made. Registrations fill one table keyed by component type and name;
 * UiCall::Invoke and UiCall::Problem both look there through Find, so they agree on what can be
 * called. The codec turns a UiCall into JSON and back without checking the method name against the
 * table.
 */
#include "engine/ui/ui_event.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/scene/field_codecs.h"

namespace engine {

UiMethodRegistry& UiMethodRegistry::Instance() {
  // Built on first use, so static registrations in different source files can run in any order.
  static UiMethodRegistry registry;
  return registry;
}

bool UiMethodRegistry::Add(std::type_index type, std::string name, Invoker invoker) {
  // A second registration under the same type and name replaces the first.
  methods_[{type, std::move(name)}] = std::move(invoker);
  return true;
}

const UiMethodRegistry::Invoker* UiMethodRegistry::Find(const GameObject& object,
                                                        std::string_view name,
                                                        Component*& owner) const {
  for (Component* c : object.GetAllComponents()) {
    // typeid of the dereferenced component gives its most derived type, so the key must name
    // exactly that class; the first component with a match wins.
    const auto it = methods_.find(std::make_pair(std::type_index(typeid(*c)), std::string(name)));
    if (it != methods_.end()) {
      owner = c;
      return &it->second;
    }
  }
  owner = nullptr;
  return nullptr;
}

std::string UiCall::Problem() const {
  const GameObject* object = target.Get();
  if (object == nullptr) {
    return "its target object is gone";
  }
  Component* owner = nullptr;
  if (UiMethodRegistry::Instance().Find(*object, method, owner) == nullptr) {
    return "no component of '" + object->name() + "' has a bindable method '" + method + "'";
  }
  return {};
}

void UiCall::Invoke() const {
  GameObject* object = target.Get();
  if (object == nullptr) {
    LogError("UI call '{}': its target object is gone", method);
    return;
  }
  Component* owner = nullptr;
  const UiMethodRegistry::Invoker* invoker =
      UiMethodRegistry::Instance().Find(*object, method, owner);
  if (invoker == nullptr) {
    LogError("UI call '{}': no component of '{}' has that bindable method", method, object->name());
    return;
  }
  (*invoker)(*owner, argument ? *argument : Json());
}

void FieldCodec<UiCall>::Read(const Json& v, UiCall& out, ReadContext& ctx) {
  if (!v.is_object() || !v.contains("method") || !v["method"].is_string()) {
    ThrowExpected("a call {\"target\": {\"ref\": id}, \"method\": name}", v);
  }
  out.method = v["method"].get<std::string>();
  // A call read without an argument holds a JSON null here, not an empty pointer; Write leaves out
  // both.
  out.argument = std::make_shared<const Json>(v.value("argument", Json()));
  FieldCodec<Ref<GameObject>>::Read(v.value("target", Json()), out.target, ctx);
}

Json FieldCodec<UiCall>::Write(const UiCall& v, WriteContext& ctx) {
  Json out{{"target", FieldCodec<Ref<GameObject>>::Write(v.target, ctx)}, {"method", v.method}};
  if (v.argument && !v.argument->is_null()) {
    out["argument"] = *v.argument;
  }
  return out;
}

const FieldOps& FieldOpsOf<UiCall>::Get() {
  return CodecFieldOps<UiCall>();
}

}  // namespace engine

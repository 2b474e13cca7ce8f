#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/scene/type_registry.h"

namespace engine {

/// A list of callbacks a widget calls (a button's click). Listeners added while it runs
/// wait for the next call; listeners removed while it runs are skipped.
template <typename... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;

  /// Adds a listener; returns its id (never 0) for RemoveListener.
  int AddListener(Listener listener) {
    const int id = nextId_++;
    listeners_.push_back({id, std::move(listener)});
    return id;
  }
  /// Removes a listener; false when the id is unknown.
  bool RemoveListener(int id) {
    return std::erase_if(listeners_, [id](const Entry& e) { return e.id == id; }) > 0;
  }
  /// Removes every listener added in code.
  void RemoveAllListeners() { listeners_.clear(); }
  /// Listeners added and not removed.
  int listenerCount() const { return static_cast<int>(listeners_.size()); }

  /// Calls every listener in the order they were added.
  void Invoke(Args... args) {
    const std::vector<Entry> snapshot = listeners_;
    for (const Entry& e : snapshot) {
      const bool stillThere = std::any_of(listeners_.begin(), listeners_.end(),
                                          [&](const Entry& l) { return l.id == e.id; });
      if (stillThere) {
        e.call(args...);
      }
    }
  }

 private:
  struct Entry {
    int id;
    Listener call;
  };
  std::vector<Entry> listeners_;
  int nextId_ = 1;
};

/// A call stored in a scene file: a public operation of a component on the target object,
/// with at most one argument (number, bool or string):
///   {"target": {"ref": 12}, "method": "GoToLevel", "argument": 3}
/// Operations are made callable with DG_REGISTER_UI_METHOD.
struct UiCall {
  Ref<GameObject> target;
  std::string method;
  /// Null when the call has none; shared, so calls copy without the JSON library.
  std::shared_ptr<const Json> argument;

  /// Calls it; an unknown method or a dead target logs an error and does nothing.
  void Invoke() const;
  /// Why it cannot be called (empty when it can).
  std::string Problem() const;
};

/// The operations scene files may bind to, by component type and name.
class UiMethodRegistry {
 public:
  using Invoker = std::function<void(Component&, const Json& argument)>;

  /// The process-wide table, filled by static registrations.
  static UiMethodRegistry& Instance();

  /// Registers an operation without argument (use DG_REGISTER_UI_METHOD).
  template <typename T, typename R>
  bool Add(const char* name, R (T::*method)()) {
    return Add(typeid(T), name,
               [method](Component& c, const Json&) { (static_cast<T&>(c).*method)(); });
  }
  /// Registers an operation with one argument read like a scene field.
  template <typename T, typename R, typename A>
  bool Add(const char* name, R (T::*method)(A)) {
    return Add(typeid(T), name, [method, name](Component& c, const Json& argument) {
      std::decay_t<A> value{};
      ReadContext ctx;
      try {
        FieldOpsOf<std::decay_t<A>>::Get().read(argument, &value, ctx);
      } catch (const SerializationError& e) {
        LogError("UI call '{}': bad argument: {}", name, e.what());
        return;
      }
      (static_cast<T&>(c).*method)(value);
    });
  }

  /// The component of the object that has the method, and its invoker; nullptr when none.
  const Invoker* Find(const GameObject& object, std::string_view name, Component*& owner) const;

 private:
  bool Add(std::type_index type, std::string name, Invoker invoker);
  std::map<std::pair<std::type_index, std::string>, Invoker, std::less<>> methods_;
};

template <>
struct FieldCodec<UiCall> {
  static void Read(const Json& v, UiCall& out, ReadContext& ctx);
  static Json Write(const UiCall& v, WriteContext& ctx);
};
template <>
struct FieldOpsOf<UiCall> {
  static const FieldOps& Get();
};

/// Makes a public operation of a component bindable from scene files:
///   DG_REGISTER_UI_METHOD(HomeManager, Play);
#define DG_REGISTER_UI_METHOD(Type, Method)                            \
  [[maybe_unused]] static const bool DG_CONCAT(dgUiMethod, __LINE__) = \
      ::engine::UiMethodRegistry::Instance().Add<Type>(#Method, &Type::Method)

}  // namespace engine

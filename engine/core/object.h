#pragma once

#include <cstdint>
#include <memory>
#include <type_traits>

namespace engine {

class Object;

/// Shared by an object and every Ref to it; cleared when the object is destroyed.
struct Lifeline {
  Object* target = nullptr;
};

/// Base of everything that lives in the scene graph: game objects and components.
/// Objects are owned by the engine (game objects) or by their game object (components);
/// everyone else holds a Ref.
class Object {
 public:
  Object() = default;
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;
  virtual ~Object();

  /// True once Destroy was requested; the object is still usable until the end of the frame.
  bool IsDestroyRequested() const { return destroyRequested_; }
  /// True once the object was torn down; it is only kept in memory until the frame ends.
  bool IsDestroyed() const { return destroyed_; }
  /// A stable id, unique within the process.
  std::uint64_t InstanceId() const { return instanceId_; }

  /// The lifeline Refs share; created on first use so objects nobody refers to pay nothing.
  const std::shared_ptr<Lifeline>& GetLifeline();

 protected:
  void MarkDestroyRequested() { destroyRequested_ = true; }
  /// Cuts every Ref to this object.
  void MarkDestroyed();

 private:
  friend class Engine;
  std::shared_ptr<Lifeline> lifeline_;
  std::uint64_t instanceId_ = NextInstanceId();
  bool destroyRequested_ = false;
  bool destroyed_ = false;

  static std::uint64_t NextInstanceId();
};

/// A weak handle to an object or component: reads as null once its target is destroyed.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT: a null Ref converts from nullptr
  Ref(T* target) {        // NOLINT: implicit, as a pointer would be
    if (target != nullptr && !target->IsDestroyed()) {
      line_ = static_cast<Object*>(target)->GetLifeline();
    }
  }
  Ref(T& target) : Ref(&target) {}  // NOLINT
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) : Ref(other.Get()) {}  // NOLINT

  /// The target, or nullptr once it was destroyed (or if the Ref was never set).
  T* Get() const {
    if (!line_ || line_->target == nullptr) {
      return nullptr;
    }
    return static_cast<T*>(line_->target);
  }
  T* operator->() const { return Get(); }
  T& operator*() const { return *Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  void Reset() { line_.reset(); }

  friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
  friend bool operator==(const Ref& a, std::nullptr_t) { return a.Get() == nullptr; }
  friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

 private:
  std::shared_ptr<Lifeline> line_;
};

}  // namespace engine

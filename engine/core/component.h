#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace engine {

class Engine;
class GameObject;
class Transform;
class Collider2D;
struct Collision2D;

/// A behaviour attached to a GameObject, driven by the engine's lifecycle calls:
/// Awake when its object first becomes active, OnEnable/OnDisable as it becomes active and
/// enabled or stops being so, Start before its first Update, FixedUpdate each physics step,
/// contact callbacks after the step, OnDestroy when it goes.
class Component : public Object {
 public:
  ~Component() override;

  GameObject& gameObject() const { return *gameObject_; }
  Transform& transform() const;
  /// The tag of the owning object.
  const std::string& tag() const;

  /// Whether the component wants its calls; an inactive object still silences it.
  bool enabled() const { return enabled_; }
  void SetEnabled(bool on);
  bool isActiveAndEnabled() const;

  template <typename T>
  T* GetComponent() const;
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const;

  /// Runs the routine up to its first wait, then once per frame after Update.
  Coroutine StartCoroutine(Routine routine);
  void StopCoroutine(Coroutine routine);
  void StopAllCoroutines();
  /// Calls callback after seconds of scaled time; dropped if this component goes first.
  void Invoke(std::function<void()> callback, float seconds);
  /// Drops every pending Invoke of this component.
  void CancelInvoke();

  // Lifecycle calls, in the order the engine makes them. The engine stops calling
  // FixedUpdate, Update and LateUpdate on a component whose class leaves them as they are
  // here (overrides never call these).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() { unused_ |= kFixedUpdate; }
  virtual void Update() { unused_ |= kUpdate; }
  virtual void LateUpdate() { unused_ |= kLateUpdate; }
  virtual void OnCollisionEnter2D(const Collision2D& /*collision*/) {}
  virtual void OnTriggerEnter2D(Collider2D& /*other*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  virtual void OnApplicationQuit() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}

 protected:
  Component() = default;
  Engine& engine() const;

 private:
  friend class Engine;
  friend class GameObject;

  GameObject* gameObject_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool startQueued_ = false;
  bool enabledNotified_ = false;  // OnEnable ran and OnDisable did not yet
  // The per-frame calls found not overridden, so the frame loop passes over them.
  static constexpr unsigned kFixedUpdate = 1;
  static constexpr unsigned kUpdate = 2;
  static constexpr unsigned kLateUpdate = 4;
  unsigned unused_ = 0;
};

}  // namespace engine

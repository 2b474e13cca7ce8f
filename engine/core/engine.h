#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/engine_system.h"
#include "engine/core/game_object.h"
#include "engine/core/random.h"
#include "engine/core/tags.h"
#include "engine/core/time.h"

namespace engine {

class RoutineScheduler;

/// The screen the game sees: the portrait design resolution in pixels, origin bottom left.
/// Window pixels are mapped onto it (letterboxed) before input reaches the game.
struct ScreenState {
  static constexpr int kDesignWidth = 1080;
  static constexpr int kDesignHeight = 1920;
  int width = kDesignWidth;
  int height = kDesignHeight;
};

/// The host: owns every GameObject, runs the frame loop and its systems, and answers the
/// static lookups (Find, FindWithTag, Time). One Engine runs at a time; it installs itself
/// as Engine::Current() for its lifetime.
class Engine {
 public:
  explicit Engine(std::unique_ptr<Clock> clock = std::make_unique<SteadyClock>());
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  /// The running engine; asserts there is one.
  static Engine& Current();
  static bool HasCurrent();

  /// Runs one frame: input, Start, fixed steps, Update, routines, LateUpdate, end-of-frame
  /// destroys, scene activation, render.
  void RunFrame();
  /// Lets the clock's time since the last frame pass without reaching the game: the next
  /// frame's delta starts from now. For a host that stopped running frames (app away).
  void SkipElapsedTime() { lastClock_ = clock_->Now(); }
  /// Drops the time gathered towards the next fixed step, so the steps fall on the same
  /// points of the following frames whatever ran before: scene activation calls it.
  void RestartFixedSteps() { fixedAccumulator_ = 0.0; }
  /// Asks the loop to stop after the current frame.
  void Quit() { quitRequested_ = true; }
  bool quitRequested() const { return quitRequested_; }
  /// Development build behaviour (--dev): logs printed, debug tools shown.
  bool developmentBuild() const { return developmentBuild_; }
  void SetDevelopmentBuild(bool on) { developmentBuild_ = on; }
  /// Reports application pause or resume to every component of an active object.
  void NotifyApplicationPause(bool paused);
  /// Reports quit to every component of an active object, then tears the scene down.
  void NotifyApplicationQuit();

  // ---- objects ----
  GameObject& CreateGameObject(std::string name = "GameObject");
  /// Destroys the object (with its children) or component at the end of the frame.
  void Destroy(Object& target);
  /// Destroys now: OnDisable and OnDestroy run before this returns.
  void DestroyImmediate(Object& target);
  /// Keeps a root object (and its children) alive across scene loads.
  void DontDestroyOnLoad(GameObject& object);
  /// The first active object with this name; a name with slashes is a path from a root.
  GameObject* Find(std::string_view name) const;
  GameObject* FindWithTag(std::string_view tag) const;
  std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
  template <typename T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;
  template <typename T>
  T* FindObjectOfType(bool includeInactive = false) const;
  /// Root objects of the scene in order (objects kept across loads included).
  const std::vector<GameObject*>& roots() const { return roots_; }

  // ---- services ----
  TimeState& time() { return time_; }
  const TimeState& time() const { return time_; }
  /// The generator behind Random.
  RandomState& random() { return random_; }
  Clock& clock() { return *clock_; }
  TagRegistry& tags() { return tags_; }
  ScreenState& screen() { return screen_; }
  RoutineScheduler& routines() { return *routines_; }

  template <typename T, typename... Args>
  T& AddSystem(Args&&... args);
  /// The system of type T, or nullptr when the host has none (headless runs skip some).
  template <typename T>
  T* GetSystem() const;

  /// While constructing a prefab or scene, objects are built inactive to the lifecycle;
  /// EndConstruction then wakes every root given, so Awake sees all fields and references.
  void BeginConstruction() { ++constructionDepth_; }
  void EndConstruction(const std::vector<GameObject*>& newRoots);
  bool constructing() const { return constructionDepth_ > 0; }

  /// Destroys every root not kept across loads and not in keep. Used by the scene manager.
  void DestroySceneObjects(const std::vector<GameObject*>& keep = {});
  /// Destroys everything, kept objects included. Called on quit and by the destructor.
  void DestroyAll();

  std::vector<EngineSystem*> systems() const;

 private:
  friend class GameObject;
  friend class Component;
  friend class Transform;

  void AdvanceTime();
  void RunStarts();
  void RunFixedSteps();
  void RunUpdates();
  void RunLateUpdates();
  /// Calls call on every started component of an active object, in creation order.
  template <typename Call>
  void ForEachRunnable(unsigned callback, Call call);
  /// Calls call on every awoken, live component of an active object (application notices).
  template <typename Call>
  void ForEachAwake(Call call);
  void RunPendingDestroys();
  void Sweep();

  void RegisterComponent(Component& component);
  /// Brings components in line with their object's activity: Awake / OnEnable on
  /// activation, OnDisable on deactivation.
  void RefreshActivation(GameObject& object);
  void WakeComponent(Component& component);
  void WakeTree(GameObject& object);
  void EnableComponent(Component& component);
  void DisableComponent(Component& component);
  void DestroyObjectImmediate(GameObject& object);
  void DestroyComponentImmediate(Component& component);
  void AddRoot(GameObject& object);
  void RemoveRoot(GameObject& object);

  std::unique_ptr<Clock> clock_;
  TimeState time_;
  RandomState random_;
  TagRegistry tags_;
  ScreenState screen_;
  std::unique_ptr<RoutineScheduler> routines_;
  std::vector<std::unique_ptr<EngineSystem>> systems_;
  std::unordered_map<std::type_index, EngineSystem*> systemsByType_;

  std::vector<std::unique_ptr<GameObject>> objects_;
  std::vector<GameObject*> roots_;
  std::vector<Component*> components_;  // update order; destroyed entries swept per frame
  std::vector<Component*> pendingStart_;
  std::vector<Ref<Object>> pendingDestroy_;
  bool sweepNeeded_ = false;
  int constructionDepth_ = 0;
  bool quitRequested_ = false;
  bool developmentBuild_ = false;
  double lastClock_ = 0.0;
  double startClock_ = 0.0;
  double fixedAccumulator_ = 0.0;
  Engine* previous_ = nullptr;
};

// ---- free functions in the design's style ----

inline void Destroy(Object& target) {
  Engine::Current().Destroy(target);
}
inline void DestroyImmediate(Object& target) {
  Engine::Current().DestroyImmediate(target);
}
inline void DontDestroyOnLoad(GameObject& object) {
  Engine::Current().DontDestroyOnLoad(object);
}

// ---- templates ----

template <typename T, typename... Args>
T& Engine::AddSystem(Args&&... args) {
  auto system = std::make_unique<T>(std::forward<Args>(args)...);
  T& ref = *system;
  systemsByType_[std::type_index(typeid(T))] = system.get();
  systems_.push_back(std::move(system));
  return ref;
}

template <typename T>
T* Engine::GetSystem() const {
  const auto it = systemsByType_.find(std::type_index(typeid(T)));
  return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
}

template <typename T>
std::vector<T*> Engine::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (Component* c : components_) {
    if (c == nullptr || c->IsDestroyed()) {
      continue;
    }
    if (!includeInactive && !c->gameObject().activeInHierarchy()) {
      continue;
    }
    if (auto* typed = dynamic_cast<T*>(c)) {
      out.push_back(typed);
    }
  }
  return out;
}

template <typename T>
T* Engine::FindObjectOfType(bool includeInactive) const {
  for (Component* c : components_) {
    if (c == nullptr || c->IsDestroyed()) {
      continue;
    }
    if (!includeInactive && !c->gameObject().activeInHierarchy()) {
      continue;
    }
    if (auto* typed = dynamic_cast<T*>(c)) {
      return typed;
    }
  }
  return nullptr;
}

}  // namespace engine

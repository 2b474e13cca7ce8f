/*
 * Runs the frame loop and takes objects and components through their lifecycle, from waking to
 * destruction. RunFrame sets the order of the phases, and components and systems get their calls
 * from it. Destruction has two stages: callbacks run and flags are set at once, but memory is
 * released only in Sweep, so raw pointers held by a running loop stay valid. objects_ owns the
 * game objects, while components_, roots_ and pendingStart_ hold plain pointers that Sweep must
 * purge first. During construction wake-ups are held back until the outermost EndConstruction.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <cassert>
#include <unordered_set>

#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"

namespace engine {
namespace {

// The most recently created engine. Each one remembers its predecessor and restores it on
// destruction, so nested engines must be destroyed in reverse order.
Engine* gCurrent = nullptr;

// Accumulated frame time is compared with this slack so 1/60 s frames add up to
// whole 0.02 s steps despite rounding.
constexpr double kFixedStepSlack = 1e-9;

// Lists parents before their children, so teardown callbacks reach a parent first.
void CollectTree(GameObject& root, std::vector<GameObject*>& out) {
  out.push_back(&root);
  for (Transform* child : root.transform().children()) {
    CollectTree(child->gameObject(), out);
  }
}

}  // namespace

Engine::Engine(std::unique_ptr<Clock> clock)
    : clock_(std::move(clock)),
      routines_(std::make_unique<RoutineScheduler>(time_)),
      previous_(gCurrent) {
  gCurrent = this;
  // One reading serves both, so real time starts at 0 and the first frame's delta is measured from
  // construction.
  lastClock_ = startClock_ = clock_->Now();
}

Engine::~Engine() {
  // gCurrent and routines_ must still be in place here: teardown callbacks may ask for the current
  // engine, and destroying components stops their routines.
  DestroyAll();
  // Systems go in reverse order of creation, after every component that used them.
  while (!systems_.empty()) {
    systems_.pop_back();
  }
  routines_.reset();
  gCurrent = previous_;
}

Engine& Engine::Current() {
  // The assert is gone in NDEBUG builds, so code that may run without an engine has to ask
  // HasCurrent first.
  assert(gCurrent != nullptr && "no Engine is running: create one first");
  return *gCurrent;
}

bool Engine::HasCurrent() {
  return gCurrent != nullptr;
}

std::vector<EngineSystem*> Engine::systems() const {
  std::vector<EngineSystem*> out;
  for (const auto& s : systems_) {
    out.push_back(s.get());
  }
  return out;
}

// ---- frame ----

void Engine::RunFrame() {
  AdvanceTime();
  // The system loops use an index and read size() again each pass, so they stay valid if a hook
  // adds a system.
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    systems_[i]->OnFrameStart();
  }
  // Starts come before the steps and updates because ForEachRunnable skips components that have
  // not started.
  RunStarts();
  RunFixedSteps();
  RunUpdates();
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    systems_[i]->OnUpdate();
  }
  routines_->Tick();
  RunLateUpdates();
  RunPendingDestroys();
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    systems_[i]->OnSceneActivation();
  }
  // A second pass, so that objects the activation hooks asked to destroy are gone before
  // rendering.
  RunPendingDestroys();
  Sweep();
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    systems_[i]->OnRender();
  }
}

void Engine::AdvanceTime() {
  const double now = clock_->Now();
  const double raw = std::max(0.0, now - lastClock_);
  lastClock_ = now;
  // Time above the cap is dropped, not caught up later, which also bounds the fixed steps a long
  // stall can cause. realtimeSinceStartup is not capped.
  const double unscaled = std::min(raw, TimeState::kMaximumDeltaTime);
  time_.frameCount++;
  time_.unscaledDeltaTime = static_cast<float>(unscaled);
  time_.unscaledTime += unscaled;
  time_.realtimeSinceStartup = now - startClock_;
  const double scaled = unscaled * time_.timeScale;
  time_.deltaTime = static_cast<float>(scaled);
  time_.time += scaled;
  // Fixed steps follow scaled time: at timeScale 0.5 a 0.02 s frame adds 0.01, and at 0 no new
  // steps build up.
  fixedAccumulator_ += scaled;
}

void Engine::RunStarts() {
  while (!pendingStart_.empty()) {
    std::vector<Component*> batch;
    // The swap lets a Start call queue further components safely; the outer loop starts those in
    // the same frame.
    batch.swap(pendingStart_);
    for (Component* c : batch) {
      c->startQueued_ = false;
      if (c->started_ || !c->isActiveAndEnabled()) {
        continue;  // a disabled component is queued again when it is enabled
      }
      // Set before the call, so disabling and enabling the component inside Start does not queue
      // it again.
      c->started_ = true;
      c->Start();
    }
  }
}

// Runs as many whole steps as have accumulated and keeps the rest. With 0.02 s steps and 1/60 s
// frames, the first frame runs none and the next five run one each, so six frames make five steps.
// The step length is read once per frame and must be positive, or the loop would not end.
void Engine::RunFixedSteps() {
  const double step = time_.fixedDeltaTime;
  while (fixedAccumulator_ + kFixedStepSlack >= step) {
    fixedAccumulator_ -= step;
    time_.inFixedStep = true;
    ForEachRunnable(Component::kFixedUpdate, [](Component& c) { c.FixedUpdate(); });
    for (std::size_t i = 0; i < systems_.size(); ++i) {
      systems_[i]->OnFixedStep(static_cast<float>(step));
    }
    // Advanced after the callbacks, which therefore see the time at which their step begins.
    time_.fixedTime += step;
    time_.inFixedStep = false;
  }
}

void Engine::RunUpdates() {
  ForEachRunnable(Component::kUpdate, [](Component& c) { c.Update(); });
}

void Engine::RunLateUpdates() {
  ForEachRunnable(Component::kLateUpdate, [](Component& c) { c.LateUpdate(); });
}

// Calls each started, active component whose bit in unused_ is clear. The base versions of these
// callbacks set that bit, so a class that does not override one is called once and then passed
// over. Indexing up to the old count works because components_ shrinks only in Sweep.
template <typename Call>
void Engine::ForEachRunnable(unsigned callback, Call call) {
  // Components added during the loop wait for their Start; the count is taken once.
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if ((c->unused_ & callback) == 0 && c->started_ && c->isActiveAndEnabled()) {
      call(*c);
    }
  }
}

// Asks less than ForEachRunnable: a disabled or not yet started component still gets the call if
// it is awake and its object is active.
template <typename Call>
void Engine::ForEachAwake(Call call) {
  const std::size_t count = components_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Component* c = components_[i];
    if (!c->IsDestroyed() && c->awoken_ && c->gameObject().activeInHierarchy()) {
      call(*c);
    }
  }
}

void Engine::RunPendingDestroys() {
  // OnDestroy may request more destroys; they land in a fresh batch and are handled before this
  // returns.
  while (!pendingDestroy_.empty()) {
    std::vector<Ref<Object>> batch;
    batch.swap(pendingDestroy_);
    for (const Ref<Object>& target : batch) {
      // An earlier entry may have taken this one down with it, for example a parent listed before
      // its child.
      if (Object* o = target.Get()) {
        DestroyImmediate(*o);
      }
    }
  }
}

void Engine::Sweep() {
  if (!sweepNeeded_) {
    return;
  }
  sweepNeeded_ = false;
  // Flags are read before anything is freed.
  std::erase_if(components_, [](Component* c) { return c->IsDestroyed(); });
  // Every list of plain pointers has to be purged before the owning lists below release the
  // memory.
  std::erase_if(pendingStart_, [](Component* c) { return c->IsDestroyed(); });
  std::erase_if(roots_, [](GameObject* o) { return o->IsDestroyed(); });
  for (const auto& object : objects_) {
    // Only surviving objects need their own component list cleaned; a destroyed object takes its
    // components with it.
    if (object->componentsDirty_ && !object->IsDestroyed()) {
      object->componentsDirty_ = false;
      std::erase_if(object->components_, [](const auto& c) { return c->IsDestroyed(); });
    }
  }
  std::erase_if(objects_, [](const auto& o) { return o->IsDestroyed(); });
}

// ---- application events ----

void Engine::NotifyApplicationPause(bool paused) {
  ForEachAwake([paused](Component& c) { c.OnApplicationPause(paused); });
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    systems_[i]->OnApplicationPause(paused);
  }
}

void Engine::NotifyApplicationQuit() {
  ForEachAwake([](Component& c) { c.OnApplicationQuit(); });
  for (std::size_t i = 0; i < systems_.size(); ++i) {
    systems_[i]->OnApplicationQuit();
  }
}

// ---- objects ----

GameObject& Engine::CreateGameObject(std::string name) {
  // Each object has its own allocation, so the returned reference stays valid as objects_ grows.
  objects_.push_back(std::make_unique<GameObject>(*this, std::move(name)));
  GameObject& object = *objects_.back();
  AddRoot(object);
  return object;
}

// Only queues the target: it stays alive until the frame's next destroy pass. The request flag
// keeps a repeated call from queuing it twice.
void Engine::Destroy(Object& target) {
  if (target.IsDestroyRequested()) {
    return;
  }
  target.MarkDestroyRequested();
  pendingDestroy_.emplace_back(&target);
}

void Engine::DestroyImmediate(Object& target) {
  // The Transform test must come before the Component one, or a transform would be torn down like
  // any other component.
  if (auto* object = dynamic_cast<GameObject*>(&target)) {
    DestroyObjectImmediate(*object);
  } else if (auto* transform = dynamic_cast<Transform*>(&target)) {
    (void)transform;
    LogError(
        "Destroying the transform component is not permitted. Destroy the GameObject "
        "instead.");
  } else if (auto* component = dynamic_cast<Component*>(&target)) {
    DestroyComponentImmediate(*component);
  }
}

// Tears down a whole subtree in passes: every OnDisable in it runs before the first OnDestroy, so
// OnDestroy finds the other objects disabled but still present.
void Engine::DestroyObjectImmediate(GameObject& object) {
  if (object.IsDestroyed() || object.tearingDown_) {
    return;
  }
  std::vector<GameObject*> tree;
  CollectTree(object, tree);
  for (GameObject* o : tree) {
    // Marked across the tree before any callback, so a callback that destroys part of the same
    // tree returns at the guard above.
    o->tearingDown_ = true;
  }
  for (GameObject* o : tree) {
    // Slot 0 gets no callbacks here but is marked destroyed with the rest below. The size is read
    // again each pass because a callback may add components.
    for (std::size_t i = 1; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      DisableComponent(c);
      // Stopped after OnDisable, so a routine started in that callback is stopped as well.
      routines_->StopAll(c);
    }
  }
  for (GameObject* o : tree) {
    for (std::size_t i = 1; i < o->components_.size(); ++i) {
      Component& c = *o->components_[i];
      routines_->CancelInvokes(c);
      // A component that never woke gets no OnDestroy, and one destroyed separately but not yet
      // swept does not get a second.
      if (c.awoken_ && !c.IsDestroyed()) {
        c.OnDestroy();
      }
    }
  }
  // Detached only after the callbacks, so OnDestroy can still reach the parent.
  object.transform().DetachFromParent();
  for (GameObject* o : tree) {
    for (auto& c : o->components_) {
      c->MarkDestroyed();
    }
    o->ComponentsChanged();
    o->MarkDestroyed();
  }
  sweepNeeded_ = true;
}

void Engine::DestroyComponentImmediate(Component& component) {
  if (component.IsDestroyed()) {
    return;
  }
  DisableComponent(component);
  routines_->StopAll(component);
  routines_->CancelInvokes(component);
  if (component.awoken_) {
    component.OnDestroy();
  }
  component.MarkDestroyed();
  // Tells Sweep which object's list to clean; until then the component stays in memory, marked as
  // destroyed.
  component.gameObject().componentsDirty_ = true;
  component.gameObject().ComponentsChanged();
  sweepNeeded_ = true;
}

void Engine::DontDestroyOnLoad(GameObject& object) {
  GameObject& root = object.transform().root().gameObject();
  if (&root != &object) {
    LogWarning("DontDestroyOnLoad only works for root GameObjects; keeping '{}' with its root",
               object.name());
  }
  // The flag goes on the root because DestroySceneObjects looks at roots only.
  root.dontDestroyOnLoad_ = true;
}

GameObject* Engine::Find(std::string_view name) const {
  if (name.find('/') != std::string_view::npos) {
    const std::size_t slash = name.find('/');
    const std::string_view rootName = name.substr(0, slash);
    for (GameObject* root : roots_) {
      if (root->activeInHierarchy() && !root->IsDestroyed() && root->name() == rootName) {
        // For "A/B/C" the root name is "A" and "B/C" is looked up below it. If that fails, the
        // search moves on to the next root of the same name.
        Transform* t = root->transform().Find(name.substr(slash + 1));
        if (t != nullptr && t->gameObject().activeInHierarchy()) {
          return &t->gameObject();
        }
      }
    }
    return nullptr;
  }
  // A plain name matches at any depth; among several the earliest created wins, as objects_ keeps
  // creation order.
  for (const auto& o : objects_) {
    if (!o->IsDestroyed() && o->activeInHierarchy() && o->name() == name) {
      return o.get();
    }
  }
  return nullptr;
}

GameObject* Engine::FindWithTag(std::string_view tag) const {
  for (const auto& o : objects_) {
    if (!o->IsDestroyed() && o->activeInHierarchy() && o->tag() == tag) {
      return o.get();
    }
  }
  return nullptr;
}

std::vector<GameObject*> Engine::FindGameObjectsWithTag(std::string_view tag) const {
  std::vector<GameObject*> out;
  for (const auto& o : objects_) {
    if (!o->IsDestroyed() && o->activeInHierarchy() && o->tag() == tag) {
      out.push_back(o.get());
    }
  }
  return out;
}

void Engine::DestroySceneObjects(const std::vector<GameObject*>& keep) {
  const std::unordered_set<GameObject*> kept(keep.begin(), keep.end());
  // A copy, since callbacks may change roots_. Roots created during the loop are not in it and
  // survive.
  const std::vector<GameObject*> roots = roots_;
  for (GameObject* root : roots) {
    if (!root->dontDestroyOnLoad_ && kept.count(root) == 0) {
      DestroyObjectImmediate(*root);
    }
  }
  pendingDestroy_.clear();
}

// Unlike DestroySceneObjects this ignores dontDestroyOnLoad_ and frees memory at once, so it must
// not run inside a loop over components.
void Engine::DestroyAll() {
  const std::vector<GameObject*> roots = roots_;
  for (GameObject* root : roots) {
    DestroyObjectImmediate(*root);
  }
  pendingDestroy_.clear();
  Sweep();
}

void Engine::AddRoot(GameObject& object) {
  roots_.push_back(&object);
}
void Engine::RemoveRoot(GameObject& object) {
  std::erase(roots_, &object);
}

// ---- lifecycle ----

void Engine::RegisterComponent(Component& component) {
  components_.push_back(&component);
  // Such a component is only listed for now; WakeTree or RefreshActivation wakes it later.
  if (constructing() || !component.gameObject().activeInHierarchy()) {
    return;
  }
  WakeComponent(component);
}

void Engine::WakeComponent(Component& component) {
  if (!component.awoken_) {
    // Set before Awake, so an activation change made inside it cannot run Awake twice.
    component.awoken_ = true;
    component.Awake();
  }
  // Checked after Awake, which may have disabled or destroyed the component or deactivated its
  // object.
  if (component.enabled_ && !component.IsDestroyed() &&
      component.gameObject().activeInHierarchy()) {
    EnableComponent(component);
  }
}

// enabledNotified_ pairs the callbacks: OnEnable cannot run again until DisableComponent has
// cleared it. Start is queued only for a component that has neither started nor been queued.
void Engine::EnableComponent(Component& component) {
  if (component.enabledNotified_) {
    return;
  }
  component.enabledNotified_ = true;
  component.OnEnable();
  if (!component.started_ && !component.startQueued_) {
    component.startQueued_ = true;
    pendingStart_.push_back(&component);
  }
}

void Engine::DisableComponent(Component& component) {
  if (!component.enabledNotified_) {
    return;
  }
  component.enabledNotified_ = false;
  component.OnDisable();
}

void Engine::RefreshActivation(GameObject& object) {
  const Transform* parent = object.transform().parent();
  const bool active =
      object.activeSelf_ && (parent == nullptr || parent->gameObject().activeInHierarchy_);
  // If this object's state is unchanged, nothing below it changes either, so the walk ends here.
  if (active == object.activeInHierarchy_) {
    return;
  }
  // Updated before the callbacks and the children, both of which read it.
  object.activeInHierarchy_ = active;
  if (!constructing()) {
    // Index loops: a callback may add components to this object.
    for (std::size_t i = 1; i < object.components_.size(); ++i) {
      Component& c = *object.components_[i];
      if (c.IsDestroyed()) {
        continue;
      }
      if (active) {
        WakeComponent(c);
      } else {
        DisableComponent(c);
        // Deactivation ends coroutines, but pending Invokes are not cancelled here.
        routines_->StopAll(c);
      }
    }
  }
  // Copied because callbacks in the recursion may move children to another parent.
  const std::vector<Transform*> children = object.transform().children();
  for (Transform* child : children) {
    RefreshActivation(child->gameObject());
  }
}

// Wakes parents before children. Components already awake and enabled are passed over, so walking
// a partly woken tree repeats no callbacks.
void Engine::WakeTree(GameObject& object) {
  if (object.IsDestroyed() || !object.activeInHierarchy_) {
    return;
  }
  for (std::size_t i = 1; i < object.components_.size(); ++i) {
    Component& c = *object.components_[i];
    if (!c.IsDestroyed()) {
      WakeComponent(c);
    }
  }
  const std::vector<Transform*> children = object.transform().children();
  for (Transform* child : children) {
    WakeTree(child->gameObject());
  }
}

void Engine::EndConstruction(const std::vector<GameObject*>& newRoots) {
  assert(constructionDepth_ > 0 && "EndConstruction without BeginConstruction");
  --constructionDepth_;
  // Only the outermost call wakes anything, so its newRoots must cover what nested constructions
  // built.
  if (constructing()) {
    return;
  }
  std::vector<Ref<GameObject>> roots(newRoots.begin(), newRoots.end());
  for (const Ref<GameObject>& root : roots) {
    // Waking one root may destroy another, so each is looked up again just before its turn.
    if (GameObject* o = root.Get()) {
      WakeTree(*o);
    }
  }
}

}  // namespace engine

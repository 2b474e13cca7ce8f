/*
 * Pins down the order in which the engine calls a component's lifecycle methods, from waking to
 * teardown. Recorders append their calls to one shared list, the tests step a headless engine
 * frame by frame, and the list is then compared with the expected sequence. Hooks inside Awake and
 * Update let a test create or destroy objects in the middle of a frame. A second set of components
 * only counts calls, to check that per-frame methods keep arriving.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/testing/headless_engine.h"

namespace engine {
namespace {

using Events = std::vector<std::string>;

// Records every lifecycle call as "<name>.<call>".
class Recorder : public Component {
 public:
  // The sink is held by pointer, so the list must outlive the component.
  Recorder(Events& sink, std::string name) : events(&sink), id(std::move(name)) {}
  Events* events;
  std::string id;
  std::function<void(Recorder&)> onAwake;
  std::function<void(Recorder&)> onUpdate;

  void Awake() override {
    // The note comes before the hook, so whatever the hook triggers is listed after this call: a
    // child made here logs its own Awake after its parent's.
    Note("Awake");
    if (onAwake) {
      onAwake(*this);
    }
  }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override {
    Note("Update");
    if (onUpdate) {
      onUpdate(*this);
    }
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }

 private:
  void Note(const char* call) { events->push_back(id + "." + call); }
};

// Adds a recorder to an object deactivated first, so hooks can be set before Awake.
Recorder& AddRecorder(GameObject& object, Events& events, std::string id) {
  // On an active object AddComponent runs Awake before it returns, too early for a hook. The
  // object is left inactive, so the caller must activate it to get any events.
  object.SetActive(false);
  return object.AddComponent<Recorder>(events, std::move(id));
}

// The members depend on their order: engine is bound from host, so it has to be declared after it.
class LifecycleTest : public ::testing::Test {
 protected:
  Events events;  // outlives the engine, whose teardown still reports OnDestroy
  testing::HeadlessEngine host;
  Engine& engine = host.engine();
};

// Awake and OnEnable run inside SetActive, while Start waits for the next frame. The exact list
// also shows that the first frame runs no FixedUpdate.
TEST_F(LifecycleTest, AwakeEnableStartUpdateRunInOrderAcrossFrames) {
  GameObject& o = engine.CreateGameObject("A");
  AddRecorder(o, events, "a");
  o.SetActive(true);
  EXPECT_EQ(events, (Events{"a.Awake", "a.OnEnable"}));
  host.RunFrames(1);
  EXPECT_EQ(events, (Events{"a.Awake", "a.OnEnable", "a.Start", "a.Update"}));
}

TEST_F(LifecycleTest, ObjectCreatedInAwakeWakesAtOnceAndStartsBeforeItsFirstUpdate) {
  GameObject& parent = engine.CreateGameObject("Parent");
  Recorder& p = AddRecorder(parent, events, "p");
  // The child is active when its component is added, so its Awake and OnEnable both finish inside
  // the parent's Awake, before the parent reaches OnEnable.
  p.onAwake = [this](Recorder&) {
    GameObject& child = engine.CreateGameObject("Child");
    child.AddComponent<Recorder>(events, "c");
  };
  parent.SetActive(true);
  EXPECT_EQ(events, (Events{"p.Awake", "c.Awake", "c.OnEnable", "p.OnEnable"}));
  events.clear();
  // Update runs in a different order from Start here: the parent goes first because its object was
  // created first.
  host.RunFrames(1);
  // Start follows the order components were enabled in: the child finished first.
  EXPECT_EQ(events, (Events{"c.Start", "p.Start", "p.Update", "c.Update"}));
  EXPECT_NE(engine.Find("Child"), nullptr);
}

TEST_F(LifecycleTest, InactiveObjectWakesOnlyWhenActivatedAndStartsOnNextFrame) {
  GameObject& o = engine.CreateGameObject("Late");
  AddRecorder(o, events, "late");
  host.RunFrames(3);
  EXPECT_TRUE(events.empty());

  o.SetActive(true);
  EXPECT_EQ(events, (Events{"late.Awake", "late.OnEnable"}));
  host.RunFrames(1);
  // Start is checked by index and Update as the last entry, because a FixedUpdate may fall between
  // them on this frame.
  EXPECT_EQ(events.back(), "late.Update");
  EXPECT_EQ(events[2], "late.Start");

  events.clear();
  o.SetActive(false);
  o.SetActive(true);
  EXPECT_EQ(events, (Events{"late.OnDisable", "late.OnEnable"}));  // no second Awake
}

TEST_F(LifecycleTest, ChildOfInactiveParentStaysAsleepUntilTheParentActivates) {
  GameObject& parent = engine.CreateGameObject("Parent");
  parent.SetActive(false);
  GameObject& child = engine.CreateGameObject("Child");
  AddRecorder(child, events, "child");
  child.transform().SetParent(&parent.transform());
  // This sets only the child's own flag. The child stays inactive in the hierarchy, and so silent,
  // until the parent's flag is set too.
  child.SetActive(true);
  EXPECT_FALSE(child.activeInHierarchy());
  EXPECT_TRUE(events.empty());
  parent.SetActive(true);
  EXPECT_TRUE(child.activeInHierarchy());
  EXPECT_EQ(events, (Events{"child.Awake", "child.OnEnable"}));
}

TEST_F(LifecycleTest, DestroyMidFrameLetsTheFrameFinishAndTearsDownAtItsEnd) {
  GameObject& victim = engine.CreateGameObject("Victim");
  AddRecorder(victim, events, "v");
  GameObject& killer = engine.CreateGameObject("Killer");
  Recorder& k = AddRecorder(killer, events, "k");
  Ref<GameObject> victimRef = &victim;
  k.onUpdate = [&](Recorder&) {
    // The reference reads as null once the victim is gone, so the second frame does not destroy it
    // again.
    if (victimRef) {
      engine.Destroy(*victimRef);
    }
  };
  victim.SetActive(true);
  killer.SetActive(true);
  host.RunFrames(1);
  // The victim updated first (creation order) and is still alive while the killer runs;
  // it goes at the end of the frame with OnDisable then OnDestroy.
  const Events expectedTail{"v.Update", "k.Update", "v.OnDisable", "v.OnDestroy"};
  // Stops the test here if the list is too short, since end() - 4 would otherwise point before its
  // beginning.
  ASSERT_GE(events.size(), expectedTail.size());
  EXPECT_EQ(Events(events.end() - 4, events.end()), expectedTail);
  EXPECT_FALSE(victimRef);
  host.RunFrames(1);
  EXPECT_EQ(events.back(), "k.Update");
}

// Both Start calls come before the first Update, so the second object is fully started when it is
// destroyed. Its teardown events appear inside the first object's Update, and s.Update is the
// entry that must be missing.
TEST_F(LifecycleTest, DestroyImmediateInsideUpdateStopsLaterCallsThisFrame) {
  GameObject& first = engine.CreateGameObject("First");
  Recorder& f = AddRecorder(first, events, "f");
  GameObject& second = engine.CreateGameObject("Second");
  AddRecorder(second, events, "s");
  f.onUpdate = [&](Recorder&) {
    if (!second.IsDestroyed()) {
      engine.DestroyImmediate(second);
    }
  };
  first.SetActive(true);
  second.SetActive(true);
  events.clear();
  host.RunFrames(1);
  EXPECT_EQ(events, (Events{"f.Start", "s.Start", "f.Update", "s.OnDisable", "s.OnDestroy"}));
}

// Awake depends on the object being active, not on the component being enabled. OnEnable, Start
// and Update all wait for SetEnabled(true).
TEST_F(LifecycleTest, DisabledComponentGetsNoStartUntilEnabled) {
  GameObject& o = engine.CreateGameObject("O");
  Recorder& r = AddRecorder(o, events, "r");
  r.SetEnabled(false);
  o.SetActive(true);
  host.RunFrames(2);
  EXPECT_EQ(events, (Events{"r.Awake"}));
  r.SetEnabled(true);
  host.RunFrames(1);
  // Whether this frame contains a fixed step is not the point here, so those entries are removed
  // before the exact comparison.
  std::erase(events, "r.FixedUpdate");
  EXPECT_EQ(events, (Events{"r.Awake", "r.OnEnable", "r.Start", "r.Update"}));
}

TEST_F(LifecycleTest, FixedStepsFollowScaledTimeAndStopAtTimeScaleZero) {
  GameObject& o = engine.CreateGameObject("O");
  AddRecorder(o, events, "r");
  o.SetActive(true);
  auto fixedCount = [&] { return std::count(events.begin(), events.end(), "r.FixedUpdate"); };
  host.RunFrames(60);  // one second at 60 Hz: fifty 0.02 s steps
  EXPECT_EQ(fixedCount(), 50);
  Time::SetTimeScale(0.0f);
  // Another 60 frames at scale zero must add no fixed step: scaled delta time is 0 while unscaled
  // time still advances.
  host.RunFrames(60);
  EXPECT_EQ(fixedCount(), 50);
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  EXPECT_GT(Time::unscaledDeltaTime(), 0.0f);
}

// Each per-frame call a class overrides keeps coming, whichever others it leaves alone
// (the frame loop passes over those after their first call).
struct PerFrameCounts {
  int fixed = 0;
  int update = 0;
  int late = 0;
};
// Overrides a single per-frame call and adds to a counter owned by the test, which must outlive
// the component. The Update and LateUpdate versions work the same way.
class CountsFixed final : public Component {
 public:
  explicit CountsFixed(PerFrameCounts& c) : counts(&c) {}
  PerFrameCounts* counts;
  void FixedUpdate() override { ++counts->fixed; }
};
// Not final, because a subclass inherits its Update to show that an override further up the class
// chain still counts.
class CountsUpdate : public Component {
 public:
  explicit CountsUpdate(PerFrameCounts& c) : counts(&c) {}
  PerFrameCounts* counts;
  void Update() override { ++counts->update; }
};
class CountsLate final : public Component {
 public:
  explicit CountsLate(PerFrameCounts& c) : counts(&c) {}
  PerFrameCounts* counts;
  void LateUpdate() override { ++counts->late; }
};
/// Overrides nothing itself: its Update is its base's.
class InheritsUpdate final : public CountsUpdate {
 public:
  using CountsUpdate::CountsUpdate;
};

TEST_F(LifecycleTest, EachOverriddenPerFrameCallComesEveryFrameOrStep) {
  // One set of counters per component, so calls to one cannot hide calls missing from another,
  // above all between the two that both count Update.
  PerFrameCounts fixed;
  PerFrameCounts update;
  PerFrameCounts late;
  PerFrameCounts inherited;
  GameObject& o = engine.CreateGameObject("O");
  o.AddComponent<CountsFixed>(fixed);
  o.AddComponent<CountsUpdate>(update);
  o.AddComponent<CountsLate>(late);
  o.AddComponent<InheritsUpdate>(inherited);
  host.RunFrames(60);  // fifty 0.02 s steps
  EXPECT_EQ(fixed.fixed, 50);
  EXPECT_EQ(update.update, 60);
  EXPECT_EQ(late.late, 60);
  EXPECT_EQ(inherited.update, 60);
}

}  // namespace
}  // namespace engine

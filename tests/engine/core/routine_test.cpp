/*
 * Tests coroutines, delayed calls, weak references, transform parenting and object lookup on a
 * headless engine stepped by hand. For coroutines, a component logs the frame number at each step,
 * so the size of the log tells how far a routine got and the differences tell how long it waited.
 * The fixture runs one frame first, so that time is already advancing when a wait begins. The
 * later tests build their own engine and need no such step.
 */
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/routine_scheduler.h"
#include "engine/testing/headless_engine.h"

namespace engine {
namespace {

// Notes the frame on which each step of its routine runs.
class Sequencer : public Component {
 public:
  std::vector<long long> frames;

  // Logs twice: at once when started, then again when the scaled wait is over. The realtime
  // version logs only the end of its wait.
  Routine Scaled(float seconds) {
    frames.push_back(Time::frameCount());
    co_await WaitForSeconds{seconds};
    frames.push_back(Time::frameCount());
  }
  Routine Realtime(float seconds) {
    co_await WaitForSecondsRealtime{seconds};
    frames.push_back(Time::frameCount());
  }
  Routine EveryFrame(int count) {
    for (int i = 0; i < count; ++i) {
      frames.push_back(Time::frameCount());
      co_await NextFrame{};
    }
  }
  // The flag is read through the pointer while the routine waits, so it must outlive the routine.
  Routine Until(const bool* flag) {
    co_await WaitUntil{[flag] { return *flag; }};
    frames.push_back(Time::frameCount());
  }
  // Resumes only after the inner routine has finished, so -1 comes after its three frame numbers.
  Routine Outer() {
    co_await StartCoroutine(EveryFrame(3));
    frames.push_back(-1);  // marks the end of the inner routine
  }
};

class RoutineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.RunFrames(1);  // frame 1 done: time starts advancing from here
  }
  testing::HeadlessEngine host;
  Sequencer& seq = host.engine().CreateGameObject("Seq").AddComponent<Sequencer>();
};

TEST_F(RoutineTest, FirstStepRunsAtOnceAndWaitForSecondsCountsScaledFrames) {
  seq.StartCoroutine(seq.Scaled(0.5f));
  ASSERT_EQ(seq.frames.size(), 1u);
  // 29 frames are 0.483 s, just short of the 0.5 s wait; the next frame reaches it.
  host.RunFrames(29);
  EXPECT_EQ(seq.frames.size(), 1u);
  host.RunFrames(1);  // 30 frames of 1/60 s
  ASSERT_EQ(seq.frames.size(), 2u);
  EXPECT_EQ(seq.frames[1] - seq.frames[0], 30);
}

TEST_F(RoutineTest, TimeScaleZeroHoldsScaledWaitsAndInvokeButNotRealtimeWaits) {
  int invoked = 0;
  seq.StartCoroutine(seq.Scaled(0.1f));
  seq.StartCoroutine(seq.Realtime(0.1f));
  seq.Invoke([&] { ++invoked; }, 0.1f);
  Time::SetTimeScale(0.0f);
  // 30 frames pass 0.5 s of real time, enough for the 0.1 s realtime wait, but no scaled time at
  // all.
  host.RunFrames(30);
  EXPECT_EQ(seq.frames.size(), 2u);  // the scaled start and the realtime end
  EXPECT_EQ(invoked, 0);
  Time::SetTimeScale(1.0f);
  // 0.1 s is 6 frames at 60 Hz; the seventh leaves room for rounding.
  host.RunFrames(7);
  EXPECT_EQ(seq.frames.size(), 3u);
  EXPECT_EQ(invoked, 1);
}

TEST_F(RoutineTest, NextFrameResumesOncePerFrame) {
  seq.StartCoroutine(seq.EveryFrame(4));
  // The first entry is made at the start and three more follow, one a frame. The extra frames show
  // that the finished routine adds nothing.
  host.RunFrames(5);
  ASSERT_EQ(seq.frames.size(), 4u);
  for (std::size_t i = 1; i < seq.frames.size(); ++i) {
    EXPECT_EQ(seq.frames[i] - seq.frames[i - 1], 1);
  }
}

TEST_F(RoutineTest, WaitUntilAndAwaitingAnotherRoutine) {
  bool flag = false;
  seq.StartCoroutine(seq.Until(&flag));
  host.RunFrames(3);
  EXPECT_TRUE(seq.frames.empty());
  flag = true;
  host.RunFrames(1);
  EXPECT_EQ(seq.frames.size(), 1u);

  seq.frames.clear();
  seq.StartCoroutine(seq.Outer());
  // Three entries come from the inner routine and one is the -1 of the outer.
  host.RunFrames(5);
  ASSERT_EQ(seq.frames.size(), 4u);
  EXPECT_EQ(seq.frames.back(), -1);
}

// Runs the same endless-looking routine once per way of ending it. Its 100 steps far exceed the
// frames run here, so it cannot finish by itself and any stop is due to the case.
TEST_F(RoutineTest, RoutinesEndWithDeactivationStopOrDestroy) {
  struct Case {
    const char* name;
    std::function<void(Sequencer&, Coroutine)> end;
  };
  const Case cases[] = {
      {"deactivate", [](Sequencer& s, Coroutine) { s.gameObject().SetActive(false); }},
      {"stop one", [](Sequencer& s, Coroutine c) { s.StopCoroutine(c); }},
      {"stop all", [](Sequencer& s, Coroutine) { s.StopAllCoroutines(); }},
      {"destroy", [](Sequencer& s, Coroutine) { Destroy(s); }},
  };
  for (const Case& c : cases) {
    Sequencer& s = host.engine().CreateGameObject(c.name).AddComponent<Sequencer>();
    int invoked = 0;
    const Coroutine routine = s.StartCoroutine(s.EveryFrame(100));
    if (std::string(c.name) == "destroy") {
      s.Invoke([&] { ++invoked; }, 0.2f);
    }
    host.RunFrames(2);
    c.end(s, routine);
    // Destroy only marks the component and it goes at the end of the frame, so from here on its
    // log is not read in that case.
    const std::size_t before = s.IsDestroyRequested() ? 0 : s.frames.size();
    host.RunFrames(5);
    if (std::string(c.name) != "destroy") {
      EXPECT_EQ(s.frames.size(), before) << c.name;
      // Turning the object back on must not revive the routine. For the two stop cases the object
      // was active all along and this changes nothing.
      s.gameObject().SetActive(true);
      host.RunFrames(2);
      EXPECT_EQ(s.frames.size(), before) << c.name << ": a stopped routine stays stopped";
    }
    EXPECT_EQ(invoked, 0) << c.name;
  }
  // The scheduler must hold no routine at all after the four cases, not just leave them unresumed.
  EXPECT_EQ(host.engine().routines().routineCount(), 0u);
}

TEST_F(RoutineTest, InvokeIsDroppedWithItsComponent) {
  int invoked = 0;
  seq.Invoke([&] { ++invoked; }, 0.2f);
  // The call is due after 0.2 s, or 12 frames. The component goes after 3, and the 30 that follow
  // run well past the due time.
  host.RunFrames(3);
  DestroyImmediate(seq);
  host.RunFrames(30);
  EXPECT_EQ(invoked, 0);
}

TEST(RefTest, ReadsNullOnceItsTargetIsDestroyed) {
  testing::HeadlessEngine host;
  GameObject& o = host.engine().CreateGameObject("O");
  Transform& child = host.engine().CreateGameObject("Child").transform();
  child.SetParent(&o.transform());
  Ref<GameObject> object = &o;
  Ref<Transform> childRef = &child;
  // A reference converted to the base type must follow the same target and turn null with it.
  Ref<Component> asBase = childRef;
  // Destroying the parent takes the child along, so all three references turn null and no root is
  // left.
  Destroy(o);
  EXPECT_TRUE(object);  // destroy waits for the end of the frame
  host.RunFrames(1);
  EXPECT_FALSE(object);
  EXPECT_FALSE(childRef);
  EXPECT_FALSE(asBase);
  EXPECT_EQ(host.engine().roots().size(), 0u);
}

TEST(TransformTest, ParentingKeepsOrResetsTheWorldPose) {
  testing::HeadlessEngine host;
  Transform& parent = host.engine().CreateGameObject("P").transform();
  parent.SetPosition({2, 1, 0});
  parent.SetRotation(90);
  parent.SetLocalScale({2, 2, 1});
  Transform& a = host.engine().CreateGameObject("A").transform();
  a.SetPosition({2, 3, 0});
  // With true the world pose is kept and the local values are worked out again; the world rotation
  // 0 under a parent at 90 becomes -90 locally.
  a.SetParent(&parent, true);
  EXPECT_NEAR(a.position().x, 2, 1e-5);
  EXPECT_NEAR(a.position().y, 3, 1e-5);
  EXPECT_NEAR(a.localPosition().x, 1, 1e-5);  // (0,2) rotated back by 90 and halved
  EXPECT_NEAR(a.localPosition().y, 0, 1e-5);
  EXPECT_NEAR(a.rotation(), 0, 1e-5);
  EXPECT_NEAR(a.localRotation(), -90, 1e-5);

  Transform& b = host.engine().CreateGameObject("B").transform();
  b.SetLocalPosition({1, 0, 0});
  // With false the local values are kept. Local (1,0) is doubled to (2,0), turned by 90 to (0,2)
  // and moved by (2,1), which ends at (2,3).
  b.SetParent(&parent, false);
  EXPECT_NEAR(b.position().x, 2, 1e-5);
  EXPECT_NEAR(b.position().y, 3, 1e-5);

  Transform& grand = host.engine().CreateGameObject("G").transform();
  grand.SetParent(&b, false);
  // A transform searches below itself, so the path starts at its child; the engine's path starts
  // at a root.
  EXPECT_EQ(parent.Find("B/G"), &grand);
  EXPECT_EQ(parent.Find("B/X"), nullptr);
  EXPECT_EQ(parent.GetChild(0), &a);
  EXPECT_EQ(parent.GetChild(1), &b);
  // Moving b to the front pushes a back to index 1.
  b.SetSiblingIndex(0);
  EXPECT_EQ(parent.GetChild(0), &b);
  EXPECT_EQ(host.engine().Find("P/B/G"), &grand.gameObject());
}

TEST(LookupTest, TagAndNameLookupsSeeActiveObjectsOnly) {
  testing::HeadlessEngine host;
  Engine& e = host.engine();
  e.tags().AddTag("Dog");
  GameObject& a = e.CreateGameObject("DogA");
  GameObject& b = e.CreateGameObject("DogB");
  a.SetTag("Dog");
  b.SetTag("Dog");
  b.SetActive(false);
  EXPECT_EQ(e.FindGameObjectsWithTag("Dog"), (std::vector<GameObject*>{&a}));
  EXPECT_EQ(e.FindWithTag("Dog"), &a);
  EXPECT_EQ(e.Find("DogB"), nullptr);
  // The capture must exist before the failing call to see its message. An unregistered tag is
  // refused with an error and the old tag stays.
  testing::LogCapture log;
  a.SetTag("NoSuchTag");
  EXPECT_EQ(a.tag(), "Dog");
  EXPECT_TRUE(log.ContainsError("NoSuchTag"));
}

}  // namespace
}  // namespace engine

/*
 * Steps a headless engine frame by frame and checks on which frame tweens land, what values they
 * leave and whether callbacks fire. A typical test starts a tween on the fixture's object, runs
 * frames, then reads the transform or the variables a callback wrote. Expected counts come from 60
 * frames a second with the first step on the frame after the start, so 0.5 s takes 30 frames.
 * Helper components act inside Update to pin down the order between component updates and tween
 * steps.
 */
#include "engine/tween/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/testing/headless_engine.h"
#include "engine/tween/tween_system.h"

namespace engine {
namespace {

// Anything with a public colour, as sprites and UI graphics have.
class Tinted : public Component {
 public:
  Color color{1.0f, 0.5f, 0.25f, 0.8f};
};

// Destroys its object in Update of a chosen frame, before the tween system steps.
class SelfDestruct : public Component {
 public:
  long long onFrame = -1;
  void Update() override {
    if (Time::frameCount() == onFrame) {
      Destroy(gameObject());
    }
  }
};

// Runs a callback in its Update, before the tween system steps in the same frame.
class Starter : public Component {
 public:
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) {
      // The exchange empties onUpdate before the callback runs, so it runs once although Update
      // comes again each frame.
      std::exchange(onUpdate, nullptr)();
    }
  }
};

class TweenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    host.engine().AddSystem<TweenSystem>();
    host.RunFrames(1);
  }

  // Runs frames until the flag is set; returns how many ran (or max + 1 if it never was).
  int FramesUntil(const bool& flag, int max = 600) {
    // The flag refers to the variable a callback sets, so it is read afresh after each frame. The
    // frame that sets it is counted; a miss gives 601 by default, which no expected count equals.
    for (int i = 1; i <= max; ++i) {
      host.RunFrames(1);
      if (flag) {
        return i;
      }
    }
    return max + 1;
  }

  testing::HeadlessEngine host;
  GameObject& box = host.engine().CreateGameObject("Box");
};

// A tween lands on the first frame that reaches its length: 1.01 s is 60.6 frames and lands on the
// 61st, and 0 s still takes one. Float error must not cost an extra frame, so 1/3 s has to land on
// the 20th.
TEST_F(TweenTest, CompletesOnTheExpectedFrameExactlyOnTarget) {
  struct Case {
    float seconds;
    Ease ease;
    int frames;  // at 60 frames a second
  };
  const Case cases[] = {
      {0.5f, Ease::Linear, 30},     {0.5f, Ease::OutBack, 30},
      {0.25f, Ease::InOutQuad, 15}, {1.0f / 3.0f, Ease::OutElastic, 20},
      {0.1f, Ease::OutBounce, 6},   {0.0f, Ease::Linear, 1},
      {1.01f, Ease::InExpo, 61},
  };
  // Decimals such as 3.3 have no exact binary form, so start + (target - start) may miss by a
  // rounding step; the exact comparison below needs the target itself written at the end.
  const Vector3 target{3.3f, -1.7f, 0.1f};
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.seconds << " s, ease " << static_cast<int>(c.ease));
    // The case before left the box on the target, where the check for not having arrived would
    // fail.
    box.transform().SetPosition({0.2f, 0.9f, 0.0f});
    const long long startFrame = Time::frameCount();
    long long completedOn = -1;
    bool done = false;
    Tween::Move(box.transform(), target, c.seconds).SetEase(c.ease).OnComplete([&] {
      completedOn = Time::frameCount();
      done = true;
    });
    if (c.frames > 1) {
      host.RunFrames(c.frames - 1);
      EXPECT_FALSE(done);
      EXPECT_NE(box.transform().position(), target);
    }
    host.RunFrames(1);
    EXPECT_EQ(completedOn, startFrame + c.frames);
    EXPECT_EQ(box.transform().position(), target);  // exact, not near
  }
}

TEST_F(TweenTest, LinearMoveIsHalfWayAtHalfTime) {
  box.transform().SetPosition({0.0f, 0.0f, 0.0f});
  Tween::Move(box.transform(), {10.0f, -4.0f, 0.0f}, 0.5f);
  host.RunFrames(15);
  EXPECT_NEAR(box.transform().position().x, 5.0f, 1e-4f);
  EXPECT_NEAR(box.transform().position().y, -2.0f, 1e-4f);
}

TEST_F(TweenTest, StartsFromWhereTheTargetIsWhenItsFirstStepRuns) {
  box.transform().SetPosition({0.0f, 0.0f, 0.0f});
  Tween::Move(box.transform(), {10.0f, 0.0f, 0.0f}, 0.5f);
  box.transform().SetPosition({4.0f, 0.0f, 0.0f});  // moved again before the next frame
  host.RunFrames(15);
  // The way is 4 to 10, so half time gives 7. A start taken when Move was called would give 5.
  EXPECT_NEAR(box.transform().position().x, 7.0f, 1e-4f);
}

TEST_F(TweenTest, TimeScaleSetsHowManyFramesATweenTakes) {
  struct Case {
    float timeScale;
    int frames;
  };
  // Scaled time advances by timeScale / 60 s a frame: at 0.5 the 0.5 s tween needs 60 frames, at 2
  // it needs 15.
  for (const Case c : {Case{1.0f, 30}, Case{0.5f, 60}, Case{2.0f, 15}}) {
    SCOPED_TRACE(c.timeScale);
    Time::SetTimeScale(c.timeScale);
    bool done = false;
    // The later cases begin with the scale already at its target; a tween with no distance to
    // cover must still take its full time.
    Tween::Scale(box.transform(), {2.0f, 2.0f, 1.0f}, 0.5f).OnComplete([&] { done = true; });
    EXPECT_EQ(FramesUntil(done), c.frames);
  }
}

TEST_F(TweenTest, TimeScaleZeroFreezesTweensUntilTimeRunsAgain) {
  box.transform().SetPosition({0.0f, 0.0f, 0.0f});
  bool done = false;
  Tween::Move(box.transform(), {6.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] { done = true; });
  host.RunFrames(10);
  const Vector3 frozen = box.transform().position();
  Time::SetTimeScale(0.0f);
  host.RunFrames(120);
  EXPECT_FALSE(done);
  EXPECT_EQ(box.transform().position(), frozen);
  Time::SetTimeScale(1.0f);
  EXPECT_EQ(FramesUntil(done), 20);  // the 20 frames it still had
  EXPECT_EQ(box.transform().position(), (Vector3{6.0f, 0.0f, 0.0f}));
}

TEST_F(TweenTest, ATweenIgnoringTimeScaleRunsThroughAPause) {
  Time::SetTimeScale(0.0f);
  bool scaledDone = false;
  bool realDone = false;
  GameObject& other = host.engine().CreateGameObject("Other");
  Tween::Move(other.transform(), {1.0f, 1.0f, 0.0f}, 0.5f).OnComplete([&] { scaledDone = true; });
  Tween::Scale(box.transform(), {3.0f, 3.0f, 1.0f}, 0.5f).SetIgnoreTimeScale().OnComplete([&] {
    realDone = true;
  });
  EXPECT_EQ(FramesUntil(realDone), 30);
  EXPECT_FALSE(scaledDone);
  EXPECT_EQ(box.transform().localScale(), (Vector3{3.0f, 3.0f, 1.0f}));
}

TEST_F(TweenTest, AGroupCallsBackOnceAfterItsLastMember) {
  Tinted& tint = box.AddComponent<Tinted>();
  std::vector<std::string> calls;
  std::vector<long long> groupFrames;
  const long long start = Time::frameCount();
  // Members end on frames 30, 15 and 60. The group has to wait for the last, the fade joined
  // through Add, and calls back on that same frame, after the fade's own callback.
  Tween::Group({
                   Tween::Move(box.transform(), {1.0f, 2.0f, 0.0f}, 0.5f).OnComplete([&] {
                     calls.push_back("move");
                   }),
                   Tween::Scale(box.transform(), {2.0f, 2.0f, 1.0f}, 0.25f).OnComplete([&] {
                     calls.push_back("scale");
                   }),
               })
      .Add(Tween::Fade(tint, 0.0f, 1.0f).OnComplete([&] { calls.push_back("fade"); }))
      .OnComplete([&] {
        calls.push_back("group");
        groupFrames.push_back(Time::frameCount());
      });
  host.RunFrames(200);
  EXPECT_EQ(calls, (std::vector<std::string>{"scale", "move", "fade", "group"}));
  EXPECT_EQ(groupFrames, (std::vector<long long>{start + 60}));
}

TEST_F(TweenTest, AnEmptyGroupCompletesOnTheNextFrame) {
  int calls = 0;
  Tween::Group().OnComplete([&] { ++calls; });
  // No member ever ends here, so the group has to finish by itself; the extra frames would reveal
  // a second call.
  host.RunFrames(3);
  EXPECT_EQ(calls, 1);
}

TEST_F(TweenTest, DiesWithItsObjectWithoutCallingBack) {
  struct Case {
    const char* name;
    bool immediate;
    int afterFrames;
  };
  // Both tweens would land on frame 30. Destroying after 29 frames leaves just that last step, so
  // the third case checks that it is dropped even when due.
  for (const Case c : {Case{"Destroy", false, 10}, Case{"DestroyImmediate", true, 10},
                       Case{"Destroy on the completing frame", false, 29}}) {
    SCOPED_TRACE(c.name);
    GameObject& doomed = host.engine().CreateGameObject("Doomed");
    GameObject& survivor = host.engine().CreateGameObject("Survivor");
    bool doomedDone = false;
    bool survivorDone = false;
    bool groupDone = false;
    TweenHandle move = Tween::Move(doomed.transform(), {5.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] {
      doomedDone = true;
    });
    Tween::Group({move, Tween::Move(survivor.transform(), {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] {
                    survivorDone = true;
                  })})
        .OnComplete([&] { groupDone = true; });
    host.RunFrames(c.afterFrames);
    if (c.immediate) {
      DestroyImmediate(doomed);
    } else {
      Destroy(doomed);
    }
    host.RunFrames(60);
    EXPECT_FALSE(doomedDone);
    EXPECT_FALSE(move.IsActive());
    EXPECT_TRUE(survivorDone);
    // One dead member is enough to silence the group, though the survivor reaches its end and
    // makes its own callback.
    EXPECT_FALSE(groupDone);
    Destroy(survivor);
    host.RunFrames(1);
  }
}

// The object goes in the very frame of the landing: Update destroys it first, then the tween
// system comes to the last step and has to notice.
TEST_F(TweenTest, AnObjectDestroyedInUpdateOfTheLastFrameGetsNoCallback) {
  SelfDestruct& bomb = box.AddComponent<SelfDestruct>();
  host.RunFrames(1);  // Start
  bool done = false;
  Tween::Move(box.transform(), {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] { done = true; });
  bomb.onFrame = Time::frameCount() + 30;  // the frame the tween would land
  host.RunFrames(40);
  EXPECT_FALSE(done);
}

TEST_F(TweenTest, AFadeOfAComponentEndsWithIt) {
  Tinted& tint = box.AddComponent<Tinted>();
  bool done = false;
  float alpha = -1.0f;
  Tween::Fade(
      tint, [&](float a) { alpha = a; }, 1.0f, 0.0f, 0.5f)
      .OnComplete([&] { done = true; });
  host.RunFrames(10);
  const float seen = alpha;
  // Just the component goes; box lives on. The fade is tied to tint, so the setter must not be
  // called again.
  Destroy(tint);
  host.RunFrames(60);
  EXPECT_FALSE(done);
  EXPECT_EQ(alpha, seen);
}

TEST_F(TweenTest, FadesAColourAlphaFromItsCurrentValue) {
  Tinted& tint = box.AddComponent<Tinted>();
  bool done = false;
  Tween::Fade(tint, 0.0f, 0.5f).OnComplete([&] { done = true; });
  host.RunFrames(15);
  // From 0.8 to 0 in 30 frames is 0.4 after 15. Red is checked too, since a fade must not touch
  // it.
  EXPECT_NEAR(tint.color.a, 0.4f, 1e-5f);
  EXPECT_EQ(tint.color.r, 1.0f);
  host.RunFrames(15);
  EXPECT_TRUE(done);
  EXPECT_EQ(tint.color.a, 0.0f);
}

TEST_F(TweenTest, FadeThroughASetterGoesFromStartToEndAlpha) {
  std::vector<float> alphas;
  Tween::Fade(
      box, [&](float a) { alphas.push_back(a); }, 0.2f, 0.9f, 0.1f);
  host.RunFrames(10);
  // 0.1 s is 6 steps with one setter call each; the other 4 frames add none. The first call comes
  // after a step, hence above 0.2. The assert keeps front() and back() off an empty vector.
  ASSERT_EQ(alphas.size(), 6u);
  EXPECT_GT(alphas.front(), 0.2f);
  EXPECT_EQ(alphas.back(), 0.9f);
  for (std::size_t i = 1; i < alphas.size(); ++i) {
    EXPECT_GT(alphas[i], alphas[i - 1]);
  }
}

TEST_F(TweenTest, KillStopsWhereItIsWithoutCallback) {
  box.transform().SetPosition({0.0f, 0.0f, 0.0f});
  bool done = false;
  TweenHandle move =
      Tween::Move(box.transform(), {10.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] { done = true; });
  host.RunFrames(10);
  const Vector3 at = box.transform().position();
  // The first Kill finds the tween and reports true; the id then matches nothing, so the second
  // reports false.
  EXPECT_TRUE(Tween::Kill(move.id()));
  EXPECT_FALSE(Tween::Kill(move.id()));
  host.RunFrames(40);
  EXPECT_FALSE(done);
  EXPECT_FALSE(move.IsActive());
  EXPECT_EQ(box.transform().position(), at);
}

TEST_F(TweenTest, KillAllStopsEveryTweenOnTheTargetOnly) {
  GameObject& other = host.engine().CreateGameObject("Other");
  int done = 0;
  // Each callback adds its own power of ten, so the sum tells which ran: 100 means the other
  // object's tween alone.
  Tween::Move(box.transform(), {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] { done += 1; });
  Tween::Scale(box.transform(), {2.0f, 2.0f, 1.0f}, 0.5f).OnComplete([&] { done += 10; });
  Tween::Move(other.transform(), {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] { done += 100; });
  EXPECT_EQ(Tween::KillAll(box.transform()), 2);
  host.RunFrames(40);
  EXPECT_EQ(done, 100);
}

TEST_F(TweenTest, KillingAGroupKillsItsMembers) {
  bool memberDone = false;
  bool groupDone = false;
  TweenGroup group =
      Tween::Group({Tween::Move(box.transform(), {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] {
        memberDone = true;
      })}).OnComplete([&] { groupDone = true; });
  host.RunFrames(5);
  group.Kill();
  host.RunFrames(40);
  EXPECT_FALSE(memberDone);
  EXPECT_FALSE(groupDone);
  EXPECT_FALSE(group.IsActive());
}

TEST_F(TweenTest, ATweenStartedInACallbackTakesItsFirstStepNextFrame) {
  long long firstDone = -1;
  long long secondDone = -1;
  Tween::Move(box.transform(), {1.0f, 0.0f, 0.0f}, 0.25f).OnComplete([&] {
    firstDone = Time::frameCount();
    Tween::Move(box.transform(), {2.0f, 0.0f, 0.0f}, 0.25f).OnComplete([&] {
      secondDone = Time::frameCount();
    });
  });
  host.RunFrames(40);
  // The second tween takes 15 frames counted from the callback's frame. A first step in that same
  // frame would make the difference 14.
  EXPECT_EQ(secondDone - firstDone, 15);
  EXPECT_EQ(box.transform().position(), (Vector3{2.0f, 0.0f, 0.0f}));
}

TEST_F(TweenTest, ATweenStartedInUpdateTakesItsFirstStepNextFrame) {
  Starter& starter = box.AddComponent<Starter>();
  host.RunFrames(1);  // Start
  long long startedOn = -1;
  long long doneOn = -1;
  starter.onUpdate = [&] {
    startedOn = Time::frameCount();
    Tween::Move(box.transform(), {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] {
      doneOn = Time::frameCount();
    });
  };
  host.RunFrames(1);
  // Update ran before the tween system in this frame, yet the box has not moved, so the tween
  // lands 30 frames after its start instead of 29.
  EXPECT_EQ(box.transform().position(), (Vector3{0.0f, 0.0f, 0.0f}));
  host.RunFrames(40);
  EXPECT_EQ(doneOn - startedOn, 30);
}

// A plain TEST, because the fixture adds the system itself. Creating the first tween must add it,
// in time for that tween to land within 30 frames.
TEST(TweenSystemTest, IsAddedOnFirstUseWhenTheHostHasNone) {
  testing::HeadlessEngine host;
  GameObject& box = host.engine().CreateGameObject("Box");
  EXPECT_EQ(host.engine().GetSystem<TweenSystem>(), nullptr);
  bool done = false;
  Tween::Move(box.transform(), {1.0f, 0.0f, 0.0f}, 0.5f).OnComplete([&] { done = true; });
  ASSERT_NE(host.engine().GetSystem<TweenSystem>(), nullptr);
  host.RunFrames(30);
  EXPECT_TRUE(done);
  EXPECT_EQ(host.engine().GetSystem<TweenSystem>()->activeCount(), 0);
}

TEST(EaseTest, EveryCurveRunsFromZeroToOneAndInAndOutDifferWhereTheyShould) {
  struct Case {
    Ease in;
    Ease out;
  };
  const Case pairs[] = {{Ease::InQuad, Ease::OutQuad},       {Ease::InCubic, Ease::OutCubic},
                        {Ease::InSine, Ease::OutSine},       {Ease::InExpo, Ease::OutExpo},
                        {Ease::InCirc, Ease::OutCirc},       {Ease::InBack, Ease::OutBack},
                        {Ease::InElastic, Ease::OutElastic}, {Ease::InBounce, Ease::OutBounce}};
  for (const Case& c : pairs) {
    SCOPED_TRACE(static_cast<int>(c.in));
    for (Ease e : {c.in, c.out}) {
      // The tolerance leaves room for curves that come near their ends without touching them, such
      // as the usual 2^(10(t - 1)), about 0.001 at t = 0.
      EXPECT_NEAR(Evaluate(e, 0.0f), 0.0f, 2e-3f);
      EXPECT_NEAR(Evaluate(e, 1.0f), 1.0f, 2e-3f);
    }
    // In curves start slow, so they lag a straight line early on; Out curves lead it.
    EXPECT_LT(Evaluate(c.in, 0.3f), 0.3f);
    EXPECT_GT(Evaluate(c.out, 0.3f), 0.3f);
  }
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.3f), 0.3f);
}

}  // namespace
}  // namespace engine

/*
 * Checks the physics world from outside: what queries find, which contacts are reported and to
 * whom, and what happens when objects change or vanish in the middle of it. Query tests place unit
 * walls along the x axis and ask at once, without running a step. Contact tests drop balls, run
 * for a set time and read the recorders. The remaining tests cover sleeping, repeatability, debug
 * drawing, running with no world, and body counts. Tests that loop over cases with moving bodies
 * build a new scene per case, so nothing carries over.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/physics/physics_2d.h"
#include "physics_test_support.h"

namespace engine::physics_test {
namespace {

constexpr int kLayerA = 8;
constexpr int kLayerB = 9;

// Walls here are 1 x 1 and centred on y = 0, so a ray along the x axis meets the wall at x on its
// face at x - 0.5.
class QueryTest : public PhysicsTest {
 protected:
  void SetUp() override {
    // The names let LayerMask::GetMask find the layers by text.
    engine.tags().SetLayerName(kLayerA, "LayerA");
    engine.tags().SetLayerName(kLayerB, "LayerB");
  }
  GameObject& Wall(float x, int layer, const std::string& name, bool trigger = false) {
    GameObject& o = MakeWall(engine, {x, 0.0f}, {1.0f, 1.0f}, name);
    // Layer and trigger flag are set on a collider that already exists, and the queries follow
    // without a step, so both changes have to take effect at once.
    o.SetLayer(layer);
    o.GetComponent<Collider2D>()->SetIsTrigger(trigger);
    return o;
  }
};

// Keeps the order of the hits, so one comparison checks both which colliders were hit and how they
// were sorted.
std::vector<std::string> Names(const std::vector<RaycastHit2D>& hits) {
  std::vector<std::string> out;
  for (const RaycastHit2D& h : hits) {
    out.push_back(h.collider->gameObject().name());
  }
  return out;
}

TEST_F(QueryTest, RaycastAllReturnsEveryHitSortedAndHonoursTheMask) {
  // Made out of order on purpose; the trigger counts as a hit.
  Wall(6.0f, kLayerA, "far");
  Wall(2.0f, kLayerA, "near");
  Wall(4.0f, kLayerB, "middle");
  Wall(3.0f, kLayerA, "zone", /*trigger=*/true);
  const LayerMask a = LayerMask::GetMask({"LayerA"});
  struct Case {
    const char* name;
    Vector2 origin;
    float distance;
    LayerMask mask;
    std::vector<std::string> expected;
  };
  // The near faces are at 1.5 (near), 2.5 (zone), 3.5 (middle) and 5.5 (far). The short ray of 2.6
  // therefore reaches zone but not middle, and (2, 0.2) lies inside near, which still counts as a
  // hit.
  const Case cases[] = {
      {"everything", {0, 0}, 10.0f, LayerMask::Everything(), {"near", "zone", "middle", "far"}},
      {"layer A only", {0, 0}, 10.0f, a, {"near", "zone", "far"}},
      {"short ray", {0, 0}, 2.6f, LayerMask::Everything(), {"near", "zone"}},
      {"no layer", {0, 0}, 10.0f, LayerMask::Nothing(), {}},
      {"starting inside",
       {2.0f, 0.2f},
       10.0f,
       LayerMask::Everything(),
       {"near", "zone", "middle", "far"}},
      {"endless",
       {-100.0f, 0},
       Physics2D::kInfinity,
       LayerMask::Everything(),
       {"near", "zone", "middle", "far"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<RaycastHit2D> hits =
        world.RaycastAll(c.origin, {1.0f, 0.0f}, c.distance, c.mask);
    EXPECT_EQ(Names(hits), c.expected);
    for (std::size_t i = 1; i < hits.size(); ++i) {
      EXPECT_LE(hits[i - 1].distance, hits[i].distance);
    }
  }
  // A direction of length 2 must not change the units: near is still reported at 1.5, not at 0.75.
  // Leaving out the mask means all layers, hence four hits.
  const std::vector<RaycastHit2D> hits = world.RaycastAll({0, 0}, {2.0f, 0.0f}, 10.0f);
  ASSERT_EQ(hits.size(), 4u);
  EXPECT_NEAR(hits[0].distance, 1.5f, 0.02f);
  EXPECT_NEAR(hits[0].point.x, 1.5f, 0.02f);
  EXPECT_NEAR(hits[0].normal.x, -1.0f, 1e-4f);
  EXPECT_NEAR(hits[3].distance, 5.5f, 0.02f);
  const std::vector<RaycastHit2D> inside = world.RaycastAll({2.0f, 0.2f}, {1.0f, 0.0f}, 10.0f);
  // A ray that starts inside a collider hits it at distance 0, at the ray's own origin.
  EXPECT_EQ(inside[0].distance, 0.0f);
  EXPECT_EQ(inside[0].point, (Vector2{2.0f, 0.2f}));
}

TEST_F(QueryTest, ThePointProbeHonoursTheMask) {
  Wall(0.0f, kLayerA, "a");
  GameObject& b = Wall(0.4f, kLayerB, "b", /*trigger=*/true);  // overlaps a for x in [-0.1, 0.5]
  const LayerMask maskA = LayerMask::Of(kLayerA);
  const LayerMask maskB = LayerMask::Of(kLayerB);
  struct Case {
    Vector2 point;
    LayerMask mask;
    std::vector<std::string> expected;
  };
  // At x = 0.2 the walls overlap and a, made first, is expected first. At -0.3 only a is there, so
  // the mask for b finds nothing.
  const Case cases[] = {
      {{0.2f, 0.0f}, LayerMask::Everything(), {"a", "b"}},
      {{0.2f, 0.0f}, maskA, {"a"}},
      {{0.2f, 0.0f}, maskB, {"b"}},
      {{-0.3f, 0.0f}, maskB, {}},
      {{5.0f, 5.0f}, LayerMask::Everything(), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.point.x << "," << c.point.y << " mask " << c.mask.value);
    std::vector<std::string> names;
    for (Collider2D* found : world.OverlapPointAll(c.point, c.mask)) {
      names.push_back(found->gameObject().name());
    }
    EXPECT_EQ(names, c.expected);
    // The single probe has to agree with the first entry of the full list; an empty name stands
    // for no hit.
    Collider2D* first = world.OverlapPoint(c.point, c.mask);
    EXPECT_EQ(first != nullptr ? first->gameObject().name() : "",
              c.expected.empty() ? "" : c.expected[0]);
    // The zero-length cast is the same probe.
    const RaycastHit2D hit = Physics2D::Raycast(c.point, {0.0f, 0.0f}, 0.0f, c.mask);
    EXPECT_EQ(hit ? hit.collider->gameObject().name() : "",
              c.expected.empty() ? "" : c.expected[0]);
  }
  // A hit kept across frames empties once its collider is gone.
  const RaycastHit2D kept = Physics2D::Raycast({0.4f, 0.0f}, {}, 0.0f, maskB);
  // Both walls cover x = 0.4; the mask picks b, the one destroyed next.
  ASSERT_TRUE(kept);
  Destroy(b);
  // Destroy takes effect later in the frame, so the hit is checked only after one has run.
  scene.RunFrames(1);
  EXPECT_FALSE(kept);
}

TEST_F(QueryTest, AnIgnoredLayerPairPassesThrough) {
  struct Case {
    int ballLayer;
    int shelfLayer;
    bool ignore;
    bool passes;
  };
  const Case cases[] = {
      {kLayerA, kLayerA, true, true},
      {kLayerA, kLayerB, true, true},
      {kLayerB, kLayerA, false, false},
      {kLayerA, kLayerA, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << c.ballLayer << " on " << c.shelfLayer << " ignore " << c.ignore);
    // Ignored pairs are stored in the world, so a new one per case keeps an earlier setting from
    // leaking in.
    PhysicsScene s;
    s.world.IgnoreLayerCollision(c.ballLayer, c.shelfLayer, c.ignore);
    // Set in one order and read in the other: the pair has no direction.
    EXPECT_EQ(s.world.GetIgnoreLayerCollision(c.shelfLayer, c.ballLayer), c.ignore);
    if (c.ballLayer != c.shelfLayer) {
      // Ignoring A with B must leave A with A alone.
      EXPECT_FALSE(s.world.GetIgnoreLayerCollision(c.ballLayer, c.ballLayer));
    }
    MakeGround(s.engine, -5.0f);
    MakeWall(s.engine, {0, 0}, {4, 1}).SetLayer(c.shelfLayer);
    GameObject& ball = MakeBall(s.engine, {0, 1}, 0.25f);
    ball.SetLayer(c.ballLayer);
    s.RunSeconds(1.5);
    // Held by the shelf, the ball rests at 0.75; let through, it falls towards the ground at -5.
    // The limit of -1 lies well between the two.
    EXPECT_EQ(Position(ball).y < -1.0f, c.passes);
  }
}

TEST_F(QueryTest, IgnoringALayerPairDropsContactsThatAlreadyTouch) {
  MakeGround(engine, -5.0f);
  MakeWall(engine, {0, 0}, {4, 1}).SetLayer(kLayerA);
  GameObject& ball = MakeBall(engine, {0, 1}, 0.25f);
  ball.SetLayer(kLayerB);
  scene.RunSeconds(1.0);
  // The ball has to be resting on the shelf first, or the test would only show that new contacts
  // are filtered.
  ASSERT_NEAR(Position(ball).y, 0.75f, 0.02f);
  Physics2D::IgnoreLayerCollision(kLayerA, kLayerB);
  scene.RunSeconds(1.0);
  // One second of free fall is about 4.9 m, so the ball must have started falling soon after the
  // call, even if it had come to rest and gone to sleep.
  EXPECT_LT(Position(ball).y, -1.0f);
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(kLayerB, kLayerA));
}

TEST_F(PhysicsTest, ContactCallbacksReachBothSidesOncePerContactStart) {
  GameObject& ground = MakeGround(engine);
  ground.SetTag("Finish");
  GameObject& zone = MakeWall(engine, {0.0f, 2.0f}, {2.0f, 0.5f}, "Zone");
  // A trigger reports the ball but does not stop it, so the ball goes on to the ground.
  zone.GetComponent<Collider2D>()->SetIsTrigger(true);
  GameObject& ball = MakeBall(engine, {0.0f, 4.0f}, 0.25f);
  auto& onBall = ball.AddComponent<ContactRecorder>();
  auto& onGround = ground.AddComponent<ContactRecorder>();
  auto& onZone = zone.AddComponent<ContactRecorder>();

  scene.RunSeconds(3.0);  // falls through the zone, lands, rests
  // Comparing whole lists also proves that nothing was reported twice while the ball lay on the
  // ground.
  EXPECT_EQ(onBall.triggers, std::vector<std::string>{"Zone"});
  EXPECT_EQ(onZone.triggers, std::vector<std::string>{"Ball"});
  EXPECT_EQ(onBall.collisions, std::vector<std::string>{"Ground"});
  EXPECT_EQ(onGround.collisions, std::vector<std::string>{"Ball"});
  EXPECT_TRUE(onZone.collisions.empty());

  ASSERT_EQ(onBall.details.size(), 1u);
  const Collision2D& seenByBall = onBall.details[0];
  EXPECT_EQ(seenByBall.tag(), "Finish");
  // The ground has a collider but no Rigidbody2D, so the other side's body is null; otherRigidbody
  // is the receiver's own.
  EXPECT_EQ(seenByBall.rigidbody, nullptr);
  EXPECT_EQ(seenByBall.otherRigidbody, ball.GetComponent<Rigidbody2D>());
  ASSERT_GE(seenByBall.contactCount, 1);
  // Discrete: the contact begins up to one step's travel (0.17 m) into the ground.
  EXPECT_NEAR(seenByBall.contacts[0].point.y, 0.0f, 0.17f);
  EXPECT_NEAR(seenByBall.contacts[0].normal.y, 1.0f, 1e-3f);  // from the ground to the ball
  // Falling 3.75 m: about 8.6 m/s, seen from the ball the ground comes up.
  EXPECT_NEAR(seenByBall.relativeVelocity.y, 8.5f, 0.4f);
  // The ground gets the same contact mirrored: velocity and normal change sign.
  EXPECT_NEAR(onGround.details[0].relativeVelocity.y, -8.5f, 0.4f);
  EXPECT_NEAR(onGround.details[0].contacts[0].normal.y, -1.0f, 1e-3f);

  // Lifted off and dropped again: a second contact start.
  ball.transform().SetPosition({0.0f, 1.0f});
  // At height 1 the ball's top is at 1.25, below the zone's lower side at 1.75, so only the ground
  // is touched again.
  scene.RunSeconds(1.0);
  EXPECT_EQ(onBall.collisions.size(), 2u);
  EXPECT_EQ(onGround.collisions.size(), 2u);
}

TEST_F(PhysicsTest, ComponentsOfTheBodyObjectHearContactsOfChildColliders) {
  MakeGround(engine);
  GameObject& parent = engine.CreateGameObject("Parent");
  parent.transform().SetPosition({0.0f, 2.0f});
  // The parent has the body but no collider, the child a collider but no body. The contact is
  // reported on both objects.
  parent.AddComponent<Rigidbody2D>();
  auto& onParent = parent.AddComponent<ContactRecorder>();
  GameObject& child = engine.CreateGameObject("Foot");
  child.transform().SetParent(&parent.transform(), false);
  child.AddComponent<CircleCollider2D>().SetRadius(0.25f);
  auto& onChild = child.AddComponent<ContactRecorder>();
  scene.RunSeconds(2.0);
  EXPECT_EQ(onParent.collisions, std::vector<std::string>{"Ground"});
  EXPECT_EQ(onChild.collisions, std::vector<std::string>{"Ground"});
}

TEST_F(PhysicsTest, DestroyingObjectsInsideACollisionCallbackIsSafe) {
  // The plain forms act later in the frame, the Now forms inside the callback itself.
  enum class Action { DestroySelf, DestroySelfNow, DestroyOtherNow, DeactivateSelf };
  struct Case {
    Action action;
    std::vector<std::string> once;      // receiver:other calls that must happen once
    std::vector<std::string> notAfter;  // calls that must not follow the first ball's own
  };
  const Case cases[] = {
      // The first ball still exists this frame, so the ground may still hear of it.
      {Action::DestroySelf, {"first:Ground", "ground:First", "second:Ground", "ground:Second"}, {}},
      {Action::DeactivateSelf,
       {"first:Ground", "ground:First", "second:Ground", "ground:Second"},
       {}},
      // Nobody is told about a collider that no longer exists.
      {Action::DestroySelfNow,
       {"first:Ground", "second:Ground", "ground:Second"},
       {"ground:First"}},
      // The ground goes: it hears nothing more, and the second ball has nothing to land on.
      {Action::DestroyOtherNow,
       {"first:Ground"},
       {"ground:First", "second:Ground", "ground:Second"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.action));
    PhysicsScene s;
    // Recorders may be destroyed with their objects: the log lives here.
    std::vector<std::string> heard;
    // who is captured by value because the callback outlives this call; heard is captured by
    // reference and must outlive the run.
    auto listen = [&heard](GameObject& o, const std::string& who) -> ContactRecorder& {
      auto& r = o.AddComponent<ContactRecorder>();
      r.onCollision = [&heard, who](ContactRecorder&, const Collision2D& collision) {
        heard.push_back(who + ":" + collision.gameObject->name());
      };
      return r;
    };
    GameObject& ground = MakeGround(s.engine);
    listen(ground, "ground");
    // The first ball lands a few steps before the second.
    GameObject& first = MakeBall(s.engine, {-1.0f, 1.0f}, 0.25f, RigidbodyType2D::Dynamic, "First");
    GameObject& second =
        MakeBall(s.engine, {1.0f, 1.4f}, 0.25f, RigidbodyType2D::Dynamic, "Second");
    ContactRecorder& onFirst = listen(first, "first");
    // In all four cases this one must hear nothing, because the first component has already
    // destroyed or deactivated the object, or destroyed the ground.
    listen(first, "later");  // a second component on the same object, told after the first
    listen(second, "second");
    const Action action = c.action;
    // Keeps the logging hook so that the wrapper below can write the entry first and only then
    // act. Once the object is gone, the wrapper touches nothing of it.
    auto note = onFirst.onCollision;
    onFirst.onCollision = [note, action](ContactRecorder& self, const Collision2D& collision) {
      note(self, collision);
      switch (action) {
        case Action::DestroySelf:
          Destroy(self.gameObject());
          break;
        case Action::DestroySelfNow:
          DestroyImmediate(self.gameObject());
          break;
        case Action::DestroyOtherNow:
          // For the first ball the other object is the ground.
          DestroyImmediate(*collision.gameObject);
          break;
        case Action::DeactivateSelf:
          self.gameObject().SetActive(false);
          break;
      }
    };
    s.RunSeconds(2.0);
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "later:Ground"), 0);
    for (const std::string& call : c.once) {
      EXPECT_EQ(std::count(heard.begin(), heard.end(), call), 1) << call;
    }
    // The search starts at the first ball's own entry, since the ground may be told before the
    // ball. A "ground:First" ahead of it is allowed; one after it would name a destroyed collider.
    const auto own = std::find(heard.begin(), heard.end(), "first:Ground");
    for (const std::string& call : c.notAfter) {
      EXPECT_EQ(std::find(own, heard.end(), call), heard.end()) << call;
    }
    if (c.action == Action::DestroyOtherNow) {
      // With the ground gone, the second ball, dropped from 1.4, keeps falling.
      EXPECT_LT(Position(second).y, -1.0f);
    }
  }
}

TEST_F(PhysicsTest, BodiesCanBeMadeAndRemovedFromCallbacks) {
  MakeGround(engine);
  GameObject& ball = MakeBall(engine, {0.0f, 1.0f}, 0.25f);
  auto& recorder = ball.AddComponent<ContactRecorder>();
  GameObject* spawned = nullptr;
  recorder.onCollision = [&](ContactRecorder&, const Collision2D&) {
    // Guards against a second contact, so that one ball is spawned and the body is removed once.
    if (spawned == nullptr) {
      spawned = &MakeBall(engine, {3.0f, 2.0f}, 0.25f, RigidbodyType2D::Dynamic, "Spawned");
      DestroyImmediate(*ball.GetComponent<Rigidbody2D>());  // the ball's shape becomes static
    }
  };
  scene.RunSeconds(2.0);
  ASSERT_NE(spawned, nullptr);
  // The body made during the callback joined the simulation: it fell from 2 and rests on its
  // radius.
  EXPECT_NEAR(Position(*spawned).y, 0.25f, 0.02f);
  EXPECT_EQ(ball.GetComponent<Collider2D>()->attachedRigidbody(), nullptr);
  // The ball's collider outlives its body and is still found where the ball stopped.
  EXPECT_EQ(world.OverlapPoint(Position(ball)), ball.GetComponent<Collider2D>());
}

// Positions and rotations after a busy drop, as raw bits.
std::vector<float> DropSnapshot() {
  // A scene of its own, so two calls start from the same state and share nothing.
  PhysicsScene s;
  MakeGround(s.engine);
  GameObject& stroke = s.engine.CreateGameObject("Drawing0");
  stroke.transform().SetPosition({0.0f, 2.0f});
  stroke.AddComponent<Rigidbody2D>().SetMass(3.0f);
  stroke.AddComponent<PolygonCollider2D>().SetPath(
      RibbonOutline(Sampled({{-2, 1}, {-1, 0}, {1, 0.2f}, {2, 1.5f}}, 0.1f), 0.2f, 0.2f));
  std::vector<GameObject*> objects = {&stroke};
  // Balls and boxes alternate from x = -2 to 1.85, each starting 0.3 higher than the one before,
  // so they land at different times and pile up on the stroke and on each other.
  for (int i = 0; i < 12; ++i) {
    const float x = -2.0f + 0.35f * static_cast<float>(i);
    // A ball comes complete from MakeBall, while a box is still bare here and gets its body and
    // collider below.
    GameObject& o = i % 2 == 0 ? MakeBall(s.engine, {x, 4.0f + 0.3f * i}, 0.15f)
                               : s.engine.CreateGameObject("Box");
    if (i % 2 != 0) {
      o.transform().SetPosition({x, 4.0f + 0.3f * i});
      o.transform().SetRotation(10.0f * i);
      o.AddComponent<Rigidbody2D>();
      o.AddComponent<BoxCollider2D>().SetSize({0.3f, 0.2f});
    }
    objects.push_back(&o);
  }
  s.RunSeconds(5.0);
  // Three floats per object with the stroke first, so index 1 is the stroke's y.
  std::vector<float> out;
  for (const GameObject* o : objects) {
    out.push_back(o->transform().position().x);
    out.push_back(o->transform().position().y);
    out.push_back(o->transform().rotation());
  }
  return out;
}

TEST_F(PhysicsTest, ASleepingStackWakesWholeInTheStepItIsHit) {
  // A solid continuous body elsewhere: the world sweeps after its solves.
  GameObject& far = MakeBall(engine, {10.0f, 0.25f}, 0.25f);
  // Set after the body exists; this ball rests on the ground 10 m away and does not touch the
  // stack.
  far.GetComponent<Rigidbody2D>()->SetCollisionDetectionMode(CollisionDetectionMode2D::Continuous);
  MakeGround(engine);
  // The ball floats just over the top box before the box under it exists, so the pair of
  // boxes is the newer contact: the backend updates it only while one of them is awake.
  GameObject& top = MakeWall(engine, {0.0f, 1.5f}, {1.0f, 1.0f}, "Top");
  // Giving the wall a Rigidbody2D makes it a moving body. Without gravity it hangs at 1.5 until
  // the box beneath it exists.
  auto& upper = top.AddComponent<Rigidbody2D>();
  upper.SetGravityScale(0.0f);
  GameObject& ball = MakeBall(engine, {0.0f, 2.15f}, 0.1f);
  auto& shot = *ball.GetComponent<Rigidbody2D>();
  shot.SetGravityScale(0.0f);
  // Lets the ball and the top box meet the world before the bottom box is made; this fixes the
  // order of the contacts.
  scene.RunFrames(2);
  GameObject& bottom = MakeWall(engine, {0.0f, 0.5f}, {1.0f, 1.0f}, "Bottom");
  auto& lower = bottom.AddComponent<Rigidbody2D>();
  upper.SetGravityScale(1.0f);
  scene.RunSeconds(2.0);
  // All three must be asleep, or the wake-up below would prove nothing.
  ASSERT_FALSE(lower.IsAwake());
  ASSERT_FALSE(upper.IsAwake());
  ASSERT_FALSE(shot.IsAwake());

  // The ball's lower edge is at 2.05 and the top box ends at 2.0. At 2 m/s a step of 0.02 s covers
  // 0.04 m, so the hit comes within a few steps.
  shot.SetVelocity({0.0f, -2.0f});
  bool hit = false;
  for (int i = 0; i < 60 && !hit; ++i) {
    // Steps the world directly, because a frame need not hold exactly one step and the loop has to
    // stop right after the step with the hit.
    world.OnFixedStep(0.02f);
    hit = upper.IsAwake();
  }
  ASSERT_TRUE(hit);
  EXPECT_TRUE(lower.IsAwake()) << "the box under the hit one wakes in the same step";
}

TEST(PhysicsDeterminism, TheSameDropGivesBitIdenticalPositions) {
  const std::vector<float> first = DropSnapshot();
  const std::vector<float> second = DropSnapshot();
  ASSERT_EQ(first.size(), second.size());
  // Compares bits, which is stricter than ==: 0 and -0 would count as different.
  EXPECT_EQ(std::memcmp(first.data(), second.data(), first.size() * sizeof(float)), 0);
  // The drop did something worth comparing.
  EXPECT_LT(first[1], 2.0f);
}

// Keeps the geometry that DebugDraw hands over and ignores colours and the other extras.
class ShapeCounter final : public DebugDrawSink {
 public:
  void DrawCircle(const Collider2D&, Vector2 c, float r, Vector2, Color) override {
    circles.push_back({c.x, c.y, r});
  }
  void DrawPolygon(const Collider2D&, std::span<const Vector2> v, float, Color) override {
    // Copied, because a span only points at points that belong to the caller.
    polygons.push_back(std::vector<Vector2>(v.begin(), v.end()));
  }
  void DrawSegment(const Collider2D&, Vector2 a, Vector2 b, float, Color) override {
    segments.push_back({a, b});
  }
  std::vector<std::array<float, 3>> circles;
  std::vector<std::vector<Vector2>> polygons;
  std::vector<std::pair<Vector2, Vector2>> segments;
};

TEST_F(PhysicsTest, DebugDrawEmitsEveryShapeInWorldSpace) {
  GameObject& ground = engine.CreateGameObject("Ground");
  ground.transform().SetPosition({0.0f, -1.0f});
  // Three points make two segments. The middle one, at -0.5 on an object at -1, must come out at
  // -1.5.
  const std::vector<Vector2> edge = {{-2, 0}, {0, -0.5f}, {2, 0}};
  ground.AddComponent<EdgeCollider2D>().SetPoints(edge);
  GameObject& ball = MakeBall(engine, {1.0f, 2.0f}, 0.5f, RigidbodyType2D::Kinematic);
  // The offset adds to the object's position: the circle is expected at x = 1 + 0.5.
  ball.GetComponent<CircleCollider2D>()->SetOffset({0.5f, 0.0f});
  GameObject& box = MakeWall(engine, {-3.0f, 0.0f}, {2.0f, 1.0f});
  // Turned after the collider was made, so the shape has to follow at a step; the frames below
  // provide it.
  box.transform().SetRotation(90.0f);
  GameObject& stroke = engine.CreateGameObject("Drawing0");
  stroke.AddComponent<PolygonCollider2D>().SetPath(
      RibbonOutline(Sampled({{0, 3}, {1, 3}}, 0.1f), 0.2f, 0.2f));
  scene.RunFrames(2);

  ShapeCounter sink;
  world.DebugDraw(sink);
  ASSERT_EQ(sink.circles.size(), 1u);
  EXPECT_NEAR(sink.circles[0][0], 1.5f, 1e-5f);
  EXPECT_NEAR(sink.circles[0][1], 2.0f, 1e-5f);
  EXPECT_FLOAT_EQ(sink.circles[0][2], 0.5f);
  ASSERT_EQ(sink.segments.size(), 2u);
  EXPECT_NEAR(sink.segments[0].first.x, -2.0f, 1e-5f);
  EXPECT_NEAR(sink.segments[0].second.y, -1.5f, 1e-5f);
  ASSERT_EQ(sink.polygons.size(), 1u + 10u);  // the box and ten stroke quads
  // The box was made before the stroke and is expected first in the list. Unturned, its top would
  // be at 0.5 instead of 1.
  float maxY = -100.0f;
  for (const Vector2 v : sink.polygons[0]) {
    maxY = std::max(maxY, v.y);
  }
  EXPECT_NEAR(maxY, 1.0f, 1e-5f);  // the 2 x 1 box turned upright
}

TEST(Physics2D, WithoutAWorldQueriesLogAndFindNothing) {
  // The engine is used bare, without adding a PhysicsWorld.
  testing::HeadlessEngine host;
  testing::LogCapture log;
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  EXPECT_TRUE(Physics2D::RaycastAll({0, 0}, {1, 0}).empty());
  EXPECT_TRUE(log.ContainsError("no PhysicsWorld"));
  // Physics components are inert, not broken.
  GameObject& ball = MakeBall(host.engine(), {0, 1}, 0.5f);
  host.RunFrames(10);
  // Exact equality: with no world, not even gravity may move the ball.
  EXPECT_EQ(Position(ball), (Vector2{0, 1}));
}

TEST_F(PhysicsTest, DestroyedObjectsTakeTheirBodiesWithThem) {
  MakeGround(engine);
  GameObject& a = MakeBall(engine, {0, 1}, 0.25f);
  MakeBall(engine, {1, 1}, 0.25f);
  // Counted before a frame has run, so bodies are made as soon as the components are added.
  EXPECT_EQ(world.bodyCount(), 3);  // the ground's own static body and two balls
  Destroy(a);
  // Destroy is deferred, so the count drops only after a frame.
  scene.RunFrames(1);
  EXPECT_EQ(world.bodyCount(), 2);
  // Only the collider is removed and the Ground object stays. The static body made for that
  // collider goes with it at once, without a frame.
  DestroyImmediate(*engine.Find("Ground")->GetComponent<Collider2D>());
  EXPECT_EQ(world.bodyCount(), 1);
}

}  // namespace
}  // namespace engine::physics_test

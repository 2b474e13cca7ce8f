// The physics wrapper's cost over the bare backend, and the cost of growing a stroke.
// The bare world is built with the backend directly (only here) so both worlds hold the
// same bodies and shapes and are stepped alternately in the same run.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <span>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/collision_2d.h"
#include "engine/physics/edge_collider_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/polygon_collider_2d.h"
#include "engine/physics/polygon_decomposition.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/physics/target_joint_2d.h"
#include "engine/testing/headless_engine.h"

namespace {

using engine::Vector2;
using Clock = std::chrono::steady_clock;

constexpr int kStrokeSegments = 500;
constexpr float kPointSpacing = 0.1f;
constexpr float kStrokeWidth = 0.2f;
constexpr int kBees = 50;
// With the stroke and the dogs, a thousand bodies.
constexpr int kManyBees = 996;
constexpr int kDogs = 3;
constexpr float kBeeRadius = 0.15f;
constexpr float kBeePull = 5.0f;
constexpr float kDogSize = 0.8f;
constexpr float kStep = 0.02f;
constexpr int kWarmUpSteps = 100;
constexpr float kArenaHalfWidth = 8.0f;
constexpr float kArenaHeight = 20.0f;
// The components' defaults, which the bare world sets by hand.
constexpr float kFriction = 0.4f;
constexpr float kAngularDrag = 0.05f;
// Steps measured per run: the same span of the simulation every time.
constexpr int kMeasuredSteps = 1000;
constexpr int kManyMeasuredSteps = 100;

// A serpentine of rows 10 m long and 0.5 m apart, sampled every kPointSpacing.
std::vector<Vector2> StrokeCentre(int segments) {
  std::vector<Vector2> points;
  Vector2 p{-5.0f, 1.0f};
  Vector2 heading{1.0f, 0.0f};
  float rowLeft = 10.0f;
  points.push_back(p);
  while (static_cast<int>(points.size()) <= segments) {
    if (rowLeft <= 0.0f) {
      // Five points up, then back the other way.
      for (int i = 0; i < 5 && static_cast<int>(points.size()) <= segments; ++i) {
        p += Vector2{0.0f, kPointSpacing};
        points.push_back(p);
      }
      heading = -heading;
      rowLeft = 10.0f;
      continue;
    }
    p += heading * kPointSpacing;
    rowLeft -= kPointSpacing;
    points.push_back(p);
  }
  return points;
}

// The drawn-line outline at the game's stroke width.
std::vector<Vector2> RibbonOutline(const std::vector<Vector2>& centre) {
  return engine::RibbonOutline(centre, kStrokeWidth, kStrokeWidth);
}

std::vector<Vector2> DogSpots() {
  return {{-7.0f, 0.4f}, {7.0f, 0.4f}, {0.0f, 6.0f}};
}

// Rows of ten above the dogs; a crowd is packed in rows of forty to stay in the arena.
Vector2 BeeSpot(int i, int count) {
  if (count <= kBees) {
    return {-6.0f + 1.2f * static_cast<float>(i % 10), 10.0f + 1.0f * static_cast<float>(i / 10)};
  }
  return {-7.8f + 0.4f * static_cast<float>(i % 40), 9.0f + 0.4f * static_cast<float>(i / 40)};
}

Vector2 Pull(Vector2 bee, Vector2 dog) {
  const Vector2 d = dog - bee;
  const float length = d.Magnitude();
  return length > 0.00001f ? d / length * kBeePull : Vector2{};
}

std::vector<std::vector<Vector2>> ArenaEdges() {
  const float w = kArenaHalfWidth;
  const float h = kArenaHeight;
  return {{{-w, 0.0f}, {w, 0.0f}}, {{-w, 0.0f}, {-w, h}}, {{w, 0.0f}, {w, h}}, {{-w, h}, {w, h}}};
}

// What a bee does on contact in the game: compares tags.
class BeeContact final : public engine::Component {
 public:
  int lineHits = 0;
  int otherHits = 0;
  void OnCollisionEnter2D(const engine::Collision2D& collision) override {
    if (collision.CompareTag("Untagged")) {
      ++otherHits;
    } else {
      ++lineHits;
    }
  }
};

// Objects are made switched off and switched on once set up, as a level template is
// instantiated: each shape is made once, at its final size, so the backend builds its
// broad phase in the same order as the bare world's below.
engine::GameObject& MakeInactive(engine::Engine& e, const char* name) {
  engine::GameObject& object = e.CreateGameObject(name);
  object.SetActive(false);
  return object;
}

// The level through the engine's components.
struct WrappedLevel {
  engine::testing::HeadlessEngine host;
  engine::PhysicsWorld& world = host.engine().AddSystem<engine::PhysicsWorld>();
  engine::Rigidbody2D* stroke = nullptr;
  std::vector<engine::Rigidbody2D*> bees;
  std::vector<engine::Rigidbody2D*> dogBodies;
  std::vector<engine::Transform*> dogs;

  explicit WrappedLevel(int beeCount) {
    engine::Engine& e = host.engine();
    for (const auto& edge : ArenaEdges()) {
      engine::GameObject& wall = MakeInactive(e, "Wall");
      wall.AddComponent<engine::EdgeCollider2D>().SetPoints(edge);
      wall.SetActive(true);
    }
    engine::GameObject& line = MakeInactive(e, "Drawing0");
    stroke = &line.AddComponent<engine::Rigidbody2D>();
    stroke->SetUseAutoMass(true);
    line.AddComponent<engine::PolygonCollider2D>().SetPath(
        RibbonOutline(StrokeCentre(kStrokeSegments)));
    line.SetActive(true);
    for (const Vector2 spot : DogSpots()) {
      engine::GameObject& dog = MakeInactive(e, "Dog");
      dog.transform().SetPosition(spot);
      auto& body = dog.AddComponent<engine::Rigidbody2D>();
      body.SetUseAutoMass(true);
      dog.AddComponent<engine::BoxCollider2D>().SetSize({kDogSize, kDogSize});
      dog.SetActive(true);
      dogBodies.push_back(&body);
      dogs.push_back(&dog.transform());
    }
    for (int i = 0; i < beeCount; ++i) {
      engine::GameObject& bee = MakeInactive(e, "Bee");
      bee.transform().SetPosition(BeeSpot(i, beeCount));
      auto& body = bee.AddComponent<engine::Rigidbody2D>();
      body.SetUseAutoMass(true);
      body.SetGravityScale(0.0f);
      bee.AddComponent<engine::CircleCollider2D>().SetRadius(kBeeRadius);
      bee.AddComponent<BeeContact>();
      bee.SetActive(true);
      bees.push_back(&body);
    }
  }

  // One fixed step as the game makes it: each bee pulls, then the world steps.
  void Step() {
    for (std::size_t i = 0; i < bees.size(); ++i) {
      const Vector2 dog = dogs[i % kDogs]->position();
      engine::Rigidbody2D& bee = *bees[i];
      bee.AddForce(Pull(bee.transform().position(), dog));
    }
    world.OnFixedStep(kStep);
  }
};

b2Vec2 ToB2(Vector2 v) {
  return {v.x, v.y};
}

// The mass data the wrapper hands the backend for a body: its mass, centre and inertia
// (the backend takes the inertia about the body's origin).
b2MassData MassDataOf(const engine::Rigidbody2D& body) {
  b2MassData data;
  data.mass = body.mass();
  data.center = ToB2(body.centerOfMass());
  data.I = body.inertia() + data.mass * body.centerOfMass().SqrMagnitude();
  return data;
}

// The backend polygon of a piece, made as the colliders make theirs.
bool MakeShape(std::span<const Vector2> points, b2PolygonShape& shape) {
  engine::ConvexPolygon polygon;
  if (!engine::MakeConvexPiece(points, polygon)) {
    return false;
  }
  std::array<b2Vec2, b2_maxPolygonVertices> vertices{};
  for (int i = 0; i < polygon.count; ++i) {
    vertices[static_cast<std::size_t>(i)] = ToB2(polygon.points[static_cast<std::size_t>(i)]);
  }
  shape.Set(vertices.data(), polygon.count);
  return true;
}

// The same level made with the backend alone: the same bodies with the same settings and
// shapes, made in the same order, so that both worlds run the same simulation bit for bit
// and the ratio compares the same work. The masses are the wrapper's (the backend rounds
// its own centre of mass differently in the last bit, which is enough to part the two).
struct BareLevel {
  b2World world{b2Vec2(0.0f, -9.81f)};
  std::vector<b2Body*> bees;
  std::vector<b2Body*> dogs;

  explicit BareLevel(const WrappedLevel& like) {
    world.SetContinuousPhysics(false);  // as the wrapper runs a world without continuous bodies
    b2BodyDef anchor;                   // the wrapper's own anchor body, for the same body order
    world.CreateBody(&anchor);
    for (const auto& edge : ArenaEdges()) {
      b2BodyDef def;
      b2Body* wall = world.CreateBody(&def);
      b2EdgeShape shape;
      shape.SetTwoSided(ToB2(edge[0]), ToB2(edge[1]));
      shape.m_radius = 0.0f;
      b2FixtureDef fixture;
      fixture.shape = &shape;
      fixture.friction = kFriction;
      wall->CreateFixture(&fixture);
    }
    b2BodyDef strokeDef;
    strokeDef.type = b2_dynamicBody;
    strokeDef.angularDamping = kAngularDrag;
    b2Body* stroke = world.CreateBody(&strokeDef);
    const std::vector<Vector2> outline = RibbonOutline(StrokeCentre(kStrokeSegments));
    for (const engine::OutlinePiece& piece : engine::DecomposeOutline(outline)) {
      b2PolygonShape shape;
      if (!MakeShape(
              std::span<const Vector2>(piece.points.data(), static_cast<std::size_t>(piece.count)),
              shape)) {
        continue;
      }
      b2FixtureDef fixture;
      fixture.shape = &shape;
      fixture.friction = kFriction;
      stroke->CreateFixture(&fixture);  // density 0 now, set below: one mass pass
    }
    for (b2Fixture* f = stroke->GetFixtureList(); f != nullptr; f = f->GetNext()) {
      f->SetDensity(1.0f);
    }
    const b2MassData strokeMass = MassDataOf(*like.stroke);
    stroke->SetMassData(&strokeMass);
    const std::vector<Vector2> spots = DogSpots();
    for (std::size_t d = 0; d < spots.size(); ++d) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position = ToB2(spots[d]);
      def.angularDamping = kAngularDrag;
      b2Body* dog = world.CreateBody(&def);
      const float h = kDogSize * 0.5f;
      const std::array<Vector2, 4> corners = {Vector2{-h, -h}, Vector2{h, -h}, Vector2{h, h},
                                              Vector2{-h, h}};
      b2PolygonShape shape;
      MakeShape(corners, shape);
      b2FixtureDef fixture;
      fixture.shape = &shape;
      fixture.density = 1.0f;
      fixture.friction = kFriction;
      dog->CreateFixture(&fixture);
      const b2MassData mass = MassDataOf(*like.dogBodies[d]);
      dog->SetMassData(&mass);
      dogs.push_back(dog);
    }
    const int beeCount = static_cast<int>(like.bees.size());
    for (int i = 0; i < beeCount; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position = ToB2(BeeSpot(i, beeCount));
      def.gravityScale = 0.0f;
      def.angularDamping = kAngularDrag;
      b2Body* bee = world.CreateBody(&def);
      b2CircleShape shape;
      shape.m_radius = kBeeRadius;
      b2FixtureDef fixture;
      fixture.shape = &shape;
      fixture.density = 1.0f;
      fixture.friction = kFriction;
      bee->CreateFixture(&fixture);
      const b2MassData mass = MassDataOf(*like.bees[static_cast<std::size_t>(i)]);
      bee->SetMassData(&mass);
      bees.push_back(bee);
    }
  }

  // Whether every dog and bee is where the wrapped level has it, to the bit.
  bool SameAs(const WrappedLevel& other) const {
    const auto same = [](const b2Body& bare, const engine::Rigidbody2D& wrapped) {
      const Vector2 p = wrapped.position();
      return bare.GetPosition().x == p.x && bare.GetPosition().y == p.y &&
             bare.GetAngle() * engine::kRad2Deg == wrapped.rotation();
    };
    for (std::size_t i = 0; i < dogs.size(); ++i) {
      if (!same(*dogs[i], *other.dogBodies[i])) {
        return false;
      }
    }
    for (std::size_t i = 0; i < bees.size(); ++i) {
      if (!same(*bees[i], *other.bees[i])) {
        return false;
      }
    }
    return true;
  }

  void Step() {
    for (std::size_t i = 0; i < bees.size(); ++i) {
      const b2Vec2& dog = dogs[i % kDogs]->GetPosition();
      b2Body& bee = *bees[i];
      const b2Vec2& at = bee.GetPosition();
      bee.ApplyForceToCenter(ToB2(Pull({at.x, at.y}, {dog.x, dog.y})), true);
    }
    world.Step(kStep, engine::PhysicsWorld::kVelocityIterations,
               engine::PhysicsWorld::kPositionIterations);
  }
};

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// Kept out of line so bench/run can count the instructions of each world's steps:
//   valgrind --tool=callgrind --toggle-collect='*MeasuredWrappedStep*'
//   --toggle-collect='*MeasuredBareStep*' dg_bench --benchmark_filter=WrapperVsBare
[[gnu::noinline]] double MeasuredWrappedStep(WrappedLevel& level) {
  const Clock::time_point t0 = Clock::now();
  level.Step();
  return Seconds(Clock::now() - t0);
}

[[gnu::noinline]] double MeasuredBareStep(BareLevel& level) {
  const Clock::time_point t0 = Clock::now();
  level.Step();
  return Seconds(Clock::now() - t0);
}

// Both worlds are stepped in every iteration, in alternating order; the reported time
// is the wrapper's step. As both run the same simulation, each iteration times the same
// step in both worlds back to back. Two iterations, one in each order, make a pair whose
// ratio of wrapped to bare time is free of which world went first; "ratio" is the median
// over pairs, so a burst of other work on a shared machine spoils only the few pairs it
// lands in, where it would move the ratio of totals ("total_ratio").
void BM_PhysicsStepWrapperVsBare(benchmark::State& state) {
  const int beeCount = static_cast<int>(state.range(0));
  WrappedLevel wrapped(beeCount);
  BareLevel bare(wrapped);
  for (int i = 0; i < kWarmUpSteps; ++i) {
    wrapped.Step();
    bare.Step();
  }
  double wrappedTotal = 0.0;
  double bareTotal = 0.0;
  std::vector<double> ratios;
  ratios.reserve(static_cast<std::size_t>(state.max_iterations / 2));
  double pairWrapped = 0.0;
  double pairBare = 0.0;
  bool wrappedFirst = true;
  for (auto _ : state) {
    double wrappedTime = 0.0;
    double bareTime = 0.0;
    if (wrappedFirst) {
      wrappedTime = MeasuredWrappedStep(wrapped);
      bareTime = MeasuredBareStep(bare);
    } else {
      bareTime = MeasuredBareStep(bare);
      wrappedTime = MeasuredWrappedStep(wrapped);
    }
    wrappedTotal += wrappedTime;
    bareTotal += bareTime;
    pairWrapped += wrappedTime;
    pairBare += bareTime;
    if (!wrappedFirst && pairBare > 0.0) {
      ratios.push_back(pairWrapped / pairBare);
      pairWrapped = 0.0;
      pairBare = 0.0;
    }
    state.SetIterationTime(wrappedTime);
    wrappedFirst = !wrappedFirst;
  }
  if (!bare.SameAs(wrapped)) {
    state.SkipWithError(
        "the wrapped and the bare world parted: the ratio would compare two "
        "different simulations");
    return;
  }
  if (ratios.empty()) {
    state.SkipWithError("no step took measurable time");
    return;
  }
  const auto middle = ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2);
  std::nth_element(ratios.begin(), middle, ratios.end());
  state.counters["ratio"] = *middle;
  state.counters["total_ratio"] = bareTotal > 0.0 ? wrappedTotal / bareTotal : 0.0;
  state.counters["bare_us"] = bareTotal * 1e6 / static_cast<double>(state.iterations());
  state.SetLabel(beeCount == kBees ? std::string("ratio:physics step wrapper/bare")
                                   : "ratio:physics step wrapper/bare " +
                                         std::to_string(beeCount + kDogs + 1) + " bodies");
}
BENCHMARK(BM_PhysicsStepWrapperVsBare)
    ->Arg(kBees)
    ->Iterations(kMeasuredSteps)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PhysicsStepWrapperVsBare)
    ->Arg(kManyBees)
    ->Iterations(kManyMeasuredSteps)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Growing a 500-point stroke by one point, as every accepted point of a drawing does.
void BM_StrokePathExtend(benchmark::State& state) {
  engine::testing::HeadlessEngine host;
  host.engine().AddSystem<engine::PhysicsWorld>();
  engine::GameObject& stroke = host.engine().CreateGameObject("Drawing0");
  stroke.AddComponent<engine::Rigidbody2D>().SetBodyType(engine::RigidbodyType2D::Kinematic);
  auto& polygon = stroke.AddComponent<engine::PolygonCollider2D>();
  std::vector<Vector2> centre = StrokeCentre(499);  // 500 points
  const std::vector<Vector2> before = RibbonOutline(centre);
  centre.push_back(centre.back() + (centre.back() - centre[centre.size() - 2]));
  const std::vector<Vector2> after = RibbonOutline(centre);
  for (auto _ : state) {
    polygon.SetPath(before);
    const Clock::time_point t0 = Clock::now();
    polygon.SetPath(after);
    const Clock::time_point t1 = Clock::now();
    state.SetIterationTime(Seconds(t1 - t0));
  }
  state.SetLabel("figure:stroke path extend at 500 points:us");
}
BENCHMARK(BM_StrokePathExtend)->UseManualTime()->Unit(benchmark::kMicrosecond);

// ---- a swarm of bees at a released stroke ----
// The level after release: a continuous stroke lying over three dogs, the continuous pointer
// body left where the finger lifted, and bees flying at the dogs and pressing on the stroke.

constexpr float kSwarmBeeRadius = 0.225f;
constexpr float kSwarmBeeMass = 0.5f;
constexpr float kSwarmBeeDrag = 1.5f;
constexpr float kSwarmPull = 10.0f;
constexpr float kSwarmHalfWidth = 14.0f;
constexpr float kSwarmHeight = 40.0f;
constexpr int kSwarmColumns = 40;
constexpr float kSwarmSpacing = 0.6f;
constexpr int kSwarmWarmUpSteps = 150;
constexpr int kSwarmMeasuredSteps = 40;

struct Swarm {
  engine::testing::HeadlessEngine host;
  engine::PhysicsWorld& world = host.engine().AddSystem<engine::PhysicsWorld>();
  std::vector<engine::Rigidbody2D*> bees;
  std::vector<engine::Transform*> dogs;

  explicit Swarm(int beeCount) {
    engine::Engine& e = host.engine();
    const float w = kSwarmHalfWidth;
    const float h = kSwarmHeight;
    const std::vector<std::vector<Vector2>> edges = {
        {{-w, 0.0f}, {w, 0.0f}}, {{-w, 0.0f}, {-w, h}}, {{w, 0.0f}, {w, h}}, {{-w, h}, {w, h}}};
    for (const auto& edge : edges) {
      e.CreateGameObject("Wall").AddComponent<engine::EdgeCollider2D>().SetPoints(edge);
    }
    for (const float x : {-3.0f, 0.0f, 3.0f}) {
      engine::GameObject& dog = e.CreateGameObject("Dog");
      dog.transform().SetPosition({x, 0.5f});
      dog.AddComponent<engine::Rigidbody2D>();
      dog.AddComponent<engine::BoxCollider2D>().SetSize({0.78f, 0.93f});
      dogs.push_back(&dog.transform());
    }
    // A 10 m stroke of 100 points resting on the dogs' heads.
    std::vector<Vector2> centre;
    for (int i = 0; i <= 100; ++i) {
      centre.push_back({-5.0f + kPointSpacing * static_cast<float>(i), 1.2f});
    }
    engine::GameObject& stroke = e.CreateGameObject("Drawing0");
    auto& strokeBody = stroke.AddComponent<engine::Rigidbody2D>();
    strokeBody.SetCollisionDetectionMode(engine::CollisionDetectionMode2D::Continuous);
    strokeBody.SetMass(101.0f);
    stroke.AddComponent<engine::PolygonCollider2D>().SetPath(RibbonOutline(centre));

    engine::GameObject& pointer = e.CreateGameObject("MousePointer");
    pointer.transform().SetPosition({4.0f, 3.0f});
    pointer.transform().SetLocalScale({0.2f, 0.2f, 0.2f});
    auto& pointerBody = pointer.AddComponent<engine::Rigidbody2D>();
    pointerBody.SetGravityScale(0.0f);
    pointerBody.SetFreezeRotation(true);
    pointerBody.SetCollisionDetectionMode(engine::CollisionDetectionMode2D::Continuous);
    auto& pointerShape = pointer.AddComponent<engine::CircleCollider2D>();
    pointerShape.SetRadius(0.5f);
    pointerShape.SetIsTrigger(true);
    auto& joint = pointer.AddComponent<engine::TargetJoint2D>();
    joint.SetMaxForce(100000.0f);
    joint.SetFrequency(30.0f);
    joint.SetTarget({4.0f, 3.0f});

    for (int i = 0; i < beeCount; ++i) {
      engine::GameObject& bee = e.CreateGameObject("Bee");
      const int column = i % kSwarmColumns;
      const int row = i / kSwarmColumns;
      bee.transform().SetPosition({-11.7f + kSwarmSpacing * static_cast<float>(column),
                                   4.0f + kSwarmSpacing * static_cast<float>(row)});
      auto& body = bee.AddComponent<engine::Rigidbody2D>();
      body.SetGravityScale(0.0f);
      body.SetMass(kSwarmBeeMass);
      body.SetDrag(kSwarmBeeDrag);
      bee.AddComponent<engine::CircleCollider2D>().SetRadius(kSwarmBeeRadius);
      bees.push_back(&body);
    }
    for (int i = 0; i < kSwarmWarmUpSteps; ++i) {
      Step();
    }
  }

  void Step() {
    for (std::size_t i = 0; i < bees.size(); ++i) {
      const Vector2 dog = dogs[i % dogs.size()]->position();
      engine::Rigidbody2D& bee = *bees[i];
      const Vector2 d = dog - bee.transform().position();
      const float length = d.Magnitude();
      if (length > 0.00001f) {
        bee.AddForce(d / length * kSwarmPull);
      }
    }
    world.OnFixedStep(kStep);
  }
};

// Kept out of line so an instruction count can be taken of exactly the measured steps:
//   valgrind --tool=callgrind --toggle-collect='*MeasuredSwarmStep*' dg_bench
//   --benchmark_filter=Swarm
[[gnu::noinline]] double MeasuredSwarmStep(Swarm& swarm) {
  const Clock::time_point t0 = Clock::now();
  swarm.Step();
  return Seconds(Clock::now() - t0);
}

double MedianSwarmStep(Swarm& swarm, int steps) {
  std::vector<double> times;
  for (int i = 0; i < steps; ++i) {
    times.push_back(MeasuredSwarmStep(swarm));
  }
  std::nth_element(times.begin(), times.begin() + steps / 2, times.end());
  return times[static_cast<std::size_t>(steps / 2)];
}

void BM_SwarmStep(benchmark::State& state) {
  Swarm swarm(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    state.SetIterationTime(MeasuredSwarmStep(swarm));
  }
  state.SetLabel("figure:physics step " + std::to_string(state.range(0)) +
                 " bees at a continuous stroke:ms");
}
BENCHMARK(BM_SwarmStep)
    ->Arg(200)
    ->Arg(1000)
    ->UseManualTime()
    ->Iterations(kSwarmMeasuredSteps)
    ->Unit(benchmark::kMillisecond);

// How the step grows with the swarm: the median step of 1,000 bees over that of 200.
void BM_SwarmScale(benchmark::State& state) {
  Swarm small(200);
  Swarm large(1000);
  double ratio = 0.0;
  for (auto _ : state) {
    const double a = MedianSwarmStep(small, kSwarmMeasuredSteps);
    const double b = MedianSwarmStep(large, kSwarmMeasuredSteps);
    state.SetIterationTime(b);
    ratio = a > 0.0 ? b / a : 0.0;
  }
  state.counters["ratio"] = ratio;
  state.SetLabel("ratio:physics step 1000/200 bees");
}
BENCHMARK(BM_SwarmScale)->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

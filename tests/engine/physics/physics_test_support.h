/*
 * Builds the scenes that the physics tests run in and records what happens in them. A PhysicsScene
 * can be made on its own, for tests that need a fresh world per case, or comes ready inside the
 * PhysicsTest fixture. The Make functions add objects to its engine, running frames moves them,
 * and a ContactRecorder added to an object keeps the contacts it was told about for checking
 * afterwards.
 */
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/circle_collider_2d.h"
#include "engine/physics/collision_2d.h"
#include "engine/physics/edge_collider_2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/polygon_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/testing/headless_engine.h"

namespace engine::physics_test {

/// A headless engine with a physics world, running real 1/60 s frames.
struct PhysicsScene {
  // The order of these members matters: the engine reference comes from host, and the world is
  // added to that engine.
  testing::HeadlessEngine host;
  Engine& engine = host.engine();
  PhysicsWorld& world = engine.AddSystem<PhysicsWorld>();

  void RunSeconds(double seconds) { host.RunSeconds(seconds); }
  void RunFrames(int frames) { host.RunFrames(frames); }
};

// The leading :: is needed, since plain testing inside namespace engine means engine::testing.
class PhysicsTest : public ::testing::Test {
 protected:
  PhysicsScene scene;
  Engine& engine = scene.engine;
  PhysicsWorld& world = scene.world;
};

// The world position, so for a child it includes the parent's transform.
inline Vector2 Position(const GameObject& o) {
  return o.transform().position();
}

inline GameObject& MakeBall(Engine& engine, Vector2 position, float radius,
                            RigidbodyType2D type = RigidbodyType2D::Dynamic,
                            std::string name = "Ball") {
  GameObject& o = engine.CreateGameObject(std::move(name));
  // Placed before the body and collider are added, so they start out here.
  o.transform().SetPosition(position);
  o.AddComponent<Rigidbody2D>().SetBodyType(type);
  o.AddComponent<CircleCollider2D>().SetRadius(radius);
  return o;
}

/// A static box without a Rigidbody2D.
inline GameObject& MakeWall(Engine& engine, Vector2 center, Vector2 size,
                            std::string name = "Wall") {
  GameObject& o = engine.CreateGameObject(std::move(name));
  o.transform().SetPosition(center);
  o.AddComponent<BoxCollider2D>().SetSize(size);
  return o;
}

/// A static horizontal edge at height y from -halfWidth to +halfWidth.
inline GameObject& MakeGround(Engine& engine, float y = 0.0f, float halfWidth = 20.0f) {
  GameObject& o = engine.CreateGameObject("Ground");
  o.transform().SetPosition({0.0f, y});
  const std::vector<Vector2> points = {{-halfWidth, 0.0f}, {halfWidth, 0.0f}};
  o.AddComponent<EdgeCollider2D>().SetPoints(points);
  return o;
}

/// Points along a polyline of corners, spaced about step apart.
inline std::vector<Vector2> Sampled(const std::vector<Vector2>& corners, float step) {
  // Needs at least one corner; a single corner comes back alone.
  std::vector<Vector2> out = {corners.front()};
  for (std::size_t i = 1; i < corners.size(); ++i) {
    const Vector2 a = corners[i - 1];
    const Vector2 b = corners[i];
    // At least one piece, so a stretch shorter than half a step still reaches its end corner. From
    // (0, 3) to (1, 3) with step 0.1, n is 10, which gives 11 points.
    const int n = std::max(1, static_cast<int>(std::round(Vector2::Distance(a, b) / step)));
    // Starts at 1 because the stretch's first point is already in the list; k == n lands on the
    // corner.
    for (int k = 1; k <= n; ++k) {
      out.push_back(Vector2::Lerp(a, b, static_cast<float>(k) / static_cast<float>(n)));
    }
  }
  return out;
}

/// Records the contact calls its object receives, by the other object's name.
class ContactRecorder : public Component {
 public:
  std::vector<std::string> collisions;
  std::vector<std::string> triggers;
  // Copies, in the same order as collisions, to be read after the callback has ended.
  std::vector<Collision2D> details;
  std::function<void(ContactRecorder&, const Collision2D&)> onCollision;
  std::function<void(ContactRecorder&, Collider2D&)> onTrigger;

  void OnCollisionEnter2D(const Collision2D& collision) override {
    // Recorded before the hook runs, so the entry is there even if the hook changes the scene.
    collisions.push_back(collision.gameObject->name());
    details.push_back(collision);
    if (onCollision) {
      onCollision(*this, collision);
    }
  }
  void OnTriggerEnter2D(Collider2D& other) override {
    triggers.push_back(other.gameObject().name());
    if (onTrigger) {
      onTrigger(*this, other);
    }
  }
};

}  // namespace engine::physics_test

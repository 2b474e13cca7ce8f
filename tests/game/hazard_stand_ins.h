#pragma once

#include <string>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"

namespace game_test {

/// A box body standing in for a dog, bee, stroke or hazard: only its tag matters to the
/// code under test.
inline engine::Rigidbody2D& AddTaggedBox(
    engine::Engine& engine, const std::string& name, const std::string& tag, engine::Vector2 center,
    engine::Vector2 size, float mass = 1.0f,
    engine::RigidbodyType2D type = engine::RigidbodyType2D::Dynamic) {
  engine::GameObject& object = engine.CreateGameObject(name);
  if (!tag.empty()) {
    object.SetTag(tag);
  }
  object.transform().SetPosition(center);
  auto& body = object.AddComponent<engine::Rigidbody2D>();
  body.SetBodyType(type);
  body.SetMass(mass);
  body.SetFreezeRotation(true);
  object.AddComponent<engine::BoxCollider2D>().SetSize(size);
  return body;
}

/// A static box without a body (ground, a spike strip), tagged when tag is not empty.
inline engine::GameObject& AddStaticBox(engine::Engine& engine, const std::string& name,
                                        const std::string& tag, engine::Vector2 center,
                                        engine::Vector2 size) {
  engine::GameObject& object = engine.CreateGameObject(name);
  if (!tag.empty()) {
    object.SetTag(tag);
  }
  object.transform().SetPosition(center);
  object.AddComponent<engine::BoxCollider2D>().SetSize(size);
  return object;
}

}  // namespace game_test

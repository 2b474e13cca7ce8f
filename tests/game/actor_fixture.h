#pragma once

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/scene/prefab.h"
#include "game/game_controller.h"
#include "game/game_data_manager.h"
#include "game/level.h"
#include "tests/game/level_fixture.h"

namespace game_test {

/// The real boot and game scenes with an empty level, filled by the test with actors from
/// the prefabs the levels use.
class ActorFixture : public LevelFixture {
 protected:
  /// Boots and enters a level that holds nothing but its Level root.
  void PlayEmptyLevel() {
    Play([](GameDataManager& data) {
      data.currentLevel = 0;
      data.levelData->level = {engine::Prefab::FromJson(
          engine::Json{{"name", "ActorLevel"}, {"components", {{{"type", "Level"}}}}},
          "actor test level")};
      data.levelData->levelInk = {50.0f};
    });
  }

  /// A prefab instance at a position; fails the test when it cannot be made.
  engine::GameObject& SpawnAt(const std::string& prefab, Vector2 position) {
    engine::GameObject* object = h().Spawn(prefab, {position.x, position.y, 0.0f});
    EXPECT_NE(object, nullptr) << prefab;
    return *object;
  }

  /// A dog from the dog prefab, registered with the level so bees may pick it.
  engine::GameObject& SpawnDog(Vector2 position) {
    engine::GameObject& dog = SpawnAt("prefabs/dog.json", position);
    controller().currentLevel->dogList.clear();
    controller().currentLevel->CollectDogs();
    return dog;
  }

  /// A static box tagged tag (an empty tag leaves it untagged).
  engine::GameObject& AddGround(const std::string& tag, Vector2 center, Vector2 size) {
    engine::GameObject& ground = engine().CreateGameObject("Ground" + tag);
    if (!tag.empty()) {
      ground.SetTag(tag);
    }
    ground.transform().SetPosition(center);
    ground.AddComponent<engine::BoxCollider2D>().SetSize(size);
    return ground;
  }

  /// Play starts as the finger lifts: dogs become dynamic, hives may release bees.
  void StartPlay() { controller().EndDrawing(); }

  GameController::STATE state() { return controller().currentState; }
};

}  // namespace game_test

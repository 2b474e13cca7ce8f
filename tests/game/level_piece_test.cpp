/*
 * Checks that a LevelPiece fills the object it sits on with an instance of its prefab, and that it
 * only logs when it has none. The first test goes through a whole prefab, the second adds the
 * component by hand.
 */
#include "game/level_piece.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>

#include "engine/core/game_object.h"
#include "engine/scene/prefab.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/play_harness.h"

namespace game_test {
namespace {

// Two places share one prefab, so each must get a dog of its own.
TEST(LevelPiece, FillsItsPlaceWithThePrefabAsAChildAtItsPosition) {
  engine::testing::PlayHarness h;
  const engine::Json place = engine::Json::parse(R"({"name": "Two", "children": [
    {"name": "DogLeft", "position": [-2.3, -6.15],
     "components": [{"type": "LevelPiece", "prefab": "prefabs/dog.json"}]},
    {"name": "DogRight", "position": [2.3, -6.15],
     "components": [{"type": "LevelPiece", "prefab": "prefabs/dog.json"}]}]})");
  ASSERT_NE(engine::Instantiate(*engine::Prefab::FromJson(place, "two dogs")), nullptr);
  const std::vector<engine::GameObject*> dogs = h.FindAllWithTag("Dog");
  ASSERT_EQ(dogs.size(), 2u);
  for (engine::GameObject* dog : dogs) {
    ASSERT_NE(dog->transform().parent(), nullptr);
    const engine::Transform& place = *dog->transform().parent();
    EXPECT_TRUE(place.gameObject().GetComponent<LevelPiece>() != nullptr);
    // The place holds the position and the dog adds no offset, so both world positions agree, for
    // example at (-2.3, -6.15).
    EXPECT_NEAR(dog->transform().position().x, place.position().x, 1e-5f);
    EXPECT_NEAR(dog->transform().position().y, place.position().y, 1e-5f);
    EXPECT_NE(dog->name().find("Dog"), std::string::npos);
  }
}

TEST(LevelPiece, WithoutAPrefabLogsAndPlacesNothing) {
  engine::testing::PlayHarness h;
  engine::testing::LogCapture log;
  engine::GameObject& place = h.engine().CreateGameObject("Empty");
  place.AddComponent<LevelPiece>();
  // No frame runs before this check, so the message has to be logged while the component is being
  // added.
  EXPECT_TRUE(log.Contains("LevelPiece 'Empty': no prefab to place"));
  EXPECT_TRUE(place.transform().children().empty());
}

}  // namespace
}  // namespace game_test

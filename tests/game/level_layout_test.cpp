/*
 * Builds small levels from layout lines written as JSON and checks the object tree that comes out.
 * Build wraps the lines in a prefab with a single layout component and instantiates it, and Child
 * then picks a piece out of the root by the name its line gave. The plain tests look at colliders,
 * materials, bee counts and cloning, while the parameterised one puts a broken line after a good
 * one and expects a null root. Each test creates its PlayHarness before it builds, because the
 * objects live in that harness's engine.
 */
#include "game/level_layout.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "engine/core/game_object.h"
#include "engine/physics/box_collider_2d.h"
#include "engine/physics/polygon_collider_2d.h"
#include "engine/render/polygon_renderer.h"
#include "engine/scene/prefab.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/play_harness.h"
#include "game/bee_cellular.h"
#include "game/target.h"

namespace game_test {
namespace {

using engine::Json;

// The root's name matters: the refusal test searches for "Test" to prove that the root itself is
// gone.
Json LevelWith(const Json& pieces) {
  // Json::array keeps the component list a list, since bare braces around string-keyed pairs can
  // turn into an object.
  return {{"name", "Test"},
          {"components", Json::array({{{"type", "LevelLayout"}, {"pieces", pieces}}})}};
}

// A refused layout shows up here as a null root, so callers check the result before they use it.
engine::GameObject* Build(const Json& pieces) {
  return engine::Instantiate(*engine::Prefab::FromJson(LevelWith(pieces), "test level"));
}

// Looks at direct children only and returns the first match, or null when there is none. What a
// prefab piece contains sits one level deeper and is reached through tags or
// GetComponentInChildren.
engine::GameObject* Child(const engine::GameObject& root, std::string_view name) {
  for (const engine::Transform* child : root.transform().children()) {
    if (child->gameObject().name() == name) {
      return &child->gameObject();
    }
  }
  return nullptr;
}

TEST(LevelLayout, ScenerySitsWhereItsLineSaysWithItsColliderMaterialAndLook) {
  engine::testing::PlayHarness h;
  engine::GameObject* root = Build(Json::parse(R"([
    {"block": "Ground", "at": [0.5, -7.5], "size": [10, 1.6], "material": "wood"},
    {"platform": "Ramp", "points": [[-2, 0], [2, -1], [2, -1.4], [-2, -0.4]], "material": "ice",
     "rotation": 10},
    {"target": "Band", "at": [1, 2], "size": [4, 0.8]}
  ])"));
  ASSERT_NE(root, nullptr);
  ASSERT_EQ(root->transform().children().size(), 3u);

  // Scenery carries its collider and look on the named child itself, so the components are read
  // straight from it.
  engine::GameObject& ground = *Child(*root, "Ground");
  EXPECT_EQ(ground.layer(), h.engine().tags().NameToLayer("Obstacle"));
  EXPECT_FLOAT_EQ(ground.transform().position().x, 0.5f);
  EXPECT_FLOAT_EQ(ground.transform().position().y, -7.5f);
  const auto* box = ground.GetComponent<engine::BoxCollider2D>();
  ASSERT_NE(box, nullptr);
  EXPECT_FLOAT_EQ(box->size().x, 10.0f);
  EXPECT_FLOAT_EQ(box->size().y, 1.6f);
  EXPECT_FALSE(box->isTrigger());
  EXPECT_FLOAT_EQ(box->friction(), 0.2f);  // wood is the springy yellow material
  EXPECT_FLOAT_EQ(box->bounciness(), 0.3f);
  EXPECT_GT(box->shapeCount(), 0);
  const auto* look = ground.GetComponent<engine::PolygonRenderer>();
  ASSERT_NE(look, nullptr);
  ASSERT_EQ(look->points.size(), 4u);
  // Corner 2 is the upper right one, at half the size: 10 / 2 = 5 and 1.6 / 2 = 0.8. The points
  // are local, so the block's position of (0.5, -7.5) does not show in them.
  EXPECT_FLOAT_EQ(look->points[2].x, 5.0f);
  EXPECT_FLOAT_EQ(look->points[2].y, 0.8f);

  engine::GameObject& ramp = *Child(*root, "Ramp");
  EXPECT_FLOAT_EQ(ramp.transform().rotation(), 10.0f);
  const auto* polygon = ramp.GetComponent<engine::PolygonCollider2D>();
  ASSERT_NE(polygon, nullptr);
  EXPECT_EQ(polygon->points().size(), 4u);
  EXPECT_LT(polygon->friction(), 0.05f);  // ice lets a dog slide
  // At local x = 0 the ramp's upper edge is at y = -0.5 and its lower edge at -0.9, so -0.7 lies
  // midway inside. The point goes through the transform because the collider must have turned by
  // the 10 degrees too.
  EXPECT_TRUE(polygon->OverlapPoint(ramp.transform().TransformPoint({0.0f, -0.7f, 0.0f})));

  engine::GameObject& band = *Child(*root, "Band");
  // A band differs from scenery in tag, layer and being a trigger: bodies pass through it instead
  // of resting on it.
  EXPECT_EQ(band.tag(), "Character");
  EXPECT_EQ(band.layer(), h.engine().tags().NameToLayer("Actor"));
  ASSERT_NE(band.GetComponent<Target>(), nullptr);
  ASSERT_NE(band.GetComponent<engine::BoxCollider2D>(), nullptr);
  EXPECT_TRUE(band.GetComponent<engine::BoxCollider2D>()->isTrigger());
}

TEST(LevelLayout, PrefabPiecesArePlacedScaledAndHivesTakeTheirCounts) {
  engine::testing::PlayHarness h;
  engine::GameObject* root = Build(Json::parse(R"([
    {"dog": "DogLeft", "at": [-2, -6]},
    {"lava": "Pool", "at": [0, -7.5], "scale": [0.5, 1]},
    {"hive": "HiveBusy", "at": [3, 4], "bees": 7, "every": 0.8},
    {"hive": "HivePlain", "at": [-3, 4]}
  ])"));
  ASSERT_NE(root, nullptr);
  const std::vector<engine::GameObject*> dogs = h.FindAllWithTag("Dog");
  ASSERT_EQ(dogs.size(), 1u);
  EXPECT_NE(dogs[0]->name().find("Dog"), std::string::npos);
  // The line's name belongs to a place object under the root. The dog is a child of that place,
  // which is why it is found by tag and its parent is compared.
  EXPECT_EQ(dogs[0]->transform().parent(), &Child(*root, "DogLeft")->transform());
  EXPECT_FLOAT_EQ(dogs[0]->transform().position().x, -2.0f);

  const auto* lava = h.FindWithTag("Lava")->GetComponent<engine::BoxCollider2D>();
  ASSERT_NE(lava, nullptr);
  // The scale has to reach the collider's world bounds: 2.56 * 0.5 = 1.28, give or take 0.05.
  EXPECT_NEAR(lava->bounds().width, 2.56f * 0.5f, 0.05f);  // the strip is 2.56 wide unscaled

  const auto* busy = Child(*root, "HiveBusy")->GetComponentInChildren<BeeCellular>();
  const auto* plain = Child(*root, "HivePlain")->GetComponentInChildren<BeeCellular>();
  ASSERT_NE(busy, nullptr);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(busy->beeTotalInCell, 7);
  EXPECT_FLOAT_EQ(busy->genDelay, 0.8f);
  // This line gives neither "bees" nor "every", so the hive next to it must not have changed the
  // shared defaults.
  EXPECT_EQ(plain->beeTotalInCell, 3);  // the prefab's own
  EXPECT_FLOAT_EQ(plain->genDelay, 1.5f);
}

TEST(LevelLayout, ACloneOfABuiltLevelHasEachPieceOnce) {
  engine::testing::PlayHarness h;
  engine::GameObject* root = Build(Json::parse(R"([
    {"block": "Ground", "at": [0, -7.5], "size": [10, 1.6], "material": "grass"},
    {"dog": "Dog", "at": [0, -6]}
  ])"));
  ASSERT_NE(root, nullptr);
  // The source is a level that already has its pieces. If the copy placed them again on top of the
  // cloned ones, it would have four children instead of two.
  engine::GameObject& copy = engine::Instantiate(*root);
  EXPECT_EQ(copy.transform().children().size(), 2u);
  // One dog in the original and one in the copy.
  EXPECT_EQ(h.FindAllWithTag("Dog").size(), 2u);
}

// One refused line. The name becomes part of the test's name, so it must be unique and hold only
// letters and digits; the error is a fragment that the log has to contain.
struct BadLine {
  const char* name;
  const char* line;
  const char* error;
};

// GoogleTest finds this by argument lookup and prints the case's name in place of the struct's raw
// bytes.
void PrintTo(const BadLine& c, std::ostream* out) {
  *out << c.name;
}

class LevelLayoutRefuses : public ::testing::TestWithParam<BadLine> {};

// A broken line refuses the whole level with an error naming the line; nothing of the level
// is left behind and the engine goes on.
TEST_P(LevelLayoutRefuses, ABrokenLineNamingItAndLeavesNothing) {
  const BadLine& c = GetParam();
  engine::testing::PlayHarness h;
  engine::testing::LogCapture log;
  // The good line comes first on purpose: the broken one is then item 1, counted from zero, and
  // there is a valid piece that could be left behind.
  const Json pieces = Json::array(
      {Json::parse(R"({"block": "Ground", "at": [0, -7.5], "size": [10, 1], "material": "grass"})"),
       Json::parse(c.line)});
  EXPECT_EQ(Build(pieces), nullptr);
  EXPECT_TRUE(log.ContainsError("field 'pieces': item 1")) << c.name;
  EXPECT_TRUE(log.ContainsError(c.error)) << c.name;
  EXPECT_EQ(h.Find("Ground"), nullptr);
  EXPECT_EQ(h.Find("Test"), nullptr);
  // A refusal in the middle of building must still close the construction state, and the frame
  // after it shows that the engine can go on.
  EXPECT_FALSE(h.engine().constructing());
  h.RunFrames(1);
}

// NoPieceName and TwoPieceNames lack a material as well, yet expect the complaint about the name,
// so that check has to report first. In FarAway, 1e30 is a finite number that a float can hold, so
// only the range limit refuses it. PathAsPiece makes sure that a path used as a key is treated as
// an unknown piece.
INSTANTIATE_TEST_SUITE_P(
    Lines, LevelLayoutRefuses,
    ::testing::Values(
        BadLine{"NotAnObject", R"([1, 2])", "expected a layout line"},
        BadLine{"NoPieceName", R"({"at": [0, 0], "size": [1, 1]})", "needs a piece name"},
        BadLine{"TwoPieceNames", R"({"block": "A", "wall": "B", "size": [1, 1]})",
                "two piece names"},
        BadLine{"NameNotAString", R"({"block": 5, "size": [1, 1], "material": "grass"})",
                "expected a string"},
        BadLine{"UnknownPiece", R"({"dgo": "Dog", "at": [0, 0]})", "unknown piece 'dgo'"},
        BadLine{"PathAsPiece", R"({"../levels/level_001": "X"})", "unknown piece"},
        BadLine{"NoShape", R"({"wall": "W", "material": "grass"})", "either \"size\""},
        BadLine{"SizeAndPoints",
                R"({"wall": "W", "size": [1, 1], "points": [[0, 0], [1, 0], [1, 1]],
                    "material": "grass"})",
                "either \"size\""},
        BadLine{"ZeroSize", R"({"wall": "W", "size": [0, 1], "material": "grass"})",
                "a size [w, h] above zero"},
        BadLine{"TwoPoints", R"({"block": "B", "points": [[0, 0], [1, 0]], "material": "grass"})",
                "3 to 64 points"},
        BadLine{"PointNotAPair",
                R"({"block": "B", "points": [[0, 0], [1], [1, 1]], "material": "grass"})",
                "expected [x, y]"},
        BadLine{"FarAway",
                R"({"block": "B", "at": [1e30, 0], "size": [1, 1], "material": "grass"})",
                "within 100 units"},
        BadLine{"NoMaterial", R"({"platform": "P", "size": [2, 0.4]})", "needs a \"material\""},
        BadLine{"UnknownMaterial", R"({"platform": "P", "size": [2, 0.4], "material": "cheese"})",
                "unknown material 'cheese'"},
        BadLine{"MaterialOnTarget", R"({"target": "T", "size": [2, 1], "material": "grass"})",
                "not for a target band"},
        BadLine{"BeesOnScenery",
                R"({"block": "B", "size": [1, 1], "material": "grass", "bees": 3})",
                "not for scenery"},
        BadLine{"BeesOnADog", R"({"dog": "Dog", "bees": 3})", "is for a hive"},
        BadLine{"NegativeBees", R"({"hive": "H", "bees": -1})", "a bee count"},
        BadLine{"FractionalBees", R"({"hive": "H", "bees": 2.5})", "a bee count"},
        BadLine{"ZeroInterval", R"({"hive": "H", "every": 0})", "an interval"},
        BadLine{"SizeOnAPrefab", R"({"dog": "Dog", "size": [1, 1]})", "is for scenery"},
        BadLine{"ZeroScale", R"({"lava": "L", "scale": [0, 1]})", "a scale above zero"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace game_test

/*
 * Checks that the tuning numbers of Adjustment reach the five shared physics materials and the
 * stroke settings of the drawing manager. The first test spoils the materials during boot and
 * expects the game's start alone to restore them. The second changes numbers on the live component
 * and calls setConfigure() by hand, since writing a field does not by itself reach a material or
 * the stroke. Both read the component through its static instance, so Play() has to come first.
 */
#include "game/adjustment.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/physics/physics_material_2d.h"
#include "tests/game/level_fixture.h"

namespace game_test {
namespace {

class Tuning : public LevelFixture {
 protected:
  // Has to differ from the tuned frictions and bouncinesses: a tuned value equal to it would pass
  // the checks below without any tuning having run.
  static constexpr float kUntuned = 0.987f;
  Adjustment& adjustment() { return *Adjustment::instance; }
};

TEST_F(Tuning, TheFirstFrameAppliesTheValuesToTheFiveMaterialsAndTheStroke) {
  // The shipped material files hold the tuned values already; start them elsewhere so only
  // the tuning can bring them back.
  Play([this](GameDataManager&) {
    for (const char* path :
         {"materials/character.json", "materials/target.json", "materials/green_obstacle.json",
          "materials/yellow_obstacle.json", "materials/line.json"}) {
      auto material = engine::Assets(engine()).Load<engine::PhysicsMaterial2D>(path);
      // Inside the lambda a failed ASSERT leaves the lambda, not the test, so the checks after
      // Play() still run.
      ASSERT_NE(material, nullptr) << path;
      material->SetFriction(kUntuned);
      material->SetBounciness(kUntuned);
    }
  });
  ASSERT_NE(Adjustment::instance.Get(), nullptr);
  const Adjustment& a = adjustment();
  struct Surface {
    // A reference to the component's own pointer, so the table must not outlive the component.
    const std::shared_ptr<engine::PhysicsMaterial2D>& material;
    float friction;
    float bounciness;
  };
  const Surface surfaces[] = {
      {a.characterMaterial, a.characterFriction, a.characterBounciness},
      {a.targetMaterial, a.targetFriction, a.targetBounciness},
      {a.greenObstacleMaterial, a.greenObstacleFriction, a.greenObstacleBounciness},
      {a.yellowObstacleMaterial, a.yellowObstacleFriction, a.yellowObstacleBounciness},
      {a.lineMaterial, a.lineFriction, a.lineBounciness},
  };
  for (const Surface& s : surfaces) {
    ASSERT_NE(s.material, nullptr);
    EXPECT_FLOAT_EQ(s.material->friction(), s.friction);
    EXPECT_FLOAT_EQ(s.material->bounciness(), s.bounciness);
  }
  // Compares pointers: an equal copy of the line material would fail, because later tuning would
  // not reach it.
  EXPECT_EQ(drawing().material, a.lineMaterial) << "the stroke uses the tuned line material";
  EXPECT_EQ(drawing().widthStart, a.lineThickness);
  EXPECT_EQ(drawing().widthEnd, a.lineThickness);
  EXPECT_EQ(drawing().massScale, a.lineMass);
}

TEST_F(Tuning, NewThicknessSetsBothWidthsAndLineMassReplacesTheMassScale) {
  Play();
  adjustment().lineThickness = 0.35f;
  adjustment().lineMass = 0.2f;
  adjustment().yellowObstacleBounciness = 0.8f;
  // Pushes the three changed numbers out. One thickness lands in two fields, widthStart and
  // widthEnd, so a stroke tuned this way has the same width at both ends.
  adjustment().setConfigure();
  EXPECT_EQ(drawing().widthStart, 0.35f);
  EXPECT_EQ(drawing().widthEnd, 0.35f);
  EXPECT_EQ(drawing().massScale, 0.2f);
  EXPECT_FLOAT_EQ(adjustment().yellowObstacleMaterial->bounciness(), 0.8f);
}

}  // namespace
}  // namespace game_test

/*
 * Copies a scene's tuning numbers into the objects that use them. Start calls setConfigure, which
 * writes friction and bounciness into five materials through Apply, then hands the stroke width
 * and mass scale to the DrawingManager. The materials are shared, so a change here reaches
 * whatever else holds the same asset.
 */
#include "game/adjustment.h"

#include "engine/core/log.h"
#include "engine/physics/physics_material_2d.h"
#include "engine/scene/type_registry.h"
#include "game/drawing_manager.h"

namespace {

// A missing material is logged by name and skipped, so the remaining materials still get their
// values.
void Apply(const std::shared_ptr<engine::PhysicsMaterial2D>& material, const char* name,
           float friction, float bounciness) {
  if (!material) {
    engine::LogError("Adjustment: no {} material", name);
    return;
  }
  material->SetFriction(friction);
  material->SetBounciness(bounciness);
}

}  // namespace

DG_REGISTER_COMPONENT(Adjustment, "Adjustment") {
  type.Field("characterMaterial", &Adjustment::characterMaterial)
      .Field("targetMaterial", &Adjustment::targetMaterial)
      .Field("greenObstacleMaterial", &Adjustment::greenObstacleMaterial)
      .Field("yellowObstacleMaterial", &Adjustment::yellowObstacleMaterial)
      .Field("lineMaterial", &Adjustment::lineMaterial)
      .Field("characterFriction", &Adjustment::characterFriction)
      .Field("characterBounciness", &Adjustment::characterBounciness)
      .Field("targetFriction", &Adjustment::targetFriction)
      .Field("targetBounciness", &Adjustment::targetBounciness)
      .Field("greenObstacleFriction", &Adjustment::greenObstacleFriction)
      .Field("greenObstacleBounciness", &Adjustment::greenObstacleBounciness)
      .Field("yellowObstacleFriction", &Adjustment::yellowObstacleFriction)
      .Field("yellowObstacleBounciness", &Adjustment::yellowObstacleBounciness)
      .Field("lineFriction", &Adjustment::lineFriction)
      .Field("lineBounciness", &Adjustment::lineBounciness)
      .Field("lineThickness", &Adjustment::lineThickness)
      .Field("lineMass", &Adjustment::lineMass)
      .Field("drawingManager", &Adjustment::drawingManager);
}

void Adjustment::Awake() {
  instance = this;
}

// There is no authoring editor to tune live in, so the values are applied once.
void Adjustment::Start() {
  setConfigure();
}

void Adjustment::setConfigure() {
  Apply(characterMaterial, "character", characterFriction, characterBounciness);
  Apply(targetMaterial, "target", targetFriction, targetBounciness);
  Apply(greenObstacleMaterial, "green obstacle", greenObstacleFriction, greenObstacleBounciness);
  Apply(yellowObstacleMaterial, "yellow obstacle", yellowObstacleFriction,
        yellowObstacleBounciness);
  Apply(lineMaterial, "line", lineFriction, lineBounciness);
  DrawingManager* drawing = drawingManager.Get();
  // The materials are already done by now; without a drawing component only the widths and the
  // mass scale are left out.
  if (drawing == nullptr) {
    engine::LogError("Adjustment: no drawing component to configure");
    return;
  }
  // Equal widths at both ends also let DrawingManager::GrowOutline keep its earlier rungs instead
  // of rebuilding the whole outline for each new point.
  drawing->widthStart = lineThickness;
  drawing->widthEnd = lineThickness;
  // Multiplies the stroke's mass on release: a stroke of mass 8 with lineMass 0.5 ends up at 4.
  drawing->massScale = lineMass;
}

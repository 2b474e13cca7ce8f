#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class PhysicsMaterial2D;
}  // namespace engine

class DrawingManager;

/// The level's tuning values: the surfaces of the five shared materials, the stroke width
/// and the stroke's mass scale. One per game scene; applied once on its first frame.
class Adjustment final : public engine::Component {
 public:
  /// The live tuning component of the game scene.
  static inline engine::Ref<Adjustment> instance;

  /// Shared material assets of the dogs, the targets, the two obstacle kinds and the stroke.
  std::shared_ptr<engine::PhysicsMaterial2D> characterMaterial;
  std::shared_ptr<engine::PhysicsMaterial2D> targetMaterial;
  std::shared_ptr<engine::PhysicsMaterial2D> greenObstacleMaterial;
  std::shared_ptr<engine::PhysicsMaterial2D> yellowObstacleMaterial;
  std::shared_ptr<engine::PhysicsMaterial2D> lineMaterial;

  /// Friction and bounciness given to each material, in the order of the materials.
  float characterFriction = 0.4f;
  float characterBounciness = 0.0f;
  float targetFriction = 0.4f;
  float targetBounciness = 0.0f;
  float greenObstacleFriction = 0.4f;
  float greenObstacleBounciness = 0.0f;
  float yellowObstacleFriction = 0.4f;
  float yellowObstacleBounciness = 0.0f;
  float lineFriction = 0.4f;
  float lineBounciness = 0.0f;
  /// Both stroke widths (world units).
  float lineThickness = 0.2f;
  /// The stroke's mass scale.
  float lineMass = 1.0f;

  /// The scene's drawing component.
  engine::Ref<DrawingManager> drawingManager;

  /// Pushes the values into the materials and the drawing component.
  void setConfigure();

  void Awake() override;
  void Start() override;
};

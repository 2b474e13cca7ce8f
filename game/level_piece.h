#pragma once

#include <memory>

#include "engine/core/component.h"

namespace engine {
class Prefab;
}  // namespace engine

/// A place in a level template filled by a shared prefab (a dog, a hive, lava...): the
/// prefab is instantiated as this object's child when the level is created, so it takes the
/// place's position, rotation and scale, and every level uses the prefab's current look and
/// behaviour.
class LevelPiece final : public engine::Component {
 public:
  /// The prefab that fills this place.
  std::shared_ptr<engine::Prefab> prefab;

  void Awake() override;
};

#pragma once

#include <memory>
#include <vector>

#include "engine/scene/asset_database.h"
#include "engine/scene/prefab.h"

/// The level templates and their ink budgets, one data asset for the whole game.
class LevelData final : public engine::ScriptableObject {
 public:
  /// Level templates by zero-based index; the length is the number of levels.
  std::vector<std::shared_ptr<engine::Prefab>> level;
  /// Ink budget of each level (world units of stroke); a missing entry means 50.
  std::vector<float> levelInk;
};

/// Run data asset; nothing in the game reads it.
class InGameData final : public engine::ScriptableObject {
 public:
  int currentLevel = 0;
};

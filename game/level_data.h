#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/prefab.h"

/// The level templates, their pictures and their ink budgets, one data asset for the game.
class LevelData final : public engine::ScriptableObject {
 public:
  /// Level templates by zero-based index; the length is the number of levels.
  std::vector<std::shared_ptr<engine::Prefab>> level;
  /// Ink budget of each level (world units of stroke); a missing entry means 50.
  std::vector<float> levelInk;
  /// The sprite atlas of level pictures the build draws from the level files, one sprite a
  /// level named by PictureName; empty when the pictures are listed in levelpic instead.
  std::string levelpicAtlas;
  /// Picture of each level by zero-based index. Filled from levelpicAtlas on load, one entry
  /// a level; an entry whose picture is missing stays null (and the load logs it).
  std::vector<std::shared_ptr<engine::Sprite>> levelpic;

  /// The name of a level's picture in the atlas: the level file's name without folder and
  /// extension ("levels/level_007.json" -> "level_007").
  static std::string PictureName(std::string_view levelPath);

  /// Takes one picture a level from levelpicAtlas.
  void OnLoaded() override;
};

/// Run data asset; nothing in the game reads it.
class InGameData final : public engine::ScriptableObject {
 public:
  int currentLevel = 0;
};

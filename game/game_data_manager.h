#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/level_data.h"
#include "game/skin_manager.h"

/// Carries which level to play next across scene loads, with the game's data assets.
class GameDataManager final : public engine::Component {
 public:
  static inline engine::Ref<GameDataManager> instance;

  std::shared_ptr<LevelData> levelData;
  std::shared_ptr<InGameData> inGameData;
  /// The dog skins and the worn one, shared with every dog's SkinManager.
  std::shared_ptr<SkinData> skinData;
  /// Zero-based index of the level the next game scene plays.
  int currentLevel = 0;
  /// One-based level to open instead of the saved one when the game starts (a designer's
  /// --level); 0 continues where the player left off.
  int startLevel = 0;

  void Awake() override;
  void Start() override;

 private:
  void WearSavedSkin(int savedSkin);
};

/*
 * Holds the data assets and the level index on one object that outlives scene loads. Awake claims
 * the shared instance, then Start fills in the saved level and skin, so the save manager must
 * exist by then.
 */
#include "game/game_data_manager.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/type_registry.h"
#include "save/save_manager.h"

DG_REGISTER_COMPONENT(GameDataManager, "GameDataManager") {
  type.Field("levelData", &GameDataManager::levelData)
      .Field("inGameData", &GameDataManager::inGameData)
      .Field("skinData", &GameDataManager::skinData)
      .Field("currentLevel", &GameDataManager::currentLevel);
}

void GameDataManager::Awake() {
  if (instance) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(gameObject());
}

void GameDataManager::Start() {
  // Continue where the player left off: the furthest unlocked level.
  if (instance.Get() != this || !SaveManager::instance) {
    // A duplicate turned away in Awake also stops here, so it cannot overwrite the worn skin;
    // without a save manager currentLevel keeps its value.
    return;
  }
  currentLevel = SaveManager::instance->Level();
  const int levels = levelData ? static_cast<int>(levelData->level.size()) : 0;
  if (startLevel > 0 && startLevel <= levels) {
    // startLevel counts from one: with 10 levels, 10 opens index 9, while 11 logs an error and
    // keeps the saved level.
    currentLevel = startLevel - 1;
  } else if (startLevel > 0) {
    engine::LogError("GameDataManager: there is no level {}; the saved level opens", startLevel);
  }
  WearSavedSkin(SaveManager::instance->CurrentSkin());
}

void GameDataManager::WearSavedSkin(int savedSkin) {
  if (!skinData) {
    return;
  }
  // The asset's own index would dress the dog in the wrong skin after a restart.
  if (savedSkin < 0 || savedSkin >= static_cast<int>(skinData->dogSkinList.size())) {
    engine::LogError("GameDataManager: the saved skin {} is not in the skin data ({} skins)",
                     savedSkin, skinData->dogSkinList.size());
    return;
  }
  skinData->DogIndex = savedSkin;
}

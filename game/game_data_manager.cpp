#include "game/game_data_manager.h"

#include "engine/core/engine.h"
#include "engine/scene/serialization.h"
#include "save/save_manager.h"

DG_REGISTER_COMPONENT(GameDataManager, "GameDataManager") {
  type.Field("levelData", &GameDataManager::levelData)
      .Field("inGameData", &GameDataManager::inGameData)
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
  if (instance.Get() == this && SaveManager::instance) {
    currentLevel = SaveManager::instance->Level();
  }
}

/*
 * Gives the home scene a play button that opens the level scene at the saved level.
 */
#include "ui/home_placeholder.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/serialization.h"
#include "engine/ui/ui_event.h"
#include "game/game_data_manager.h"
#include "save/save_manager.h"

DG_REGISTER_COMPONENT(HomePlaceholder, "HomePlaceholder") {}
DG_REGISTER_UI_METHOD(HomePlaceholder, Play);

void HomePlaceholder::Play() {
  GameDataManager* data = GameDataManager::instance.Get();
  SaveManager* save = SaveManager::instance.Get();
  // Both managers are needed: one supplies the level, the other carries it into the next scene.
  // Without them the scene stays as it is.
  if (data == nullptr || save == nullptr) {
    engine::LogError(
        "HomePlaceholder: no GameDataManager or SaveManager; start from the boot "
        "scene");
    return;
  }
  data->currentLevel = save->Level();
  engine::Engine::Current().scenes().LoadScene("Level");
}

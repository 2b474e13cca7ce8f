#include "game/game_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/scene/prefab.h"
#include "engine/scene/serialization.h"
#include "game/drawing_manager.h"
#include "game/event_handle.h"
#include "game/game_data_manager.h"
#include "game/prop_manager.h"
#include "game/spider.h"
#include "save/save_manager.h"

namespace {

constexpr int kFrameRate = 60;
constexpr int kThreeStarCoins = 20;
constexpr int kThreeStarDoubleCoins = 40;
constexpr int kFullStars = 3;
constexpr const char* kSpiderTag = "Spider";

}  // namespace

DG_REGISTER_COMPONENT(GameController, "GameController") {
  type.Field("uiManager", &GameController::uiManager);
}

void GameController::Awake() {
  instance = this;
  currentState = STATE::DRAWING;
  Init();
  CreateLevel();
  engine::Time::SetTargetFrameRate(kFrameRate);
}

void GameController::Init() {
  GameDataManager* data = GameDataManager::instance.Get();
  if (data == nullptr || !data->levelData) {
    engine::LogError(
        "GameController: no GameDataManager with level data; start from the boot "
        "scene");
    return;
  }
  maxLevel = static_cast<int>(data->levelData->level.size());
  levelIndex = data->currentLevel;
  if (SaveManager* save = SaveManager::instance.Get()) {
    coin = save->data.coin;
    levelStar = save->GetLevelStar(levelIndex + 1);
  }
}

void GameController::CreateLevel() {
  GameDataManager* data = GameDataManager::instance.Get();
  if (data == nullptr || !data->levelData || maxLevel <= 0) {
    return;
  }
  // The level after the last is the first again; the remainder also covers saves from a
  // build with more levels, so the templates are never read past their end.
  if (levelIndex >= maxLevel || levelIndex < 0) {
    levelIndex = ((levelIndex % maxLevel) + maxLevel) % maxLevel;
  }
  const std::shared_ptr<engine::Prefab>& prefab = data->levelData->level[levelIndex];
  engine::GameObject* root = prefab ? engine::Instantiate(*prefab) : nullptr;
  if (root == nullptr) {
    engine::LogError("GameController: level {} could not be created", levelIndex);
    return;
  }
  currentLevel = root->GetComponent<Level>();
  if (!currentLevel) {
    engine::LogError("GameController: level {} has no Level component at its root", levelIndex);
  }
}

void GameController::RecreateLevel() {
  if (currentLevel) {
    engine::DestroyImmediate(currentLevel->gameObject());
  }
  CreateLevel();
}

void GameController::Update() {
  if (!fixGetMouseButtonUp() || currentState != STATE::DRAWING) {
    return;
  }
  DrawingManager* drawing = DrawingManager::Instance.Get();
  if (drawing != nullptr && drawing->isStartDraw) {
    EndDrawing();
  } else {
    engine::Log("111");
  }
}

void GameController::EndDrawing() {
  currentState = STATE::PLAYING;
  ActiveDog();
  if (uiManager) {
    uiManager->ActiveClock();
  }
  if (PropManager* props = PropManager::instance.Get()) {
    props->SetWhenGamePlaying();
  }
  for (engine::GameObject* object : engine().FindGameObjectsWithTag(kSpiderTag)) {
    if (auto* spider = object->GetComponent<Spider>()) {
      spider->SetWhenGamePlaying();
    }
  }
}

void GameController::ActiveDog() {
  if (!currentLevel) {
    return;
  }
  for (const engine::Ref<engine::Transform>& dog : currentLevel->dogList) {
    if (!dog) {
      continue;
    }
    if (auto* body = dog->gameObject().GetComponent<engine::Rigidbody2D>()) {
      body->SetBodyType(engine::RigidbodyType2D::Dynamic);
    }
  }
}

void GameController::SetStar(int star) {
  _star = star;
  EventHandle::CallUpdateUI();
}

void GameController::setToZeroStar() {
  SetStar(0);
}
void GameController::setToOneStar() {
  SetStar(1);
}
void GameController::setToTwoStar() {
  SetStar(2);
}

void GameController::GetCoin() {
  if (_star == kFullStars) {
    coin += kThreeStarCoins;
  }
}

void GameController::GetDoubleCoin() {
  if (_star == kFullStars) {
    coin += kThreeStarDoubleCoins;
  }
}

void GameController::SaveData() {
  SaveManager* save = SaveManager::instance.Get();
  if (save == nullptr) {
    engine::LogError("GameController: no SaveManager; the result is not stored");
    return;
  }
  save->data.coin = coin;
  save->needSave = true;
  if (_star > levelStar) {
    save->AddLevelStar(levelIndex + 1, _star);
  }
}

bool GameController::fixGetMouseButtonUp() {
  return engine::Input::touchCount() > 0 &&
         engine::Input::GetTouch(0).phase == engine::TouchPhase::Ended;
}

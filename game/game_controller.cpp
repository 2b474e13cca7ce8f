/*
 * Carries one level from drawing to play and on to its rewards. Awake takes the level number from
 * the shared game data, then builds and checks that level's prefab. While the state is DRAWING,
 * Update watches for a lifted finger, and the first release after a stroke touch starts play for
 * the dogs, clock, props and spiders. Star changes are announced through EventHandle, and the
 * final count decides what is paid and stored through SaveManager.
 */
#include "game/game_controller.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/physics/rigidbody_2d.h"
#include "engine/scene/prefab.h"
#include "engine/scene/type_registry.h"
#include "game/drawing_manager.h"
#include "game/event_handle.h"
#include "game/game_data_manager.h"
#include "game/level_check.h"
#include "game/prop_manager.h"
#include "game/spider.h"
#include "save/save_manager.h"

namespace {

constexpr int kFrameRate = 60;
constexpr int kThreeStarCoins = 20;
constexpr int kThreeStarDoubleCoins = 40;
constexpr int kFullStars = 3;
constexpr const char* kSpiderTag = "Spider";

// The level after the last is the first again; the remainder also covers saves from a
// build with more levels, so the templates are never read past their end.
int WrapLevel(int index, int count) {
  // The count must not be zero, since an index outside the range reaches the remainder; both
  // callers test maxLevel first. With 30 levels, index 31 gives 1, while -1 leaves a remainder of
  // -1 and becomes 29.
  if (index >= 0 && index < count) {
    return index;
  }
  const int rest = index % count;
  return rest < 0 ? rest + count : rest;
}

}  // namespace

DG_REGISTER_COMPONENT(GameController, "GameController") {
  type.Field("uiManager", &GameController::uiManager);
}

void GameController::Awake() {
  instance = this;
  currentState = STATE::DRAWING;
  // Init has to run before CreateLevel, which does nothing while maxLevel is zero.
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
  // Wrapped before the stored stars are read, so they are those of the level played: a
  // worse result must never replace its best. No sum can overflow on the way.
  if (maxLevel > 0) {
    levelIndex = WrapLevel(levelIndex, maxLevel);
  }
  if (SaveManager* save = SaveManager::instance.Get()) {
    // Levels are numbered from 1 in the save but from 0 here, so index 0 reads the stars of level
    // 1.
    levelStar = levelIndex >= 0 && levelIndex < maxLevel ? save->GetLevelStar(levelIndex + 1) : 0;
  }
}

void GameController::CreateLevel() {
  GameDataManager* data = GameDataManager::instance.Get();
  if (data == nullptr || !data->levelData || maxLevel <= 0) {
    return;
  }
  // RecreateLevel arrives here without passing through Init, so the index is brought into range
  // again before it is used on the list.
  levelIndex = WrapLevel(levelIndex, maxLevel);
  const std::shared_ptr<engine::Prefab>& prefab = data->levelData->level[levelIndex];
  engine::GameObject* root = prefab ? engine::Instantiate(*prefab) : nullptr;
  if (root == nullptr) {
    engine::LogError("GameController: level {} could not be created", levelIndex);
    return;
  }
  currentLevel = root->GetComponent<Level>();
  if (!currentLevel) {
    engine::LogError("GameController: level {} has no Level component at its root", levelIndex);
    return;
  }
  // Level files are checked; a template built in memory (a developer's test level) is not.
  const std::string& file = prefab->assetPath();
  std::string refusal =
      file.empty() ? std::string() : LevelCheck::Check(*root, *currentLevel, file);
  if (refusal.empty()) {
    // The ink check also covers templates without a file, and runs only if nothing was refused
    // yet, so the first reason is the one logged.
    refusal = LevelCheck::CheckInk(*data->levelData, levelIndex);
  }
  if (!refusal.empty()) {
    // Without a level nothing can start play, so nothing is won or lost for nothing.
    engine::LogError("GameController: level {} refused: {}", levelIndex + 1, refusal);
    engine::DestroyImmediate(*root);
    // An empty currentLevel makes EndDrawing return before it changes the state.
    currentLevel.Reset();
  }
}

void GameController::RecreateLevel() {
  if (currentLevel) {
    // The old level is removed before CreateLevel builds the next one, so the two do not stand in
    // the scene together.
    engine::DestroyImmediate(currentLevel->gameObject());
  }
  CreateLevel();
}

void GameController::Update() {
  // Leaving DRAWING closes this path, so later releases during play do not start the level again.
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
  if (!currentLevel) {
    engine::LogWarning("GameController: there is no level to play");
    return;
  }
  // Set only after the level test, so without a level the state stays DRAWING.
  currentState = STATE::PLAYING;
  ActiveDog();
  if (uiManager) {
    uiManager->ActiveClock();
  }
  if (PropManager* props = PropManager::instance.Get()) {
    props->SetWhenGamePlaying();
  }
  for (engine::GameObject* object : engine().FindGameObjectsWithTag(kSpiderTag)) {
    // The tag only narrows the search; tagged objects without a Spider component are passed over.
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
      // Physics moves the dogs from here on, as gravity and contacts act on a dynamic body.
      body->SetBodyType(engine::RigidbodyType2D::Dynamic);
    }
  }
}

void GameController::SetStar(int star) {
  // Stored before the event goes out, so a listener that reads the stars sees the new count.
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

void GameController::addCoin(int levelwards) {
  SaveManager* save = SaveManager::instance.Get();
  if (save == nullptr) {
    engine::LogError("GameController: no SaveManager; {} coins are not paid", levelwards);
    return;
  }
  save->SetCoin(save->Coin() + levelwards);
}

// Both rewards share the rewardPaid flag, so a level pays 20 or 40 coins but not both: after
// GetCoin has returned 20, GetDoubleCoin returns 0. Fewer than three stars pay nothing and leave
// the flag unset.
int GameController::PayReward(int coins) {
  if (_star != kFullStars || rewardPaid) {
    return 0;
  }
  rewardPaid = true;
  addCoin(coins);
  return coins;
}

int GameController::GetCoin() {
  return PayReward(kThreeStarCoins);
}

int GameController::GetDoubleCoin() {
  return PayReward(kThreeStarDoubleCoins);
}

void GameController::SaveData() {
  SaveManager* save = SaveManager::instance.Get();
  if (save == nullptr) {
    engine::LogError("GameController: no SaveManager; the result is not stored");
    return;
  }
  save->needSave = true;
  // Only a better result replaces the stored one: with 2 stars saved, 3 is written and 1 is
  // ignored. The save is still requested in either case.
  if (_star > levelStar) {
    save->AddLevelStar(levelIndex + 1, _star);
  }
}

bool GameController::fixGetMouseButtonUp() {
  return DrawingManager::fixGetMouseButtonUp();
}

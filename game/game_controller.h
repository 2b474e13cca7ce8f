#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/level.h"
#include "game/level_hud.h"

/// The spine of one level attempt: the state machine, the level instance, the stars and
/// coins of the attempt. One per game scene, created afresh with every load.
class GameController final : public engine::Component {
 public:
  enum class STATE : std::int32_t { DRAWING = 0, PLAYING = 1, FINISH = 2, GAMEOVER = 3 };

  static inline engine::Ref<GameController> instance;

  engine::Ref<Level> currentLevel;
  int maxLevel = 0;
  engine::Ref<LevelHud> uiManager;
  int _star = 3;
  int levelIndex = 0;
  int coin = 0;
  int levelStar = 0;
  STATE currentState = STATE::DRAWING;

  int Star() const { return _star; }

  void Init();
  void CreateLevel();
  /// Destroys the level now and builds it again (a new dog skin was picked).
  void RecreateLevel();
  void EndDrawing();
  void ActiveDog();
  void setToZeroStar();
  void setToOneStar();
  void setToTwoStar();
  void addCoin(int levelwards) { coin += levelwards; }
  /// 20 coins for a three-star result.
  void GetCoin();
  /// 40 coins for a three-star result (the double-coins reward).
  void GetDoubleCoin();
  void SaveData();
  /// A touch is present and the first one has just ended (a cancelled one does not count).
  static bool fixGetMouseButtonUp();

  void Awake() override;
  void Update() override;

 private:
  void SetStar(int star);
};

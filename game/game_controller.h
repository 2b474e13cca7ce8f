#pragma once

#include <cstdint>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/level.h"
#include "game/level_hud.h"

/// The spine of one level attempt: the state machine, the level instance and the stars of
/// the attempt. One per game scene, created afresh with every load.
///
/// Coins: the saved record (SaveManager::Coin) is the one owner of the player's coin total.
/// Everyone who changes it (this controller's rewards, the shop's purchases and its coin
/// video) writes it there at once, so no order of shop, collect, double and videos can
/// undo another's change. This controller only remembers whether the attempt's three-star
/// reward has been paid, so it is paid at most once.
class GameController final : public engine::Component {
 public:
  enum class STATE : std::int32_t { DRAWING = 0, PLAYING = 1, FINISH = 2, GAMEOVER = 3 };

  /// The live controller of the loaded game scene; null once the scene is gone.
  static inline engine::Ref<GameController> instance;

  /// The level built for this attempt; null when it could not be built or was refused.
  engine::Ref<Level> currentLevel;
  /// Number of level templates in the level data.
  int maxLevel = 0;
  /// The HUD, told when play starts; set in the scene.
  engine::Ref<LevelHud> uiManager;
  /// Stars the attempt is worth so far (3 until the ink rule or a skip lowers it).
  int _star = 3;
  /// Zero-based index of the level played, wrapped into the templates.
  int levelIndex = 0;
  /// Best stars stored for this level before the attempt.
  int levelStar = 0;
  /// The attempt's three-star reward was paid (collect, double, or leaving a won level).
  bool rewardPaid = false;
  /// Where the attempt is: drawing, playing, won or lost.
  STATE currentState = STATE::DRAWING;

  /// The stars the attempt is worth so far.
  int Star() const { return _star; }

  /// Reads the level count, the level index (wrapped) and the level's stored best stars.
  void Init();
  /// Builds the template of levelIndex and keeps its Level in currentLevel.
  void CreateLevel();
  /// Destroys the level now and builds it again (a new dog skin was picked).
  void RecreateLevel();
  /// Play starts: the dogs fall, the clock runs, props and spiders move.
  void EndDrawing();
  /// Makes every dog of the level a dynamic body.
  void ActiveDog();
  /// Set the stars to 0, 1 or 2 and raise the UI update.
  void setToZeroStar();
  void setToOneStar();
  void setToTwoStar();
  /// Pays coins into the saved total at once.
  static void addCoin(int levelwards);
  /// Pays the 20 coins of a three-star result, once per attempt; returns the coins paid.
  int GetCoin();
  /// Pays the 40 coins of a three-star result (the double-coins reward), once per attempt
  /// and instead of GetCoin; returns the coins paid.
  int GetDoubleCoin();
  /// Stores the attempt's stars when they beat the stored best and requests a save (the
  /// coins are in the saved total already).
  void SaveData();
  /// A touch is present and the first one has just ended (a cancelled one does not count).
  static bool fixGetMouseButtonUp();

  void Awake() override;
  void Update() override;

 private:
  void SetStar(int star);
  int PayReward(int coins);
};

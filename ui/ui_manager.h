#pragma once

#include <vector>

#include "common/game_event.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/level_hud.h"

class GameController;
class TotalStar;

/// The game scene's heads-up display and the conductor of the level's ending: ink bar,
/// level and coin texts, stars, the level clock that declares the win, the result pages,
/// and the navigation actions the scene's buttons call. One per game scene.
class UIManager final : public LevelHud {
 public:
  /// Coins in one coin flight, and the seconds between their starts.
  static constexpr int kFlightCoins = 8;
  static constexpr float kCoinInterval = 0.03f;

  /// The live HUD of the loaded game scene.
  static inline engine::Ref<UIManager> Instance;

  /// The ink bar; its fill is the fraction of ink left.
  engine::Ref<engine::Image> inkAmont;
  /// The level clock, shown when play starts.
  engine::Ref<engine::GameObject> clock;
  /// The clock's whole seconds left.
  engine::Ref<engine::Text> clockText;
  /// Length of the level clock, seconds.
  float timerMax = 10.0f;
  /// Shown first when the level is lost.
  engine::Ref<engine::GameObject> fail;
  /// The fail page, shown 1 s after fail.
  engine::Ref<engine::GameObject> failPanel;
  /// Shown first when the level is won.
  engine::Ref<engine::GameObject> complete;
  /// The win page, shown 1 s after complete.
  engine::Ref<engine::GameObject> winPanel;
  /// Shown 2 s after the win page.
  engine::Ref<engine::GameObject> normalCollect;
  /// The cross-promotion panel, switched on at the start of either result.
  engine::Ref<engine::GameObject> crossPromo;
  /// The extra-ink button.
  engine::Ref<engine::GameObject> InkBTN;
  /// The skin bubble.
  engine::Ref<engine::GameObject> skinBubble;
  /// The game scene's shop panel.
  engine::Ref<engine::GameObject> Shop;
  /// Two rows of three stars: entries 0-2 one row, 3-5 the same stars of the other.
  std::vector<engine::Ref<engine::GameObject>> starUIList;
  /// The level controller, taken on the first frame.
  engine::Ref<GameController> gameController;
  /// The win page's coin reward display (three stars only).
  engine::Ref<engine::GameObject> LevelCoinUI;
  /// The win page's plain next button (fewer than three stars).
  engine::Ref<engine::GameObject> nextBtn;
  /// The win page's collect and double buttons (three stars only).
  engine::Ref<engine::GameObject> CollectBtns;
  /// The level number on the HUD and on the win page.
  engine::Ref<engine::Text> levelText;
  engine::Ref<engine::Text> levelTextInWin;
  /// The coin balance on the HUD and on the win page: the saved total less the coins still
  /// flying to the counter.
  engine::Ref<engine::Text> coinText;
  engine::Ref<engine::Text> coinTextInWin;
  /// The star total on the win page.
  engine::Ref<TotalStar> totalStar;
  /// Start and end points of the coin flight.
  engine::Ref<engine::GameObject> starPoint;
  engine::Ref<engine::GameObject> endPoint;
  /// The coin the coin flight copies.
  engine::Ref<engine::GameObject> coinPrefab;
  /// The win page's note that every level is complete and what comes next, shown in the
  /// place of complete when the last level is won.
  engine::Ref<engine::GameObject> allComplete;

  /// Shows and starts the level clock (play started).
  void ActiveClock() override;
  /// Decides the ending when the clock ran out: the loss if the level is over, else the win.
  void ShowResult();
  /// Star rows after a star was lost; nothing during GAMEOVER.
  void UpdateStarUI();
  /// Both coin texts show the saved balance, less the coins still in flight.
  void UpdataCoinUI();
  /// Both level texts show "LEVEL " and the one-based level.
  void UpdateLevelUI();
  /// The ink bar shows the ink left.
  void ShowInkAmount();
  /// Unlocks the level after the furthest on the skip path, saves, loads the next level.
  void NextLevel();
  /// Loads this level again.
  void Replay();
  /// Loads the home scene. Leaving a won level keeps its coins: a three-star reward not yet
  /// paid (collect or double) is paid as collect would pay it.
  void Home();
  /// Asks for the skip-level video; its reward stores one star and moves on.
  void SkipLevel();
  /// Flies one coin from around starPoint to endPoint, then removes it.
  void CoinMove();
  /// Flies eight coins, kCoinInterval apart, carrying coins already paid into the saved
  /// total between them: the counters count up as each one lands.
  void RepeatCoinMove(int carried = 0);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;
  void Update() override;

 private:
  void OnUpdateUI();
  void OnPaintStart();
  /// The extra-ink button goes once its reward was paid in this attempt.
  void HideUsedInkOffer();
  void TickClock();
  void StartFail();
  engine::Routine FailSequence();
  engine::Routine WinSequence();
  engine::Routine ReleaseUiPreparation();
  engine::Routine CoinFlight(int carried);
  void LaunchCarrying(int share);
  bool LastLevelWon() const;
  void StoreWinNow();
  void ShowStarTotal();

  float timer = 0.0f;
  bool startClock = false;
  int coinsInFlight_ = 0;
  GameEvent::Subscription updateUISubscription_ = 0;
  GameEvent::Subscription paintStartSubscription_ = 0;
};

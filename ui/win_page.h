#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/button.h"
#include "game/game_controller.h"

class UIManager;

/// The win page's buttons: next, collect the level's coins, double them through a
/// rewarded video, retry, the shop and home. Collect and double are alternatives: whichever
/// pays first ends both, and the level controller pays the reward once.
class WinPage final : public engine::Component {
 public:
  /// Seconds between paying the coins and moving on to the next level.
  static constexpr float kNextLevelDelay = 1.5f;

  engine::Ref<engine::Button> nextBtn;
  engine::Ref<engine::Button> collectBtn;
  engine::Ref<engine::Button> doubleBtn;
  engine::Ref<engine::Button> retryBtn;
  engine::Ref<engine::Button> shopBtn;
  engine::Ref<engine::Button> homeBtn;
  /// Taken from the live instances on the first frame.
  engine::Ref<GameController> gameController;
  engine::Ref<::UIManager> UIManager;

  /// Moves on once (a second tap does nothing).
  void OnClick_nextBtn();
  /// Adds the three-star coins, flies them to the counter, moves on 1.5 s later.
  void OnClick_collectBtn();
  /// Asks for the double-coins video; its reward adds twice the coins and moves on.
  void OnClick_doubleBtn();
  /// Plays the level again.
  void OnClick_retryBtn();
  /// Shows the game scene's shop.
  void OnClick_shopBtn();
  /// Goes to the home screen as the HUD's home button does (keeping the won coins).
  void OnClick_homeBtn();
  /// Moves on to the next level.
  void Next();

  void Start() override;

 private:
  engine::Routine CollectAndMoveOn();
  /// Ends both coin buttons: one of them is paying.
  void EndCoinButtons();
  /// Flies the coins just paid to the counter and refreshes the page.
  void ShowPaid(int coins);
};

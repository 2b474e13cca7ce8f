/*
 * Connects the win page's buttons to the level controller and the HUD. Next, retry, shop and home
 * go straight to the HUD. Collect and double first ask the controller for an amount, show it as
 * flying coins, then move on after kNextLevelDelay. An amount of 0 ends either path before
 * anything is shown or loaded.
 */
#include "ui/win_page.h"

#include "ads/base_ads_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/type_registry.h"
#include "game/event_handle.h"
#include "ui/ui_manager.h"

namespace {

void AddClick(const engine::Ref<engine::Button>& button, std::function<void()> handler) {
  if (button) {
    button->onClick.AddListener(std::move(handler));
  }
}

void RemoveClicks(const engine::Ref<engine::Button>& button) {
  if (button) {
    button->onClick.RemoveAllListeners();
  }
}

}  // namespace

DG_REGISTER_COMPONENT(WinPage, "WinPage") {
  type.Field("nextBtn", &WinPage::nextBtn)
      .Field("collectBtn", &WinPage::collectBtn)
      .Field("doubleBtn", &WinPage::doubleBtn)
      .Field("retryBtn", &WinPage::retryBtn)
      .Field("shopBtn", &WinPage::shopBtn)
      .Field("homeBtn", &WinPage::homeBtn);
}

void WinPage::Start() {
  gameController = GameController::instance.Get();
  // The leading :: is needed because the member UIManager hides the class of that name. Either
  // reference may be null, so the handlers test before use.
  UIManager = ::UIManager::Instance.Get();
  AddClick(nextBtn, [this] { OnClick_nextBtn(); });
  AddClick(collectBtn, [this] { OnClick_collectBtn(); });
  AddClick(doubleBtn, [this] { OnClick_doubleBtn(); });
  AddClick(retryBtn, [this] { OnClick_retryBtn(); });
  AddClick(shopBtn, [this] { OnClick_shopBtn(); });
  AddClick(homeBtn, [this] { OnClick_homeBtn(); });
}

void WinPage::OnClick_nextBtn() {
  RemoveClicks(nextBtn);
  Next();
}

void WinPage::EndCoinButtons() {
  RemoveClicks(collectBtn);
  RemoveClicks(doubleBtn);
}

// Call this only after the controller has paid, since the counters show the saved total less the
// coins in flight. Eight coins start 0.03 s apart, the last 0.21 s after the first, well inside
// the 1.5 s before the next level.
void WinPage::ShowPaid(int coins) {
  EventHandle::CallUpdateUI();
  if (UIManager) {
    UIManager->RepeatCoinMove(coins);
  }
}

void WinPage::OnClick_collectBtn() {
  StartCoroutine(CollectAndMoveOn());
}

engine::Routine WinPage::CollectAndMoveOn() {
  EndCoinButtons();
  // Nothing when the double's video paid first: its own move on is under way.
  const int paid = gameController ? gameController->GetCoin() : 0;
  if (paid == 0) {
    co_return;
  }
  ShowPaid(paid);
  co_await engine::WaitForSeconds{kNextLevelDelay};
  Next();
}

void WinPage::OnClick_doubleBtn() {
  BaseAdsManager* ads = BaseAdsManager::INSTANCE.Get();
  if (ads == nullptr) {
    engine::LogError("WinPage: no ad manager; the coins cannot be doubled");
    return;
  }
  engine::Ref<WinPage> self = this;
  ads->ShowRewardAds(BaseAdsManager::RewardType::Double_Money, [self] {
    // The reward may arrive after the page was left, or after collect already paid.
    if (!self || !self->gameController) {
      return;
    }
    // Done when the reward arrives rather than on the tap, so a video that pays nothing leaves
    // both buttons working.
    self->EndCoinButtons();
    const int paid = self->gameController->GetDoubleCoin();
    if (paid == 0) {
      return;
    }
    self->ShowPaid(paid);
    self->Invoke([self] { self->Next(); }, kNextLevelDelay);
  });
}

void WinPage::OnClick_retryBtn() {
  if (UIManager) {
    UIManager->Replay();
  }
}

void WinPage::OnClick_shopBtn() {
  if (UIManager && UIManager->Shop) {
    UIManager->Shop->SetActive(true);
  }
}

void WinPage::OnClick_homeBtn() {
  if (UIManager) {
    UIManager->Home();
  }
}

void WinPage::Next() {
  if (UIManager) {
    UIManager->NextLevel();
  }
}

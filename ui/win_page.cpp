/*
 * Connects the win page's buttons to paying out coins and leaving the level. Collect and double
 * both pass through TakeCoinButtons, which lets only the first payer continue; that path pays
 * through the controller, raises the UI update, starts the coin flight and calls Next after a
 * delay. Next and retry skip the payment and go straight to UIManager, which does the saving and
 * scene loading.
 */
#include "ui/win_page.h"

#include "ads/base_ads_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/serialization.h"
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
      .Field("shopBtn", &WinPage::shopBtn);
}

void WinPage::Start() {
  gameController = GameController::instance.Get();
  // The member UIManager hides the class of the same name inside this scope, hence the leading
  // colons.
  UIManager = ::UIManager::Instance.Get();
  AddClick(nextBtn, [this] { OnClick_nextBtn(); });
  AddClick(collectBtn, [this] { OnClick_collectBtn(); });
  AddClick(doubleBtn, [this] { OnClick_doubleBtn(); });
  AddClick(retryBtn, [this] { OnClick_retryBtn(); });
  AddClick(shopBtn, [this] { OnClick_shopBtn(); });
}

void WinPage::OnClick_nextBtn() {
  // Each NextLevel call raises the level index, so a second tap before the scene changes would
  // jump over a level.
  RemoveClicks(nextBtn);
  Next();
}

bool WinPage::TakeCoinButtons() {
  RemoveClicks(collectBtn);
  RemoveClicks(doubleBtn);
  // Removing the click handlers is not enough: a video requested earlier can still deliver its
  // reward after collect has paid, without any click.
  if (coinsPaid_) {
    return false;
  }
  coinsPaid_ = true;
  return true;
}

void WinPage::OnClick_collectBtn() {
  StartCoroutine(CollectAndMoveOn());
}

engine::Routine WinPage::CollectAndMoveOn() {
  if (!TakeCoinButtons()) {
    co_return;
  }
  if (gameController) {
    gameController->GetCoin();
  }
  // Raised after the payment so that the coin labels are redrawn from the new balance.
  EventHandle::CallUpdateUI();
  if (UIManager) {
    UIManager->RepeatCoinMove();
  }
  co_await engine::WaitForSeconds{kNextLevelDelay};
  Next();
}

void WinPage::OnClick_doubleBtn() {
  BaseAdsManager* ads = BaseAdsManager::INSTANCE.Get();
  if (ads == nullptr) {
    engine::LogError("WinPage: no ad manager; the coins cannot be doubled");
    return;
  }
  // The coin buttons stay active until the reward arrives, so collect remains usable if it never
  // does.
  engine::Ref<WinPage> self = this;
  ads->ShowRewardAds(BaseAdsManager::RewardType::Double_Money, [self] {
    // The reward may arrive after the page was left, or after collect already paid.
    if (!self || !self->TakeCoinButtons()) {
      return;
    }
    if (self->gameController) {
      self->gameController->GetDoubleCoin();
    }
    EventHandle::CallUpdateUI();
    if (self->UIManager) {
      self->UIManager->RepeatCoinMove();
    }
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

void WinPage::Next() {
  if (UIManager) {
    UIManager->NextLevel();
  }
}

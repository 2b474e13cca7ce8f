/*
 * Runs the shop panel: it builds a slot for each catalogue item, shows their states and the coin
 * balance, and handles the reward video and the notice for too few coins. Slots are made one per
 * BuildAhead call, so the home screen can spread the work over frames, and Start makes whatever is
 * left. The save manager holds the coins and slot states; the panel redraws from it whenever it is
 * enabled.
 */
#include "ui/shop_manager.h"

#include <fmt/format.h>

#include "ads/base_ads_manager.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/scene/prefab.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/ui_event.h"
#include "save/save_manager.h"
#include "ui/home_manager.h"
#include "ui/shop_panel_host.h"
#include "ui/ui_manager.h"

namespace {

constexpr const char* kHomeScene = "Home";

using SlotState = SlotItem::SlotState;

}  // namespace

DG_REGISTER_COMPONENT(ShopManager, "ShopManager") {
  type.Field("slotItem", &ShopManager::slotItem)
      .Field("content", &ShopManager::content)
      .Field("shopItemData", &ShopManager::shopItemData)
      .Field("coinNumber", &ShopManager::coinNumber)
      .Field("currentSelect", &ShopManager::currentSelect)
      .Field("notice", &ShopManager::notice)
      .Field("noticeOffer", &ShopManager::noticeOffer);
}

DG_REGISTER_UI_METHOD(ShopManager, Home);
DG_REGISTER_UI_METHOD(ShopManager, Reward);
DG_REGISTER_UI_METHOD(ShopManager, Close);

void ShopManager::Awake() {
  // A second shop destroys its own object and leaves the first registered.
  if (instance && instance.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
}

void ShopManager::OnEnable() {
  refreshCoin();
  // Slots built ahead may show states from before a purchase or a skin worn elsewhere.
  if (!itemList.empty()) {
    refreshSlots();
  }
}

void ShopManager::OnDisable() {
  // Also cancels the pending hide, so a reopened shop does not show an old notice.
  HideNotice();
}

void ShopManager::Start() {
  refreshCoin();
  // The slots a screen did not build ahead.
  while (!BuildAhead()) {
  }
}

void ShopManager::refreshCoin() {
  SaveManager* save = SaveManager::instance.Get();
  if (coinNumber && save != nullptr) {
    coinNumber->text = fmt::format("{}", save->Coin());
  }
}

void ShopManager::generateButton() {
  itemList.clear();
  while (!BuildAhead()) {
  }
}

// Makes the next slot and returns true when there is nothing more to do. The length of itemList is
// the progress mark: with 3 of 8 slots made, a call builds item 3 and returns false, and the call
// that builds item 7 also refreshes the states and returns true.
bool ShopManager::BuildAhead() {
  SaveManager* save = SaveManager::instance.Get();
  if (!slotItem || !content || !shopItemData || save == nullptr) {
    engine::LogError(
        "ShopManager: the slots cannot be built (slot prefab, content, catalogue or "
        "save data missing)");
    // Failure also returns true, because callers repeat until they get it; false here would keep
    // the loop in Start running forever.
    return true;
  }
  const std::size_t i = itemList.size();
  if (i >= shopItemData->shopItem.size()) {
    return true;
  }
  const int k = static_cast<int>(i);
  engine::GameObject* placed = engine::Instantiate(*slotItem, &content->transform());
  SlotItem* slot = placed != nullptr ? placed->GetComponent<SlotItem>() : nullptr;
  if (slot == nullptr) {
    engine::LogError("ShopManager: the slot prefab has no SlotItem at its root");
    return true;
  }
  itemList.emplace_back(slot);
  slot->initSet(shopItemData->shopItem[i], k);
  // Adds the entry of an item new to the record, locked.
  save->SetShopItemState(k, static_cast<int>(SlotState::LOCK));
  if (itemList.size() < shopItemData->shopItem.size()) {
    return false;
  }
  // Waits for the last slot, so that one pass sets the states of the whole list.
  refreshSlots();
  return true;
}

void ShopManager::refreshSlots() {
  SaveManager* save = SaveManager::instance.Get();
  if (save == nullptr) {
    return;
  }
  currentSelect = save->CurrentSkin();
  for (std::size_t i = 0; i < itemList.size(); ++i) {
    SlotItem* slot = itemList[i].Get();
    if (slot == nullptr) {
      continue;
    }
    const int k = static_cast<int>(i);
    slot->setState(save->GetShopItemState(k));
    // The worn skin overrides its saved state: if skin 2 is worn but recorded as locked, slot 2
    // shows as used and the record is changed to match.
    if (k == currentSelect) {
      // Written straight into the list: it reaches the file with the next save.
      save->ShopItemState()[i] = static_cast<int>(SlotState::USED);
      slot->setState(static_cast<int>(SlotState::USED));
    }
  }
}

// Acts on currentSelect, so it has to run while that still names the skin being taken off.
void ShopManager::setToUnuse() {
  if (currentSelect >= 0 && currentSelect < static_cast<int>(itemList.size())) {
    if (SlotItem* worn = itemList[static_cast<std::size_t>(currentSelect)].Get()) {
      worn->setState(static_cast<int>(SlotState::UNUSE));
    }
  }
  if (SaveManager* save = SaveManager::instance.Get()) {
    save->SetShopItemState(currentSelect, static_cast<int>(SlotState::UNUSE));
  }
}

void ShopManager::Home() {
  // Leaving a level has its own rules (the won coins).
  if (UIManager* hud = UIManager::Instance.Get()) {
    hud->Home();
    return;
  }
  engine::Scenes(engine::Engine::Current()).LoadScene(kHomeScene);
}

void ShopManager::Reward() {
  BaseAdsManager* ads = BaseAdsManager::INSTANCE.Get();
  if (ads == nullptr) {
    engine::LogError("ShopManager: no ad manager; no coin video");
    return;
  }
  HideNotice();
  // The callback captures nothing and looks the managers up again, so it does not depend on this
  // shop still existing when it runs.
  ads->ShowRewardAds(BaseAdsManager::RewardType::Get_Money, [] {
    SaveManager* save = SaveManager::instance.Get();
    if (save == nullptr) {
      return;
    }
    save->SetCoin(save->Coin() + kRewardCoins);
    // Comes after SetCoin because the displays read the balance from the save manager.
    CoinsChanged();
  });
}

void ShopManager::NotEnoughCoins() {
  if (!notice) {
    return;
  }
  BaseAdsManager* ads = BaseAdsManager::INSTANCE.Get();
  if (noticeOffer) {
    // The video is offered only when one is ready to play; otherwise the notice appears without
    // the offer.
    noticeOffer->SetActive(ads != nullptr && ads->RewardedAdsIsReady());
  }
  notice->SetActive(true);
  // Drops the timer of an earlier notice; otherwise a second notice shown just before that timer
  // ran out would vanish almost at once.
  CancelInvoke();
  Invoke([this] { HideNotice(); }, kNoticeSeconds);
}

void ShopManager::HideNotice() {
  CancelInvoke();
  if (notice) {
    notice->SetActive(false);
  }
}

void ShopManager::Close() {
  engine::Transform* parent = transform().parent();
  // Under a host the host is switched off, since that is the object the home screen activates.
  // Switching off only this panel would leave it hidden the next time the host is shown.
  if (parent != nullptr && parent->gameObject().GetComponent<ShopPanelHost>() != nullptr) {
    parent->gameObject().SetActive(false);
    return;
  }
  gameObject().SetActive(false);
}

// Refreshes whichever coin displays are live. Each is looked up separately, so it works with the
// shop closed and with either the level or the home screen absent.
void ShopManager::CoinsChanged() {
  if (ShopManager* shop = instance.Get()) {
    shop->refreshCoin();
  }
  if (UIManager* hud = UIManager::Instance.Get()) {
    hud->UpdataCoinUI();
  }
  if (HomeManager* home = HomeManager::instance.Get()) {
    home->updateCoin();
  }
}

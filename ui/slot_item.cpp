/*
 * Fills a shop slot from its catalogue item and keeps its look in step with one state. initSet
 * supplies the index and price that a tap relies on, and setState brings in a state from outside.
 * A tap runs clickOnSlot, which takes the price if the slot is locked, has the shop release the
 * worn slot, and ends in Wear, which passes the new index on to the save, the shop and the skin
 * data.
 */
#include "ui/slot_item.h"

#include <fmt/format.h>

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/button.h"
#include "game/game_data_manager.h"
#include "save/save_manager.h"
#include "ui/home_manager.h"
#include "ui/shop_manager.h"

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
  if (object) {
    object->SetActive(shown);
  }
}

// Tested before the cast to SlotState; relies on LOCK being the lowest value and USED the highest.
bool IsSlotState(int num) {
  return num >= static_cast<int>(SlotItem::SlotState::LOCK) &&
         num <= static_cast<int>(SlotItem::SlotState::USED);
}

}  // namespace

DG_REGISTER_COMPONENT(SlotItem, "SlotItem") {
  type.Field("title", &SlotItem::title)
      .Field("itemImage", &SlotItem::itemImage)
      .Field("bgImage", &SlotItem::bgImage)
      .Field("unuseSpr", &SlotItem::unuseSpr)
      .Field("usedSpr", &SlotItem::usedSpr)
      .Field("buy", &SlotItem::buy)
      .Field("use", &SlotItem::use)
      .Field("used", &SlotItem::used);
}

void SlotItem::Start() {
  if (auto* button = GetComponent<engine::Button>()) {
    button->onClick.AddListener([this] { clickOnSlot(); });
  }
}

void SlotItem::initSet(const Item& data, int num) {
  index = num;
  price = data.price;
  if (title) {
    title->text = data.itemName;
  }
  if (itemImage) {
    itemImage->sprite = data.itemIcon;
  }
  engine::Transform* priceHolder = buy ? buy->transform().GetChild(0) : nullptr;
  if (auto* priceText = priceHolder != nullptr
                            ? priceHolder->gameObject().GetComponent<engine::Text>()
                            : nullptr) {
    priceText->text = fmt::format("{}", price);
  }
}

void SlotItem::setState(int num) {
  // A number outside 0 to 2, such as 5, keeps the current state.
  if (IsSlotState(num)) {
    currentState = static_cast<SlotState>(num);
  }
  updateSlot();
}

void SlotItem::updateSlot() {
  if (bgImage) {
    bgImage->sprite = currentState == SlotState::USED ? usedSpr : unuseSpr;
  }
  SetShown(buy, currentState == SlotState::LOCK);
  SetShown(use, currentState == SlotState::UNUSE);
  SetShown(used, currentState == SlotState::USED);
}

void SlotItem::clickOnSlot() {
  SaveManager* save = SaveManager::instance.Get();
  ShopManager* shop = ShopManager::instance.Get();
  if (save == nullptr || shop == nullptr || currentState == SlotState::USED) {
    return;
  }
  if (currentState == SlotState::LOCK) {
    // A balance equal to the price is enough: 100 coins buy a skin costing 100 and leave 0.
    if (save->Coin() < price) {
      shop->NotEnoughCoins();
      return;
    }
    save->SetCoin(save->Coin() - price);
    // Comes before Wear, while currentSelect still names the previously worn slot.
    shop->setToUnuse();
    ShopManager::CoinsChanged();
  } else {
    shop->setToUnuse();
  }
  Wear();
}

void SlotItem::Wear() {
  currentState = SlotState::USED;
  updateSlot();
  // Not checked for null because clickOnSlot, the only caller, returns early without a save.
  SaveManager* save = SaveManager::instance.Get();
  save->SetShopItemState(index, static_cast<int>(SlotState::USED));
  save->SetCurrentSkin(index);
  if (ShopManager* shop = ShopManager::instance.Get()) {
    shop->currentSelect = index;
  }
  GameDataManager* data = GameDataManager::instance.Get();
  if (data != nullptr && data->skinData) {
    data->skinData->DogIndex = index;
  }
  if (HomeManager* home = HomeManager::instance.Get()) {
    home->ShowWornDog();
  }
}

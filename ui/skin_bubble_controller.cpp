#include "ui/skin_bubble_controller.h"

#include "ads/base_ads_manager.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/transform.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/rect_transform.h"
#include "game/game_controller.h"
#include "game/game_data_manager.h"
#include "save/save_manager.h"
#include "ui/slot_item.h"

namespace {

using SlotState = SlotItem::SlotState;

// Makes sure the saved list has an entry per catalogue item. A fresh list starts with the
// first skin owned and worn and is saved at once; a list saved before the catalogue grew
// gets locked entries (saved with the next change).
void PadShopItemStates(SaveManager& save, int items) {
  std::vector<std::int32_t>& states = save.ShopItemState();
  if (states.empty()) {
    states.assign(static_cast<std::size_t>(items), static_cast<std::int32_t>(SlotState::LOCK));
    if (!states.empty()) {
      states[0] = static_cast<std::int32_t>(SlotState::USED);
    }
    save.SaveData();
    return;
  }
  for (int k = static_cast<int>(states.size()); k < items; ++k) {
    save.SetShopItemState(k, static_cast<int>(SlotState::LOCK));
  }
}

}  // namespace

DG_REGISTER_COMPONENT(SkinBubbleController, "SkinBubbleController") {
  type.Field("shopItem", &SkinBubbleController::shopItem)
      .Field("bubble", &SkinBubbleController::bubble)
      .Field("button", &SkinBubbleController::button)
      .Field("image", &SkinBubbleController::image);
}

void SkinBubbleController::Start() {
  Show();
  if (!button) {
    return;
  }
  // The bubble was just shown: place it now, or its first layout would read as a drag.
  if (auto* rect = button->GetComponent<engine::RectTransform>()) {
    rect->ForceLayout();
  }
  startPos = button->transform().localPosition();
}

void SkinBubbleController::Show() {
  GameController* controller = GameController::instance.Get();
  SaveManager* save = SaveManager::instance.Get();
  if (controller == nullptr || save == nullptr || !shopItem) {
    return;
  }
  if ((controller->levelIndex + 1) % kOfferEvery != 0) {
    return;
  }
  const int items = static_cast<int>(shopItem->shopItem.size());
  PadShopItemStates(*save, items);
  const std::vector<std::int32_t>& states = save->ShopItemState();
  cheapestSkinID = -1;
  for (int k = 0; k < items; ++k) {
    if (states[static_cast<std::size_t>(k)] == static_cast<std::int32_t>(SlotState::LOCK)) {
      cheapestSkinID = k;
      break;
    }
  }
  if (cheapestSkinID < 0) {
    return;
  }
  if (image) {
    image->sprite = shopItem->shopItem[static_cast<std::size_t>(cheapestSkinID)].itemIcon;
  }
  if (button) {
    button->onClick.AddListener([this] { OnBubbleClicked(); });
  }
  if (bubble) {
    bubble->SetActive(true);
  }
}

void SkinBubbleController::OnBubbleClicked() {
  if (!button) {
    return;
  }
  const engine::Vector3 now = button->transform().localPosition();
  const engine::Vector3 moved = now - startPos;
  if (moved.x * moved.x + moved.y * moved.y + moved.z * moved.z >= kStillDistanceSqr) {
    // The release that ends a drag: the new place is where the next tap is judged from.
    startPos = now;
    return;
  }
  BaseAdsManager* ads = BaseAdsManager::INSTANCE.Get();
  if (ads == nullptr) {
    engine::LogError("SkinBubbleController: no ad manager; no free skin");
    return;
  }
  engine::Ref<SkinBubbleController> self = this;
  ads->ShowRewardAds(BaseAdsManager::RewardType::FreeSkin, [self] {
    if (self) {
      self->GrantSkin();
    }
  });
}

void SkinBubbleController::GrantSkin() {
  SaveManager* save = SaveManager::instance.Get();
  if (save == nullptr || cheapestSkinID < 0) {
    return;
  }
  save->SetShopItemState(save->CurrentSkin(), static_cast<int>(SlotState::UNUSE));
  save->SetShopItemState(cheapestSkinID, static_cast<int>(SlotState::USED));
  save->SetCurrentSkin(cheapestSkinID);
  GameDataManager* data = GameDataManager::instance.Get();
  if (data != nullptr && data->skinData) {
    data->skinData->DogIndex = cheapestSkinID;
  }
  if (GameController* controller = GameController::instance.Get()) {
    controller->RecreateLevel();
  }
  gameObject().SetActive(false);
}

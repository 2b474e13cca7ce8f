#pragma once

#include <memory>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/scene/prefab.h"
#include "engine/ui/text.h"
#include "ui/shop_item_data.h"
#include "ui/slot_item.h"

/// The skin shop panel: one slot per catalogue item kept in step with the saved item
/// states, the coin balance, and a video that pays coins. One live shop per scene.
class ShopManager final : public engine::Component {
 public:
  /// Coins the coin video pays.
  static constexpr int kRewardCoins = 20;
  /// Seconds the not-enough-coins message stays.
  static constexpr float kNoticeSeconds = 2.5f;

  /// The live shop; null once its object is gone.
  static inline engine::Ref<ShopManager> instance;

  /// The slot placed for every catalogue item; its root carries the SlotItem.
  std::shared_ptr<engine::Prefab> slotItem;
  /// Parent of the slots; its layout places them.
  engine::Ref<engine::GameObject> content;
  /// The catalogue.
  std::shared_ptr<ShopItemData> shopItemData;
  /// The coin balance.
  engine::Ref<engine::Text> coinNumber;
  /// The slots in catalogue order, built ahead (BuildAhead) or on the first frame.
  std::vector<engine::Ref<SlotItem>> itemList;
  /// Catalogue index of the worn skin.
  int currentSelect = 0;
  /// The message that a tapped skin costs more coins than the player has; hidden.
  engine::Ref<engine::GameObject> notice;
  /// The coin video offered in that message, shown only when a video is ready.
  engine::Ref<engine::GameObject> noticeOffer;

  /// The coin text shows the saved balance.
  void refreshCoin();
  /// Builds one slot per catalogue item from the saved states; the worn one is USED.
  void generateButton();
  /// Builds the next slot while the panel is still hidden, one a call so that no frame
  /// builds them all, and opening the panel only shows them (it brings their states and the
  /// coins up to date). True once every slot is built, or when none can be.
  bool BuildAhead();
  /// The worn skin and every slot's state from the saved data; the worn one is USED.
  void refreshSlots();
  /// The worn slot becomes owned-only (another is about to be worn); saved.
  void setToUnuse();
  /// Leaves for the home scene; in the game scene as the HUD's home button does.
  void Home();
  /// The coin video: its reward adds kRewardCoins and refreshes every coin text.
  void Reward();
  /// Says that a skin costs more than the balance, for kNoticeSeconds, offering the coin
  /// video when one is ready.
  void NotEnoughCoins();
  /// Hides the panel (the object hosting it, when it was placed by a ShopPanelHost).
  void Close();
  /// Refreshes every coin text on screen after the balance changed.
  static void CoinsChanged();

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void Start() override;

 private:
  void HideNotice();
};

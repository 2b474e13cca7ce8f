#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/shop_item_data.h"

/// One slot of the shop: a skin's picture, name and price, and what tapping it does (buy,
/// equip, or nothing when it is worn). Built by the ShopManager from its template.
class SlotItem final : public engine::Component {
 public:
  /// The saved states of a shop item.
  enum class SlotState : std::int32_t { LOCK = 0, UNUSE = 1, USED = 2 };

  SlotState currentState = SlotState::LOCK;
  /// The skin's name.
  engine::Ref<engine::Text> title;
  /// The skin's picture.
  engine::Ref<engine::Image> itemImage;
  /// The slot background, unuseSpr or usedSpr by state.
  engine::Ref<engine::Image> bgImage;
  std::shared_ptr<engine::Sprite> unuseSpr;
  std::shared_ptr<engine::Sprite> usedSpr;
  /// Shown while locked; its first child carries the price text.
  engine::Ref<engine::GameObject> buy;
  /// Shown while owned and not worn.
  engine::Ref<engine::GameObject> use;
  /// Shown while worn.
  engine::Ref<engine::GameObject> used;
  /// Coins it costs, and its catalogue index; set by initSet.
  int price = 0;
  int index = 0;

  /// Shows catalogue item data as slot num.
  void initSet(const Item& data, int num);
  /// Takes state num when it is a SlotState value, then redraws.
  void setState(int num);
  /// Shows the background and the one control of the current state.
  void updateSlot();
  /// The slot's button: buys (when affordable, else the shop says so) or equips it;
  /// nothing when worn.
  void clickOnSlot();

  void Start() override;

 private:
  void Wear();
};

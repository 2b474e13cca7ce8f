#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "engine/scene/asset_database.h"

/// One entry of the shop catalogue; entry k sells dog skin k.
struct Item {
  /// The slot's title.
  std::string itemName;
  /// The slot's picture of the skin.
  std::shared_ptr<engine::Sprite> itemIcon;
  /// Coins it costs; 0 for the skin every player starts with.
  int price = 0;
};

/// The shop catalogue, in shop order; item k is skin k of the skin data.
class ShopItemData final : public engine::ScriptableObject {
 public:
  std::vector<Item> shopItem;
};

namespace engine {

/// An item record is {"itemName": text, "itemIcon": sprite path, "price": coins}.
template <>
struct FieldCodec<Item> {
  static void Read(const Json& v, Item& out, ReadContext& ctx);
  static Json Write(const Item& v, WriteContext& ctx);
};
template <>
struct FieldOpsOf<Item> {
  static const FieldOps& Get();
};

}  // namespace engine

/*
 * Reads and writes shop catalogue entries as JSON objects and registers the catalogue as an asset.
 * Each member goes through the codec of its own type, so the icon is handled like any other sprite
 * reference.
 */
#include "ui/shop_item_data.h"

#include "engine/scene/field_codecs.h"

namespace engine {

void FieldCodec<Item>::Read(const Json& v, Item& out, ReadContext& ctx) {
  if (!v.is_object()) {
    ThrowExpected("an item {\"itemName\": ..., \"itemIcon\": ..., \"price\": ...}", v);
  }
  // Each key is optional: a missing one leaves the value already in out, which for a fresh Item
  // means no name, no icon and price 0.
  if (v.contains("itemName")) {
    FieldCodec<std::string>::Read(v["itemName"], out.itemName, ctx);
  }
  if (v.contains("itemIcon")) {
    FieldCodec<std::shared_ptr<Sprite>>::Read(v["itemIcon"], out.itemIcon, ctx);
  }
  if (v.contains("price")) {
    FieldCodec<int>::Read(v["price"], out.price, ctx);
  }
}

Json FieldCodec<Item>::Write(const Item& v, WriteContext& ctx) {
  return Json{{"itemName", v.itemName},
              {"itemIcon", FieldCodec<std::shared_ptr<Sprite>>::Write(v.itemIcon, ctx)},
              {"price", v.price}};
}

const FieldOps& FieldOpsOf<Item>::Get() {
  return CodecFieldOps<Item>();
}

}  // namespace engine

DG_REGISTER_ASSET(ShopItemData, "ShopItemData") {
  type.Field("shopItem", &ShopItemData::shopItem);
}

/*
 * Checks that the shop's item list, the skin list and the icon atlas describe the same skins.
 * Items and skins are joined by index, and both are tied to the atlas by the skin name cut out of
 * sprite names. Prices are checked separately, because their order in the list matters too.
 */
#include "ui/shop_item_data.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/engine.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/serialization.h"
#include "engine/testing/headless_engine.h"
#include "game/skin_manager.h"

namespace {

// "dog/<skin>/idle_0" -> "<skin>"; empty for any other name.
std::string SkinOf(const std::string& spriteName) {
  const std::string prefix = "dog/";
  // The search starts behind the prefix to skip its own slash. For "dog/husky/idle_0" the slash is
  // at 9, so five characters from 4 give "husky".
  const std::size_t slash = spriteName.find('/', prefix.size());
  if (spriteName.rfind(prefix, 0) != 0 || slash == std::string::npos) {
    return {};
  }
  return spriteName.substr(prefix.size(), slash - prefix.size());
}

class CatalogueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    items = engine::Assets(host.engine()).Load<ShopItemData>("data/shop_item_data.json");
    skins = engine::Assets(host.engine()).Load<SkinData>("data/skin_data.json");
    ASSERT_NE(items, nullptr);
    ASSERT_NE(skins, nullptr);
  }

  // Declared first and so destroyed last, after the asset pointers below are released.
  engine::testing::HeadlessEngine host;
  std::shared_ptr<ShopItemData> items;
  std::shared_ptr<SkinData> skins;
};

TEST_F(CatalogueTest, SellsEverySkinTheArtToolDrawsOnceWithItsOwnFrames) {
  std::string error;
  const engine::Json atlas =
      engine::ReadJsonFile(engine::Assets(host.engine()).Resolve("art/dog_icons.json"), error);
  ASSERT_TRUE(atlas.is_object()) << error;
  std::set<std::string> drawn;
  for (const auto& [name, rect] : atlas["sprites"].items()) {
    // The frames of one skin collapse into one entry. A name outside the pattern enters as an
    // empty string, so it is not silently passed over.
    drawn.insert(SkinOf(name));
  }
  ASSERT_EQ(skins->dogSkinList.size(), items->shopItem.size());
  std::set<std::string> sold;
  for (std::size_t k = 0; k < items->shopItem.size(); ++k) {
    SCOPED_TRACE("item " + std::to_string(k));
    const Item& item = items->shopItem[k];
    ASSERT_NE(item.itemIcon, nullptr);
    const std::string skin = SkinOf(item.itemIcon->name());
    EXPECT_TRUE(sold.insert(skin).second) << skin << " is sold twice";
    EXPECT_FALSE(item.itemName.empty());
    const DogSkin* loaded = skins->LoadSkin(static_cast<int>(k));
    ASSERT_NE(loaded, nullptr);
    const DogSkin& frames = *loaded;
    ASSERT_EQ(frames.dogIdleSkinList.size(), static_cast<std::size_t>(SkinManager::kIdleFrames));
    ASSERT_EQ(frames.dogHurtSkinList.size(), static_cast<std::size_t>(SkinManager::kHurtFrames));
    for (const auto* list : {&frames.dogIdleSkinList, &frames.dogHurtSkinList}) {
      for (const auto& sprite : *list) {
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(SkinOf(sprite->name()), skin) << sprite->name() << " belongs to another skin";
      }
    }
  }
  // Equality works both ways: a skin drawn but not sold fails, and so does one sold but not drawn.
  EXPECT_EQ(sold, drawn);
}

TEST_F(CatalogueTest, TheFirstSkinIsFreeAndPricesRiseFromOneHundred) {
  ASSERT_GE(items->shopItem.size(), 2u);
  EXPECT_EQ(items->shopItem[0].price, 0);
  EXPECT_EQ(items->shopItem[1].price, 100);
  // Starts at 2 because the first two prices are fixed above; equal neighbours fail as well.
  for (std::size_t k = 2; k < items->shopItem.size(); ++k) {
    EXPECT_GT(items->shopItem[k].price, items->shopItem[k - 1].price) << "item " << k;
  }
  EXPECT_EQ(skins->DogIndex, 0) << "a new player wears skin 0";
}

}  // namespace

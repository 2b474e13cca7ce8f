/*
 * Drives the home scene through real boot and scripted touches, then checks the widgets, the save
 * record and the singletons that result. A typical test seeds the record in the setup passed to
 * OpenHome, which runs after boot but before the home scene loads, and then taps design points.
 * Widgets, SaveManager and ShopManager are read back directly, so a shop purchase is checked both
 * in the record and on screen. The last tests switch scenes and follow which manager instances
 * survive.
 */
#include "ui/home_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/scene/scene_manager.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "tests/ui/home_fixture.h"
#include "ui/shop_manager.h"
#include "ui/shop_panel_host.h"
#include "ui/slot_item.h"
#include "ui/ui_manager.h"

namespace ui_test {
namespace {

using HomeManagerTest = HomeFixture;

TEST_F(HomeManagerTest, CoinTextShowsTheSavedBalance) {
  OpenHome([](SaveManager& save, GameDataManager&) { save.SetCoin(1234); });
  EXPECT_EQ(home().coin->text, "1234");
}

// The panel is a pointer to member because parameters are built when tests are registered, long
// before a HomeManager exists; each test applies it to the live one.
struct PanelCase {
  const char* name;
  engine::Vector2 open;   // the home button that opens it
  engine::Vector2 close;  // its close button
  engine::Ref<engine::GameObject> HomeManager::*panel;
};

class HomePanels : public HomeFixture, public ::testing::WithParamInterface<PanelCase> {};

TEST_P(HomePanels, OpenAndCloseWithTheButtonSound) {
  const PanelCase& c = GetParam();
  OpenHome();
  // Resolved only after OpenHome, since home() dereferences the instance that the home scene
  // creates.
  const engine::Ref<engine::GameObject>& panel = home().*c.panel;
  ASSERT_TRUE(panel);
  EXPECT_FALSE(Shown(panel));
  // Silenced before each tap, so a playing sound can only come from that tap and not from the one
  // before.
  audio().buttonAudio->Stop();
  Tap(c.open);
  EXPECT_TRUE(Shown(panel));
  EXPECT_TRUE(audio().buttonAudio->isPlaying());
  h().RunFrames(2);
  audio().buttonAudio->Stop();
  Tap(c.close);
  EXPECT_FALSE(Shown(panel));
  EXPECT_TRUE(audio().buttonAudio->isPlaying());
}

// The fixture's button constants are protected and can't be named at namespace scope, so the
// points are repeated as numbers. Moving the LEVELS or settings button means changing them here as
// well as in HomeFixture.
INSTANTIATE_TEST_SUITE_P(
    Panels, HomePanels,
    ::testing::Values(PanelCase{"LevelSelector", {540, 520}, {970, 1650}, &HomeManager::levelPanel},
                      PanelCase{"Settings", {320, 260}, {890, 1290}, &HomeManager::settingPanel}),
    [](const ::testing::TestParamInfo<PanelCase>& info) { return info.param.name; });

TEST_F(HomeManagerTest, TheSelectorsAllLevelsButtonSwapsItForTheBlockChooser) {
  OpenHome();
  Tap(kLevelsButton);
  h().RunFrames(2);
  Tap(kAllLevels);
  EXPECT_FALSE(Shown(home().levelPanel));
  EXPECT_TRUE(Shown(home().levelCoosePanel));
  h().RunFrames(2);
  Tap({960, 1650});  // the chooser's close button
  EXPECT_FALSE(Shown(home().levelCoosePanel));
}

// SetCoin alone leaves the label as it was: it must still read 10 after the balance becomes 75.
// That makes the later 75 proof that opening the shop refreshes it.
TEST_F(HomeManagerTest, ShopOpensTheShopPanelAndRefreshesTheCoins) {
  OpenHome([](SaveManager& save, GameDataManager&) { save.SetCoin(10); });
  SaveManager::instance->SetCoin(75);  // earned while home was open
  ASSERT_EQ(home().coin->text, "10");
  audio().buttonAudio->Stop();
  Tap(kShopButton);
  EXPECT_TRUE(Shown(home().shopPanel));
  EXPECT_EQ(home().shopPanel->name(), "ShopPanel");
  EXPECT_EQ(home().coin->text, "75");
  EXPECT_TRUE(audio().buttonAudio->isPlaying());
}

TEST_F(HomeManagerTest, BuyingInTheHomeShopWearsTheSkinAndLowersTheHomeCoinText) {
  constexpr engine::Vector2 kSecondSlot{540, 1300};
  OpenHome([](SaveManager& save, GameDataManager&) { save.SetCoin(150); });
  Tap(kShopButton);
  h().RunFrames(2);  // the panel is placed and its slots built
  ShopManager* shop = ShopManager::instance.Get();
  ASSERT_NE(shop, nullptr) << "the home scene's shop panel holds no shop";
  ASSERT_GT(shop->itemList.size(), 1u);
  SlotItem* pug = shop->itemList[1].Get();
  ASSERT_NE(pug, nullptr);
  // The slot has to start locked, or the tap would wear an owned skin and take no coins. The price
  // is read from the slot, so the expected balance follows the catalogue.
  ASSERT_EQ(pug->currentState, SlotItem::SlotState::LOCK);
  Tap(kSecondSlot);
  EXPECT_EQ(SaveManager::instance->Coin(), 150 - pug->price);
  EXPECT_EQ(SaveManager::instance->CurrentSkin(), 1);
  EXPECT_EQ(home().coin->text, std::to_string(150 - pug->price));
}

TEST_F(HomeManagerTest, TheDogWearsTheSavedSkinAndTheSkinWornInTheShop) {
  OpenHome([](SaveManager& save, GameDataManager&) {
    save.data.shopItemState = {1, 0, 2};
    save.SetCurrentSkin(2);
    save.SetCoin(500);
  });
  // Expected icons come from the same catalogue asset, so new art needs no change here. Skin 2 is
  // worn on opening, and buying slot 1 must then change the dog without leaving the home screen.
  const auto catalogue = engine::Assets(engine()).Load<ShopItemData>("data/shop_item_data.json");
  ASSERT_NE(home().dog, nullptr);
  EXPECT_EQ(home().dog->sprite, catalogue->shopItem[2].itemIcon);

  constexpr engine::Vector2 kSecondSlot{540, 1300};
  Tap(kShopButton);
  h().RunFrames(2);  // the panel is placed and its slots built
  Tap(kSecondSlot);
  ASSERT_EQ(SaveManager::instance->CurrentSkin(), 1) << "the pug was not bought";
  EXPECT_EQ(home().dog->sprite, catalogue->shopItem[1].itemIcon);
}

TEST_F(HomeManagerTest, TheShopBuiltAheadOpensWithTheCoinsAndSkinsOfTheMomentItOpens) {
  using State = SlotItem::SlotState;
  constexpr engine::Vector2 kSecondSlot{540, 1300};
  constexpr int kWornElsewhere = 3;
  constexpr int kShopBuildFrames = 30;
  OpenHome([](SaveManager& save, GameDataManager&) { save.SetCoin(10); });
  const auto* host = home().shopPanel->GetComponent<ShopPanelHost>();
  // The host has no panel at first, so null means not built yet. The shop counts as built once it
  // has one slot for each catalogue item.
  const auto built = [&] {
    ShopManager* shop =
        host->panel() != nullptr ? host->panel()->GetComponent<ShopManager>() : nullptr;
    return shop != nullptr && shop->itemList.size() == shop->shopItemData->shopItem.size();
  };
  ASSERT_TRUE(h().RunUntil(built, kShopBuildFrames))
      << "the shop was not built while the home screen showed";
  ASSERT_FALSE(Shown(home().shopPanel));
  ShopManager* shop = host->panel()->GetComponent<ShopManager>();
  // A copy of the references, not of the slots: comparing it after opening shows whether the same
  // slot objects are still in use.
  const std::vector<engine::Ref<SlotItem>> builtAhead = shop->itemList;

  // After the slots were built: coins earned, the pug bought and another skin worn.
  SaveManager& save = *SaveManager::instance;
  // The record now differs from what the hidden slots were built with: skins 0 and 1 are owned but
  // not worn, and skin 3 is worn. Opening the panel has to bring the old slots up to date.
  save.SetCoin(275);
  save.SetShopItemState(0, static_cast<int>(State::UNUSE));
  save.SetShopItemState(1, static_cast<int>(State::UNUSE));
  save.SetShopItemState(kWornElsewhere, static_cast<int>(State::USED));
  save.SetCurrentSkin(kWornElsewhere);
  Tap(kShopButton);
  ASSERT_TRUE(Shown(home().shopPanel));
  EXPECT_EQ(ShopManager::instance.Get(), shop);
  EXPECT_EQ(shop->itemList, builtAhead) << "opening the shop built its slots again";
  EXPECT_EQ(shop->coinNumber->text, "275");
  const auto shows = [&](int k) {
    return shop->itemList[static_cast<std::size_t>(k)]->currentState;
  };
  EXPECT_EQ(shows(0), State::UNUSE);
  EXPECT_EQ(shows(1), State::UNUSE);
  // Slot 2 was left alone in the record, so it must still be locked and offer its price on the
  // first child of its buy button.
  EXPECT_EQ(shows(2), State::LOCK);
  const SlotItem& husky = *shop->itemList[2];
  EXPECT_TRUE(Shown(husky.buy));
  EXPECT_EQ(husky.buy->transform().GetChild(0)->gameObject().GetComponent<engine::Text>()->text,
            std::to_string(shop->shopItemData->shopItem[2].price));
  EXPECT_EQ(shows(kWornElsewhere), State::USED);
  SlotItem& worn = *shop->itemList[kWornElsewhere];
  EXPECT_TRUE(Shown(worn.used));
  EXPECT_FALSE(Shown(worn.buy));
  EXPECT_EQ(worn.bgImage->sprite, worn.usedSpr);

  // Wearing the pug takes the skin worn elsewhere off.
  h().RunFrames(2);
  // Slot 1 is already owned, so this tap wears it. Only one skin may be worn, so slot 3 must
  // change both on screen and in the record.
  Tap(kSecondSlot);
  EXPECT_EQ(shows(1), State::USED);
  EXPECT_EQ(shows(kWornElsewhere), State::UNUSE);
  EXPECT_EQ(save.GetShopItemState(kWornElsewhere), static_cast<int>(State::UNUSE));
  EXPECT_EQ(save.CurrentSkin(), 1);
}

TEST_F(HomeManagerTest, ASecondHomeManagerGoesAndTheFirstStays) {
  OpenHome();
  const engine::Ref<HomeManager> first = HomeManager::instance;
  engine::GameObject& other = engine().CreateGameObject("AnotherHome");
  other.AddComponent<HomeManager>();
  h().RunFrames(1);
  EXPECT_EQ(HomeManager::instance.Get(), first.Get());
  // The whole extra object has to go, not just its component.
  EXPECT_EQ(h().Find("AnotherHome"), nullptr);
}

TEST_F(HomeManagerTest, TheHomeManagerIsGoneWithItsScene) {
  OpenHome();
  home().Play();
  ASSERT_TRUE(
      h().RunUntil([&] { return engine::Scenes(engine()).activeScene().name == "Level"; }, 10));
  EXPECT_EQ(HomeManager::instance.Get(), nullptr);
}

TEST_F(HomeManagerTest, TheHudsHomeButtonLoadsHome) {
  OpenHome();
  home().Play();
  // The HUD's instance marks the game scene as up; one more frame runs before its button is
  // touched.
  ASSERT_TRUE(h().RunUntil([&] { return UIManager::Instance.Get() != nullptr; }, 10));
  h().RunFrames(1);
  Tap({280, 1800});  // the HUD's home button, top left
  ASSERT_TRUE(
      h().RunUntil([&] { return engine::Scenes(engine()).activeScene().name == "Home"; }, 10));
  h().RunFrames(1);
  EXPECT_NE(HomeManager::instance.Get(), nullptr);
  // Both instances follow their scenes: home's is set again and the HUD's reads null.
  EXPECT_EQ(UIManager::Instance.Get(), nullptr);
}

}  // namespace
}  // namespace ui_test

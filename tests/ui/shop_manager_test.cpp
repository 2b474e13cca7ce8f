/*
 * Plays the shop inside the real game scene: a test prepares the save record, opens the panel,
 * taps slots and compares the slot's look, the record, the coin labels and the dog's skin index.
 * The record keeps 0 for a locked skin, 1 for an owned one and 2 for the worn one, and a change of
 * skin has to move two entries together. The panel must be opened before the shop and slot helpers
 * are used, because the manager they dereference does not exist until the Shop object has been
 * active for a frame.
 */
#include "ui/shop_manager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "game/game_data_manager.h"
#include "game/skin_manager.h"
#include "game_scene_fixture.h"
#include "ui/shop_panel_host.h"

namespace {

using State = SlotItem::SlotState;
using ui_test::GameSceneTest;

constexpr int kLevelOne = 0;

// The game scene's shop, opened as the win page's shop button opens it.
class ShopTest : public GameSceneTest {
 protected:
  // Setup is handed on to PlayLevel, so the record is ready before the slots are built from it.
  // The size check matters because slot() indexes the list without a bounds check.
  void OpenShop(const std::function<void(SaveManager&)>& setup = {}) {
    PlayLevel(kLevelOne, setup);
    ASSERT_FALSE(Shown(hud().Shop));
    hud().Shop->SetActive(true);
    h().RunFrames(1);
    ASSERT_NE(ShopManager::instance.Get(), nullptr);
    ASSERT_EQ(shop().itemList.size(), shop().shopItemData->shopItem.size());
  }

  ShopManager& shop() { return *ShopManager::instance; }
  SlotItem& slot(int k) { return *shop().itemList[static_cast<std::size_t>(k)]; }
  int price(int k) { return slot(k).price; }
  // Clicks the button on the slot itself, whatever its state; the tests of owned and worn skins
  // read the result without running a frame.
  void Tap(int k) { slot(k).GetComponent<engine::Button>()->Click(); }
  SaveManager& save() { return *SaveManager::instance; }
  int DogIndex() { return GameDataManager::instance->skinData->DogIndex; }

  /// What the slot shows: which one of buy, use and worn, and its background.
  void ExpectShows(int k, State state) {
    SCOPED_TRACE("slot " + std::to_string(k));
    SlotItem& s = slot(k);
    EXPECT_EQ(s.currentState, state);
    // The three comparisons together demand that one marker is on and the other two are off.
    EXPECT_EQ(Shown(s.buy), state == State::LOCK);
    EXPECT_EQ(Shown(s.use), state == State::UNUSE);
    EXPECT_EQ(Shown(s.used), state == State::USED);
    EXPECT_EQ(s.bgImage->sprite, state == State::USED ? s.usedSpr : s.unuseSpr);
  }
};

TEST_F(ShopTest, FirstOpeningOnAFreshRecordWearsSkinZeroAndPricesTheRest) {
  OpenShop();
  const int items = static_cast<int>(shop().itemList.size());
  std::vector<std::int32_t> expected(static_cast<std::size_t>(items), 0);
  expected[0] = 2;
  EXPECT_EQ(save().ShopItemState(), expected);
  ExpectShows(0, State::USED);
  for (int k = 1; k < items; ++k) {
    ExpectShows(k, State::LOCK);
    // The price label is found as the first child of the buy object, so reordering those children
    // breaks this check.
    EXPECT_EQ(slot(k).buy->transform().GetChild(0)->gameObject().GetComponent<engine::Text>()->text,
              std::to_string(shop().shopItemData->shopItem[static_cast<std::size_t>(k)].price));
  }
  EXPECT_EQ(slot(2).title->text, "Husky");
  EXPECT_EQ(slot(2).itemImage->sprite, shop().shopItemData->shopItem[2].itemIcon);

  // Written into the list without a save of its own; the next save carries it.
  save().SaveData();
  EXPECT_EQ(StoredRecord().shopItemState, expected);
}

struct BuyCase {
  const char* name;
  int extraCoins;  // balance minus the price of skin 2
  bool bought;
};

class ShopBuyTest : public ShopTest, public ::testing::WithParamInterface<BuyCase> {};

// With a price P, a balance of P + 50 leaves 50, exactly P leaves 0 and is still enough, and P - 1
// is refused with the balance untouched.
TEST_P(ShopBuyTest, BuyingNeedsThePriceAndWearsTheSkinAtOnce) {
  const BuyCase& c = GetParam();
  OpenShop();
  const int balance = price(2) + c.extraCoins;
  save().SetCoin(balance);
  // Both coin displays are refreshed by hand after SetCoin, so the refused case also starts with
  // labels that match the balance.
  shop().refreshCoin();
  hud().UpdataCoinUI();
  Tap(2);
  h().RunFrames(1);

  const int expectedCoins = c.bought ? c.extraCoins : balance;
  EXPECT_EQ(save().Coin(), expectedCoins);
  EXPECT_EQ(shop().coinNumber->text, std::to_string(expectedCoins));
  EXPECT_EQ(hud().coinText->text, std::to_string(expectedCoins));
  ExpectShows(2, c.bought ? State::USED : State::LOCK);
  ExpectShows(0, c.bought ? State::UNUSE : State::USED);
  EXPECT_EQ(save().CurrentSkin(), c.bought ? 2 : 0);
  EXPECT_EQ(shop().currentSelect, c.bought ? 2 : 0);
  EXPECT_EQ(DogIndex(), c.bought ? 2 : 0);
  EXPECT_EQ(save().GetShopItemState(2), c.bought ? 2 : 0);
  // The skin worn before drops from 2 to 1, not to 0: it stays owned.
  EXPECT_EQ(save().GetShopItemState(0), c.bought ? 1 : 2);
  EXPECT_EQ(Shown(shop().notice), !c.bought) << "only a skin out of reach says so";
}

INSTANTIATE_TEST_SUITE_P(Balances, ShopBuyTest,
                         ::testing::Values(BuyCase{"FiftyOver", 50, true},
                                           BuyCase{"ExactlyThePrice", 0, true},
                                           BuyCase{"OneCoinShort", -1, false}),
                         [](const ::testing::TestParamInfo<BuyCase>& info) {
                           // The case name becomes part of the test name, so it has to be unique
                           // and made of letters and digits.
                           return info.param.name;
                         });

TEST_F(ShopTest, TappingAnOwnedSkinWearsItForFree) {
  OpenShop([](SaveManager& s) {
    s.SetCoin(30);
    // Skin 0 is worn and skin 3 is owned; after the tap the two have swapped values and the 30
    // coins are still there.
    s.ShopItemState() = {2, 0, 0, 1};
  });
  Tap(3);
  EXPECT_EQ(save().Coin(), 30);
  ExpectShows(3, State::USED);
  ExpectShows(0, State::UNUSE);
  EXPECT_EQ(save().CurrentSkin(), 3);
  EXPECT_EQ(DogIndex(), 3);
  EXPECT_EQ(save().GetShopItemState(0), 1);
  EXPECT_EQ(save().GetShopItemState(3), 2);
}

TEST_F(ShopTest, TappingTheWornSkinChangesNothing) {
  OpenShop([](SaveManager& s) {
    s.SetCoin(500);
    s.ShopItemState() = {1, 2, 0};
    s.SetCurrentSkin(1);
  });
  const UserData before = save().data;
  // Cleared after the shop has opened, so a save requested by the opening is not mistaken for one
  // caused by the tap.
  save().needSave = false;
  Tap(1);
  EXPECT_EQ(save().data, before);
  EXPECT_FALSE(save().needSave);
  ExpectShows(1, State::USED);
  ExpectShows(0, State::UNUSE);
}

TEST_F(ShopTest, TheCoinVideoPaysTwentyOnlyWhenItsRewardIsGranted) {
  OpenShop([](SaveManager& s) { s.SetCoin(7); });
  // The unpaid request comes first on the same shop, so coins granted for it by mistake would also
  // spoil the later total of 7 + 20 = 27.
  ads->pays = false;
  shop().Reward();
  h().RunFrames(3);
  EXPECT_EQ(save().Coin(), 7);

  ads->pays = true;
  shop().Reward();
  h().RunFrames(3);
  EXPECT_EQ(ads->kinds.back(), BaseAdsManager::RewardType::Get_Money);
  EXPECT_EQ(save().Coin(), 27);
  EXPECT_EQ(shop().coinNumber->text, "27");
  EXPECT_EQ(hud().coinText->text, "27");
  EXPECT_EQ(hud().coinTextInWin->text, "27");
}

struct NoticeCase {
  const char* name;
  bool videoReady;
};

// Lets the test framework print the parameter by name instead of as raw bytes. It is found through
// the argument's type, so it must stay in the namespace of NoticeCase.
void PrintTo(const NoticeCase& c, std::ostream* os) {
  *os << c.name;
}

class ShopNoticeTest : public ShopTest, public ::testing::WithParamInterface<NoticeCase> {};

TEST_P(ShopNoticeTest, ASkinOutOfReachSaysSoAndOffersTheCoinVideoWhenOneIsReady) {
  const NoticeCase& c = GetParam();
  OpenShop();
  ads->ready = c.videoReady;
  // Ten coins short, so the tap must be refused in both cases and only the offer differs.
  const int balance = price(2) - 10;
  save().SetCoin(balance);
  ASSERT_FALSE(Shown(shop().notice));
  Tap(2);
  h().RunFrames(1);
  ASSERT_TRUE(Shown(shop().notice));
  EXPECT_EQ(
      shop().notice->transform().Find("Message")->gameObject().GetComponent<engine::Text>()->text,
      "Not enough coins");
  EXPECT_EQ(Shown(shop().noticeOffer), c.videoReady);
  EXPECT_EQ(ads->rewardRequests, 0) << "the offer asks for nothing by itself";
  ExpectShows(2, State::LOCK);
  EXPECT_EQ(save().Coin(), balance);

  if (c.videoReady) {
    shop().noticeOffer->GetComponent<engine::Button>()->Click();
    h().RunFrames(2);
    EXPECT_EQ(ads->rewardRequests, 1);
    EXPECT_EQ(ads->kinds.back(), BaseAdsManager::RewardType::Get_Money);
    // The reward is added and not spent: ten short plus twenty would now cover the price, yet the
    // whole sum is still in the record.
    EXPECT_EQ(save().Coin(), balance + ShopManager::kRewardCoins);
    EXPECT_FALSE(Shown(shop().notice)) << "taken up, the offer goes";
    return;
  }
  // Converts seconds to frames at 60 a second and adds five to spare, so a duration of 2 s would
  // run 125 frames.
  h().RunFrames(static_cast<int>(ShopManager::kNoticeSeconds * 60) + 5);
  EXPECT_FALSE(Shown(shop().notice)) << "the message goes by itself";
  EXPECT_EQ(ads->rewardRequests, 0);
}

INSTANTIATE_TEST_SUITE_P(Videos, ShopNoticeTest,
                         ::testing::Values(NoticeCase{"Ready", true},
                                           NoticeCase{"NoneReady", false}),
                         [](const ::testing::TestParamInfo<NoticeCase>& info) {
                           return info.param.name;
                         });

TEST_F(ShopTest, TheHostPlacesThePanelWhenFirstShownAndKeepsItAcrossCloseAndReopen) {
  PlayLevel(kLevelOne);
  auto* host = hud().Shop->GetComponent<ShopPanelHost>();
  ASSERT_NE(host, nullptr);
  EXPECT_EQ(host->panel(), nullptr) << "an inactive host places nothing";
  EXPECT_EQ(ShopManager::instance.Get(), nullptr);

  hud().Shop->SetActive(true);
  h().RunFrames(1);
  ASSERT_NE(host->panel(), nullptr);
  EXPECT_EQ(host->panel()->transform().parent(), &hud().Shop->transform());
  ASSERT_NE(ShopManager::instance.Get(), nullptr);
  const std::size_t slots = shop().content->transform().childCount();
  EXPECT_EQ(slots, shop().shopItemData->shopItem.size());

  shop().Close();
  EXPECT_FALSE(Shown(hud().Shop));
  hud().Shop->SetActive(true);
  h().RunFrames(1);
  // The same child count after reopening shows that the panel was kept and its slots were not
  // added a second time.
  EXPECT_EQ(shop().content->transform().childCount(), static_cast<int>(slots));
}

TEST_F(ShopTest, ABoughtSkinIsWornByTheDogAfterARestart) {
  OpenShop([](SaveManager& s) { s.SetCoin(1000); });
  Tap(3);
  ASSERT_EQ(save().CurrentSkin(), 3);
  const int coinsLeft = save().Coin();
  h().RunFrames(2);  // the purchase is written in the frame after it

  // A new run of the program on the same data folder.
  harness.reset();
  // The new harness starts without the preferences system and the scene list, so both are set up
  // again before Play.
  harness = std::make_unique<engine::testing::PlayHarness>();
  engine().AddSystem<engine::PrefsSystem>(engine::DataFolder::Path());
  engine::Scenes(engine()).SetBuildList(
      {{"Boot", "scenes/boot.json", {}}, {"Level", "scenes/level.json", {}}});
  Play();
  h().RunFrames(2);
  EXPECT_EQ(SaveManager::instance->Coin(), coinsLeft);
  EXPECT_EQ(GameDataManager::instance->skinData->DogIndex, 3);
  const DogSkin& worn = GameDataManager::instance->skinData->dogSkinList[3];
  engine::GameObject* dog = h().FindWithTag("Dog");
  ASSERT_NE(dog, nullptr);
  const auto& idle = worn.dogIdleSkinList;
  const auto shown = dog->GetComponent<engine::SpriteRenderer>()->sprite;
  // The idle animation may be at a later frame by now, so any frame of the bought skin is
  // accepted.
  EXPECT_NE(std::find(idle.begin(), idle.end(), shown), idle.end())
      << "the dog shows a frame of the skin bought before the restart";
}

}  // namespace

/*
 * Follows the skin offer from the saved skin list to the dog in the level: the controller picks
 * the first locked skin, a bubble shows its icon, and a tap asks for a rewarded video that gives
 * the skin. PlayWithStates writes the list before the level starts, synthetic touches tap or drag
 * the bubble, and the test ads pay or refuse. List entries are 0 for locked, 1 for owned and 2 for
 * worn, and on the offer level a list shorter than the catalogue comes out padded with locked
 * entries.
 */
#include "ui/skin_bubble_controller.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/render/sprite_renderer.h"
#include "game/game_data_manager.h"
#include "game_scene_fixture.h"

namespace {

using ui_test::GameSceneTest;

constexpr int kLevelThree = 2;
constexpr int kLevelFour = 3;

class SkinBubbleTest : public GameSceneTest {
 protected:
  void PlayWithStates(int levelIndex, std::vector<std::int32_t> states) {
    PlayLevel(levelIndex, [&](SaveManager& save) {
      save.SetLevel(levelIndex);
      save.ShopItemState() = states;
    });
    // Gives the controller a frame to decide on its offer before a test looks at it.
    h().RunFrames(1);
    controller_ = h().FindObjectOfType<SkinBubbleController>();
    ASSERT_NE(controller_, nullptr);
  }

  SkinBubbleController& bubble() { return *controller_; }
  int Items() { return static_cast<int>(bubble().shopItem->shopItem.size()); }
  std::vector<std::int32_t> States() { return SaveManager::instance->ShopItemState(); }
  /// A list of every catalogue item: the given head, then locked entries.
  std::vector<std::int32_t> Padded(std::vector<std::int32_t> head) {
    // With a catalogue of five items, {2, 1} becomes {2, 1, 0, 0, 0}. A head longer than the
    // catalogue would be cut.
    head.resize(static_cast<std::size_t>(Items()), 0);
    return head;
  }
  /// Whether the level's first dog shows a frame of skin k.
  bool DogWears(int k) {
    engine::GameObject* dog = h().FindWithTag("Dog");
    if (dog == nullptr) {
      return false;
    }
    const auto& idle = GameDataManager::instance->skinData->dogSkinList[static_cast<std::size_t>(k)]
                           .dogIdleSkinList;
    const auto shown = dog->GetComponent<engine::SpriteRenderer>()->sprite;
    // The idle animation may have reached any frame, so any sprite of the skin's idle list counts.
    return std::find(idle.begin(), idle.end(), shown) != idle.end();
  }

  SkinBubbleController* controller_ = nullptr;
};

struct OfferCase {
  const char* name;
  int levelIndex;
  std::vector<std::int32_t> saved;
  int offer;                             // -1: no bubble
  std::vector<std::int32_t> statesHead;  // the list after, before its locked padding
};

class SkinBubbleOfferTest : public SkinBubbleTest,
                            public ::testing::WithParamInterface<OfferCase> {};

TEST_P(SkinBubbleOfferTest, OffersTheFirstLockedSkinOnEveryThirdLevel) {
  const OfferCase& c = GetParam();
  PlayWithStates(c.levelIndex, c.saved);
  EXPECT_EQ(bubble().cheapestSkinID, c.offer);
  EXPECT_EQ(Shown(bubble().bubble), c.offer >= 0);
  // Without an offer the index is -1, which must not be used to look up an item.
  if (c.offer >= 0) {
    EXPECT_EQ(bubble().image->sprite,
              bubble().shopItem->shopItem[static_cast<std::size_t>(c.offer)].itemIcon);
  }
  // The offer level may lengthen a short list, so the padded form is expected there; elsewhere the
  // list must stay exactly as saved.
  if (c.levelIndex == kLevelThree) {
    EXPECT_EQ(States(), Padded(c.statesHead));
  } else {
    EXPECT_EQ(States(), c.saved) << "no offer, no change to the record";
  }
}

// An empty list counts as skin 0 worn, so it becomes {2} plus locked entries and the offer is skin
// 1. The short list {2, 1} has no entry at index 2, which counts as locked and is offered. With no
// 0 left in a full list there is no offer.
INSTANTIATE_TEST_SUITE_P(
    Records, SkinBubbleOfferTest,
    ::testing::Values(OfferCase{"LevelThreeWithSkinsZeroAndOneOwned",
                                kLevelThree,
                                {2, 1, 0, 0, 0, 0, 0, 0, 0},
                                2,
                                {2, 1}},
                      OfferCase{
                          "LevelFourHasNone", kLevelFour, {2, 1, 0, 0, 0, 0, 0, 0, 0}, -1, {}},
                      OfferCase{"EverySkinOwned",
                                kLevelThree,
                                {1, 1, 1, 2, 1, 1, 1, 1, 1},
                                -1,
                                {1, 1, 1, 2, 1, 1, 1, 1, 1}},
                      OfferCase{"ShopNeverOpened", kLevelThree, {}, 1, {2}},
                      OfferCase{"SavedBeforeTheCatalogueGrew", kLevelThree, {2, 1}, 2, {2, 1}}),
    [](const ::testing::TestParamInfo<OfferCase>& info) { return info.param.name; });

TEST_F(SkinBubbleTest, TheFirstOfferEverWritesTheStartingListAtOnce) {
  PlayWithStates(kLevelThree, {});
  // The test asks for no save of its own, so the list must have reached the stored record through
  // the offer itself.
  EXPECT_EQ(StoredRecord().shopItemState, Padded({2}));
}

TEST_F(SkinBubbleTest, ReleasingADragStartsNoAdAndTheNextTapDoes) {
  PlayWithStates(kLevelThree, {2, 1});
  ASSERT_TRUE(Shown(bubble().bubble));
  const engine::Vector2 start = Centre(*bubble().bubble);
  const engine::Vector2 dropped = start + engine::Vector2{260.0f, -180.0f};
  // Press and release both belong to the bubble here, so only the movement in between tells this
  // drag from a tap.
  h().TouchScreen().DownAt(start).MoveTo(dropped, 12).Up();
  RunTouches();
  h().RunFrames(2);
  EXPECT_EQ(ads->rewardRequests, 0) << "the release that ends a drag is no tap";
  EXPECT_NEAR(Centre(*bubble().bubble).x, dropped.x, 1.0f) << "the bubble follows the finger";
  ASSERT_TRUE(Shown(bubble().bubble));

  // The tap goes to where the bubble was dropped, not to its old place. The count of 1 below
  // covers the whole test, so the drag added nothing to it.
  h().TouchScreen().DownAt(dropped).Up();
  RunTouches();
  EXPECT_EQ(ads->rewardRequests, 1);
  EXPECT_EQ(ads->kinds.back(), BaseAdsManager::RewardType::FreeSkin);
}

TEST_F(SkinBubbleTest, TheGrantedSkinIsOwnedWornAndOnTheRebuiltDog) {
  PlayWithStates(kLevelThree, {2, 1});
  // Fixes the look before the reward, so that the check for skin 2 further down proves a change.
  ASSERT_TRUE(DogWears(0));
  h().TouchScreen().DownAt(Centre(*bubble().bubble)).Up();
  RunTouches();
  h().RunFrames(2);  // the reward arrives, the rebuilt dog shows its first frame
  // From {2, 1, 0} the worn skin 0 drops to owned, skin 1 stays owned and the granted skin 2
  // becomes the worn one.
  EXPECT_EQ(States(), Padded({1, 1, 2}));
  EXPECT_EQ(SaveManager::instance->CurrentSkin(), 2);
  EXPECT_EQ(GameDataManager::instance->skinData->DogIndex, 2);
  EXPECT_TRUE(DogWears(2));
  EXPECT_FALSE(Shown(bubble().bubble));
}

TEST_F(SkinBubbleTest, AVideoClosedEarlyGrantsNothing) {
  PlayWithStates(kLevelThree, {2, 1});
  ads->pays = false;
  h().TouchScreen().DownAt(Centre(*bubble().bubble)).Up();
  RunTouches();
  h().RunFrames(3);
  EXPECT_EQ(ads->rewardRequests, 1);
  EXPECT_EQ(States(), Padded({2, 1}));
  // The bubble stays on screen after a refused reward, so the offer is still open.
  EXPECT_TRUE(Shown(bubble().bubble));
}

}  // namespace

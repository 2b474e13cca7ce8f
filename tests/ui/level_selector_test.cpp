/*
 * Checks the level selector and the block chooser in the real home scene, using scripted taps and
 * a record set up for each test. OpenSelector sets the level count, progress and stars before the
 * home scene loads, then taps LEVELS, which opens the page of the furthest unlocked level. The
 * tests turn pages, change the record while a panel is open or closed, and pass through the
 * chooser to see what gets redrawn. Pages and level indices count from zero, while blocks, level
 * texts and star records count from one. Block 3, for instance, is page 2 and starts at level 21.
 */
#include "ui/level_selector.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/headless_engine.h"
#include "game/game_controller.h"
#include "tests/ui/home_fixture.h"
#include "ui/choose_panel_item.h"
#include "ui/level_item.h"
#include "ui/next_to_which_page.h"
#include "ui/page_progress.h"
#include "ui/show_star.h"
#include "ui/total_star.h"

namespace ui_test {
namespace {

// The level data is cut to this many levels, whatever the game ships (SetLevelCount).
constexpr int kTwelveLevels = 12;

/// Design point of the level selector's entry at page position 0 to 9 (two rows of five).
engine::Vector2 Entry(int position) {
  // The column is the remainder and the row the integer quotient, both taken before the conversion
  // to float. Position 7 is column 2 of row 1, so its point is (540, 705); position 3 is (732,
  // 1155).
  return {540.0f + static_cast<float>(position % 5 - 2) * 192.0f,
          1155.0f - static_cast<float>(position / 5) * 450.0f};
}

/// Design point of the block chooser's entry for a one-based block, the list at its top.
engine::Vector2 Block(int block) {
  // Each block lies 420 lower than the one before: block 3 is at y 490, and block 5 at -350, off
  // the screen until the list is scrolled.
  return {540.0f, 1330.0f - static_cast<float>(block - 1) * 420.0f};
}

// The same ten entry objects serve every page, so item(0) is level 1 on page 0 and level 11 on
// page 1. Read an entry only after checking which page is shown.
class LevelSelectorTest : public HomeFixture {
 protected:
  /// Home with the record and level count given, then the level selector opened.
  void OpenSelector(int levels, int furthest, const std::vector<int>& stars = {}) {
    OpenHome([&](SaveManager& save, GameDataManager& data) {
      // The level count is changed before the home scene loads, so the selector never sees the
      // shipped count.
      SetLevelCount(data, levels);
      save.SetLevel(furthest);
      for (std::size_t i = 0; i < stars.size(); ++i) {
        // Star records are kept by one-based level, so stars[0] goes to level 1. calStarNum
        // follows once all of them are written.
        save.AddLevelStar(static_cast<int>(i) + 1, stars[i]);
      }
      save.calStarNum();
    });
    Tap(kLevelsButton);
    ASSERT_TRUE(Shown(home().levelPanel));
  }

  LevelSelector& selector() { return *home().levelPanel->GetComponent<LevelSelector>(); }
  LevelItem& item(int position) { return *selector().itemList.at(position); }

  /// Page positions whose entry shows unlocked (no lock, stars shown, unlocked background).
  std::set<int> UnlockedPositions() {
    std::set<int> unlocked;
    for (int i = 0; i < LevelSelector::kLevelsPerPage; ++i) {
      LevelItem& entry = item(i);
      // The lock decides what counts as open, and the star row and background must agree with it.
      // A mismatch is reported with its position and the loop goes on, so one call shows every
      // wrong entry.
      const bool open = !entry.lockObj->activeSelf();
      EXPECT_EQ(entry.star->gameObject().activeSelf(), open) << "position " << i;
      EXPECT_EQ(entry.bgImage->sprite, open ? entry.doneSpr : entry.unDoneSpr) << "position " << i;
      if (open) {
        unlocked.insert(i);
      }
    }
    return unlocked;
  }

  /// Stars on in an entry's row.
  int StarsShown(int position) {
    const ShowStar& row = *item(position).star;
    // Each flag adds 0 or 1, giving 0 to 3. The sum doesn't tell which stars are on.
    return row.starOne->activeSelf() + row.starTwo->activeSelf() + row.starThree->activeSelf();
  }

  std::string Progress() { return selector().pageProgress->progress->text; }
};

// One record and the page it should show. With 45 levels and 23 won, the selector opens page 2 (23
// / 10); levels 21 to 24 are open at positions 0 to 3, because the level after the last won one is
// open too. Three of the ten are won, hence "3/10" and a fill of 0.3.
struct PageCase {
  const char* name;
  int levels;
  int furthest;      // SaveManager Level
  int previousTaps;  // previous-page taps after opening
  int page;          // the page then shown
  std::set<int> unlocked;
  const char* progress;
  float fill;
};

class LevelSelectorPages : public LevelSelectorTest,
                           public ::testing::WithParamInterface<PageCase> {};

// The page opened is the won count divided by ten, but no further than the last page: 20 of 20 won
// would give page 2, yet only pages 0 and 1 exist, so page 1 shows. The open entries end at the
// won count plus one or at the last level, whichever comes first.
TEST_P(LevelSelectorPages, UnlockRuleLocksAndTheWonCount) {
  const PageCase& c = GetParam();
  OpenSelector(c.levels, c.furthest);
  for (int i = 0; i < c.previousTaps; ++i) {
    Tap(kSelectorPrevious);
  }
  // Fatal, because on another page every check below would compare the wrong levels.
  ASSERT_EQ(selector().currentPage, c.page);
  EXPECT_EQ(UnlockedPositions(), c.unlocked);
  EXPECT_EQ(Progress(), c.progress);
  EXPECT_FLOAT_EQ(selector().pageProgress->slider->fillAmount, c.fill);
  const int first = c.page * LevelSelector::kLevelsPerPage;
  EXPECT_EQ(item(0).levelText->text, "Level " + std::to_string(first + 1));
  // Entries past the last level are still numbered: with twelve levels, page 1 ends in "Level 20".
  EXPECT_EQ(item(9).levelText->text, "Level " + std::to_string(first + 10));
}

// The home screen's LEVELS button opens the page of the furthest unlocked level.
INSTANTIATE_TEST_SUITE_P(
    Records, LevelSelectorPages,
    ::testing::Values(PageCase{"FreshRecord", kTwelveLevels, 0, 0, 0, {0}, "0/10", 0.0f},
                      PageCase{"TwelveOnPageOne", 45, 12, 0, 1, {0, 1, 2}, "2/10", 0.2f},
                      PageCase{"TenOpensPageOne", 45, 10, 0, 1, {0}, "0/10", 0.0f},
                      PageCase{"TwentyThreeOnPageTwo", 45, 23, 0, 2, {0, 1, 2, 3}, "3/10", 0.3f},
                      // Level 13 would be next, but there is none: its entry stays locked.
                      PageCase{
                          "AllTwelveWonPageOne", kTwelveLevels, 12, 0, 1, {0, 1}, "2/10", 0.2f},
                      PageCase{"AllTwentyWonOpensTheLastPage",
                               20,
                               20,
                               0,
                               1,
                               {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                               "10/10",
                               1.0f},
                      PageCase{"AllWonFirstPage",
                               kTwelveLevels,
                               12,
                               1,
                               0,
                               {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
                               "10/10",
                               1.0f}),
    [](const ::testing::TestParamInfo<PageCase>& info) { return info.param.name; });

TEST_F(LevelSelectorTest, FreshRecordShowsLevelOneWithItsPictureAndNoStars) {
  OpenSelector(kTwelveLevels, 0);
  const auto& pictures = GameDataManager::instance->levelData->levelpic;
  ASSERT_FALSE(pictures.empty());
  ASSERT_NE(pictures[0], nullptr);
  EXPECT_EQ(item(0).levelImage->sprite, pictures[0]);
  EXPECT_EQ(StarsShown(0), 0);
  // Twelve levels with three stars each make 36.
  EXPECT_EQ(selector().totalStar->starPercent->text, "0/36");
}

TEST_F(LevelSelectorTest, EntriesPastTheLastLevelReadNoPicture) {
  OpenSelector(kTwelveLevels, kTwelveLevels);
  // Twelve won levels open page 1, where position 2 would be level 13. Its sprite is kept so that
  // it can be compared after the next redraw.
  const std::shared_ptr<engine::Sprite> before = item(2).levelImage->sprite;
  // Page 1 is already the last, so this tap only redraws it.
  Tap(kSelectorNext);
  ASSERT_EQ(selector().currentPage, 1);
  // Levels 13 to 20 do not exist: locked, their pictures untouched.
  for (int i = 2; i < LevelSelector::kLevelsPerPage; ++i) {
    EXPECT_TRUE(item(i).lockObj->activeSelf()) << "position " << i;
  }
  EXPECT_EQ(item(2).levelImage->sprite, before);
  // A tap on one of them starts nothing.
  Tap(Entry(2));
  // A scene change isn't immediate, so a few frames pass before the test concludes that none was
  // started.
  h().RunFrames(3);
  EXPECT_EQ(engine::Scenes(engine()).activeScene().name, "Home");
}

struct PageCountCase {
  int levels;
  int pages;
};

class LevelSelectorPageCount : public LevelSelectorTest,
                               public ::testing::WithParamInterface<PageCountCase> {};

// The page count rounds up: 45 and 50 levels both need 5 pages, and 51 need 6. From page 0 it
// takes pages - 1 taps to reach the last one, so the loop's two extra taps must change nothing.
TEST_P(LevelSelectorPageCount, MaxPageComesFromTheLevelData) {
  OpenSelector(GetParam().levels, 0);
  EXPECT_EQ(selector().maxPage, GetParam().pages);
  for (int i = 0; i < GetParam().pages + 1; ++i) {
    Tap(kSelectorNext);
  }
  EXPECT_EQ(selector().currentPage, GetParam().pages - 1);
}

INSTANTIATE_TEST_SUITE_P(Levels, LevelSelectorPageCount,
                         ::testing::Values(PageCountCase{kTwelveLevels, 2}, PageCountCase{45, 5},
                                           PageCountCase{50, 5}, PageCountCase{51, 6}),
                         [](const ::testing::TestParamInfo<PageCountCase>& info) {
                           // The level count is the whole test name, so each case needs a
                           // different count: GoogleTest requires unique names within a suite.
                           return std::to_string(info.param.levels);
                         });

TEST_F(LevelSelectorTest, NextPageOnTheLastPageStaysButSoundsAndRedraws) {
  OpenSelector(kTwelveLevels, 10);
  Tap(kSelectorNext);
  ASSERT_EQ(selector().currentPage, 1);
  ASSERT_EQ(UnlockedPositions(), (std::set<int>{0}));
  // The record changes while the page is showing. Level 12 can only appear open if the next tap
  // redraws, even though the page number stays the same.
  SaveManager::instance->SetLevel(11);  // won meanwhile
  audio().buttonAudio->Stop();
  Tap(kSelectorNext);
  EXPECT_EQ(selector().currentPage, 1);
  EXPECT_TRUE(audio().buttonAudio->isPlaying());
  EXPECT_EQ(UnlockedPositions(), (std::set<int>{0, 1}));
  EXPECT_EQ(Progress(), "1/10");
}

TEST_F(LevelSelectorTest, PreviousPageOnTheFirstPageStays) {
  OpenSelector(kTwelveLevels, 0);
  audio().buttonAudio->Stop();
  Tap(kSelectorPrevious);
  EXPECT_EQ(selector().currentPage, 0);
  EXPECT_TRUE(audio().buttonAudio->isPlaying());
  // A step forward and back ends on page 0 again, so the refused tap left no offset behind.
  Tap(kSelectorNext);
  Tap(kSelectorPrevious);
  EXPECT_EQ(selector().currentPage, 0);
}

TEST_F(LevelSelectorTest, AnEntrysStarsAreRedrawnFromThreeToTwo) {
  // Levels 1 to 10 get three stars and level 11, at index 10, gets two. Both level 1 and level 11
  // use entry 0, so on the way back its third star has to be switched off, not merely left alone.
  std::vector<int> stars(11, 3);
  stars[10] = 2;  // level 11
  OpenSelector(kTwelveLevels, 11, stars);
  Tap(kSelectorPrevious);
  ASSERT_EQ(StarsShown(0), 3);
  Tap(kSelectorNext);  // the same entry now shows level 11
  EXPECT_EQ(item(0).levelText->text, "Level 11");
  EXPECT_TRUE(item(0).star->starOne->activeSelf());
  EXPECT_TRUE(item(0).star->starTwo->activeSelf());
  EXPECT_FALSE(item(0).star->starThree->activeSelf());
}

TEST_F(LevelSelectorTest, ReopeningRedrawsFromTheRecord) {
  OpenSelector(kTwelveLevels, 0);
  ASSERT_EQ(UnlockedPositions(), (std::set<int>{0}));
  Tap(kSelectorClose);
  // Changed while the selector is closed, so the new state can only come from redrawing on
  // opening. Two won levels open positions 0 to 2, and calStarNum runs before the tap so that the
  // total reads 2.
  SaveManager::instance->SetLevel(2);
  SaveManager::instance->AddLevelStar(1, 2);
  SaveManager::instance->calStarNum();
  Tap(kLevelsButton);
  EXPECT_EQ(UnlockedPositions(), (std::set<int>{0, 1, 2}));
  EXPECT_EQ(StarsShown(0), 2);
  EXPECT_EQ(selector().totalStar->starPercent->text, "2/36");
}

// Follows one level through both ways of counting: block 3 is page 2, and position 3 there is
// index 2 * 10 + 3 = 23, which the player sees as level 24.
TEST_F(LevelSelectorTest, BlockThreeThenEntryThreeStartsLevel24) {
  OpenSelector(45, 23);
  Tap(kAllLevels);
  ASSERT_TRUE(Shown(home().levelCoosePanel));
  h().RunFrames(1);
  Tap(Block(3));
  ASSERT_TRUE(Shown(home().levelPanel));
  ASSERT_EQ(selector().currentPage, 2);
  EXPECT_EQ(UnlockedPositions(), (std::set<int>{0, 1, 2, 3}));
  EXPECT_EQ(Progress(), "3/10");

  // Capturing starts only now, so the messages of the earlier taps aren't in it.
  engine::testing::LogCapture log;
  audio().buttonAudio->Stop();
  Tap(Entry(3));
  EXPECT_TRUE(audio().buttonAudio->isPlaying());
  EXPECT_EQ(GameDataManager::instance->currentLevel, 23);
  EXPECT_TRUE(log.Contains("Level_23"));
  // The analytics row uses the one-based number, while the log line and currentLevel use the
  // zero-based index. The zero count for Level_23 catches a mix-up of the two.
  EXPECT_EQ(ProgressionEvents("start", "Level_24"), 1);
  EXPECT_EQ(ProgressionEvents("start", "Level_23"), 0);
  ASSERT_TRUE(
      h().RunUntil([&] { return engine::Scenes(engine()).activeScene().name == "Level"; }, 10));
  h().RunFrames(1);
  ASSERT_NE(GameController::instance.Get(), nullptr);
  EXPECT_EQ(GameController::instance->levelIndex, 23);
}

TEST_F(LevelSelectorTest, ABlockOpensItsPageInTheChoosersPlace) {
  OpenSelector(45, 23);
  Tap(kAllLevels);
  h().RunFrames(1);
  Tap(Block(1));
  // One panel, one shade: the chooser gave way to the selector, on the block's page rather
  // than the furthest level's.
  ASSERT_TRUE(Shown(home().levelPanel));
  EXPECT_FALSE(Shown(home().levelCoosePanel));
  EXPECT_EQ(selector().currentPage, 0);
  Tap(kSelectorClose);
  EXPECT_FALSE(Shown(home().levelPanel));
  EXPECT_FALSE(Shown(home().levelCoosePanel));
  // LEVELS opens the furthest page again.
  Tap(kLevelsButton);
  // The page chosen through the block isn't remembered: 23 won levels lead back to page 2.
  EXPECT_EQ(selector().currentPage, 2);
}

TEST_F(LevelSelectorTest, TheWheelScrollsTheBlockList) {
  OpenSelector(45, 45);
  Tap(kAllLevels);
  h().RunFrames(1);
  // Turned well towards the player over the list, the wheel stops the list at its end: its
  // content (5 x 420) less the window (1300) above the top.
  h().input().PushPointerMove(Block(2));
  // The pointer was moved over the list first, because that is where the wheel should act. The
  // amount is far more than the list can scroll, so the position ends at its limit and not at an
  // exact distance.
  h().input().PushScroll({0.0f, -40.0f});
  h().RunFrames(2);
  // The limit is 2100 - 1300 = 800, which lifts block 5 from y -350 to 450, within reach of a tap.
  Tap({540.0f, Block(5).y + 800.0f});
  ASSERT_TRUE(Shown(home().levelPanel));
  EXPECT_EQ(selector().currentPage, 4);
}

TEST_F(LevelSelectorTest, ALockedEntryDoesNothing) {
  OpenSelector(45, 23);
  Tap(kAllLevels);
  h().RunFrames(1);
  Tap(Block(3));
  audio().buttonAudio->Stop();
  // With 23 levels won, level 24 at position 3 is the last open one, so this is the first locked
  // entry.
  Tap(Entry(4));  // level 25, locked
  h().RunFrames(3);
  EXPECT_FALSE(audio().buttonAudio->isPlaying());
  EXPECT_EQ(engine::Scenes(engine()).activeScene().name, "Home");
  EXPECT_EQ(ProgressionEvents("start", "Level_25"), 0);
}

TEST_F(LevelSelectorTest, BlockTextsLocksAndPictures) {
  OpenSelector(45, 23);
  Tap(kAllLevels);
  h().RunFrames(1);
  auto* chooser = home().levelCoosePanel->GetComponent<NextToWhichPage>();
  ASSERT_NE(chooser, nullptr);
  ASSERT_EQ(chooser->itemCount, 5);
  ASSERT_EQ(chooser->chooseItemList.size(), 5u);
  // The content height has to cover all five blocks, since it sets how far the list can scroll.
  EXPECT_FLOAT_EQ(chooser->content->sizeDelta.y, 5.0f * static_cast<float>(chooser->EVERYLENGTH));
  // The texts cover full blocks of ten, so the last reads 41-50 although the data ends at level
  // 45.
  const char* texts[] = {"level 1-10", "level 11-20", "level 21-30", "level 31-40", "level 41-50"};
  const auto& pictures = GameDataManager::instance->levelData->levelpic;
  for (int k = 0; k < 5; ++k) {
    SCOPED_TRACE(k + 1);
    auto* entry = chooser->chooseItemList[k]->GetComponent<ChoosePanelItem>();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->index, k + 1);
    EXPECT_EQ(entry->levelText->text, texts[k]);
    // Blocks begin at levels 1, 11, 21, 31 and 41. With 23 won, levels up to 24 are open, so block
    // 3 is open although most of its levels aren't.
    const bool locked = k >= 3;  // the first level of blocks 4 and 5 is past 23
    EXPECT_EQ(entry->lockObj->activeSelf(), locked);
    EXPECT_EQ(entry->myImage->sprite, locked ? entry->unDoneSpr : entry->doneSpr);
    if (!locked) {
      // An open block shows the picture of its first level, found at the zero-based index 10 * k:
      // block 3 uses pictures[20], level 21. Pictures of locked blocks aren't checked.
      EXPECT_EQ(entry->transform()
                    .Find(ChoosePanelItem::kPictureName)
                    ->gameObject()
                    .GetComponent<engine::Image>()
                    ->sprite,
                pictures[static_cast<std::size_t>(10 * k)]);
    }
  }
}

TEST_F(LevelSelectorTest, ALockedBlockSaysNoAndOpensNothing) {
  // Nine won levels open level 10 at most, one short of level 11, where block 2 begins.
  OpenSelector(kTwelveLevels, 9);
  Tap(kAllLevels);
  h().RunFrames(1);
  engine::testing::LogCapture log;
  Tap(Block(2));
  EXPECT_TRUE(log.Contains("No"));
  EXPECT_FALSE(log.Contains("Yes"));
  // The chooser had already replaced the selector, so a hidden selector means the tap didn't bring
  // it back.
  EXPECT_FALSE(Shown(home().levelPanel));
  EXPECT_EQ(selector().currentPage, 0);
}

TEST_F(LevelSelectorTest, TheBlockListScrollsToItsLastBlock) {
  OpenSelector(45, 45);
  Tap(kAllLevels);
  h().RunFrames(1);
  // Block 5 starts below the list's window; a long push up stops the list at its end, its
  // content (5 x 420) less the window (1300) above the top.
  h().TouchScreen().DownAt({540, 400}).MoveTo({540, 1660}, 30).Hold(20).Up();
  // The finger travels 1260, more than the 800 the list can move, so the end limit stops it. The
  // frames that follow let the list come to rest before the tap relies on its position.
  h().RunTouches();
  h().RunFrames(90);
  Tap({540.0f, Block(5).y + 800.0f});
  ASSERT_TRUE(Shown(home().levelPanel));
  EXPECT_EQ(selector().currentPage, 4);
  // Page 4 begins at level 4 * 10 + 1, which confirms that the entries were redrawn for the
  // block's page.
  EXPECT_EQ(item(0).levelText->text, "Level 41");
}

TEST_F(LevelSelectorTest, AFreshRecordUnlocksOnlyTheFirstBlock) {
  OpenSelector(kTwelveLevels, 0);
  Tap(kAllLevels);
  h().RunFrames(1);
  auto* chooser = home().levelCoosePanel->GetComponent<NextToWhichPage>();
  // Twelve levels fill one block and start a second. That one begins at level 11, so a record with
  // nothing won must leave it locked.
  ASSERT_EQ(chooser->chooseItemList.size(), 2u);
  EXPECT_FALSE(chooser->chooseItemList[0]->GetComponent<ChoosePanelItem>()->lockObj->activeSelf());
  EXPECT_TRUE(chooser->chooseItemList[1]->GetComponent<ChoosePanelItem>()->lockObj->activeSelf());
}

}  // namespace
}  // namespace ui_test

/*
 * Runs the HUD in the real scenes: a test enters a level, ends the drawing phase, lets the
 * ten-second clock run out or forces GAMEOVER, and then reads the pages, sounds, save record and
 * analytics rows. A result unfolds in steps: the banner comes at once, the result page about a
 * second later, and on a win the plain collect button about two seconds after that. PlayLevel must
 * run before the HUD is touched. The helpers look up the current singletons at each call, so after
 * a scene change a test waits for the new instance before reading it.
 */
#include "ui/ui_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "ads/base_ads_manager.h"
#include "engine/core/engine.h"
#include "engine/input/input_system.h"
#include "engine/ui/button.h"
#include "game/audio_manager.h"
#include "game/event_handle.h"
#include "game/level_fixture.h"
#include "save/save_file.h"
#include "save/save_manager.h"
#include "sdk/analytics/game_analytics.h"
#include "tests/ui/game_scene_fixture.h"
#include "ui/total_star.h"

namespace {

using game_test::LevelFixture;
using State = GameController::STATE;

// The real boot and game scenes, with the level's own actors switched off so the HUD alone
// decides the result.
class UIManagerTest : public LevelFixture {
 protected:
  // The analytics state is static and would leak between tests, so it is reset here and again in
  // TearDown. The build list is set after the base SetUp and includes Home, for the tests that
  // leave the level.
  void SetUp() override {
    sdk::GameAnalytics::Reset();
    LevelFixture::SetUp();
    engine::Scenes(engine()).SetBuildList({{"Boot", "scenes/boot.json", {}},
                                           {"Level", "scenes/level.json", {}},
                                           {"Home", "scenes/home.json", {}}});
  }
  void TearDown() override {
    // The base goes first, so anything recorded while it shuts down is cleared by the reset after
    // it.
    LevelFixture::TearDown();
    sdk::GameAnalytics::Reset();
  }

  /// Boots, lets setup change the save record and level data, enters the level.
  void PlayLevel(const std::function<void(SaveManager&, GameDataManager&)>& setup = {}) {
    // The save manager is looked up inside the callback, not before Play, because booting is what
    // creates it.
    Play([&](GameDataManager& data) {
      if (setup) {
        setup(*SaveManager::instance, data);
      }
    });
    ASSERT_NE(UIManager::Instance.Get(), nullptr);
    if (controller().currentLevel) {
      controller().currentLevel->gameObject().SetActive(false);
    }
  }

  /// Ends the drawing phase as a finger lift would.
  void StartPlay() {
    controller().EndDrawing();
    ASSERT_EQ(controller().currentState, State::PLAYING);
  }

  // Puts the test's ad manager in the static slot the game asks. It is installed after PlayLevel,
  // so its counters start at zero with the level already running.
  ui_test::TestAdsManager& InstallAds() {
    auto& ads = engine().CreateGameObject("PayingAds").AddComponent<ui_test::TestAdsManager>();
    BaseAdsManager::INSTANCE = &ads;
    return ads;
  }

  UIManager& hud() { return *UIManager::Instance; }
  // A null reference counts as hidden. The object's own switch is read, so a button can count as
  // shown while the page around it is closed; the star and coin tests use this without opening the
  // win page.
  static bool Shown(const engine::Ref<engine::GameObject>& object) {
    return object && object->activeSelf();
  }
  std::string ClockText() { return hud().clockText->text; }

  /// Progression rows of the analytics table with this status and name.
  int ProgressionEvents(const std::string& status, const std::string& name) {
    // If the file does not exist the loop reads nothing and the count is 0.
    std::ifstream in(dataDir / sdk::GameAnalytics::kEventsFile);
    int count = 0;
    for (std::string line; std::getline(in, line);) {
      // The tabs force whole-field matches: the status must fill a column, and a row ending in
      // Level_11 is not counted for Level_1.
      const bool matches =
          line.find("\t" + status + "\t") != std::string::npos && line.ends_with("\t" + name);
      count += matches ? 1 : 0;
    }
    return count;
  }

  AudioManager& audio() { return *AudioManager::instance; }
};

TEST_F(UIManagerTest, ClockShowsWholeSecondsLeftRoundedUp) {
  PlayLevel();
  EXPECT_FALSE(Shown(hud().clock));
  StartPlay();
  EXPECT_TRUE(Shown(hud().clock));
  struct Case {
    int framesPlayed;
    const char* shown;
  };
  // 10 s minus the frames at 1/60 s: 8.5 s, 4.5 s and 0.2 s left.
  const Case cases[] = {{90, "9"}, {330, "5"}, {588, "1"}};
  int played = 0;
  for (const Case& c : cases) {
    // The cases hold total frames, so each pass runs the difference: 90, then 240, then 258.
    h().RunFrames(c.framesPlayed - played);
    played = c.framesPlayed;
    EXPECT_EQ(ClockText(), c.shown) << "after " << c.framesPlayed << " frames";
    EXPECT_EQ(controller().currentState, State::PLAYING);
  }
}

TEST_F(UIManagerTest, ClockRunningOutWinsAndOpensTheWinPagesInSteps) {
  PlayLevel();
  StartPlay();
  // Ten seconds are 600 frames; the other ten are slack.
  ASSERT_TRUE(h().RunUntil([&] { return controller().currentState == State::FINISH; }, 610));
  EXPECT_FALSE(Shown(hud().clock));
  EXPECT_TRUE(Shown(hud().complete));
  EXPECT_TRUE(Shown(hud().crossPromo));
  EXPECT_FALSE(Shown(hud().winPanel));
  EXPECT_FALSE(Shown(hud().fail));
  EXPECT_TRUE(audio().winAudio->isPlaying());
  EXPECT_FALSE(audio().failAudio->isPlaying());

  // Just over one second, the delay between the banner and the page. The collect button must still
  // be off here, as its own wait has barely begun.
  h().RunFrames(62);
  EXPECT_TRUE(Shown(hud().winPanel));
  EXPECT_FALSE(Shown(hud().normalCollect));
  EXPECT_EQ(ProgressionEvents("complete", "Level_1"), 1);
  // Stars are stored under the level number counted from 1, while levelIndex counts from 0.
  EXPECT_EQ(SaveManager::instance->GetLevelStar(1), 3);

  h().RunFrames(122);
  EXPECT_TRUE(Shown(hud().normalCollect));
  EXPECT_EQ(ProgressionEvents("fail", "Level_1"), 0);
}

TEST_F(UIManagerTest, TheWinIsOnDiskBeforeThePanelShowsAnythingFromTheNetwork) {
  PlayLevel();
  StartPlay();
  // The frame the result comes: the panel is switched on, and may show what a server sent
  // from the next frame on.
  ASSERT_TRUE(h().RunUntil([&] { return Shown(hud().crossPromo); }, 610));
  // Reads the file itself and not the save manager, whose memory could hold the win before it was
  // written.
  std::ifstream in(SaveManager::SaveFilePath(), std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  std::string error;
  const std::optional<std::string> record = SaveFile::Decode(bytes, error);
  ASSERT_TRUE(record.has_value()) << error;
  // The first array entry belongs to level 1, so finding the opening "[3" is enough to prove three
  // stars.
  EXPECT_NE(record->find("\"levelStar\":[3"), std::string::npos) << *record;
}

TEST_F(UIManagerTest, StingDuringPlayStopsTheClockAndRunsTheLossOnce) {
  PlayLevel();
  StartPlay();
  h().RunFrames(120);
  // Setting the state stands in for a sting, since the level's actors are switched off; the next
  // frame lets the HUD notice it.
  controller().currentState = State::GAMEOVER;
  h().RunFrames(1);
  const std::string frozen = ClockText();
  EXPECT_FALSE(Shown(hud().clock));
  EXPECT_TRUE(Shown(hud().fail));
  EXPECT_TRUE(Shown(hud().crossPromo));
  EXPECT_FALSE(Shown(hud().failPanel));
  EXPECT_TRUE(audio().failAudio->isPlaying());

  h().RunFrames(61);
  EXPECT_EQ(ClockText(), frozen) << "the clock counts only while playing";
  EXPECT_TRUE(Shown(hud().failPanel));
  EXPECT_EQ(ProgressionEvents("fail", "Level_1"), 1);

  // Long past the clock's end: no win, no second loss.
  h().RunFrames(700);
  // The sting came after 120 of the clock's 600 frames, so 700 more would have ended in a win had
  // the clock kept running.
  EXPECT_EQ(controller().currentState, State::GAMEOVER);
  EXPECT_FALSE(Shown(hud().complete));
  EXPECT_EQ(ProgressionEvents("fail", "Level_1"), 1);
  EXPECT_EQ(ProgressionEvents("complete", "Level_1"), 0);
  EXPECT_EQ(SaveManager::instance->Level(), 0);
}

TEST_F(UIManagerTest, StingInTheFrameTheClockRunsOutLosesOnceAndRaisesUpdateUI) {
  PlayLevel();
  StartPlay();
  // The text rounds up, so it reads 0 only when no time is left. The clock still being shown means
  // the win has not been declared, which leaves one frame for the sting to land in.
  ASSERT_TRUE(h().RunUntil([&] { return ClockText() == "0"; }, 610));
  ASSERT_TRUE(Shown(hud().clock));
  int updates = 0;
  const GameEvent::Subscription counting = EventHandle::updateUI.Add([&] { ++updates; });

  controller().currentState = State::GAMEOVER;  // the sting lands in this frame
  h().RunFrames(1);
  // Removed before the long run, so later updates are not counted, and before the counter captured
  // by reference goes out of scope.
  EventHandle::updateUI.Remove(counting);
  EXPECT_EQ(updates, 1);
  EXPECT_EQ(controller().currentState, State::GAMEOVER);
  EXPECT_TRUE(Shown(hud().fail));
  EXPECT_FALSE(Shown(hud().complete));
  EXPECT_TRUE(audio().failAudio->isPlaying());
  EXPECT_FALSE(audio().winAudio->isPlaying());

  h().RunFrames(200);
  EXPECT_EQ(ProgressionEvents("fail", "Level_1"), 1);
  EXPECT_EQ(ProgressionEvents("complete", "Level_1"), 0);
  EXPECT_FALSE(Shown(hud().winPanel));
}

TEST_F(UIManagerTest, EachStarDropHidesThatStarInBothRows) {
  PlayLevel();
  // Two rows of three stars: entries 0 to 2 and 3 to 5, so star n sits at n and n + 3.
  ASSERT_EQ(hud().starUIList.size(), 6u);
  struct Step {
    void (GameController::*drop)();
    std::vector<bool> shown;  // entries 0..5 after the drop
  };
  const Step steps[] = {
      {&GameController::setToTwoStar, {true, true, false, true, true, false}},
      {&GameController::setToOneStar, {true, false, false, true, false, false}},
      {&GameController::setToZeroStar, {false, false, false, false, false, false}},
  };
  // The steps build on each other and must run from two stars down to none.
  for (const Step& step : steps) {
    (controller().*step.drop)();
    for (std::size_t i = 0; i < step.shown.size(); ++i) {
      EXPECT_EQ(Shown(hud().starUIList[i]), step.shown[i]) << "star entry " << i;
    }
  }
}

TEST_F(UIManagerTest, StarsStayAsTheyAreDuringGameOver) {
  PlayLevel();
  controller().currentState = State::GAMEOVER;
  // Outside game over this drop would switch off entries 1, 2, 4 and 5. The explicit update after
  // it tries the other way to redraw the stars.
  controller().setToOneStar();
  hud().UpdateStarUI();
  for (std::size_t i = 0; i < hud().starUIList.size(); ++i) {
    EXPECT_TRUE(Shown(hud().starUIList[i])) << "star entry " << i;
  }
}

TEST_F(UIManagerTest, WinPageOffersCoinsOnlyForThreeStars) {
  // Stars already won, so the total cannot read as the scene's placeholder by chance.
  PlayLevel([](SaveManager& save, GameDataManager&) {
    save.AddLevelStar(1, 3);
    save.AddLevelStar(2, 2);
  });
  controller().setToTwoStar();
  EXPECT_TRUE(Shown(hud().nextBtn));
  EXPECT_FALSE(Shown(hud().LevelCoinUI));
  EXPECT_FALSE(Shown(hud().CollectBtns));

  controller()._star = 3;
  // The star count is written straight to the field, so the update event has to be raised by hand
  // before the HUD follows.
  EventHandle::CallUpdateUI();
  EXPECT_FALSE(Shown(hud().nextBtn));
  EXPECT_TRUE(Shown(hud().LevelCoinUI));
  EXPECT_TRUE(Shown(hud().CollectBtns));
  const int levels = static_cast<int>(GameDataManager::instance->levelData->level.size());
  // The stored 3 + 2 stars give 5; the three of the level in play are not counted before it is
  // won. With ten levels the text would be 5/30.
  EXPECT_EQ(hud().totalStar->starPercent->text, fmt::format("5/{}", 3 * levels));
}

TEST_F(UIManagerTest, TextsShowTheLevelAndTheSavedCoins) {
  PlayLevel([](SaveManager& save, GameDataManager& data) {
    save.SetCoin(57);
    // Index 2 is displayed as LEVEL 3. The furthest level and the level being played are separate
    // values, so both are set.
    save.SetLevel(2);
    data.currentLevel = 2;
  });
  EXPECT_EQ(hud().levelText->text, "LEVEL 3");
  EXPECT_EQ(hud().levelTextInWin->text, "LEVEL 3");
  EXPECT_EQ(hud().coinText->text, "57");
  EXPECT_EQ(hud().coinTextInWin->text, "57");
}

TEST_F(UIManagerTest, InkBarFollowsTheInkLeft) {
  PlayLevel();
  h().Touch().DownAt({-2.0f, 0.0f}).MoveTo({2.0f, 0.0f}, 20);
  h().RunTouches();
  h().RunFrames(1);
  // Without this check a bar stuck at full would pass, because unused ink would also read as full.
  ASSERT_LT(drawing().GetInk(), 0.95f) << "the stroke spent no ink";
  EXPECT_FLOAT_EQ(hud().inkAmont->fillAmount, drawing().GetInk());
}

TEST_F(UIManagerTest, FirstTouchHidesTheExtraInkButtonAndTheSkinBubble) {
  PlayLevel();
  // Switched on by hand, so that its being hidden afterwards is the work of the paint event.
  hud().skinBubble->SetActive(true);
  ASSERT_TRUE(Shown(hud().InkBTN));
  EventHandle::CallPaintStart();
  EXPECT_FALSE(Shown(hud().InkBTN));
  EXPECT_FALSE(Shown(hud().skinBubble));
}

struct UnlockCase {
  const char* name;
  int furthest;     // SaveManager Level before the win
  int playedIndex;  // the level won
  int expected;     // SaveManager Level after it
};

class UIManagerUnlockTest : public UIManagerTest,
                            public ::testing::WithParamInterface<UnlockCase> {};

// With level 1 as the furthest, winning 1 raises it to 2, while winning the older level 0 leaves
// it at 1.
TEST_P(UIManagerUnlockTest, WinningUnlocksTheNextLevelOnlyFromTheFurthest) {
  const UnlockCase& c = GetParam();
  PlayLevel([&](SaveManager& save, GameDataManager& data) {
    save.SetLevel(c.furthest);
    data.currentLevel = c.playedIndex;
  });
  // Confirms that the controller took the index set during setup; otherwise the unlock check would
  // be about another level.
  ASSERT_EQ(controller().levelIndex, c.playedIndex);
  StartPlay();
  ASSERT_TRUE(h().RunUntil([&] { return controller().currentState == State::FINISH; }, 610));
  EXPECT_EQ(SaveManager::instance->Level(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Levels, UIManagerUnlockTest,
                         ::testing::Values(UnlockCase{"Furthest", 1, 1, 2},
                                           UnlockCase{"Older", 1, 0, 1}),
                         [](const ::testing::TestParamInfo<UnlockCase>& info) {
                           return info.param.name;
                         });

struct SkipCase {
  const char* name;
  int storedStars;    // best stars of the skipped level before
  int expectedStars;  // after the skip
};

class UIManagerSkipTest : public UIManagerTest, public ::testing::WithParamInterface<SkipCase> {};

TEST_P(UIManagerSkipTest, SkipRewardStoresOneStarUnlocksAndLoadsTheNextLevel) {
  const SkipCase& c = GetParam();
  PlayLevel([&](SaveManager& save, GameDataManager& data) {
    // Enough templates for level 5, whatever the shipped level count.
    data.levelData->level.resize(6, data.levelData->level.front());
    // The skipped level has index 3 and star number 4, so the next one is index 4.
    save.SetLevel(3);
    if (c.storedStars > 0) {
      save.AddLevelStar(4, c.storedStars);
    }
    data.currentLevel = 3;
  });
  ui_test::TestAdsManager& ads = InstallAds();
  hud().SkipLevel();
  EXPECT_EQ(ads.rewardRequests, 1);
  EXPECT_EQ(BaseAdsManager::rewardType, BaseAdsManager::RewardType::Skip_Level);

  // The instance can be missing while scenes change, so it is tested before its index is read.
  ASSERT_TRUE(h().RunUntil(
      [&] { return GameController::instance && GameController::instance->levelIndex == 4; }, 10));
  EXPECT_EQ(SaveManager::instance->Level(), 4);
  // The skip is worth one star but must not lower a better result: 0 becomes 1, and 3 stays 3.
  EXPECT_EQ(SaveManager::instance->GetLevelStar(4), c.expectedStars);
  EXPECT_EQ(GameDataManager::instance->currentLevel, 4);
  EXPECT_EQ(ads.interstitials, 1);
}

INSTANTIATE_TEST_SUITE_P(Stars, UIManagerSkipTest,
                         ::testing::Values(SkipCase{"NoneBefore", 0, 1},
                                           SkipCase{"MoreBefore", 3, 3}),
                         [](const ::testing::TestParamInfo<SkipCase>& info) {
                           return info.param.name;
                         });

TEST_F(UIManagerTest, SkipWithoutTheRewardStaysOnTheLevel) {
  PlayLevel();
  ui_test::TestAdsManager& ads = InstallAds();
  ads.pays = false;
  engine::GameObject* scene = h().Find("GameController");
  hud().SkipLevel();
  h().RunFrames(5);
  // The same object pointer shows that the scene was not loaded again.
  EXPECT_EQ(h().Find("GameController"), scene);
  EXPECT_EQ(controller()._star, 3);
  EXPECT_EQ(SaveManager::instance->Level(), 0);
}

TEST_F(UIManagerTest, NextLevelSavesAndLoadsTheFollowingLevel) {
  PlayLevel();
  ui_test::TestAdsManager& ads = InstallAds();
  hud().NextLevel();
  ASSERT_TRUE(h().RunUntil(
      [&] { return GameController::instance && GameController::instance->levelIndex == 1; }, 10));
  EXPECT_EQ(SaveManager::instance->Level(), 1);
  // NextLevel is called without playing the clock out, and the three stars the level starts with
  // are stored.
  EXPECT_EQ(SaveManager::instance->GetLevelStar(1), 3);
  EXPECT_EQ(ads.interstitials, 1);
}

// Every natural break asks the ad manager for one interstitial (its cooldown decides
// whether one shows): the fail page, the win page, a replay and the next level; going home
// is no break.
enum class Break { FailPage, WinPage, Replay, NextLevel, Home };

struct BreakCase {
  const char* name;
  Break at;
  int requests;
};

class UIManagerBreakTest : public UIManagerTest, public ::testing::WithParamInterface<BreakCase> {
 protected:
  /// Plays until the result page of the ending is up, checking nothing was asked before it.
  void OpenResultPage(bool lose, const ui_test::TestAdsManager& ads) {
    StartPlay();
    // A second of play first, so an ad requested during the level would be caught by the zero
    // check below.
    h().RunFrames(60);
    if (lose) {
      controller().currentState = State::GAMEOVER;
    }
    ASSERT_TRUE(h().RunUntil([&] { return Shown(hud().fail) || Shown(hud().complete); }, 610));
    // Half a second falls between the banner and the page, where no request may have been made
    // yet.
    h().RunFrames(30);
    EXPECT_EQ(ads.interstitials, 0) << "not before the page opens";
    const engine::Ref<engine::GameObject>& page = lose ? hud().failPanel : hud().winPanel;
    ASSERT_TRUE(h().RunUntil([&] { return Shown(page); }, 60));
  }
};

TEST_P(UIManagerBreakTest, EachBreakAsksForOneInterstitial) {
  const BreakCase& c = GetParam();
  PlayLevel();
  ui_test::TestAdsManager& ads = InstallAds();
  switch (c.at) {
    case Break::FailPage:
      OpenResultPage(true, ads);
      break;
    case Break::WinPage:
      OpenResultPage(false, ads);
      break;
    case Break::Replay:
      hud().Replay();
      break;
    case Break::NextLevel:
      hud().NextLevel();
      break;
    case Break::Home:
      hud().Home();
      break;
  }
  // Checked before another frame runs, so replay and next level must make their request inside the
  // call itself.
  EXPECT_EQ(ads.interstitials, c.requests);
  h().RunFrames(240);  // the page's later steps, or the next scene's first seconds
  EXPECT_EQ(ads.interstitials, c.requests) << "one request a break";
}

INSTANTIATE_TEST_SUITE_P(Breaks, UIManagerBreakTest,
                         ::testing::Values(BreakCase{"FailPage", Break::FailPage, 1},
                                           BreakCase{"WinPage", Break::WinPage, 1},
                                           BreakCase{"Replay", Break::Replay, 1},
                                           BreakCase{"NextLevel", Break::NextLevel, 1},
                                           BreakCase{"Home", Break::Home, 0}),
                         [](const ::testing::TestParamInfo<BreakCase>& info) {
                           return info.param.name;
                         });

TEST_F(UIManagerTest, KeysReplayTheLevelAndGoHome) {
  PlayLevel([](SaveManager&, GameDataManager& data) { data.currentLevel = 1; });
  // This reference turns false when the old controller is destroyed, which tells a reloaded scene
  // from the one still running even though the level index is the same.
  const engine::Ref<GameController> before = GameController::instance;
  h().input().PushKeyDown(engine::Key::R);
  ASSERT_TRUE(h().RunUntil([&] { return !before && GameController::instance; }, 10));
  EXPECT_EQ(GameController::instance->levelIndex, 1);
  h().RunFrames(1);

  // R is released first, so Escape is the one key held in the frames that follow.
  h().input().PushKeyUp(engine::Key::R);
  h().input().PushKeyDown(engine::Key::Escape);
  ASSERT_TRUE(
      h().RunUntil([&] { return engine::Scenes(engine()).activeScene().name == "Home"; }, 10));
  EXPECT_EQ(UIManager::Instance.Get(), nullptr);
}

TEST_F(UIManagerTest, HomePlayButtonOpensTheFurthestUnlockedLevel) {
  // Only the record is changed here, so the Home button has to take its level from the furthest
  // one unlocked.
  PlayLevel([](SaveManager& save, GameDataManager&) { save.SetLevel(1); });
  hud().Home();
  ASSERT_TRUE(
      h().RunUntil([&] { return engine::Scenes(engine()).activeScene().name == "Home"; }, 10));
  engine::Button* play = h().Get<engine::Button>("PlayButton");
  ASSERT_NE(play, nullptr);
  play->Click();
  ASSERT_TRUE(
      h().RunUntil([&] { return engine::Scenes(engine()).activeScene().name == "Level"; }, 10));
  // The scene name changes on loading; one more frame lets the new objects start before the
  // controller is read.
  h().RunFrames(1);
  ASSERT_NE(GameController::instance.Get(), nullptr);
  EXPECT_EQ(GameController::instance->levelIndex, 1);
}

}  // namespace

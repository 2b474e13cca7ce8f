/*
 * Plays a real level against a loopback promotion server to pin down when the panel starts its
 * traffic and what it shows. SetUp boots the level, adds the task system and turns the panel's
 * addresses towards the server. The test then lets the clock win, using the server's request log
 * to prove silence beforehand and the video player's frame counter to prove playback afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string_view>

#include "crosspromo/cross_promo.h"
#include "engine/core/transform.h"
#include "engine/storage/build_settings.h"
#include "engine/tasks/task_system.h"
#include "engine/testing/headless_engine.h"
#include "engine/video/video_player.h"
#include "game/game_controller.h"
#include "tests/game/level_fixture.h"
#include "tools/promo-server/promo_server.h"
#include "ui/ui_manager.h"

namespace {

namespace fs = std::filesystem;
using State = GameController::STATE;

// The real boot and game scenes with the shipped catalogue and the build's clips on the
// promotion server; the level's own actors are switched off so the clock alone wins.
class CrossPromoOnTheResultPages : public game_test::LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    engine().AddSystem<engine::TaskSystem>();
    ASSERT_TRUE(engine::BuildSettings::LoadCurrent(fs::path(engine::testing::AssetDir()) /
                                                   engine::BuildSettings::kAssetPath));
    // The rebase works on the current settings, so it has to follow the load that fills them; it
    // is limited to the one section named here.
    const std::string_view sections[] = {"crosspromo"};
    engine::BuildSettings::Current().RebaseUrls(server.base(), sections);
  }

  /// Runs frames in real time (the server and the workers need it) until pred holds.
  template <typename Pred>
  bool RunUntil(Pred pred) {
    return h().RunUntilInRealTime(pred);
  }

  // Being a member, the server is built before SetUp runs, so server.base() can be read there. It
  // serves two folders: one from the assets, one from the generated files.
  promo_server::PromoServer server{
      promo_server::Options{{fs::path(engine::testing::AssetDir()) / "promo",
                             fs::path(engine::testing::GeneratedDir()) / "promo"},
                            0}};
};

TEST_F(CrossPromoOnTheResultPages, TheWinPagePlaysAPromotionVideoThatFetchedNothingBefore) {
  Play();
  controller().currentLevel->gameObject().SetActive(false);
  UIManager& hud = *UIManager::Instance;
  ASSERT_TRUE(hud.crossPromo);
  auto* panel = hud.crossPromo->GetComponent<LarkmoorSDK::CrossPromo>();
  ASSERT_NE(panel, nullptr);
  EXPECT_FALSE(hud.crossPromo->activeSelf());

  controller().EndDrawing();
  h().RunFrames(300);  // half the level's clock
  EXPECT_TRUE(server.requests().empty()) << "the panel fetched before a result page";
  ASSERT_TRUE(RunUntil([&] { return controller().currentState == State::FINISH; }));
  ASSERT_TRUE(hud.crossPromo->activeSelf());

  engine::VideoPlayer& player = *panel->transform()
                                     .Find("XPCrossBox/XPAds/VideoPlayer")
                                     ->gameObject()
                                     .GetComponent<engine::VideoPlayer>();
  // Reaching frame 30 proves that frames advance; isPlaying alone would not show that.
  ASSERT_TRUE(RunUntil([&] { return player.frame() >= 30; }));
  EXPECT_TRUE(player.isPlaying());
  EXPECT_EQ(panel->_filePaths.size(), 3u);
  // The box may still be growing at frame 30, so its full scale is waited for rather than read at
  // once.
  EXPECT_TRUE(
      RunUntil([&] { return panel->transform().Find("XPCrossBox")->localScale().x == 1.0f; }));
  EXPECT_TRUE(hud.winPanel->activeSelf());
}

}  // namespace

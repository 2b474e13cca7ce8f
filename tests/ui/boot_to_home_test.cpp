#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/audio/audio_system.h"
#include "engine/render/render_device.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_atlas.h"
#include "engine/scene/scene_manager.h"
#include "engine/testing/play_harness.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/game_data_manager.h"
#include "tests/support/boot_fixture.h"

namespace ui_test {
namespace {

// A small software device, so art is decoded and uploaded as in a window.
constexpr int kDeviceWidth = 270;
constexpr int kDeviceHeight = 480;

// The real boot, game and home scenes drawn on a device with the task pool, as a new player
// goes from the first level to the home screen.
class BootToHome : public test_support::BootFixture {
 protected:
  BootToHome() : BootFixture("boot-to-home") {}

  void SetUp() override {
    StartHarness(
        [](engine::Engine& e) {
          e.AddSystem<engine::AudioSystem>(engine::AudioSystem::Output::Silent);
          auto& render = e.AddSystem<engine::RenderSystem>(e);
          e.AddSystem<engine::UiSystem>(e);
          render.AttachDevice(engine::RenderDevice::CreateOffscreen(kDeviceWidth, kDeviceHeight));
        },
        {{"Boot", "scenes/boot.json", {}},
         {"Level", "scenes/level.json", {}},
         {"Home", "scenes/home.json", {}}});
  }

  // Frames until pred holds; the preloads wait for the workers, so real time bounds it.
  template <typename Pred>
  bool RunUntil(Pred pred) {
    return harness->RunUntilInRealTime(pred);
  }

  // Whether the level pictures' image is decoded or on the device.
  bool PicturesDecoded() {
    const GameDataManager* data = GameDataManager::instance.Get();
    if (data == nullptr || !data->levelData) {
      return false;
    }
    const std::shared_ptr<engine::SpriteAtlas> atlas =
        engine::Assets(harness->engine())
            .Cached<engine::SpriteAtlas>(data->levelData->levelpicAtlas);
    return atlas != nullptr && atlas->decoded();
  }
};

// The level pictures belong to the home screen, not to the first level.
TEST_F(BootToHome, TheFirstLevelHoldsNoLevelPicturesAndTheHomeScreenDecodesThem) {
  ASSERT_TRUE(engine::Scenes(harness->engine()).LoadSceneNow(0));
  ASSERT_TRUE(RunUntil([&] { return In("Level"); })) << "the boot never handed over";
  harness->RunFrames(60);
  EXPECT_FALSE(PicturesDecoded()) << "the first level never draws the level pictures";
  engine::Scenes(harness->engine()).LoadScene("Home");
  ASSERT_TRUE(RunUntil([&] { return In("Home"); }));
  EXPECT_TRUE(RunUntil([&] { return PicturesDecoded(); }))
      << "the home screen left the level pictures for the selector's first frame";
}

// The boot draws the home screen's labels ahead: the first time a player opens it, its
// title and buttons draw no glyphs, though the level's pages were drawn ahead since.
TEST_F(BootToHome, TheHomeScreenOpensWithTheLabelsTheBootDrew) {
  ASSERT_TRUE(engine::Scenes(harness->engine()).LoadSceneNow(0));
  ASSERT_TRUE(RunUntil([&] { return In("Level"); })) << "the boot never handed over";
  auto* ui = harness->engine().GetSystem<engine::UiSystem>();
  ASSERT_FALSE(ui->fonts().regularFile().empty()) << "the UI font is installed";
  ASSERT_TRUE(harness->RunUntil([&] { return !ui->preparing(); }, 600));
  engine::Scenes(harness->engine()).LoadScene("Home");
  ASSERT_TRUE(RunUntil([&] { return In("Home"); }));
  harness->RunFrames(1);
  int checked = 0;
  for (const engine::Text* label : harness->engine().FindObjectsOfType<engine::Text>()) {
    if (label->text != "Doodle Guard" && label->text != "PLAY" && label->text != "LEVELS") {
      continue;
    }
    ++checked;
    EXPECT_GE(label->renderCount(), 1) << label->text;
    EXPECT_FALSE(label->drewGlyphs()) << label->text << " drew its glyphs as the screen opened";
  }
  EXPECT_EQ(checked, 3) << "the title, PLAY and LEVELS";
}

}  // namespace
}  // namespace ui_test

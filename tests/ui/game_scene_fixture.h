#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "ads/base_ads_manager.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/draw_list.h"
#include "engine/render/render_system.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/level_fixture.h"
#include "save/save_file.h"
#include "save/save_manager.h"
#include "ui/ui_manager.h"

namespace ui_test {

/// A test ad network: a video is ready unless told otherwise; a reward is paid in the frame after
/// the request (as the main-thread queue would) unless pays is off (the video was closed early).
/// Interstitials are counted, not shown.
class TestAdsManager final : public BaseAdsManager {
 public:
  bool pays = true;
  /// A video is ready to show (the reward buttons and offers ask).
  bool ready = true;
  int rewardRequests = 0;
  int interstitials = 0;
  /// Kinds asked for, in order.
  std::vector<RewardType> kinds;

  bool RewardedAdsIsReady() override { return ready; }
  void PlayerRewardAds() override {
    ++rewardRequests;
    kinds.push_back(rewardType);
    pending_ = pays;
  }
  void ShowNormalInterstitial() override { ++interstitials; }

  void Awake() override {
    INSTANCE = this;
    engine::DontDestroyOnLoad(gameObject());
  }
  void Start() override {}
  void Update() override {
    if (!pending_) {
      return;
    }
    pending_ = false;
    std::function<void()> reward = std::move(rewardCallback);
    rewardCallback = nullptr;
    if (reward) {
      reward();
    }
  }

 private:
  bool pending_ = false;
};

/// The real boot and game scenes with the UI system (for touches on widgets) and a test
/// ad network installed right after boot, so every reward button sees it on its first frame.
class GameSceneTest : public game_test::LevelFixture {
 protected:
  void SetUp() override {
    LevelFixture::SetUp();
    if (drawsFrames) {
      engine().AddSystem<engine::RenderSystem>(engine());
    }
    engine().AddSystem<engine::UiSystem>(engine());
  }

  /// Set before SetUp: frames go through a RenderSystem (no device) as in the app, so the
  /// UI draws hidden labels ahead; DrawFrame prepares what a frame would show.
  bool drawsFrames = false;
  void DrawFrame() {
    auto* render = engine().GetSystem<engine::RenderSystem>();
    ASSERT_NE(render, nullptr) << "set drawsFrames";
    engine::DrawList list;
    render->PrepareFrame(render->CurrentLetterbox(), list);
  }

  /// Boots, installs the ads, lets setup change the record, and enters the level index.
  void PlayLevel(int levelIndex, const std::function<void(SaveManager&)>& setup = {}) {
    Play([&](GameDataManager& data) {
      ads = &engine().CreateGameObject("TestAds").AddComponent<TestAdsManager>();
      if (setup) {
        setup(*SaveManager::instance);
      }
      // The record may have changed: take it as a restart would.
      data.Start();
      data.currentLevel = levelIndex;
    });
    ASSERT_NE(UIManager::Instance.Get(), nullptr);
  }

  /// Ends the drawing and runs until the win page is up (the level's actors are off, so the
  /// clock alone decides).
  void WinWithStars(int stars) {
    if (controller().currentLevel) {
      controller().currentLevel->gameObject().SetActive(false);
    }
    controller()._star = stars;
    controller().EndDrawing();
    ASSERT_TRUE(h().RunUntil([&] { return Shown(hud().winPanel); }, 700));
    h().RunFrames(1);  // the page's first frame wires its buttons
  }

  UIManager& hud() { return *UIManager::Instance; }
  static bool Shown(const engine::Ref<engine::GameObject>& object) {
    return object && object->activeInHierarchy();
  }
  static bool Shown(const engine::GameObject* object) {
    return object != nullptr && object->activeInHierarchy();
  }

  /// The centre of a widget on the screen, design pixels.
  static engine::Vector2 Centre(const engine::GameObject& widget) {
    const engine::Rect r = widget.GetComponent<engine::RectTransform>()->screenRect();
    return {r.x + r.width / 2.0f, r.y + r.height / 2.0f};
  }

  /// The record as stored in the save file.
  UserData StoredRecord() {
    UserData stored;
    std::vector<std::string> problems;
    SaveFile(SaveManager::SaveFilePath()).Load(stored, problems);
    return stored;
  }

  TestAdsManager* ads = nullptr;
};

}  // namespace ui_test

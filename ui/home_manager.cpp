#include "ui/home_manager.h"

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_atlas.h"
#include "engine/scene/scene_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/ui_event.h"
#include "engine/ui/ui_system.h"
#include "game/audio_manager.h"
#include "game/game_data_manager.h"
#include "save/save_manager.h"
#include "ui/level_selector.h"
#include "ui/shop_panel_host.h"

namespace {

constexpr const char* kLevelScene = "Level";
// The home screen's first frame draws its shown labels the first time; the shop is placed
// on the next one and its slots built on the following ones.
constexpr int kShopBuiltOnFrame = 2;

void PlayButtonSound() {
  AudioManager* audio = AudioManager::instance.Get();
  if (audio != nullptr && audio->buttonAudio) {
    audio->buttonAudio->Play();
  }
}

void ShowPanel(const engine::Ref<engine::GameObject>& panel, bool shown) {
  // The sound plays even when the panel reference is empty.
  PlayButtonSound();
  if (panel) {
    panel->SetActive(shown);
  }
}

}  // namespace

DG_REGISTER_COMPONENT(HomeManager, "HomeManager") {
  type.Field("levelPanel", &HomeManager::levelPanel)
      .Field("levelCoosePanel", &HomeManager::levelCoosePanel)
      .Field("settingPanel", &HomeManager::settingPanel)
      .Field("shopPanel", &HomeManager::shopPanel)
      .Field("coin", &HomeManager::coin)
      .Field("dog", &HomeManager::dog)
      .Field("shopItemData", &HomeManager::shopItemData);
}
DG_REGISTER_UI_METHOD(HomeManager, Play);
DG_REGISTER_UI_METHOD(HomeManager, ShowLevelSelector);
DG_REGISTER_UI_METHOD(HomeManager, CloseLevelSelector);
DG_REGISTER_UI_METHOD(HomeManager, ShowLevelChoose);
DG_REGISTER_UI_METHOD(HomeManager, CloseLevelChoose);
DG_REGISTER_UI_METHOD(HomeManager, ShowSetting);
DG_REGISTER_UI_METHOD(HomeManager, CloseSetting);
DG_REGISTER_UI_METHOD(HomeManager, Shop);

void HomeManager::Awake() {
  // A second manager destroys its own object and leaves the first as the instance; a stale
  // reference to a destroyed one reads as empty and is replaced.
  if (instance && instance.Get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
}

void HomeManager::Start() {
  updateCoin();
  ShowWornDog();
  const engine::RenderSystem* render = engine().GetSystem<engine::RenderSystem>();
  const GameDataManager* data = GameDataManager::instance.Get();
  // Without a device nothing is drawn, and art is only decoded when drawn.
  if (render != nullptr && render->device() != nullptr && data != nullptr && data->levelData &&
      !data->levelData->levelpicAtlas.empty()) {
    preload_.Add<engine::SpriteAtlas>(data->levelData->levelpicAtlas);
  }
}

void HomeManager::Update() {
  // The counter stops at kShopBuiltOnFrame. The first Update raises it to 1, the second to 2 and
  // starts the build in that same call.
  if (framesShown_ < kShopBuiltOnFrame) {
    ++framesShown_;
  }
  if (framesShown_ == kShopBuiltOnFrame && !shopBuilt_) {
    BuildShopAhead();
  }
}

void HomeManager::BuildShopAhead() {
  // The first call only places the panel and remembers its ShopManager; slots start on the next
  // frame, so the two costs never fall together.
  if (!shopAhead_) {
    auto* host = shopPanel ? shopPanel->GetComponent<ShopPanelHost>() : nullptr;
    engine::GameObject* panel = host != nullptr ? host->PlaceAhead() : nullptr;
    shopAhead_ = panel != nullptr ? panel->GetComponent<ShopManager>() : nullptr;
    // With no host, panel or ShopManager there is nothing to build, so the work is marked done and
    // Update stops asking.
    shopBuilt_ = !shopAhead_;
    return;
  }
  // False means slots are still to come, and the next Update calls again.
  if (!shopAhead_->BuildAhead()) {
    return;
  }
  shopBuilt_ = true;
  // Reached once, after the last slot, so the UI system's preparation covers the new labels too.
  if (auto* ui = engine().GetSystem<engine::UiSystem>()) {
    ui->PrepareAgain();
  }
}

void HomeManager::updateCoin() {
  SaveManager* save = SaveManager::instance.Get();
  if (coin && save != nullptr) {
    coin->text = fmt::format("{}", save->Coin());
  }
}

void HomeManager::ShowWornDog() {
  SaveManager* save = SaveManager::instance.Get();
  if (!dog || !shopItemData || save == nullptr) {
    return;
  }
  const int worn = save->CurrentSkin();
  // The record is checked against the skins when read; the scene's own dog stays otherwise.
  if (worn < 0 || worn >= static_cast<int>(shopItemData->shopItem.size())) {
    return;
  }
  dog->sprite = shopItemData->shopItem[static_cast<std::size_t>(worn)].itemIcon;
}

void HomeManager::Play() {
  GameDataManager* data = GameDataManager::instance.Get();
  SaveManager* save = SaveManager::instance.Get();
  if (data == nullptr || save == nullptr) {
    engine::LogError("HomeManager: no GameDataManager or SaveManager; start from the boot scene");
    return;
  }
  // Past the last level the game controller wraps to the first.
  data->currentLevel = save->Level();
  engine::Scenes(engine::Engine::Current()).LoadScene(kLevelScene);
}

void HomeManager::ShowLevelSelector() {
  // The block chooser opens the selector on a page of the player's choice; the home
  // screen's button opens it where play goes on.
  if (auto* selector = levelPanel ? levelPanel->GetComponent<LevelSelector>() : nullptr) {
    selector->TurnToFurthestPage();
  }
  ShowPanel(levelPanel, true);
}

void HomeManager::CloseLevelSelector() {
  ShowPanel(levelPanel, false);
}

void HomeManager::ShowLevelChoose() {
  ShowPanel(levelCoosePanel, true);
}

void HomeManager::CloseLevelChoose() {
  ShowPanel(levelCoosePanel, false);
}

void HomeManager::ShowSetting() {
  ShowPanel(settingPanel, true);
}

void HomeManager::CloseSetting() {
  ShowPanel(settingPanel, false);
}

void HomeManager::Shop() {
  ShowPanel(shopPanel, true);
  updateCoin();
}

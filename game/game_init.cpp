#include "game/game_init.h"

#include <algorithm>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_system.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/render/render_system.h"
#include "engine/render/sprite_atlas.h"
#include "engine/scene/type_registry.h"
#include "engine/storage/data_folder.h"
#include "engine/ui/image.h"
#include "engine/ui/ui_system.h"
#include "game/game_data_manager.h"
#include "sdk/analytics/game_analytics.h"

namespace {

constexpr int kGameSceneIndex = 1;
// A load held back stops here until activation is allowed.
constexpr float kHeldLoadProgress = 0.9f;

}  // namespace

DG_REGISTER_COMPONENT(GameInit, "GameInit") {
  type.Field("ForceEnterGameCd", &GameInit::ForceEnterGameCd);
  type.Field("progressBar", &GameInit::progressBar)
      .Field("preloadAtlases", &GameInit::preloadAtlases)
      .Field("preloadSounds", &GameInit::preloadSounds)
      .Field("prepareLabelsOf", &GameInit::prepareLabelsOf);
}

void GameInit::Awake() {
  sdk::GameAnalytics::Initialize(engine::DataFolder::Path());
  ShowProgress(0.0f);
}

bool GameInit::WillDraw() {
  const engine::RenderSystem* render = engine().GetSystem<engine::RenderSystem>();
  return render != nullptr && render->device() != nullptr;
}

bool GameInit::WillSound() {
  const engine::AudioSystem* audio = engine().GetSystem<engine::AudioSystem>();
  return audio != nullptr && audio->deviceOpen();
}

void GameInit::Start() {
  Invoke([this] { DestroyAd(); }, ForceEnterGameCd);
  // Without a device nothing is drawn, and art is only decoded when drawn.
  if (WillDraw()) {
    for (const std::string& atlas : preloadAtlases) {
      preload_.Add<engine::SpriteAtlas>(atlas);
    }
  }
  // Without an output nothing sounds, and sounds are only decoded to sound.
  if (WillSound()) {
    for (const std::string& sound : preloadSounds) {
      preload_.Add<engine::AudioClip>(sound);
    }
  }
  if (engine::UiSystem* ui = engine().GetSystem<engine::UiSystem>()) {
    for (const std::string& scene : prepareLabelsOf) {
      ui->PrepareSceneLabels(scene);
    }
  }
  StartCoroutine(Loading());
  engine::Logger::SetPrinting(engine().developmentBuild());
}

bool GameInit::LabelsPending() {
  const engine::UiSystem* ui = engine().GetSystem<engine::UiSystem>();
  return ui != nullptr && ui->preparingSceneLabels();
}

void GameInit::ShowProgress(float value) {
  progress_ = value;
  if (progressBar) {
    progressBar->fillAmount = value;
  }
}

void GameInit::PreloadWornSkin() {
  GameDataManager* data = GameDataManager::instance.Get();
  if (data == nullptr || !data->skinData || !WillDraw()) {
    return;
  }
  for (const std::string& atlas : data->skinData->AtlasesOf(data->skinData->DogIndex)) {
    preload_.Add<engine::SpriteAtlas>(atlas);
  }
}

engine::Routine GameInit::Loading() {
  const std::shared_ptr<engine::AsyncOperation> op =
      engine::Scenes(engine()).LoadSceneAsync(kGameSceneIndex);
  if (!op) {
    co_return;
  }
  op->allowSceneActivation = false;
  // The worn skin is asked for on the second frame, once the save has set it.
  int frames = 0;
  while (!op->isDone()) {
    if (!op->allowSceneActivation) {
      // The held load's share and the decoding's share of the bar, whichever lags.
      ShowProgress(std::min(op->progress(), kHeldLoadProgress * preload_.progress()));
    }
    if (frames++ == 1) {
      PreloadWornSkin();
    }
    if (op->progress() >= kHeldLoadProgress && preload_.done() && !LabelsPending() && isNext) {
      op->allowSceneActivation = true;
      ShowProgress(1.0f);
    }
    co_await engine::NextFrame{};
  }
}

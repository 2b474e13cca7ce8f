#include "game/game_init.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/serialization.h"
#include "engine/storage/data_folder.h"
#include "engine/ui/image.h"
#include "sdk/analytics/game_analytics.h"

namespace {

constexpr int kGameSceneIndex = 1;
// A load held back stops here until activation is allowed.
constexpr float kHeldLoadProgress = 0.9f;

}  // namespace

DG_REGISTER_COMPONENT(GameInit, "GameInit") {
  type.Field("ForceEnterGameCd", &GameInit::ForceEnterGameCd);
  type.Field("progressBar", &GameInit::progressBar);
}

void GameInit::Awake() {
  sdk::GameAnalytics::Initialize(engine::DataFolder::Path());
  ShowProgress(0.0f);
}

void GameInit::Start() {
  Invoke([this] { DestroyAd(); }, ForceEnterGameCd);
  StartCoroutine(Loading());
  engine::Logger::SetPrinting(engine().developmentBuild());
}

void GameInit::ShowProgress(float value) {
  progress_ = value;
  if (progressBar) {
    progressBar->fillAmount = value;
  }
}

engine::Routine GameInit::Loading() {
  const std::shared_ptr<engine::AsyncOperation> op =
      engine().scenes().LoadSceneAsync(kGameSceneIndex);
  if (!op) {
    co_return;
  }
  op->allowSceneActivation = false;
  while (!op->isDone()) {
    if (!op->allowSceneActivation) {
      ShowProgress(op->progress());
    }
    if (op->progress() >= kHeldLoadProgress && isNext) {
      op->allowSceneActivation = true;
      ShowProgress(1.0f);
    }
    co_await engine::NextFrame{};
  }
}

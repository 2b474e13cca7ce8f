#include "ads/reward_ready.h"

#include "ads/base_ads_manager.h"
#include "engine/scene/serialization.h"
#include "engine/ui/button.h"

namespace {

void SetClickable(engine::Button* button, bool clickable) {
  if (button != nullptr) {
    button->interactable = clickable;
  }
}

}  // namespace

DG_REGISTER_COMPONENT(RewardReady, "RewardReady") {}

void RewardReady::Start() {
  SetClickable(GetComponent<engine::Button>(), false);
}

void RewardReady::Update() {
  if (count < kCheckFrames) {
    ++count;
    return;
  }
  count = 0;
  BaseAdsManager* ads = BaseAdsManager::INSTANCE.Get();
  SetClickable(GetComponent<engine::Button>(), ads != nullptr && ads->RewardedAdsIsReady());
}

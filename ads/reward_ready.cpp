/*
 * Feeds the ad manager's readiness to the button's look, starting from not ready so the button
 * stays unclickable until the first check.
 */
#include "ads/reward_ready.h"

#include "ads/base_ads_manager.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/button.h"

DG_REGISTER_COMPONENT(RewardReady, "RewardReady") {
  type.Field("disabledSprite", &RewardReady::disabledSprite);
}

void RewardReady::Start() {
  Show(false);
}

void RewardReady::Show(bool ready) {
  if (auto* button = GetComponent<engine::Button>()) {
    look_.Apply(*button, ready, disabledSprite);
  }
}

void RewardReady::Update() {
  if (count < kCheckFrames) {
    ++count;
    return;
  }
  count = 0;
  BaseAdsManager* ads = BaseAdsManager::INSTANCE.Get();
  // Without a live ad manager the button counts as not ready.
  Show(ads != nullptr && ads->RewardedAdsIsReady());
}

/*
 * Polls the ad manager once at Start, so the button is right before the first interval ends, and
 * then on a timer.
 */
#include "ads/rewarded_ads_button_self_check.h"

#include "ads/base_ads_manager.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/scene/type_registry.h"

DG_REGISTER_COMPONENT(RewardedAdsButtonSelfCheck, "RewardedAdsButtonSelfCheck") {
  type.Field("_adButton", &RewardedAdsButtonSelfCheck::_adButton)
      .Field("disabledSprite", &RewardedAdsButtonSelfCheck::disabledSprite);
}

void RewardedAdsButtonSelfCheck::Start() {
  // A button that was already set wins over the lookup.
  if (!_adButton) {
    _adButton = GetComponent<engine::Button>();
  }
  CheckRewardedAds();
}

void RewardedAdsButtonSelfCheck::Update() {
  if (!_adButton) {
    engine::LogWarning("_adButton not detected.");
    return;
  }
  _adButtonInteractCheckTime += engine::Time::deltaTime();
  if (_adButtonInteractCheckTime > _adButtonInteractCheckTimeThreshold) {
    // The overshoot is dropped: with frames of 0.3 s the sum first passes 2 at 2.1, so checks come
    // 2.1 s apart.
    _adButtonInteractCheckTime = 0.0f;
    CheckRewardedAds();
  }
}

void RewardedAdsButtonSelfCheck::CheckRewardedAds() {
  if (!_adButton) {
    return;
  }
  BaseAdsManager* ads = BaseAdsManager::INSTANCE.Get();
  look_.Apply(*_adButton, ads != nullptr && ads->RewardedAdsIsReady(), disabledSprite);
}

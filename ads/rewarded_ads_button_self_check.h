#pragma once

#include <memory>

#include "ads/reward_button_look.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"

/// Keeps a reward button clickable only while a rewarded video is ready, checking every
/// 2 s of scaled time (it stands still while the game is paused).
class RewardedAdsButtonSelfCheck final : public engine::Component {
 public:
  /// Seconds between checks.
  static constexpr float _adButtonInteractCheckTimeThreshold = 2.0f;

  /// The button to enable or disable; the button on the same object when unset.
  engine::Ref<engine::Button> _adButton;
  /// The button's face while no video is ready; its own face, dimmed, when null.
  std::shared_ptr<engine::Sprite> disabledSprite;

  /// The button is clickable exactly when the ad manager has a video ready.
  void CheckRewardedAds();

  void Start() override;
  void Update() override;

 private:
  float _adButtonInteractCheckTime = 0.0f;
  RewardButtonLook look_;
};

#pragma once

#include <memory>

#include "ads/reward_button_look.h"
#include "engine/core/component.h"
#include "engine/render/sprite.h"

/// Keeps the button on its object clickable only while a rewarded video is ready, checking
/// every 91st frame whatever the time scale.
class RewardReady final : public engine::Component {
 public:
  /// Frames counted before a check.
  static constexpr int kCheckFrames = 90;

  /// Frames since the last check.
  int count = 0;
  /// The button's face while no video is ready; its own face, dimmed, when null.
  std::shared_ptr<engine::Sprite> disabledSprite;

  void Start() override;
  void Update() override;

 private:
  void Show(bool ready);

  RewardButtonLook look_;
};

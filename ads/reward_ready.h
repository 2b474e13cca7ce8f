#pragma once

#include "engine/core/component.h"

/// Keeps the button on its object clickable only while a rewarded video is ready, checking
/// every 91st frame whatever the time scale.
class RewardReady final : public engine::Component {
 public:
  /// Frames counted before a check.
  static constexpr int kCheckFrames = 90;

  /// Frames since the last check.
  int count = 0;

  void Start() override;
  void Update() override;
};

#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class Text;
}

/// A frame-rate read-out: the mean of the per-frame rates over each interval of real time.
class FPS final : public engine::Component {
 public:
  engine::Ref<engine::Text> fpsText;
  /// Seconds of real time per reading.
  float updateInterval = 1.0f;
  float accumulated = 0.0f;
  float frames = 0.0f;
  float timeRemaining = 0.0f;
  float lastSample = 0.0f;
  /// The reading shown.
  float fps = 15.0f;

  void Start() override;
  void Update() override;
};

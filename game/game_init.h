#pragma once

#include <memory>

#include "ads/boot_gate.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/scene/scene_manager.h"

namespace engine {
class Image;
}

/// The boot scene: starts the analytics service and loads the game scene in the background,
/// handing over once it is loaded and either the app-open ad finished or a timeout passed.
/// From its first frame it shows a progress bar that follows the held load and the hand-over.
class GameInit final : public engine::Component, public BootGate {
 public:
  /// Longest wait in seconds before the next scene may start.
  float ForceEnterGameCd = 5.0f;
  /// The boot scene may hand over.
  bool isNext = false;
  /// The bar's fill image (Filled); optional.
  engine::Ref<engine::Image> progressBar;

  void LoadNext() { isNext = true; }
  void DestroyAd() { isNext = true; }
  void AllowNext() override { isNext = true; }
  /// What the bar shows: the load's progress (it holds at 0.9), 1 once handed over.
  float progress() const { return progress_; }

  void Awake() override;
  void Start() override;

 private:
  engine::Routine Loading();
  void ShowProgress(float value);

  float progress_ = 0.0f;
};

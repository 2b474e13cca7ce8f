#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/scene/scene_manager.h"

/// The boot scene: starts the analytics service and loads the game scene in the background,
/// handing over once it is loaded and either the app-open ad finished or a timeout passed.
class GameInit final : public engine::Component {
 public:
  /// Longest wait in seconds before the next scene may start.
  float ForceEnterGameCd = 5.0f;
  /// The boot scene may hand over.
  bool isNext = false;

  void LoadNext() { isNext = true; }
  void DestroyAd() { isNext = true; }

  void Awake() override;
  void Start() override;

 private:
  engine::Routine Loading();
};

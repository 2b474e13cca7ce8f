#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ads/boot_gate.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/scene/scene_manager.h"
#include "engine/tasks/asset_preload.h"

namespace engine {
class Image;
}

/// The boot scene: starts the analytics service and loads the game scene in the background,
/// handing over once it is loaded, its art is decoded, and either the app-open ad finished or
/// a timeout passed. When frames are drawn, the art (preloadAtlases and the worn dog skin) is
/// decoded on the worker pool and uploaded meanwhile, so the level's first frame does not; with
/// an audio output, the sound effects (preloadSounds) are decoded there too, so no first play
/// decodes in a frame; and the labels of other scenes (prepareLabelsOf) are drawn ahead, so
/// no first opening draws glyphs. From its first frame it shows a progress bar that follows the held load,
/// the decoding and the hand-over.
class GameInit final : public engine::Component, public BootGate {
 public:
  /// Longest wait in seconds before the next scene may start.
  float ForceEnterGameCd = 5.0f;
  /// The boot scene may hand over.
  bool isNext = false;
  /// The bar's fill image (Filled); optional.
  engine::Ref<engine::Image> progressBar;
  /// Sprite atlases the game scene draws from its first frame, decoded while the bar shows.
  std::vector<std::string> preloadAtlases;
  /// Sound effects the game plays, decoded for the mixer while the bar shows.
  std::vector<std::string> preloadSounds;
  /// Scenes whose shown labels are drawn ahead while the bar shows, so the first time one
  /// opens it draws no glyphs (the home screen's large title).
  std::vector<std::string> prepareLabelsOf;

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
  /// Starts decoding the worn skin's frames (the saved skin is known once every Start ran).
  void PreloadWornSkin();
  /// Whether frames are drawn on a device, so decoded art is wanted.
  bool WillDraw();
  /// Whether an audio output is open, so decoded sounds are wanted.
  bool WillSound();
  /// Whether labels of prepareLabelsOf are still being drawn ahead.
  bool LabelsPending();

  float progress_ = 0.0f;
  engine::AssetPreload preload_;
};

#pragma once

#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/prop.h"

/// Starts the level's props when play starts. On its first frame it adds one Prop kind
/// to its own object for each kind that occurs in the level. One per game scene.
class PropManager final : public engine::Component {
 public:
  /// The live manager of the current scene; absent once its scene is gone.
  static inline engine::Ref<PropManager> instance;

  /// The prop kinds present in the level, in creation order (thorn balls first).
  std::vector<engine::Ref<Prop>> propAllList;

  /// Starts every prop kind in order; called by GameController::EndDrawing.
  void SetWhenGamePlaying();

  void Awake() override;
  void Start() override;

 private:
  /// Adds the kind T when an active object tagged T::kTag exists.
  template <typename T>
  void AddKindIfPresent();
};

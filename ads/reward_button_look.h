#pragma once

#include <memory>

#include "engine/render/sprite.h"
#include "engine/ui/button.h"

/// How a reward button shows that its video is not ready: not clickable, its face swapped
/// for a grey one when given, and the icons and labels on it dimmed. A tap that would do
/// nothing is then never a surprise.
class RewardButtonLook {
 public:
  /// Tint of the icons and labels on a button that cannot pay now.
  static constexpr engine::Color kDimmed{0.55f, 0.55f, 0.6f, 0.6f};

  /// Makes the button clickable exactly when ready, and look it; disabledSprite is the face
  /// shown while not ready (the button keeps its own face when null).
  void Apply(engine::Button& button, bool ready,
             const std::shared_ptr<engine::Sprite>& disabledSprite);

 private:
  std::shared_ptr<engine::Sprite> readySprite_;
  bool captured_ = false;
};

/*
 * Switches a button between its ready and not-ready look in one call: click state, face sprite,
 * then the tint of the other graphics under it. The look object remembers the original face, so it
 * should serve one button only.
 */
#include "ads/reward_button_look.h"

#include "engine/core/game_object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"

void RewardButtonLook::Apply(engine::Button& button, bool ready,
                             const std::shared_ptr<engine::Sprite>& disabledSprite) {
  button.interactable = ready;
  engine::Graphic* face =
      button.targetGraphic ? button.targetGraphic.Get() : button.GetComponent<engine::Graphic>();
  if (auto* image = dynamic_cast<engine::Image*>(face)) {
    // Captured on the first call only, since later the face may already hold the disabled sprite.
    if (!captured_) {
      readySprite_ = image->sprite;
      captured_ = true;
    }
    image->sprite = ready || !disabledSprite ? readySprite_ : disabledSprite;
  }
  for (engine::Graphic* graphic :
       button.gameObject().GetComponentsInChildren<engine::Graphic>(true)) {
    if (graphic != face) {
      graphic->SetTint(ready ? engine::Color::White() : kDimmed);
    }
  }
}

#pragma once

#include <functional>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"

namespace RirozoveSDK {

/// The house interstitial's close button: a click switches the view off and runs
/// closeCallBack.
class ExitButton final : public engine::Component {
 public:
  /// Run after a click switched intertital off.
  std::function<void()> closeCallBack;
  /// The button; shown and hidden by ShowExitBut and HiddenExitBut.
  engine::Ref<engine::Button> close;
  /// The object a click switches off.
  engine::Ref<engine::GameObject> intertital;

  void ShowExitBut();
  void HiddenExitBut();

  void Start() override;
};

}  // namespace RirozoveSDK

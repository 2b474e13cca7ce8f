#pragma once

#include "engine/core/component.h"
#include "engine/ui/pointer_events.h"
#include "engine/ui/ui_event.h"

namespace engine {

/// An on/off switch: a click flips isOn and tells the onValueChanged listeners.
class Toggle final : public Component, public IPointerClickHandler {
 public:
  /// Listeners added in code; called with the new value after every change.
  UiEvent<bool> onValueChanged;
  /// Off: clicks are ignored.
  bool interactable = true;

  bool isOn() const { return isOn_; }
  /// Sets the value; listeners run only when it changes.
  void SetIsOn(bool on);
  /// Sets the value without telling the listeners (restoring a stored state).
  void SetIsOnWithoutNotify(bool on) { isOn_ = on; }

  void OnPointerClick(const PointerEventData& event) override;

 private:
  bool isOn_ = false;
};

}  // namespace engine

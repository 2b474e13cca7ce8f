/*
 * A click flips the switch through SetIsOn, while the "isOn" property writes through the silent
 * setter, so setting it runs no listener.
 */
#include "engine/ui/toggle.h"

#include "engine/scene/type_registry.h"

namespace engine {

DG_REGISTER_COMPONENT(Toggle, "Toggle") {
  type.Field("interactable", &Toggle::interactable)
      .Property<bool>(
          "isOn", [](const Toggle& t) { return t.isOn(); },
          [](Toggle& t, bool on) { t.SetIsOnWithoutNotify(on); });
}

void Toggle::SetIsOn(bool on) {
  if (on == isOn_) {
    return;
  }
  // Stored first, so a listener that reads isOn() sees the new value.
  isOn_ = on;
  onValueChanged.Invoke(on);
}

void Toggle::OnPointerClick(const PointerEventData&) {
  if (interactable) {
    SetIsOn(!isOn_);
  }
}

}  // namespace engine

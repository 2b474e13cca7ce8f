#include "internal_sdk/exit_button.h"

#include "engine/scene/type_registry.h"

namespace RirozoveSDK {

DG_REGISTER_COMPONENT(ExitButton, "ExitButton") {
  type.Field("close", &ExitButton::close).Field("intertital", &ExitButton::intertital);
}

void ExitButton::Start() {
  if (!close) {
    return;
  }
  close->onClick.AddListener([self = engine::Ref<ExitButton>(this)] {
    // The button may outlive this component, hence the check.
    if (!self) {
      return;
    }
    if (self->intertital) {
      self->intertital->SetActive(false);
    }
    if (self->closeCallBack) {
      self->closeCallBack();
    }
  });
}

void ExitButton::ShowExitBut() {
  if (close) {
    close->gameObject().SetActive(true);
  }
}

void ExitButton::HiddenExitBut() {
  if (close) {
    close->gameObject().SetActive(false);
  }
}

}  // namespace RirozoveSDK

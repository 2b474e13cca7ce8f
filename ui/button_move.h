#pragma once

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/pointer_events.h"

/// Lets a UI object be dragged with the finger; nothing keeps it on the screen.
class ButtonMove final : public engine::Component, public engine::IDragHandler {
 public:
  /// Follows the pointer when a parent canvas was found.
  void OnDrag(const engine::PointerEventData& event) override;

  void Start() override;

 private:
  engine::Ref<engine::Canvas> canvas;
};

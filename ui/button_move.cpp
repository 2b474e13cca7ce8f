/*
 * Moves a UI object to the pointer while it is dragged, provided Start found a canvas above it.
 */
#include "ui/button_move.h"

#include "engine/core/game_object.h"
#include "engine/core/transform.h"
#include "engine/scene/type_registry.h"
#include "engine/ui/rect_transform.h"

DG_REGISTER_COMPONENT(ButtonMove, "ButtonMove") {}

void ButtonMove::Start() {
  // Starts at the parent, so a canvas on this object itself does not count; the nearest ancestor
  // wins.
  engine::Transform* parent = transform().parent();
  for (; parent != nullptr; parent = parent->parent()) {
    if (auto* found = parent->gameObject().GetComponent<engine::Canvas>()) {
      canvas = found;
      return;
    }
  }
}

void ButtonMove::OnDrag(const engine::PointerEventData& event) {
  if (!canvas) {
    return;
  }
  transform().SetPosition({event.position.x, event.position.y, 0.0f});
}

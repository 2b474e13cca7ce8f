/*
 * Instantiates the panel prefab under the host's transform once and hands back that same object on
 * later calls.
 */
#include "ui/shop_panel_host.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/type_registry.h"

DG_REGISTER_COMPONENT(ShopPanelHost, "ShopPanelHost") {
  type.Field("prefab", &ShopPanelHost::prefab);
}

void ShopPanelHost::Awake() {
  PlaceAhead();
}

engine::GameObject* ShopPanelHost::PlaceAhead() {
  // After an early PlaceAhead, Awake stops here, so no second panel appears.
  if (panel_) {
    return panel_.Get();
  }
  if (!prefab) {
    engine::LogError("ShopPanelHost '{}': no panel prefab", gameObject().name());
    return nullptr;
  }
  panel_ = engine::Instantiate(*prefab, &transform());
  return panel_.Get();
}

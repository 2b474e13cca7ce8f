#include "ui/shop_panel_host.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/scene/serialization.h"

DG_REGISTER_COMPONENT(ShopPanelHost, "ShopPanelHost") {
  type.Field("prefab", &ShopPanelHost::prefab);
}

void ShopPanelHost::Awake() {
  if (!prefab) {
    engine::LogError("ShopPanelHost '{}': no panel prefab", gameObject().name());
    return;
  }
  panel_ = engine::Instantiate(*prefab, &transform());
}

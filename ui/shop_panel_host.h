#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/scene/prefab.h"

/// Places a panel prefab (the shop) as the child of its own object the first time the
/// object becomes active, or earlier through PlaceAhead, so one panel file serves every scene
/// that has a host. Showing and hiding the host shows and hides the panel.
class ShopPanelHost final : public engine::Component {
 public:
  /// The panel to place.
  std::shared_ptr<engine::Prefab> prefab;

  /// The placed panel's root, or null before the first activation.
  engine::GameObject* panel() const { return panel_.Get(); }
  /// Places the panel now, hidden while the host is; nothing when it is placed already.
  /// Placing it is the costly part of the first opening, so a screen does it ahead.
  engine::GameObject* PlaceAhead();

  void Awake() override;

 private:
  engine::Ref<engine::GameObject> panel_;
};

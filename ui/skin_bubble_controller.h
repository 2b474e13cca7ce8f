#pragma once

#include <memory>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "ui/shop_item_data.h"

/// On every third level, before drawing starts, offers the first skin the player does not
/// own for a rewarded video. The bubble can be dragged aside; the release that ends a drag
/// is not a tap.
class SkinBubbleController final : public engine::Component {
 public:
  /// Levels (one-based) that are a multiple of this have an offer.
  static constexpr int kOfferEvery = 3;
  /// Squared distance under which the bubble counts as not moved since its last tap.
  static constexpr float kStillDistanceSqr = 9.999999e-11f;

  /// The shop catalogue.
  std::shared_ptr<ShopItemData> shopItem;
  /// Shown when there is an offer.
  engine::Ref<engine::GameObject> bubble;
  /// The bubble's button (it carries the drag).
  engine::Ref<engine::Button> button;
  /// Shows the offered skin's picture.
  engine::Ref<engine::Image> image;
  /// Catalogue index of the offered skin; -1 while there is none.
  int cheapestSkinID = -1;
  /// The button's local position when last accepted as a tap position.
  engine::Vector3 startPos;

  /// Decides the offer and shows the bubble when there is one.
  void Show();

  void Start() override;

 private:
  void OnBubbleClicked();
  void GrantSkin();
};

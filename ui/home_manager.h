#pragma once

#include <memory>
#include "engine/core/component.h"
#include "engine/core/object.h"

#include "engine/tasks/asset_preload.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "ui/shop_manager.h"

/// The home screen: the coin balance, PLAY, and the four panels it opens and closes (level
/// selector, block chooser, settings, shop). One per home scene; it does not outlive it.
class HomeManager final : public engine::Component {
 public:
  /// The live home manager; null once its scene is gone.
  static inline engine::Ref<HomeManager> instance;

  /// The level selector panel.
  engine::Ref<engine::GameObject> levelPanel;
  /// The block chooser panel.
  engine::Ref<engine::GameObject> levelCoosePanel;
  /// The settings panel.
  engine::Ref<engine::GameObject> settingPanel;
  /// The shop panel.
  engine::Ref<engine::GameObject> shopPanel;
  /// The coin balance.
  engine::Ref<engine::Text> coin;
  /// The dog on the home screen, shown in the worn skin's icon from the catalogue.
  engine::Ref<engine::Image> dog;
  std::shared_ptr<ShopItemData> shopItemData;

  /// The coin text shows the saved balance; the shop calls it when coins change.
  void updateCoin();
  /// The dog shows the skin worn in the saved record; the shop calls it when one is worn.
  void ShowWornDog();
  /// Starts the furthest unlocked level.
  void Play();
  /// Button sound, then the level selector opens at the furthest unlocked level's page.
  void ShowLevelSelector();
  /// Button sound, then the level selector closes.
  void CloseLevelSelector();
  /// Button sound, then the block chooser opens.
  void ShowLevelChoose();
  /// Button sound, then the block chooser closes.
  void CloseLevelChoose();
  /// Button sound, then the settings open.
  void ShowSetting();
  /// Button sound, then the settings close.
  void CloseSetting();
  /// Button sound, the shop opens and the coin text is refreshed.
  void Shop();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  /// Places the shop, hidden, then builds a slot a frame, so that opening it only shows
  /// them; its labels are drawn ahead once the slots are built.
  void BuildShopAhead();

  int framesShown_ = 0;
  engine::Ref<ShopManager> shopAhead_;
  bool shopBuilt_ = false;
  /// The level pictures, decoded on the workers while the home screen shows: only the level
  /// selector and block chooser draw them, so the first level never holds them.
  engine::AssetPreload preload_;
};

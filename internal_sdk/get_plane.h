#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace RirozoveSDK {

/// The house interstitial's end panel: the chosen game's icon and name and a button that
/// opens its store page.
class GetPlane final : public engine::Component {
 public:
  /// Side of the icon image asked for, in pixels.
  static constexpr int kIconSize = 184;

  engine::Ref<engine::Button> getGame;
  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Text> gameName;
  /// The panel's backdrop; not changed by code.
  engine::Ref<engine::Image> content;

  /// Fills the panel from ConfigManager::GetMax(): the icon (loaded in the background), the
  /// name, and the store page getGame opens. The click action is added once however often
  /// the panel is filled, and opens the page of the entry the last fill showed.
  void Init();

  /// The package whose store page a click opens; empty before Init.
  const std::string& storePackage() const { return storePackage_; }

 private:
  std::string storePackage_;
  bool clickAdded_ = false;
};

}  // namespace RirozoveSDK

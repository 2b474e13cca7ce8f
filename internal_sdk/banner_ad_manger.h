#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace RirozoveSDK {

/// The house banner: the chosen game's icon and name on a strip that opens its store page.
class BannerAdManger final : public engine::Component {
 public:
  /// Side of the icon image asked for, in pixels.
  static constexpr int kIconSize = 184;
  /// The folder under the data folder where banner icons may wait.
  static constexpr const char* kIconFolder = "Icon";

  engine::Ref<engine::Image> icon;
  engine::Ref<engine::Button> but;
  engine::Ref<engine::Text> text;

  /// Switches the banner on.
  void Show();
  /// Switches the banner off.
  void Close();
  /// Fills the banner from ConfigManager::GetMax(): the name, the icon (from the icon folder
  /// when a file for the game waits there, otherwise from its address) and the store page
  /// the strip opens. Runs on the first frame.
  void Load();
  /// Loads a local image file in the background and passes a sprite of the whole picture,
  /// pivot at its bottom left, to callback on the main thread; a file that cannot be read
  /// or decoded is logged and calls nothing.
  void LoadLocalImage(std::string localPath,
                      std::function<void(std::shared_ptr<engine::Sprite>)> callback);

  void Start() override;

 private:
  std::string storePackage_;
};

}  // namespace RirozoveSDK

#include "internal_sdk/get_plane.h"

#include <memory>

#include "engine/scene/field_codecs.h"
#include "internal_sdk/config_manager.h"
#include "internal_sdk/http_helper.h"

namespace RirozoveSDK {

DG_REGISTER_COMPONENT(GetPlane, "GetPlane") {
  type.Field("getGame", &GetPlane::getGame)
      .Field("icon", &GetPlane::icon)
      .Field("gameName", &GetPlane::gameName)
      .Field("content", &GetPlane::content);
}

void GetPlane::Init() {
  const ConfigManager::Json e = ConfigManager::Instance().GetMax();
  const std::string iconUrl = ConfigManager::Text(e, "icon");
  if (!iconUrl.empty()) {
    // The callback holds its own reference to the image and checks it, since the image may be gone
    // when loading ends.
    HttpHelper::Instance().LoadImage(iconUrl, {kIconSize, kIconSize},
                                     [image = icon](std::shared_ptr<engine::Sprite> sprite) {
                                       if (image) {
                                         image->sprite = std::move(sprite);
                                       }
                                     });
  }
  if (gameName) {
    gameName->text = ConfigManager::Text(e, "gamename");
  }
  // Updated ahead of the early return below, because the listener added by the first fill reads
  // this field at click time.
  storePackage_ = ConfigManager::Text(e, "playstore_url");
  if (clickAdded_ || !getGame) {
    return;
  }
  clickAdded_ = true;
  getGame->onClick.AddListener([self = engine::Ref<GetPlane>(this)] {
    if (self) {
      HttpHelper::Instance().JumpShop(self->storePackage_);
    }
  });
}

}  // namespace RirozoveSDK

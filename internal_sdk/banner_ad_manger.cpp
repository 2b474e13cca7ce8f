#include "internal_sdk/banner_ad_manger.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/render/texture.h"
#include "engine/scene/field_codecs.h"
#include "engine/storage/data_folder.h"
#include "engine/tasks/tasks.h"
#include "internal_sdk/cache_path.h"
#include "internal_sdk/config_manager.h"
#include "internal_sdk/http_helper.h"

namespace RirozoveSDK {

DG_REGISTER_COMPONENT(BannerAdManger, "BannerAdManger") {
  type.Field("icon", &BannerAdManger::icon)
      .Field("but", &BannerAdManger::but)
      .Field("text", &BannerAdManger::text);
}

void BannerAdManger::Start() {
  Load();
}

void BannerAdManger::Show() {
  gameObject().SetActive(true);
}

void BannerAdManger::Close() {
  gameObject().SetActive(false);
}

void BannerAdManger::Load() {
  const ConfigManager::Json e = ConfigManager::Instance().GetMax();
  const std::string name = ConfigManager::Text(e, "gamename");
  if (text) {
    text->text = name;
  }
  auto showIcon = [image = icon](std::shared_ptr<engine::Sprite> sprite) {
    if (image) {
      image->sprite = std::move(sprite);
    }
  };
  // The icon is put there under the game's own name; it is only kept inside the folder.
  std::string error;
  const std::optional<std::filesystem::path> local =
      name.empty() ? std::nullopt
                   : CachePath::Resolve(engine::DataFolder::Path() / kIconFolder, name, error);
  std::error_code ignored;
  if (local && std::filesystem::is_regular_file(*local, ignored)) {
    LoadLocalImage(local->string(), showIcon);
  } else {
    const std::string iconUrl = ConfigManager::Text(e, "icon");
    engine::Log("Icon:{}", iconUrl);
    if (!iconUrl.empty()) {
      HttpHelper::Instance().LoadImage(iconUrl, {kIconSize, kIconSize}, showIcon);
    }
  }
  storePackage_ = ConfigManager::Text(e, "playstore_url");
  if (but) {
    but->onClick.AddListener([self = engine::Ref<BannerAdManger>(this)] {
      if (self) {
        HttpHelper::Instance().JumpShop(self->storePackage_);
      }
    });
  }
}

void BannerAdManger::LoadLocalImage(std::string localPath,
                                    std::function<void(std::shared_ptr<engine::Sprite>)> callback) {
  auto work = [](std::string path, std::function<void(std::shared_ptr<engine::Sprite>)> callback)
      -> engine::Tasks::Awaitable<void> {
    std::string error;
    std::shared_ptr<engine::Texture> texture =
        co_await engine::Tasks::RunOnWorker([&path, &error]() -> std::shared_ptr<engine::Texture> {
          std::ifstream in(path, std::ios::binary);
          const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                                std::istreambuf_iterator<char>()};
          if (!in.good() && !in.eof()) {
            error = "cannot read the file";
            return nullptr;
          }
          if (!HttpHelper::CheckImage(bytes, error)) {
            return nullptr;
          }
          return engine::Texture::LoadFromMemory(bytes, error);
        });
    if (!texture) {
      engine::LogError("banner icon {} not loaded: {}", path, error);
      co_return;
    }
    const engine::Rect whole{0.0f, 0.0f, static_cast<float>(texture->width()),
                             static_cast<float>(texture->height())};
    if (callback) {
      callback(std::make_shared<engine::Sprite>(texture, whole, engine::Vector2{0.0f, 0.0f}));
    }
  };
  engine::Tasks::Spawn(engine::Tasks::Main(), work(std::move(localPath), std::move(callback)));
}

}  // namespace RirozoveSDK

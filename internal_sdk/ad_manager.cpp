#include "internal_sdk/ad_manager.h"

#include <string_view>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/net/http_client.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/prefab.h"
#include "engine/storage/data_folder.h"
#include "engine/tasks/tasks.h"
#include "internal_sdk/cache_path.h"

namespace RirozoveSDK {

namespace {

constexpr const char* kVideoExtension = ".mp4";
// Characters of a refused address that reach the log.
constexpr std::size_t kShownAddress = 120;

bool IsWebAddress(std::string_view url) {
  return url.starts_with("http://") || url.starts_with("https://");
}

/// A view made from its template at the origin, switched off; null (logged) when the
/// template is missing, broken or lacks the component.
template <typename T>
T* MakeView(const char* templatePath) {
  const std::shared_ptr<engine::Prefab> prefab =
      engine::CurrentAssets().Load<engine::Prefab>(templatePath);
  if (!prefab) {
    return nullptr;
  }
  engine::GameObject* object = engine::Instantiate(*prefab, engine::Vector3{}, 0.0f);
  if (object == nullptr) {
    return nullptr;
  }
  T* view = object->GetComponent<T>();
  if (view == nullptr) {
    engine::LogError("house-ad template {} has no view component", templatePath);
    // The object is already in the scene at this point, so without this it would stay there with
    // nothing referring to it.
    engine::DestroyImmediate(*object);
    return nullptr;
  }
  object->SetActive(false);
  return view;
}

template <typename T>
void DestroyView(engine::Ref<T>& view) {
  if (view) {
    engine::Destroy(view->gameObject());
  }
  view.Reset();
}

}  // namespace

std::optional<std::filesystem::path> AdManager::VideoCachePath(const ConfigManager::Json& e,
                                                               std::string& error) {
  // For example, "Foo" and "ab12" give Foo_ab12.mp4. Missing fields read as empty text, so an
  // entry with neither gives _.mp4.
  const std::string name = ConfigManager::Text(e, "gamename") + "_" +
                           ConfigManager::Text(ConfigManager::FirstCreative(e), "hashkey");
  return CachePath::For(engine::DataFolder::Path(), name, kVideoExtension, error);
}

void AdManager::Init() {
  ++configuring_;
  engine::Tasks::Spawn(engine::Tasks::Main(), MakeViews());
}

engine::Tasks::Awaitable<void> AdManager::MakeViews() {
  // Also ended when the task is dropped unfinished or the fetch throws.
  struct Ending {
    int& count;
    ~Ending() { --count; }
  };
  const Ending ending{configuring_};
  const bool configured = co_await ConfigManager::Instance().Init();
  if (!configured) {
    co_return;
  }
  DestroyView(bannerAdManger);
  DestroyView(interAD);
  bannerAdManger = MakeView<BannerAdManger>(kBannerTemplate);
  interAD = MakeView<InterstitialAdMananger>(kInterstitialTemplate);
}

void AdManager::LoadInterstitialAd() {
  if (!interAD) {
    engine::LogWarning("house interstitial not loaded: its view is not made yet");
    return;
  }
  interAD->gameObject().SetActive(true);
  engine::Tasks::Spawn(engine::Tasks::Main(), LoadVideo());
}

engine::Tasks::Awaitable<void> AdManager::LoadVideo() {
  if (!interAD) {
    co_return;  // its scene went before the load began
  }
  ConfigManager& config = ConfigManager::Instance();
  const ConfigManager::Json e = config.GetMax();
  std::string error;
  const std::optional<std::filesystem::path> path = VideoCachePath(e, error);
  if (!path) {
    engine::LogError("house interstitial video not cached: {}", error);
  }
  // A cached video plays whatever the entry's address says now.
  std::error_code ignored;
  if (path && std::filesystem::is_regular_file(*path, ignored)) {
    interAD->LoadAd(path->string());
    co_return;
  }
  const std::string url = ConfigManager::Text(ConfigManager::FirstCreative(e), "file_url");
  if (url.empty()) {
    engine::LogError("house interstitial not loaded: the chosen entry has no video");
    co_return;
  }
  // The player opens whatever it is given; a remote entry may only name a web address.
  if (!IsWebAddress(url)) {
    engine::LogError("house interstitial not loaded: its video \"{}\" is not an http(s) address",
                     url.substr(0, kShownAddress));
    co_return;
  }
  interAD->LoadAd(url);  // streams this time
  if (!path || caching_.contains(*path)) {
    co_return;
  }
  // Also released when the task is dropped unfinished (the engine shutting down).
  struct Claim {
    std::set<std::filesystem::path>& paths;
    std::filesystem::path path;
    ~Claim() { paths.erase(path); }
  };
  caching_.insert(*path);
  const Claim claim{caching_, *path};
  co_await config.CacheVide(url, path->string());
}

void AdManager::PlayInterstitialAd() {
  if (!interAD) {
    engine::LogWarning("house interstitial not shown: its view is not made yet");
    return;
  }
  interAD->Show();
}

void AdManager::ShowBanner() {
  if (!bannerAdManger) {
    engine::LogWarning("house banner not shown: its view is not made yet");
    return;
  }
  bannerAdManger->Show();
}

}  // namespace RirozoveSDK

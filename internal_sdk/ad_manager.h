#pragma once

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include "common/singleton.h"
#include "engine/core/object.h"
#include "internal_sdk/banner_ad_manger.h"
#include "internal_sdk/config_manager.h"
#include "internal_sdk/interstitial_ad_mananger.h"

namespace RirozoveSDK {

/// The house ads: makes the interstitial and the banner from their templates once the
/// remote configuration is in, and drives them. A scene that wants house ads calls Init
/// once, then LoadInterstitialAd, PlayInterstitialAd and ShowBanner. The views belong to
/// the scene that was active when Init completed. Main thread only.
class AdManager : public Assets::Scripts::Common::Singleton<AdManager> {
 public:
  /// The two view templates, under the assets folder.
  static constexpr const char* kBannerTemplate = "prefabs/BannerAd.json";
  static constexpr const char* kInterstitialTemplate = "prefabs/IntertitalAd.json";

  /// The interstitial view; null until Init completed (or after its scene went).
  engine::Ref<InterstitialAdMananger> interAD;
  /// The banner view; null until Init completed (or after its scene went).
  engine::Ref<BannerAdManger> bannerAdManger;

  /// Fire and forget: fetches the configuration, then makes both views, switched off. A
  /// failed fetch makes none. Views of an earlier Init are replaced.
  void Init();
  /// Fire and forget: switches the interstitial on (off screen) and prepares the chosen
  /// entry's video, from the cache when it is there; otherwise it streams from its address
  /// while it is downloaded into the cache for the next time.
  void LoadInterstitialAd();
  /// Shows the interstitial (it must be prepared).
  void PlayInterstitialAd();
  /// Switches the banner on.
  void ShowBanner();
  /// A video is being downloaded into the cache.
  bool Caching() const { return !caching_.empty(); }
  /// An Init's fetch is under way: its views are not made yet, or never will be.
  bool Configuring() const { return configuring_ > 0; }

  /// The cache file of an entry's video in the data folder: "gamename" + "_" + its first
  /// creative's "hashkey" + ".mp4", cleaned of anything a file name must not hold; nullopt,
  /// with the reason in error, when the name would leave the folder.
  static std::optional<std::filesystem::path> VideoCachePath(const ConfigManager::Json& e,
                                                             std::string& error);

 private:
  friend class Assets::Scripts::Common::Singleton<AdManager>;
  AdManager() = default;

  engine::Tasks::Awaitable<void> MakeViews();
  engine::Tasks::Awaitable<void> LoadVideo();

  // Cache files being written, so two loads never download into one file.
  std::set<std::filesystem::path> caching_;
  // Inits whose fetch has not ended.
  int configuring_ = 0;
};

}  // namespace RirozoveSDK

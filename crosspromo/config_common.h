#pragma once

#include <string>
#include <string_view>

namespace LarkmoorSDK {

/// The cross-promotion SDK's addresses and keys. The hosts are build settings (section
/// "crosspromo" and "store"); only the paths are the SDK's own.
class ConfigCommon {
 public:
  /// Primary catalogue address, path "/crosspromo.json" ("crosspromo.getOssUrl").
  static std::string getOssUrl();
  /// Backup catalogue address on the maker's web host ("crosspromo.getBackUpUrl").
  static std::string getBackUpUrl();
  /// Cross-map address, path "/CrossPromoMap.json" ("crosspromo.crossMapUrl").
  static std::string crossMapUrl();
  /// The Android store's app-details page with "{0}" where the package id goes.
  static std::string googlePlay();
  /// The iOS store page with "{0}" where the numeric app id goes; not used on Android.
  static std::string appStore();
  /// The running app's package id ("app.identifier"): its row of the cross-map.
  static std::string appIdentifier();
  /// The suffix of the persistent first-click key (package id + suffix).
  static constexpr std::string_view firstClickSuffix = "FirstClick";
};

}  // namespace LarkmoorSDK

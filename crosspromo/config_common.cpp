/*
 * Reads the cross-promotion addresses and the app's id from the build settings on each call, with
 * nothing cached here. The two store addresses combine a configured host with a fixed path and
 * keep the literal {0} for the caller to fill in.
 */
#include "crosspromo/config_common.h"

#include "engine/storage/build_settings.h"

namespace LarkmoorSDK {

namespace {

std::string Setting(std::string_view key) {
  return engine::BuildSettings::Current().Get(key);
}

}  // namespace

std::string ConfigCommon::getOssUrl() {
  return Setting("crosspromo.getOssUrl");
}

std::string ConfigCommon::getBackUpUrl() {
  return Setting("crosspromo.getBackUpUrl");
}

std::string ConfigCommon::crossMapUrl() {
  return Setting("crosspromo.crossMapUrl");
}

std::string ConfigCommon::googlePlay() {
  return "https://" + Setting("store.playStoreHost") + "/store/apps/details?id={0}";
}

std::string ConfigCommon::appStore() {
  return "https://" + Setting("store.appStoreHost") + "/app/apple-store/id{0}";
}

std::string ConfigCommon::appIdentifier() {
  return Setting("app.identifier");
}

}  // namespace LarkmoorSDK

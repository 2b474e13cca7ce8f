#pragma once

#include <nlohmann/json.hpp>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/url_opener.h"
#include "engine/storage/build_settings.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs_system.h"
#include "engine/testing/loopback_server.h"
#include "internal_sdk/config_manager.h"
#include "internal_sdk/http_helper.h"
#include "internal_sdk/task_fixture.h"

namespace RirozoveSDK::testing {

/// Records the addresses it is asked to open.
class StoreRecorder : public engine::UrlOpener {
 public:
  std::vector<std::string> opened;
  bool Open(std::string_view url, std::string& /*error*/) override {
    opened.emplace_back(url);
    return true;
  }
};

/// A 3 x 2 red PNG.
inline std::string RedPng() {
  static constexpr unsigned char kBytes[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44,
      0x52, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x02, 0x08, 0x06, 0x00, 0x00, 0x00, 0x9d,
      0x74, 0x66, 0x1a, 0x00, 0x00, 0x00, 0x11, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8,
      0xcf, 0xc0, 0xf0, 0x1f, 0x86, 0x19, 0x90, 0x39, 0x00, 0x9b, 0x7e, 0x0b, 0xf5, 0x72, 0xb0,
      0xb9, 0x3c, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  return {reinterpret_cast<const char*>(kBytes), sizeof(kBytes)};
}

/// One catalogue entry of the house ads.
struct HouseAd {
  std::string gamename = "Foo";
  std::string hashkey = "h1";
  std::string package = "com.example.foo";
  int weight = 1;
  /// Whether the entry names its video's address ("/<hashkey>.mp4").
  bool video = true;
};

/// The scratch folder is the data folder; a loopback server holds catalogues, icons and
/// videos; store pages are recorded instead of opened.
class HouseAdsFixture : public TaskFixture {
 protected:
  HouseAdsFixture() {
    engine::DataFolder::SetOverride(folder);
    engine::BuildSettings::Current().Set("store.playStoreHost", "store.test");
    http.SetUrlOpener(store);
    server.Serve("/icon.png", RedPng());
  }
  ~HouseAdsFixture() override {
    http.SetUrlOpener(nullptr);
    engine::BuildSettings::Current().Clear();
    config.getURL.clear();
    engine::DataFolder::SetOverride({});
  }

  /// Serves a catalogue of these entries at a new address (a path answers the way it was
  /// first served) and points the configuration at it. Videos are "/<hashkey>.mp4".
  void ServeCatalogue(const std::vector<HouseAd>& ads) {
    nlohmann::json list = nlohmann::json::array();
    for (const HouseAd& ad : ads) {
      list.push_back(
          {{"gamename", ad.gamename},
           {"playstore_url", ad.package},
           {"active", true},
           {"weight", ad.weight},
           {"icon", server.Url("/icon.png")},
           {"creative_list",
            {{{"file_url", ad.video ? server.Url("/" + ad.hashkey + ".mp4") : std::string()},
              {"hashkey", ad.hashkey}}}}});
    }
    const std::string path = "/houseads" + std::to_string(++catalogues) + ".json";
    server.Serve(
        path,
        nlohmann::json{{"header", {{"hashkey", "c1"}}}, {"cross_promo_item_list", list}}.dump());
    config.getURL = server.Url(path);
  }
  /// Serves and fetches a catalogue; false when the fetch failed.
  bool FetchCatalogue(const std::vector<HouseAd>& ads) {
    ServeCatalogue(ads);
    return Await(config.Init()).Get();
  }
  /// The requests for path so far.
  int Requests(const std::string& path) const {
    int count = 0;
    for (const auto& request : server.requests()) {
      count += request.path == path ? 1 : 0;
    }
    return count;
  }

  engine::PrefsSystem& prefs = host.engine().AddSystem<engine::PrefsSystem>(folder);
  HttpHelper& http = HttpHelper::Instance();
  ConfigManager& config = ConfigManager::Instance();
  engine::testing::LoopbackServer server;
  std::shared_ptr<StoreRecorder> store = std::make_shared<StoreRecorder>();
  int catalogues = 0;
};

}  // namespace RirozoveSDK::testing

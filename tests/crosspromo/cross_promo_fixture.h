#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "analytics/click_num_count.h"
#include "crosspromo/cross_promo.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/scene/prefab.h"
#include "engine/storage/build_settings.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs_system.h"
#include "engine/tasks/task_system.h"
#include "engine/testing/headless_engine.h"
#include "sdk/attribution/attribution.h"
#include "tools/promo-server/promo_server.h"

namespace crosspromo_test {

namespace fs = std::filesystem;
using Json = nlohmann::json;

inline constexpr const char* kApp = "com.larkmoor.doodle_guard";

/// One catalogue entry as the server describes it.
struct Entry {
  std::string gamename;
  std::string package;
  bool active = true;
  std::string video;  // served file name, or a whole address elsewhere
  std::string hash;
};

/// The panel against the promotion server on the loopback: a scratch folder holds the data
/// folder (the cache) and the served folder beside it, so a file that escapes the cache is
/// seen. The build settings point the panel at the server; frames run in real time while a
/// test waits, so the workers and the server get on.
class CrossPromoFixture : public ::testing::Test {
 protected:
  CrossPromoFixture() {
    std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    std::replace(name.begin(), name.end(), '/', '-');
    root = fs::temp_directory_path() / ("dg-crosspromo-" + std::to_string(getpid()) + "-" + name);
    dataDir = root / "data";
    served = root / "served";
    fs::remove_all(root);
    fs::create_directories(dataDir);
    fs::create_directories(served);
    engine::DataFolder::SetOverride(dataDir);
    sdk::Attribution::Reset();
    sdk::Attribution::SetFolder(dataDir);
    server = std::make_unique<promo_server::PromoServer>(promo_server::Options{{served}, 0});
    auto& settings = engine::BuildSettings::Current();
    settings.Set("crosspromo.getOssUrl", server->Url("/crosspromo.json"));
    settings.Set("crosspromo.getBackUpUrl", server->Url("/backup/crosspromo.json"));
    settings.Set("crosspromo.crossMapUrl", server->Url("/CrossPromoMap.json"));
    settings.Set("app.identifier", kApp);
    settings.Set("store.playStoreHost", "store.test");
    ClickNumCount::clicknum_3 = 0;
    StartEngine();
  }
  ~CrossPromoFixture() override {
    host.reset();
    server.reset();
    sdk::Attribution::Reset();
    engine::DataFolder::SetOverride({});
    fs::remove_all(root);
  }

  /// A fresh engine over the same data folder: a restart of the game.
  void StartEngine() {
    host.reset();
    host = std::make_unique<engine::testing::HeadlessEngine>();
    host->engine().AddSystem<engine::TaskSystem>();
    host->engine().AddSystem<engine::PrefsSystem>(dataDir);
  }

  engine::Engine& engine() { return host->engine(); }

  void Serve(const std::string& file, const std::string& bytes) {
    fs::create_directories((served / file).parent_path());
    std::ofstream(served / file, std::ios::binary | std::ios::trunc) << bytes;
  }
  void ServeCatalogue(const std::vector<Entry>& entries) {
    Json list = Json::array();
    for (const Entry& e : entries) {
      list.push_back(
          {{"gamename", e.gamename},
           {"playstore_url", e.package},
           {"active", e.active},
           {"creative_list",
            Json::array(
                {{{"file_url", e.video.starts_with("http") ? e.video : "{{BASE}}/" + e.video},
                  {"hashkey", e.hash}}})}});
    }
    Serve("crosspromo.json",
          Json{{"header", {{"timestamp", "t"}, {"hashkey", "h1"}}}, {"cross_promo_item_list", list}}
              .dump());
  }
  /// The cross-map with an impression and a click token for each package.
  void ServeCrossMap(const std::vector<std::string>& packages) {
    Json row = Json::object();
    for (const std::string& p : packages) {
      row[p] = {{"impression", p + ".imp"}, {"click", p + ".clk"}};
    }
    Serve("CrossPromoMap.json", Json{{kApp, row}}.dump());
  }

  /// Makes the panel on an inactive object (so its fields are set before it wakes) and
  /// switches the object on.
  LarkmoorSDK::CrossPromo& MakePanel(bool autoHide = true) {
    engine::GameObject& object = engine().CreateGameObject("CrossPromo");
    object.SetActive(false);
    auto& panel = object.AddComponent<LarkmoorSDK::CrossPromo>();
    panel.autoHide = autoHide;
    panel.boxPrefab = engine::Assets(engine()).Load<engine::Prefab>("prefabs/cross_promo_box.json");
    object.SetActive(true);
    return panel;
  }

  /// Runs frames in real time until pred holds (20 s at most).
  template <typename Pred>
  bool RunUntil(Pred pred) {
    return host->RunUntilInRealTime(pred);
  }
  /// Runs until the panel built its lists and every caching routine ended.
  bool Settle(LarkmoorSDK::CrossPromo& panel) {
    return RunUntil([&] { return panel.listsBuilt() && panel.downloadsRunning() == 0; });
  }

  /// Requests the server had for path.
  int Requests(const std::string& path) const {
    const auto all = server->requests();
    return static_cast<int>(
        std::count_if(all.begin(), all.end(), [&](const auto& r) { return r.path == path; }));
  }
  /// Tokens the attribution service was told, in order.
  std::vector<std::string> AttributionTokens() const {
    std::ifstream in(dataDir / sdk::Attribution::kEventsFile);
    std::vector<std::string> tokens;
    std::string line;
    std::getline(in, line);  // header
    while (std::getline(in, line)) {
      tokens.push_back(line.substr(line.rfind('\t') + 1));
    }
    return tokens;
  }
  /// Every regular file under the scratch folder outside the data folder and served folder.
  std::vector<fs::path> StrayFiles() const {
    std::vector<fs::path> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      const fs::path parent = entry.path().parent_path();
      if (entry.is_regular_file() && parent != dataDir && parent != served &&
          parent != served / "backup") {
        out.push_back(entry.path());
      }
    }
    return out;
  }
  static std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path root;
  fs::path dataDir;
  fs::path served;
  std::unique_ptr<promo_server::PromoServer> server;
  std::unique_ptr<engine::testing::HeadlessEngine> host;
};

}  // namespace crosspromo_test

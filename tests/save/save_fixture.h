#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"
#include "save/save_file.h"
#include "save/save_manager.h"

namespace save_test {

namespace fs = std::filesystem;

/// A data folder of the test's own and runs of the game that hold the save manager.
class SaveFolderTest : public ::testing::Test {
 public:
  void SetUp() override { engine::DataFolder::SetOverride(dir); }
  void TearDown() override {
    host.reset();
    engine::DataFolder::SetOverride({});
  }

  /// Starts a run: a fresh engine whose first scene holds the manager.
  SaveManager& Start() {
    host.reset();
    SaveManager::instance.Reset();
    host = std::make_unique<engine::testing::HeadlessEngine>();
    SaveManager& m = host->engine().CreateGameObject("SaveManager").AddComponent<SaveManager>();
    host->RunFrames(1);
    return m;
  }
  /// Ends the run the way the app quits.
  void Quit() {
    host->engine().NotifyApplicationQuit();
    host.reset();
    SaveManager::instance.Reset();
  }

  fs::path Folder() const { return dir / "SaveData"; }
  fs::path Main() const { return Folder() / "GameData.txt"; }
  fs::path Backup() const { return Folder() / "GameData.txt.bak"; }
  fs::path Aside(int n) const { return Folder() / ("GameData.txt.damaged-" + std::to_string(n)); }

  static std::string Container(const std::string& text) {
    const auto bytes = SaveFile::Encode(text);
    return {bytes.begin(), bytes.end()};
  }
  static std::string ReadRaw(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void WriteRaw(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
  }
  /// A file as the game writes it: the container and its checksum beside it.
  static void WriteSaved(const fs::path& p, const UserData& record) {
    WriteRaw(p, Container(record.ToJson()));
    WriteRaw(SaveFile::SidePath(p), SaveFile::Checksum(record.ToJson()));
  }
  /// The record a file holds, read strictly with its checksum; empty when it holds none.
  static std::optional<UserData> Stored(const fs::path& p) {
    UserData out;
    std::vector<std::string> problems;
    const fs::path copy = p.string() + ".probe";
    std::error_code ec;
    fs::remove(copy, ec);
    fs::remove(SaveFile::SidePath(copy), ec);
    if (!fs::exists(p)) {
      return std::nullopt;
    }
    fs::copy_file(p, copy);
    if (fs::exists(SaveFile::SidePath(p))) {
      fs::copy_file(SaveFile::SidePath(p), SaveFile::SidePath(copy));
    }
    RecordLimits limits;
    limits.levels = 12;
    limits.skins = 1;
    const auto result = SaveFile(copy, limits).Load(out, problems);
    for (const fs::path& leftover :
         {copy, SaveFile::SidePath(copy), fs::path(copy.string() + ".damaged-1"),
          fs::path(copy.string() + ".damaged-1.crc")}) {
      fs::remove(leftover, ec);
    }
    if (result != SaveFile::LoadResult::Loaded) {
      return std::nullopt;
    }
    return out;
  }
  /// Files in the save folder whose names contain part.
  int CountFiles(const std::string& part) const {
    int n = 0;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec)) {
      n += entry.path().filename().string().find(part) != std::string::npos ? 1 : 0;
    }
    return n;
  }

  engine::testing::TempDataFolder dirOwner{"save"};
  std::filesystem::path dir = dirOwner.path();
  std::unique_ptr<engine::testing::HeadlessEngine> host;
};

/// A record with some of everything, within the game's data (12 levels, one skin).
inline UserData Record(int level, int coin) {
  UserData d;
  d.level = level;
  d.coin = coin;
  d.levelStar = std::vector<std::int32_t>(static_cast<std::size_t>(level), 3);
  d.levelStar.push_back(1);
  d.shopItemState = {2};
  d.allStar = d.CountStars();
  return d;
}

}  // namespace save_test

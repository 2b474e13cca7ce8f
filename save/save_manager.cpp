#include "save/save_manager.h"

#include <algorithm>
#include <numeric>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/serialization.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs.h"

namespace {

constexpr const char* kSaveFolder = "SaveData";
constexpr const char* kSaveFileName = "GameData.txt";
constexpr int kCheatCoins = 1000;

}  // namespace

DG_REGISTER_COMPONENT(SaveManager, "SaveManager") {}

std::filesystem::path SaveManager::SaveFilePath() {
  return engine::DataFolder::Path() / kSaveFolder / kSaveFileName;
}

void SaveManager::SetLevel(int value) {
  data.level = value;
  needSave = true;
}

void SaveManager::SetCoin(int value) {
  data.coin = value;
  needSave = true;
}

void SaveManager::SetCurrentSkin(int value) {
  data.currentSkin = value;
  needSave = true;
}

int SaveManager::GetLevelStar(int level) const {
  const int index = level - 1;
  if (index < 0 || index >= static_cast<int>(data.levelStar.size())) {
    return 0;
  }
  return data.levelStar[index];
}

void SaveManager::AddLevelStar(int level, int star) {
  if (level < 1) {
    engine::LogError("AddLevelStar: level {} is not a one-based level number", level);
    return;
  }
  if (static_cast<int>(data.levelStar.size()) < level) {
    data.levelStar.resize(level, 0);
  }
  data.levelStar[level - 1] = star;
  calStar = true;
}

void SaveManager::calStarNum() {
  data.allStar = std::accumulate(data.levelStar.begin(), data.levelStar.end(), 0);
}

int SaveManager::GetShopItemState(int index) const {
  if (index < 0 || index >= static_cast<int>(data.shopItemState.size())) {
    engine::LogError("GetShopItemState: no entry {} (the list has {})", index,
                     data.shopItemState.size());
    return 0;
  }
  return data.shopItemState[index];
}

void SaveManager::SetShopItemState(int index, int state) {
  const int size = static_cast<int>(data.shopItemState.size());
  if (index < 0 || index > size) {
    engine::LogError("SetShopItemState: entry {} would leave a gap (the list has {})", index, size);
    return;
  }
  if (index == size) {
    data.shopItemState.push_back(state);
  }
  if (state != 0) {
    data.shopItemState[index] = state;
    needSave = true;
  }
}

void SaveManager::SaveData() {
  engine::Log(engine::DataFolder::Path().string());
  std::string error;
  if (!SaveFile(SaveFilePath()).Write(data, error)) {
    if (!writeFailed_) {
      engine::LogError("save failed, the previous save is kept: {}", error);
    }
    writeFailed_ = true;
    return;
  }
  writeFailed_ = false;
}

void SaveManager::LoadData() {
  UserData loaded;
  std::vector<std::string> problems;
  const SaveFile::LoadResult result = SaveFile(SaveFilePath()).Load(loaded, problems);
  for (const std::string& problem : problems) {
    engine::LogError("save data: {}", problem);
  }
  data = result == SaveFile::LoadResult::Loaded || result == SaveFile::LoadResult::Recovered
             ? std::move(loaded)
             : UserData{};
}

void SaveManager::ClearUserData() {
  const SaveFile file(SaveFilePath());
  // The backup goes too, or the next start would restore the record from it.
  for (const std::filesystem::path& p : {file.path(), file.BackupPath()}) {
    std::error_code ec;
    std::filesystem::remove(p, ec);
    if (ec) {
      engine::LogError("cannot delete {}: {}", p.string(), ec.message());
    }
  }
  engine::Prefs::DeleteAll();
}

void SaveManager::AddCoin() {
  if (SaveManager* live = instance.Get()) {
    live->data.coin += kCheatCoins;
    live->needSave = true;
  }
}

void SaveManager::Awake() {
  if (instance) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(gameObject());
  LoadData();
}

void SaveManager::Update() {
  if (needSave) {
    SaveData();
    needSave = false;
  }
  if (calStar) {
    calStar = false;
    calStarNum();
  }
}

void SaveManager::OnApplicationPause(bool paused) {
  if (paused) {
    SaveData();
  }
}

void SaveManager::OnApplicationQuit() {
  SaveData();
}

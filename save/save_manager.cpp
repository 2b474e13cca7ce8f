/*
 * Keeps the player record in memory and decides when it is read, written or replaced. Most changes
 * only raise a flag, and Update does the write or the star recount once per frame; pause and quit
 * write without looking at the flag. The outcome of each load is kept in fileIsClean_,
 * recordUnread_ and standIn_. These later decide whether the file in place may become the backup,
 * whether it must be read again before a write, and whether the record in memory gives way to the
 * stored one.
 */
#include "save/save_manager.h"

#include <algorithm>
#include <numeric>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/scene/asset_database.h"
#include "engine/scene/serialization.h"
#include "engine/storage/data_folder.h"
#include "engine/storage/prefs.h"

namespace {

constexpr const char* kSaveFolder = "SaveData";
constexpr const char* kSaveFileName = "GameData.txt";
constexpr int kCheatCoins = 1000;
// The game's data that says how many levels and skins there are.
constexpr const char* kLevelDataFile = "data/level_data.json";
constexpr const char* kLevelListKey = "level";
constexpr const char* kSkinDataFile = "data/skin_data.json";
constexpr const char* kSkinListKey = "dogSkinList";

// Entries of one list in a data file; the fallback, with a warning, when it cannot be read.
int CountEntries(const engine::AssetDatabase& assets, const char* file, const char* key,
                 int fallback) {
  std::string error;
  const engine::Json doc = engine::ReadJsonFile(assets.Resolve(file), error);
  if (!doc.is_discarded() && doc.is_object() && doc.contains(key) && doc[key].is_array()) {
    return static_cast<int>(doc[key].size());
  }
  // An empty error here means the file was read but holds no such list.
  engine::LogWarning("save data: cannot count '{}' in {} ({}); allowing up to {}", key, file,
                     error.empty() ? "no such list" : error, fallback);
  return fallback;
}

// Each default in RecordLimits serves as the fallback for its own count. The results bound what a
// load accepts: with 50 levels counted, a stored level of 51 is refused by UserData::FromJson.
RecordLimits LimitsFromGameData(const engine::AssetDatabase& assets) {
  RecordLimits limits;
  limits.levels = CountEntries(assets, kLevelDataFile, kLevelListKey, limits.levels);
  limits.skins = CountEntries(assets, kSkinDataFile, kSkinListKey, limits.skins);
  return limits;
}

}  // namespace

DG_REGISTER_COMPONENT(SaveManager, "SaveManager") {}

std::filesystem::path SaveManager::SaveFilePath() {
  const std::filesystem::path folder = engine::DataFolder::Path();
  return folder.empty() ? folder : folder / kSaveFolder / kSaveFileName;
}

// Like the other setters, this only marks the record, so several changes in one frame cost one
// write. The value is not checked here and must already lie within limits().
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
  if (level < 1 || level > static_cast<int>(data.levelStar.size())) {
    return 0;
  }
  return data.levelStar[static_cast<std::size_t>(level - 1)];
}

// Overwrites the entry without comparing it to the earlier stars. With a list of [3], level 4 and
// 2 stars give [3, 0, 0, 2]. Only a recount is requested, so the stars reach the file with the
// next requested save, pause or quit.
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
  data.allStar = data.CountStars();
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
  // An index equal to the size is allowed and appends: a list of 3 takes 0 to 3 and refuses 4.
  if (index < 0 || index > size) {
    engine::LogError("SetShopItemState: entry {} would leave a gap (the list has {})", index, size);
    return;
  }
  if (index == size) {
    data.shopItemState.push_back(state);
  }
  // A zero never resets an existing entry: an entry holding 1 stays 1. A zero that was just
  // appended requests no save.
  if (state != 0) {
    data.shopItemState[index] = state;
    needSave = true;
  }
}

void SaveManager::SaveData() {
  const std::filesystem::path folder = engine::DataFolder::Path();
  engine::Log(folder.string());
  std::string error;
  if (folder.empty()) {
    // Never a file relative to whatever the working directory is.
    error = "there is no data folder; progress is kept in memory only";
  } else if (!recordUnread_ || RetryUnreadRecord(error)) {
    const std::filesystem::path file = SaveFilePath();
    // Both lines let a test that kills the game tell which record must come back.
    const std::string text = data.ToJson();
    engine::Log("save data writing: {}", text);
    // Must come after RetryUnreadRecord, which may have replaced data. The backup is renewed only
    // when the file in place is known to be good.
    if (SaveFile(file, limits_).Write(data, fileIsClean_, error)) {
      engine::Log("save data written: {}", text);
      writeFailed_ = false;
      fileIsClean_ = true;
      return;
    }
    std::error_code ec;
    // A failed write may already have moved the file away. If it is gone, there is no clean file
    // left for the next write to keep as backup.
    fileIsClean_ = fileIsClean_ && std::filesystem::exists(file, ec);
  }
  if (!writeFailed_) {
    engine::LogError("save failed, the previous save is kept: {}", error);
  }
  writeFailed_ = true;
}

bool SaveManager::RetryUnreadRecord(std::string& error) {
  UserData stored;
  std::vector<std::string> problems;
  const SaveFile::LoadResult result = SaveFile(SaveFilePath(), limits_).Load(stored, problems);
  // Only Unreadable blocks writing. Missing and Damaged are settled answers, with no readable
  // record left to protect, so the one in memory may be written.
  if (result == SaveFile::LoadResult::Unreadable) {
    error = problems.empty() ? "the stored record cannot be read" : problems.back();
    return false;
  }
  for (const std::string& problem : problems) {
    engine::LogError("save data: {}", problem);
  }
  recordUnread_ = false;
  fileIsClean_ = result == SaveFile::LoadResult::Loaded;
  const bool gotRecord =
      result == SaveFile::LoadResult::Loaded || result == SaveFile::LoadResult::Recovered;
  // standIn_ is set only if the run's first load hit an unreadable file. After an earlier good
  // load, the record in memory is the newer one and is kept.
  if (standIn_ && gotRecord) {
    // The stored record is the player's real progress; what was played on the stand-in
    // since the start was never saved and gives way to it.
    engine::LogWarning(
        "save data: the stored record can be read again and replaces the one played since "
        "the start");
    Adopt(std::move(stored));
  }
  standIn_ = false;
  return true;
}

// The stored total can lag behind the stars, since Update saves before it recounts. Stars of [3,
// 2] with a stored total of 3 are corrected to 5.
void SaveManager::Adopt(UserData loaded) {
  const std::int32_t stars = loaded.CountStars();
  if (loaded.allStar != stars) {
    engine::Log("save data: the star total read {} is recounted as {}", loaded.allStar, stars);
    loaded.allStar = stars;
  }
  data = std::move(loaded);
}

void SaveManager::LoadData() {
  const std::filesystem::path file = SaveFilePath();
  if (file.empty()) {
    data = UserData{};
    return;
  }
  UserData loaded;
  std::vector<std::string> problems;
  const SaveFile::LoadResult result = SaveFile(file, limits_).Load(loaded, problems);
  for (const std::string& problem : problems) {
    engine::LogError("save data: {}", problem);
  }
  fileIsClean_ = result == SaveFile::LoadResult::Loaded;
  recordUnread_ = result == SaveFile::LoadResult::Unreadable;
  // Unreadable counts as well, because loaded then holds the best record that could be read.
  const bool gotRecord = result == SaveFile::LoadResult::Loaded ||
                         result == SaveFile::LoadResult::Recovered ||
                         result == SaveFile::LoadResult::Unreadable;
  engine::Log("save data loaded: {}", gotRecord ? loaded.ToJson() : std::string("none"));
  if (recordUnread_ && loadedOnce_) {
    return;  // the record in memory is the last good one; the next save reads again
  }
  loadedOnce_ = true;
  standIn_ = recordUnread_;
  Adopt(gotRecord ? std::move(loaded) : UserData{});
}

void SaveManager::ClearUserData() {
  const std::filesystem::path path = SaveFilePath();
  if (path.empty()) {
    engine::Prefs::DeleteAll();
    return;
  }
  const SaveFile file(path);
  // The backup goes too, or the next start would restore the record from it.
  for (const std::filesystem::path& p :
       {file.path(), SaveFile::SidePath(file.path()), file.BackupPath(),
        SaveFile::SidePath(file.BackupPath())}) {
    std::error_code ec;
    // Removing a file that does not exist sets no error code, so absent files pass without a log
    // line.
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
  // The first manager keeps the run's record. A later one, for example from a newly loaded scene,
  // destroys its object before it reads anything.
  if (instance) {
    engine::Destroy(gameObject());
    return;
  }
  instance = this;
  engine::DontDestroyOnLoad(gameObject());
  // Must precede LoadData, which passes these limits to the strict check of the stored record.
  limits_ = LimitsFromGameData(engine::Assets(engine()));
  LoadData();
}

void SaveManager::Update() {
  if (needSave) {
    SaveData();
    // Cleared even when the write failed, so a failing disk is not tried again on every frame.
    needSave = false;
  }
  if (calStar) {
    calStar = false;
    calStarNum();
  }
}

// Saves without testing needSave, which also catches changes that requested no save, such as new
// stars or direct writes through ShopItemState.
void SaveManager::OnApplicationPause(bool paused) {
  if (paused) {
    SaveData();
  }
}

void SaveManager::OnApplicationQuit() {
  SaveData();
}

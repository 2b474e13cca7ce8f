#pragma once

#include <filesystem>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "save/save_file.h"
#include "save/user_data.h"

/// Holds the player record for the whole run: loads it when created, writes it back in
/// the frame after a change, on pause and on quit. Everyone else reaches it through
/// SaveManager::instance.
class SaveManager final : public engine::Component {
 public:
  /// The live manager; null once its object is gone.
  static inline engine::Ref<SaveManager> instance;

  UserData data;
  /// A star recount is pending.
  bool calStar = false;
  /// A write of the record is pending.
  bool needSave = false;

  int Level() const { return data.level; }
  void SetLevel(int value);
  int Coin() const { return data.coin; }
  void SetCoin(int value);
  int CurrentSkin() const { return data.currentSkin; }
  void SetCurrentSkin(int value);
  int AllStar() const { return data.allStar; }
  /// The live list; writing into it directly requests no save.
  std::vector<std::int32_t>& ShopItemState() { return data.shopItemState; }

  /// Best stars of a one-based level; 0 past the end of the list.
  int GetLevelStar(int level) const;
  /// Stores stars for a one-based level, growing the list with zeros; requests a recount.
  void AddLevelStar(int level, int star);
  void calStarNum();
  void RequestCalStar() { calStar = true; }
  void RequestSave() { needSave = true; }
  int GetShopItemState(int index) const;
  /// Makes sure the entry exists (appending one entry holding state); a non-zero state is
  /// then stored and saved.
  void SetShopItemState(int index, int state);

  /// Writes the record now. A failed write keeps the previous file and is retried at the
  /// next change, pause or quit. While the stored record could not be read, it is read
  /// again first and nothing is written over it until it has been.
  void SaveData();
  /// Replaces the record with the stored one, or a fresh one when there is none; the star
  /// total is recounted from the stars.
  void LoadData();
  void Init() { LoadData(); }

  /// Deletes the save file and every stored setting; the record in memory stays.
  static void ClearUserData();
  /// Adds 1000 coins to the live record.
  static void AddCoin();

  /// "SaveData/GameData.txt" under the persistent data folder; empty without a folder.
  static std::filesystem::path SaveFilePath();
  /// What a stored record may hold, from the game's level and skin data.
  const RecordLimits& limits() const { return limits_; }

  void Awake() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

 private:
  /// Takes a record read from the file as the live one.
  void Adopt(UserData loaded);
  /// Reads the stored record again after it could not be read; false while it still cannot.
  bool RetryUnreadRecord(std::string& error);

  RecordLimits limits_;
  bool writeFailed_ = false;   // logged once until a write succeeds again
  bool fileIsClean_ = false;   // the save file in place loaded cleanly or was written by us
  bool recordUnread_ = false;  // a stored record may exist that could not be read
  bool loadedOnce_ = false;    // the record in memory came from a load of this run
  bool standIn_ = false;       // ... from one that could not read the stored record
};

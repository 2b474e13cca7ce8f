/*
 * Runs the save manager against real files in a temporary folder and checks both the record in
 * memory and what reached the disk. A test begins a run with Start, changes the record or the
 * files, advances frames so that a requested save gets written, then decodes the file or begins
 * another run. The files carry the data between runs, because Start discards the old engine and
 * resets the static instance. The last tests compare the number of levels a record may hold with
 * the shipped level list.
 */
#include "save/save_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/engine.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/headless_engine.h"
#include "tests/game/level_list.h"
#include "tests/save/save_fixture.h"

namespace {

namespace fs = std::filesystem;

class SaveManagerTest : public save_test::SaveFolderTest {
 protected:
  // Throws when the main file does not exist, so a test calls it after a save has been written.
  fs::file_time_type Stamp() const { return fs::last_write_time(Main()); }
  // Decodes the container to its JSON. A decoding error comes back in angle brackets, so a failed
  // comparison prints the reason.
  std::string ReadText() const {
    std::ifstream in(Main(), std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    return SaveFile::Decode(bytes, error).value_or("<" + error + ">");
  }
};

TEST_F(SaveManagerTest, FreshInstallUnlocksLevelZeroWithNothingElse) {
  SaveManager& m = Start();
  EXPECT_EQ(m.data, UserData{});
  EXPECT_FALSE(fs::exists(Main())) << "nothing is written until a save happens";
}

TEST_F(SaveManagerTest, ClearUserDataLeavesNoCopyTheNextStartCouldRestore) {
  {
    // The block ends the reference's scope together with the run, since Quit destroys the engine
    // that owns the manager.
    SaveManager& m = Start();
    // Two values in two separate frames give two writes; both in one frame would give a single
    // write and no backup.
    m.SetCoin(10);
    host->RunFrames(1);
    m.SetCoin(20);
    host->RunFrames(1);
    Quit();
  }
  ASSERT_TRUE(fs::exists(Backup())) << "the second write keeps the first as the backup";
  SaveManager::ClearUserData();
  // The count matches part of a name, so it covers the main file, the backup and whatever else
  // starts with the same name.
  EXPECT_EQ(CountFiles("GameData"), 0);
  EXPECT_EQ(Start().data, UserData{});
}

TEST_F(SaveManagerTest, ChangesInOneFrameWriteOnceInTheNextFrame) {
  SaveManager& m = Start();
  m.SetCoin(10);
  m.SetCoin(20);
  // Both setters have run, but the write waits for the next frame.
  EXPECT_FALSE(fs::exists(Main()));
  host->RunFrames(1);
  ASSERT_TRUE(fs::exists(Main()));
  EXPECT_NE(ReadText().find("\"coin\":20"), std::string::npos);
  EXPECT_FALSE(m.needSave);
  const auto first = Stamp();
  host->RunFrames(3);
  EXPECT_EQ(Stamp(), first) << "no change, no write";
}

TEST_F(SaveManagerTest, LevelStarsGrowWithZerosAndRecountAfterTheWrite) {
  SaveManager& m = Start();
  // Levels count from 1 here, and a level past the end of the list reads as 0 stars.
  EXPECT_EQ(m.GetLevelStar(5), 0);
  m.AddLevelStar(5, 2);
  // Level 5 is entry 4, so adding it to an empty list fills entries 0 to 3 with zeros.
  EXPECT_EQ(m.data.levelStar, (std::vector<std::int32_t>{0, 0, 0, 0, 2}));
  EXPECT_FALSE(m.needSave) << "the caller requests the save";
  m.RequestSave();
  host->RunFrames(1);
  EXPECT_EQ(m.AllStar(), 2);
  // The write came before the recount: the file still holds the previous total.
  EXPECT_NE(ReadText().find("\"allStar\":0"), std::string::npos);
}

TEST_F(SaveManagerTest, ShopItemStatesGrowOneEntryAndSaveOnlyNonZeroStates) {
  struct Case {
    int index;
    int state;
    std::vector<std::int32_t> after;
    bool saves;
  };
  // All rows start from {2, 1, 0}. Index 3 is one past the end and adds an entry, while state 0 on
  // index 1 leaves its 1 in place and requests no save. A non-zero state overwrites even a higher
  // one, as 2 becomes 1 in the last row.
  const Case cases[] = {
      {3, 0, {2, 1, 0, 0}, false},
      {1, 0, {2, 1, 0}, false},
      {3, 2, {2, 1, 0, 2}, true},
      {0, 1, {1, 1, 0}, true},
  };
  SaveManager& m = Start();
  for (const Case& c : cases) {
    m.data.shopItemState = {2, 1, 0};
    // No frame runs between the rows, so a request made by one row would still be set in the next.
    m.needSave = false;
    m.SetShopItemState(c.index, c.state);
    EXPECT_EQ(m.ShopItemState(), c.after) << c.index << "," << c.state;
    EXPECT_EQ(m.needSave, c.saves) << c.index << "," << c.state;
  }
}

TEST_F(SaveManagerTest, StarTotalIsRecountedOnLoadAndQuitWritesWithoutChanges) {
  SaveManager& m = Start();
  m.data.levelStar = {3, 2};
  m.data.allStar = 1;  // lags its stars, as a file saved in the frame of a recount does
  // Writes at once, without a frame, so the file gets the total of 1 and not the recounted 3 + 2 =
  // 5.
  m.SaveData();
  SaveManager& again = Start();
  EXPECT_EQ(again.AllStar(), 5);
  EXPECT_EQ(again.data.levelStar, (std::vector<std::int32_t>{3, 2}));
  EXPECT_NE(ReadText().find("\"allStar\":1}"), std::string::npos)
      << "loading alone leaves the file as it is";

  // With the file gone, finding it again proves that quitting wrote it, though nothing had changed
  // since the load.
  fs::remove(Main());
  host->engine().NotifyApplicationQuit();
  EXPECT_NE(ReadText().find("\"allStar\":5}"), std::string::npos) << ReadText();
}

TEST_F(SaveManagerTest, DamagedFilesAreKeptAsideAndTheLastGoodRecordIsUsed) {
  const std::string good = [] {
    UserData d;
    d.level = 4;
    d.coin = 77;
    const auto bytes = SaveFile::Encode(d.ToJson());
    return std::string(bytes.begin(), bytes.end());
  }();
  const struct {
    const char* name;
    std::string bytes;
  } damages[] = {
      {"empty", ""},
      {"truncated", good.substr(0, good.size() / 2)},
      {"foreign", "<html>not a save</html>"},
      {"bad json",
       [] {
         // The container itself is intact and only the JSON inside is cut off, so this row gets
         // past decoding and fails in parsing.
         const auto b = SaveFile::Encode("{\"level\":");
         return std::string(b.begin(), b.end());
       }()},
  };
  for (const auto& damage : damages) {
    // Clears the copies set aside by the previous row; otherwise this row's copy would get a
    // higher number than 1.
    fs::remove_all(dir / "SaveData");
    WriteRaw(Main().string() + ".bak", good);
    WriteRaw(Main(), damage.bytes);
    // Has to exist before Start, because the damage is reported while the manager loads.
    engine::testing::LogCapture log;
    SaveManager& m = Start();
    EXPECT_EQ(m.data.level, 4) << damage.name;
    EXPECT_EQ(m.data.coin, 77) << damage.name;
    EXPECT_TRUE(log.ContainsError("save data")) << damage.name;
    EXPECT_TRUE(fs::exists(Main().string() + ".damaged-1")) << damage.name;
  }
}

TEST_F(SaveManagerTest, DamagedFileWithoutBackupGivesAFreshRecordAndEarlierCopiesSurvive) {
  WriteRaw(Main(), "junk one");
  // This run is needed just to move the first damaged file aside, which frees the main name for
  // the second.
  Start();
  WriteRaw(Main(), "junk two");
  SaveManager& m = Start();
  EXPECT_EQ(m.data, UserData{});
  std::ifstream first(Main().string() + ".damaged-1");
  std::ifstream second(Main().string() + ".damaged-2");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "junk one");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "junk two");
}

TEST_F(SaveManagerTest, FailedWriteKeepsThePreviousFileLogsOnceAndRetriesOnTheNextChange) {
  SaveManager& m = Start();
  m.SetCoin(5);
  host->RunFrames(1);
  const std::string before = ReadText();
  // A folder where the temporary file must go makes every write fail, even for root.
  const fs::path blocker = Main().string() + ".tmp";
  // The inner folder keeps the blocker from being empty, so a plain remove cannot clear it out of
  // the way.
  fs::create_directories(blocker / "inside");
  engine::testing::LogCapture log;
  m.SetCoin(6);
  host->RunFrames(1);
  m.SetCoin(7);
  host->RunFrames(1);
  EXPECT_EQ(ReadText(), before);
  // Coins 6 and 7 each led to a failed write, yet the message appears once.
  EXPECT_EQ(log.Count("save failed"), 1);
  fs::remove_all(blocker);
  m.SetCoin(8);
  host->RunFrames(1);
  EXPECT_NE(ReadText().find("\"coin\":8"), std::string::npos);
}

TEST_F(SaveManagerTest, SecondManagerRemovesItselfAndTheFirstKeepsItsRecord) {
  SaveManager& first = Start();
  // A value unlike the default shows whether the first manager's record was replaced or reloaded.
  first.data.coin = 42;
  engine::GameObject& copy = host->engine().CreateGameObject("SaveManager");
  copy.AddComponent<SaveManager>();
  host->RunFrames(1);
  EXPECT_EQ(SaveManager::instance.Get(), &first);
  EXPECT_EQ(host->engine().FindObjectsOfType<SaveManager>().size(), 1u);
  EXPECT_EQ(first.data.coin, 42);
}

}  // namespace

namespace {

// Records of every size the shipped level list allows load; one a level past it does not.
class SaveManagerLevelCount : public save_test::SaveFolderTest {
 protected:
  // The total matches the stars, for example 12 levels of 3 give 36, so the recount on load leaves
  // the record equal to this one.
  static UserData AllWon(int levels) {
    UserData d;
    d.level = levels;
    d.levelStar = std::vector<std::int32_t>(static_cast<std::size_t>(levels), 3);
    d.allStar = d.CountStars();
    return d;
  }
};

TEST_F(SaveManagerLevelCount, RecordsOfTheTwelveLevelGameAndOfEveryShippedLevelLoad) {
  const int shipped = game_test::ListedLevelCount();
  // Keeps the two rounds below distinct: a shipped count of 12 would test the same record twice.
  ASSERT_GT(shipped, 12);
  for (const int won : {12, shipped}) {
    SCOPED_TRACE("won " + std::to_string(won));
    WriteSaved(Main(), AllWon(won));
    EXPECT_EQ(Start().data, AllWon(won));
    Quit();
  }
}

TEST_F(SaveManagerLevelCount, ARecordPastTheLastShippedLevelIsRefused) {
  WriteSaved(Main(), AllWon(game_test::ListedLevelCount() + 1));
  // There is no backup to fall back on, so refusing the record leaves the defaults.
  EXPECT_EQ(Start().data, UserData{});
}

}  // namespace

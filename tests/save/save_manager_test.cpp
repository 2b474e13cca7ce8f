#include "save/save_manager.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "engine/core/engine.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/headless_engine.h"

namespace {

namespace fs = std::filesystem;

class SaveManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() /
          ("dg-save-" + std::to_string(::getpid()) + "-" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
    engine::DataFolder::SetOverride(dir);
  }
  void TearDown() override {
    host.reset();
    fs::remove_all(dir);
  }

  /// Starts a run: a fresh engine whose first scene holds the manager.
  SaveManager& Start() {
    host.reset();
    SaveManager::instance.Reset();
    host = std::make_unique<engine::testing::HeadlessEngine>();
    engine::GameObject& o = host->engine().CreateGameObject("SaveManager");
    SaveManager& m = o.AddComponent<SaveManager>();
    host->RunFrames(1);
    return m;
  }
  fs::path File() const { return dir / "SaveData" / "GameData.txt"; }
  fs::file_time_type Stamp() const { return fs::last_write_time(File()); }
  std::string ReadText() const {
    std::ifstream in(File(), std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    std::string error;
    return SaveFile::Decode(bytes, error).value_or("<" + error + ">");
  }
  void WriteRaw(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
  }

  fs::path dir;
  std::unique_ptr<engine::testing::HeadlessEngine> host;
};

TEST_F(SaveManagerTest, FreshInstallUnlocksLevelZeroWithNothingElse) {
  SaveManager& m = Start();
  EXPECT_EQ(m.data, UserData{});
  EXPECT_FALSE(fs::exists(File())) << "nothing is written until a save happens";
}

TEST_F(SaveManagerTest, ChangesInOneFrameWriteOnceInTheNextFrame) {
  SaveManager& m = Start();
  m.SetCoin(10);
  m.SetCoin(20);
  EXPECT_FALSE(fs::exists(File()));
  host->RunFrames(1);
  ASSERT_TRUE(fs::exists(File()));
  EXPECT_NE(ReadText().find("\"coin\":20"), std::string::npos);
  EXPECT_FALSE(m.needSave);
  const auto first = Stamp();
  host->RunFrames(3);
  EXPECT_EQ(Stamp(), first) << "no change, no write";
}

TEST_F(SaveManagerTest, LevelStarsGrowWithZerosAndRecountAfterTheWrite) {
  SaveManager& m = Start();
  EXPECT_EQ(m.GetLevelStar(5), 0);
  m.AddLevelStar(5, 2);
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
  const Case cases[] = {
      {3, 0, {2, 1, 0, 0}, false},
      {1, 0, {2, 1, 0}, false},
      {3, 2, {2, 1, 0, 2}, true},
      {0, 1, {1, 1, 0}, true},
  };
  SaveManager& m = Start();
  for (const Case& c : cases) {
    m.data.shopItemState = {2, 1, 0};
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
  m.SaveData();
  SaveManager& again = Start();
  EXPECT_EQ(again.AllStar(), 5);
  EXPECT_EQ(again.data.levelStar, (std::vector<std::int32_t>{3, 2}));
  EXPECT_NE(ReadText().find("\"allStar\":1}"), std::string::npos)
      << "loading alone leaves the file as it is";

  fs::remove(File());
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
         const auto b = SaveFile::Encode("{\"level\":");
         return std::string(b.begin(), b.end());
       }()},
  };
  for (const auto& damage : damages) {
    fs::remove_all(dir / "SaveData");
    WriteRaw(File().string() + ".bak", good);
    WriteRaw(File(), damage.bytes);
    engine::testing::LogCapture log;
    SaveManager& m = Start();
    EXPECT_EQ(m.data.level, 4) << damage.name;
    EXPECT_EQ(m.data.coin, 77) << damage.name;
    EXPECT_TRUE(log.ContainsError("save data")) << damage.name;
    EXPECT_TRUE(fs::exists(File().string() + ".damaged-1")) << damage.name;
  }
}

TEST_F(SaveManagerTest, DamagedFileWithoutBackupGivesAFreshRecordAndEarlierCopiesSurvive) {
  WriteRaw(File(), "junk one");
  Start();
  WriteRaw(File(), "junk two");
  SaveManager& m = Start();
  EXPECT_EQ(m.data, UserData{});
  std::ifstream first(File().string() + ".damaged-1");
  std::ifstream second(File().string() + ".damaged-2");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), {}), "junk one");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(second), {}), "junk two");
}

TEST_F(SaveManagerTest, FailedWriteKeepsThePreviousFileLogsOnceAndRetriesOnTheNextChange) {
  SaveManager& m = Start();
  m.SetCoin(5);
  host->RunFrames(1);
  const std::string before = ReadText();
  // A folder where the temporary file must go makes every write fail, even for root.
  const fs::path blocker = File().string() + ".tmp";
  fs::create_directories(blocker / "inside");
  engine::testing::LogCapture log;
  m.SetCoin(6);
  host->RunFrames(1);
  m.SetCoin(7);
  host->RunFrames(1);
  EXPECT_EQ(ReadText(), before);
  EXPECT_EQ(log.Count("save failed"), 1);
  fs::remove_all(blocker);
  m.SetCoin(8);
  host->RunFrames(1);
  EXPECT_NE(ReadText().find("\"coin\":8"), std::string::npos);
}

TEST_F(SaveManagerTest, SecondManagerRemovesItselfAndTheFirstKeepsItsRecord) {
  SaveManager& first = Start();
  first.data.coin = 42;
  engine::GameObject& copy = host->engine().CreateGameObject("SaveManager");
  copy.AddComponent<SaveManager>();
  host->RunFrames(1);
  EXPECT_EQ(SaveManager::instance.Get(), &first);
  EXPECT_EQ(host->engine().FindObjectsOfType<SaveManager>().size(), 1u);
  EXPECT_EQ(first.data.coin, 42);
}

}  // namespace

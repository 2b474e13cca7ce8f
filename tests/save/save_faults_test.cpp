/*
 * Makes file calls fail while the save manager loads and saves, and checks that the player's last
 * record survives and that a failed save is reported. The main test first counts the calls of a
 * run without faults, then repeats the run once for each call, error and duration, judging the
 * files after the faults have ended. The other tests each pick one situation, such as an
 * unreadable file at start, a folder in the file's place or a failed move aside. They share
 * WriteGoodFiles, whose two different records show which save a file came from.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/save/save_fixture.h"
#include "tests/support/io_faults.h"

namespace save_test {
namespace {

using engine::testing::IoCall;
using engine::testing::IoFaults;

// The two records differ in level and coins, and kNewCoins matches neither, so a stored file tells
// which save it holds.
const UserData kOlder = Record(2, 1234);
const UserData kLatest = Record(3, 4321);
constexpr int kNewCoins = 5555;

class SaveFaultsTest : public SaveFolderTest {
 public:
  /// The last save is kLatest, the one before it kOlder.
  void WriteGoodFiles() {
    // Emptying the folder also removes files moved aside in an earlier case, which CountFiles
    // would otherwise find again.
    fs::remove_all(Folder());
    WriteSaved(Backup(), kOlder);
    WriteSaved(Main(), kLatest);
  }
  /// One run: load, a change saved in the next frame, a pause and the quit.
  void PlayOneRun() {
    SaveManager& m = Start();
    m.SetCoin(kNewCoins);
    host->RunFrames(1);
    // Pause and quit belong to the run, so any file calls they make are counted and failed like
    // the others.
    host->engine().NotifyApplicationPause(true);
    Quit();
  }
};

// Totals for the line printed at the end. The last three must stay at 0, while failedCalls shows
// how many injected failures really took place.
struct Figures {
  int cases = 0;
  int failedCalls = 0;
  int lost = 0;
  int falseSuccesses = 0;
  int movedAside = 0;
};

// Fails the nth open, read, write, fsync, close or rename of the save files with EIO or
// ENOSPC, once or for good, for every n a run makes: no record is lost, no failure passes
// for a success, nothing good is moved aside.
TEST_F(SaveFaultsTest, EveryFailingFileCallKeepsTheLastSaveAndIsReported) {
  WriteGoodFiles();
  std::array<int, engine::testing::kIoCalls.size()> counts{};
  {
    // No fault is set here; this pass only counts the calls, which gives the loops below their
    // range. The scope ends the counting before Stored reads the files.
    IoFaults counting(Folder());
    PlayOneRun();
    for (IoCall call : engine::testing::kIoCalls) {
      counts[static_cast<std::size_t>(call)] = counting.Count(call);
    }
  }
  ASSERT_EQ(Stored(Main())->coin, kNewCoins) << "the run without faults saves";
  ASSERT_GT(counts[static_cast<std::size_t>(IoCall::Rename)], 0);

  Figures f;
  for (IoCall call : engine::testing::kIoCalls) {
    // With three counted calls, n goes from 1 to 4, one past what the clean run makes. A kind of
    // call that the run never makes still gets one case.
    for (int n = 1; n <= counts[static_cast<std::size_t>(call)] + 1; ++n) {
      for (int err : {EIO, ENOSPC}) {
        for (bool once : {true, false}) {
          const std::string name = std::string(engine::testing::Name(call)) + " #" +
                                   std::to_string(n) + " " + std::strerror(err) +
                                   (once ? " once" : " for good");
          WriteGoodFiles();
          bool reported = false;
          {
            // The scope ends the faults before the files are judged, so that the reads in Stored
            // cannot fail themselves.
            IoFaults faults(Folder());
            faults.FailAt(call, n, err, once);
            engine::testing::LogCapture log;
            PlayOneRun();
            f.failedCalls += faults.Failed();
            reported = log.ContainsError("save failed");
          }
          ++f.cases;
          const std::optional<UserData> main = Stored(Main());
          const std::optional<UserData> backup = Stored(Backup());
          const bool saved = main && main->coin == kNewCoins;
          // What a restart loads: the file, or the backup when the file is gone.
          const std::optional<UserData> restart = main ? main : backup;
          // Level 3 must survive with either 4321 coins (the change was not stored) or 5555 (it
          // was). Level 2 would mean a fall back to kOlder, which loses the last save.
          const bool lost = !restart || restart->level != kLatest.level ||
                            (restart->coin != kLatest.coin && restart->coin != kNewCoins);
          // A change that could not be stored is acceptable as long as an error was logged; only
          // the silent case counts.
          const bool falseSuccess = !saved && !reported;
          const bool aside = CountFiles(".damaged-") > 0;
          f.lost += lost ? 1 : 0;
          f.falseSuccesses += falseSuccess ? 1 : 0;
          f.movedAside += aside ? 1 : 0;
          EXPECT_FALSE(lost) << name;
          EXPECT_FALSE(falseSuccess) << name << ": nothing saved and nothing said";
          EXPECT_FALSE(aside) << name << ": a good file was moved aside";
          EXPECT_TRUE(backup.has_value() || !fs::exists(Backup())) << name << ": bad backup";

          // A real start without faults confirms the record worked out from the files. The engine
          // is then dropped, so that it does not live on while the next case rewrites the folder.
          SaveManager& again = Start();
          EXPECT_EQ(again.data, restart.value_or(UserData{})) << name;
          host.reset();
        }
      }
    }
  }
  std::printf(
      "save faults: %d cases, %d failed calls, 0 crashes, %d lost, %d false successes, "
      "%d moved aside\n",
      f.cases, f.failedCalls, f.lost, f.falseSuccesses, f.movedAside);
}

TEST_F(SaveFaultsTest, ReadErrorAtStartLeavesTheFilesAndSavesNothingOverThem) {
  WriteGoodFiles();
  {
    IoFaults faults(Folder());
    // With the last argument false, the first read and those after it fail, so the backup cannot
    // help either.
    faults.FailAt(IoCall::Read, 1, EIO, false);
    engine::testing::LogCapture log;
    SaveManager& m = Start();
    EXPECT_TRUE(log.ContainsError("cannot read")) << "an I/O error is an error line";
    EXPECT_EQ(m.data, UserData{}) << "nothing could be read, not even the backup";
    // This change must not reach the disk: the manager holds a fresh record only because it could
    // not read, and saving it would replace the stored level 3.
    m.SetCoin(1);
    host->RunFrames(1);
    Quit();
    EXPECT_EQ(log.Count("save failed"), 1);
  }
  EXPECT_EQ(Stored(Main()), kLatest);
  EXPECT_EQ(Stored(Backup()), kOlder);
  EXPECT_EQ(CountFiles(".damaged-"), 0);
}

TEST_F(SaveFaultsTest, FileThatReadsAgainLaterIsReadBeforeTheFirstSave) {
  WriteGoodFiles();
  // Held by pointer so that the faults can end in the middle of the test, between the load and the
  // first save.
  auto faults = std::make_unique<IoFaults>(Folder());
  faults->FailAt(IoCall::Open, 1, EIO, false);
  SaveManager& m = Start();
  faults.reset();  // the disk recovers
  // The 7 coins are added to a record that was never loaded. The stored one then takes its place,
  // so the count ends at 4321 and not 4328, and the save rotates that same record into the backup.
  m.SetCoin(m.Coin() + 7);
  host->RunFrames(1);
  EXPECT_EQ(m.data, kLatest) << "the stored record is the player's progress";
  EXPECT_EQ(Stored(Main()), kLatest);
  EXPECT_EQ(Stored(Backup()), kLatest);
}

TEST_F(SaveFaultsTest, SaveFileThatIsAFolderIsReportedAndNothingIsWrittenOverIt) {
  // The inner folder serves as a marker: finding it at the end proves that the directory was
  // neither replaced nor emptied.
  fs::create_directories(Main() / "inside");
  WriteSaved(Backup(), kOlder);
  engine::testing::LogCapture log;
  SaveManager& m = Start();
  EXPECT_TRUE(log.ContainsError("not a regular file"));
  EXPECT_EQ(m.data, kOlder) << "played on the backup";
  m.SetCoin(9);
  host->RunFrames(1);
  Quit();
  EXPECT_EQ(log.Count("save failed"), 1);
  EXPECT_TRUE(fs::is_directory(Main() / "inside"));
  EXPECT_EQ(Stored(Backup()), kOlder);
}

TEST_F(SaveFaultsTest, ReloadThatCannotReadKeepsTheRecordInMemory) {
  WriteGoodFiles();
  SaveManager& m = Start();
  ASSERT_EQ(m.data, kLatest);
  // Set directly in the record, so 42 exists only in memory and tells the record in play from the
  // one on disk.
  m.data.coin = 42;
  {
    IoFaults faults(Folder());
    faults.FailAt(IoCall::Open, 1, EIO, false);
    m.LoadData();
  }
  EXPECT_EQ(m.data.coin, 42) << "the last good record stays in play";
  EXPECT_EQ(Stored(Main()), kLatest);
  EXPECT_EQ(CountFiles(".damaged-"), 0);
  m.SaveData();
  EXPECT_EQ(Stored(Main())->coin, 42) << "the record in play descends from the stored one";
  EXPECT_EQ(Stored(Backup()), kLatest);
}

TEST_F(SaveFaultsTest, DamagedFileThatCannotBeMovedAsideNeverBecomesTheBackup) {
  WriteSaved(Backup(), kOlder);
  WriteRaw(Main(), "damaged");
  {
    IoFaults faults(Folder());
    faults.FailAt(IoCall::Rename, 1, EIO, true);  // the move aside
    engine::testing::LogCapture log;
    SaveManager& m = Start();
    EXPECT_TRUE(log.ContainsError("could not move it aside"));
    EXPECT_EQ(m.data, kOlder);
    m.SetCoin(77);
    host->RunFrames(1);
  }
  // The damaged file still lay at the main path when the save began; rotating it would have cost
  // the only good record. Later renames work again, so the new save itself goes through.
  EXPECT_EQ(Stored(Backup()), kOlder);
  EXPECT_EQ(Stored(Main())->coin, 77);
}

TEST_F(SaveFaultsTest, DataFolderThatIsAFileMeansNoSavingSaidOnce) {
  const fs::path blocker = dir / "not-a-folder";
  WriteRaw(blocker, "a file");
  engine::DataFolder::SetOverride(blocker);
  const fs::path stray = fs::current_path() / "SaveData";
  // Noted before the start, so that a folder already in the working directory is not blamed on
  // this run.
  const bool strayBefore = fs::exists(stray);
  engine::testing::LogCapture log;
  SaveManager& m = Start();
  // Three changes and the quit all meet the same obstacle, yet each message may appear just once,
  // not once per frame.
  for (int coin = 1; coin <= 3; ++coin) {
    m.SetCoin(coin);
    host->RunFrames(1);
  }
  Quit();
  EXPECT_EQ(log.Count("cannot create the data folder"), 1);
  EXPECT_EQ(log.Count("save failed"), 1);
  EXPECT_EQ(fs::exists(stray), strayBefore) << "a save was written in the working directory";
  EXPECT_EQ(ReadRaw(blocker), "a file");
}

}  // namespace
}  // namespace save_test

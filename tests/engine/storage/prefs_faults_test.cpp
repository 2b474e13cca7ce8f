/*
 * Makes file calls of the settings store fail at chosen points and checks that stored settings
 * survive. Seed writes a known store with a working disk, PlayOneRun changes it while faults are
 * active, and a further run without faults reads back what reached the file. The first test tries
 * the calls of a normal run one after another; the second keeps the store unreadable at the start
 * and lets the disk recover while the game runs.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "engine/core/engine.h"
#include "engine/storage/prefs.h"
#include "engine/storage/prefs_system.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"
#include "tests/support/io_faults.h"

namespace engine {
namespace {

using testing::IoCall;
using testing::IoFaults;

// Far from the default 0, so a counter rebuilt from a default is easy to tell from the stored one:
// a failed read followed by a raise would give 1, not 1001.
constexpr int kSeed = 1000;

// The host is declared first because prefs is initialised from its engine and refers to a system
// living there.
struct StoreRun {
  explicit StoreRun(const std::filesystem::path& folder)
      : prefs(host.engine().AddSystem<PrefsSystem>(folder)) {}
  testing::HeadlessEngine host;
  PrefsSystem& prefs;
};

class PrefsFaultsTest : public ::testing::Test {
 public:
  // Deletes the folder first, so a case cannot inherit files from the one before. The quit at the
  // end puts the settings on disk.
  void Seed() {
    std::filesystem::remove_all(dir.path() / "data");
    StoreRun run(Data());
    Prefs::SetInt("Music", 1);
    Prefs::SetInt("Sound", 1);
    Prefs::SetInt("counter", kSeed);
    Prefs::SetString("CrossPromoKey", "abc");
    run.host.engine().NotifyApplicationQuit();
  }
  /// One run: a counter read and raised, a new key, a frame, a pause and the quit.
  void PlayOneRun() {
    StoreRun run(Data());
    Prefs::SetInt("counter", Prefs::GetInt("counter") + 1);
    Prefs::SetInt("fresh", 7);
    run.host.RunFrames(1);
    run.host.engine().NotifyApplicationPause(true);
    run.host.engine().NotifyApplicationQuit();
  }
  std::filesystem::path Data() const { return dir.path() / "data"; }
  int CountAside() const {
    int n = 0;
    // With the error code, a folder that does not exist yields an empty listing and a count of 0
    // instead of an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(Data(), ec)) {
      n += entry.path().filename().string().find(".damaged-") != std::string::npos ? 1 : 0;
    }
    return n;
  }

  testing::TempDataFolder dir{"storage"};
};

// Fails the nth open, read, write, sync, close or rename of the store's files with EIO or
// ENOSPC, once or for good, for every n a run makes: no setting is lost or overwritten by a
// default, a change either reaches the file or a failure is logged, and the store is never
// moved aside.
TEST_F(PrefsFaultsTest, EveryFailingFileCallKeepsTheStoredSettings) {
  Seed();
  // Indexed by the numeric value of the call kind, which must therefore stay below the size of
  // kIoCalls.
  std::array<int, testing::kIoCalls.size()> counts{};
  {
    // No failure is set here, so this run just counts the calls. The block ends the counting
    // before the cases start.
    IoFaults counting(Data());
    PlayOneRun();
    for (IoCall call : testing::kIoCalls) {
      counts[static_cast<std::size_t>(call)] = counting.Count(call);
    }
  }
  // If no write was seen, the faults are not reaching the store's files and the loops below would
  // prove little.
  ASSERT_GT(counts[static_cast<std::size_t>(IoCall::Write)], 0);
  int cases = 0;
  int failedCalls = 0;
  int lost = 0;
  int falseSuccesses = 0;
  int movedAside = 0;
  for (IoCall call : testing::kIoCalls) {
    // Goes one past the count: with 3 calls counted, n runs from 1 to 4. The last step covers a
    // call the undisturbed run did not reach.
    for (int n = 1; n <= counts[static_cast<std::size_t>(call)] + 1; ++n) {
      for (int err : {EIO, ENOSPC}) {
        for (bool once : {true, false}) {
          const std::string name = std::string(testing::Name(call)) + " #" + std::to_string(n) +
                                   " " + std::strerror(err) + (once ? " once" : " for good");
          // Runs before the faults are installed, so the starting store is complete.
          Seed();
          // Declared outside the block because the log capture is gone by the time the result is
          // judged.
          bool reported = false;
          {
            IoFaults faults(Data());
            faults.FailAt(call, n, err, once);
            testing::LogCapture log;
            PlayOneRun();
            failedCalls += faults.Failed();
            reported = log.ContainsError("prefs store");
          }
          ++cases;
          // Opened after the faults are lifted, so what it reads is what really reached the file.
          StoreRun after(Data());
          const int counter = Prefs::GetInt("counter", -1);
          // Both 1000 and 1001 count as kept, since the raise may or may not have been saved. A
          // missing counter reads as -1 and fails.
          const bool kept = Prefs::GetInt("Music") == 1 && Prefs::GetInt("Sound") == 1 &&
                            Prefs::GetString("CrossPromoKey") == "abc" &&
                            (counter == kSeed || counter == kSeed + 1);
          // Needs both changes of the run; a store holding just one of them counts as unsaved and
          // must come with a logged error.
          const bool saved = counter == kSeed + 1 && Prefs::GetInt("fresh") == 7;
          const bool aside = CountAside() > 0;
          lost += kept ? 0 : 1;
          falseSuccesses += !saved && !reported ? 1 : 0;
          movedAside += aside ? 1 : 0;
          EXPECT_TRUE(kept) << name << ": counter " << counter << ", Music "
                            << Prefs::GetInt("Music");
          EXPECT_TRUE(saved || reported) << name << ": the change was lost and nothing said";
          EXPECT_FALSE(aside) << name << ": a healthy store was moved aside";
        }
      }
    }
  }
  // The "0 crashes" is fixed text: a crash would have ended the process before this line.
  std::printf(
      "prefs faults: %d cases, %d failed calls, 0 crashes, %d lost, %d false successes, %d "
      "moved aside\n",
      cases, failedCalls, lost, falseSuccesses, movedAside);
}

TEST_F(PrefsFaultsTest, StoreThatCouldNotBeReadAtStartKeepsItsValuesWhenItOpensLater) {
  Seed();
  {
    // Held by pointer so that the faults can be lifted in the middle of the run.
    auto faults = std::make_unique<IoFaults>(Data());
    // Opening fails from the first attempt on, so the store starts without its file.
    faults->FailAt(IoCall::Open, 1, EIO, false);
    testing::LogCapture log;
    StoreRun run(Data());
    EXPECT_FALSE(run.prefs.store().open());
    // What game code does with a setting it reads: a default comes back and is raised.
    Prefs::SetInt("counter", Prefs::GetInt("counter") + 20);
    Prefs::SetInt("fresh", 7);
    run.host.RunFrames(1);
    faults.reset();  // the disk recovers
    run.host.RunFrames(1);
    EXPECT_TRUE(run.prefs.store().open());
    // The read above gave the default 0, so 20 was set in memory. Once the file opens, the stored
    // 1000 wins over that 20, while "fresh" has no stored value and is kept.
    EXPECT_EQ(Prefs::GetInt("counter"), kSeed) << "the stored value comes back";
    EXPECT_TRUE(log.Contains("set before the store could be read"));
  }
  // A second run checks the file itself and not the memory of the first.
  StoreRun run(Data());
  EXPECT_EQ(Prefs::GetInt("counter"), kSeed);
  EXPECT_EQ(Prefs::GetInt("Music"), 1);
  EXPECT_EQ(Prefs::GetInt("fresh"), 7) << "a key the file did not hold is written";
}

}  // namespace
}  // namespace engine

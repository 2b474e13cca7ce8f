/*
 * Tests the settings store from the game's side: values set through Prefs in one run are looked
 * for in the next. A run is an engine with its own store system, and ending it before starting
 * another on the same folder makes the second read from disk. The groups cover persistence across
 * different ways of ending a process, typed reads, deletes, damaged files and failed writes. In
 * the failure tests the store keeps working from memory, logs the problem once and writes the
 * values when it can.
 */
#include "engine/storage/prefs.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <variant>
#include <vector>

#include "engine/core/engine.h"
#include "engine/storage/byte_files.h"
#include "engine/storage/prefs_system.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/temp_data_folder.h"

namespace engine {
namespace {

using namespace std::string_literals;
using Value = PrefsStore::Value;

// One run of the game: an engine with a settings store in folder.
struct GameRun {
  explicit GameRun(const std::filesystem::path& folder)
      : prefs(host.engine().AddSystem<PrefsSystem>(folder)) {}
  testing::HeadlessEngine host;
  PrefsSystem& prefs;
};

void Store(const std::string& key, const Value& value) {
  if (const auto* i = std::get_if<std::int32_t>(&value)) {
    Prefs::SetInt(key, *i);
  } else if (const auto* f = std::get_if<float>(&value)) {
    Prefs::SetFloat(key, *f);
  } else {
    // Reached when the value is neither integer nor float, so the string is what remains.
    Prefs::SetString(key, std::get<std::string>(value));
  }
}

// Reads key with the getter of like's type.
Value Read(const std::string& key, const Value& like) {
  if (std::holds_alternative<std::int32_t>(like)) {
    // The defaults in this function do not occur among the samples, so a missing key or a value
    // stored under another type shows up as a mismatch.
    return Prefs::GetInt(key, -99);
  }
  if (std::holds_alternative<float>(like)) {
    return Prefs::GetFloat(key, -99.0f);
  }
  return Prefs::GetString(key, "default");
}

std::string Show(const Value& value) {
  return std::visit(
      [](const auto& v) {
        // Decided at compile time, because std::to_string does not accept a string and that branch
        // must not be built for one.
        if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
          return "string '" + v + "'";
        } else {
          return std::to_string(v);
        }
      },
      value);
}

class PrefsTest : public ::testing::Test {
 protected:
  // Returned by pointer so that a test can end a run by leaving a block or calling reset.
  std::unique_ptr<GameRun> Start() { return std::make_unique<GameRun>(dir.path()); }
  std::filesystem::path StoreFile() const { return dir.path() / PrefsSystem::kFileName; }
  // Path of the nth damaged file kept beside the store; numbering starts at 1.
  std::filesystem::path Aside(int n) const {
    return dir.path() / (std::string(PrefsSystem::kFileName) + ".damaged-" + std::to_string(n));
  }

  testing::TempDataFolder dir{"storage"};
};

// ---- persistence ----

const std::vector<std::pair<std::string, Value>>& Samples() {
  // Picks values at the edges: both integer limits, an empty string and an empty key, and text
  // that looks like a number. The s suffix matters for "a\0b", which keeps its three characters
  // instead of ending at the nul.
  static const std::vector<std::pair<std::string, Value>> samples = {
      {"Music", std::int32_t{1}},
      {"zero", std::int32_t{0}},
      {"negative", std::int32_t{-7}},
      {"int max", std::numeric_limits<std::int32_t>::max()},
      {"int min", std::numeric_limits<std::int32_t>::min()},
      {"quarter", 0.25f},
      {"whole float", 2.0f},  // must come back a float, not an integer
      {"tiny float", 1.0e-30f},
      {"empty", ""s},
      {"word", "ON"s},
      {"digits", "12"s},  // must come back a string, not a number
      {"utf8", "\xe7\x8b\x97 dog"s},
      {"embedded nul", "a\0b"s},
      {"long", std::string(20000, 'x')},
      {"", "empty key"s},
  };
  return samples;
}

TEST_F(PrefsTest, EveryValueWrittenInOneRunIsReadBackInTheNext) {
  {
    auto run = Start();
    for (const auto& [key, value] : Samples()) {
      Store(key, value);
    }
    run->host.RunFrames(1);
  }
  auto run = Start();
  for (const auto& [key, value] : Samples()) {
    EXPECT_TRUE(Prefs::HasKey(key)) << "key '" << key << "'";
    // Type and value both have to match: 2.0f coming back as the integer 2 would fail.
    EXPECT_EQ(Read(key, value), value)
        << "key '" << key << "': wrote " << Show(value) << ", read " << Show(Read(key, value));
  }
}

// Writes from Update, the way game components do.
class Writer : public Component {
 public:
  std::function<void()> write;
  void Update() override {
    if (write) {
      write();
      // Cleared after the call so that the write happens in one frame, and later frames cannot
      // hide a change that was not saved the first time.
      write = nullptr;
    }
  }
};

// The write happens inside Update, so the single frame covers both the change and the saving of
// it.
TEST_F(PrefsTest, ChangesOfAFrameAreOnDiskWhenTheFrameEnds) {
  auto run = Start();
  auto& writer = run->host.engine().CreateGameObject("W").AddComponent<Writer>();
  writer.write = [] { Prefs::SetInt("Sound", 1); };
  run->host.RunFrames(1);

  // A second reader of the same file, while the first run still holds it open.
  PrefsStore reader(StoreFile());
  EXPECT_EQ(reader.GetInt("Sound", -1), 1);
}

void WriteSettings() {
  Prefs::SetInt("Music", 1);
  Prefs::SetString("CrossPromoKey", "abc");
}

// How a process writes its settings and then ends without its destructors running: what was
// not on disk by then is lost.
struct Ending {
  const char* name;
  std::function<void(GameRun&)> writeAndEnd;
};

// GoogleTest finds this by its name and prints the case name with it instead of raw bytes.
void PrintTo(const Ending& ending, std::ostream* out) {
  *out << ending.name;
}

class PrefsRestartTest : public PrefsTest, public ::testing::WithParamInterface<Ending> {};

TEST_P(PrefsRestartTest, RestartedProcessReadsWhatTheEndedOneWrote) {
  // A real second process is used because a run destroyed in this one would also execute its
  // destructors, which might save what the ending itself did not. The parent has no store open
  // yet.
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // The writing process: no test assertions here, only its exit.
    GameRun run(dir.path());
    run.host.RunFrames(1);
    GetParam().writeAndEnd(run);
    // Skips destructors and exit handlers, so settings still held in memory are gone.
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Tells an ending by signal, such as a crash, apart from a normal exit.
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);

  // Started once the child has gone, so the values can come from the file alone.
  auto run = Start();
  EXPECT_EQ(Prefs::GetInt("Music", -1), 1);
  EXPECT_EQ(Prefs::GetString("CrossPromoKey"), "abc");
}

// Four moments by which settings must be on disk: the end of a frame, a pause, the quit and an
// explicit save. The last three write outside a frame and run none afterwards, so the event or
// call itself has to do the saving.
INSTANTIATE_TEST_SUITE_P(
    Endings, PrefsRestartTest,
    ::testing::Values(Ending{"AfterTheFrame",
                             [](GameRun& run) {
                               auto& writer =
                                   run.host.engine().CreateGameObject("W").AddComponent<Writer>();
                               writer.write = WriteSettings;
                               run.host.RunFrames(1);
                             }},
                      Ending{"KilledWhilePaused",
                             [](GameRun& run) {
                               WriteSettings();
                               run.host.engine().NotifyApplicationPause(true);
                             }},
                      Ending{"OnQuit",
                             [](GameRun& run) {
                               WriteSettings();
                               run.host.engine().NotifyApplicationQuit();
                             }},
                      Ending{"OnSave",
                             [](GameRun&) {
                               WriteSettings();
                               Prefs::Save();
                             }}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- reads ----

struct Mismatch {
  const char* name;
  std::function<void()> store;
  std::function<bool()> readsDefault;
};

TEST_F(PrefsTest, ReadingAnotherTypeAnswersTheDefaultBeforeAndAfterARestart) {
  // The defaults differ from what a conversion would give: 3 is stored, while 9, 9.5 or "d" is
  // expected back. A getter that turned "3" into 3 would be caught.
  const Mismatch cases[] = {
      {"int as float", [] { Prefs::SetInt("k", 3); },
       [] { return Prefs::GetFloat("k", 9.5f) == 9.5f; }},
      {"int as string", [] { Prefs::SetInt("k", 3); },
       [] { return Prefs::GetString("k", "d") == "d"; }},
      {"float as int", [] { Prefs::SetFloat("k", 3.0f); },
       [] { return Prefs::GetInt("k", 9) == 9; }},
      {"float as string", [] { Prefs::SetFloat("k", 3.0f); },
       [] { return Prefs::GetString("k", "d") == "d"; }},
      {"string as int", [] { Prefs::SetString("k", "3"); },
       [] { return Prefs::GetInt("k", 9) == 9; }},
      {"string as float", [] { Prefs::SetString("k", "3"); },
       [] { return Prefs::GetFloat("k", 9.5f) == 9.5f; }},
  };
  // The cases share one folder and one key, so each store call also replaces what the case before
  // it left.
  for (const Mismatch& c : cases) {
    {
      auto run = Start();
      c.store();
      EXPECT_TRUE(c.readsDefault()) << c.name << ", same run";
      run->host.RunFrames(1);
    }
    auto run = Start();
    // Shows that the default below is due to the type and not to a key that was lost.
    EXPECT_TRUE(Prefs::HasKey("k")) << c.name;
    EXPECT_TRUE(c.readsDefault()) << c.name << ", after a restart";
  }
}

TEST_F(PrefsTest, MissingKeyAnswersTheGivenDefaultOrZero) {
  auto run = Start();
  EXPECT_FALSE(Prefs::HasKey("Music"));
  EXPECT_EQ(Prefs::GetInt("Music"), 0);
  EXPECT_EQ(Prefs::GetInt("Music", 4), 4);
  EXPECT_EQ(Prefs::GetFloat("Music"), 0.0f);
  EXPECT_EQ(Prefs::GetFloat("Music", 1.5f), 1.5f);
  EXPECT_EQ(Prefs::GetString("Music"), "");
  EXPECT_EQ(Prefs::GetString("Music", "none"), "none");
}

TEST_F(PrefsTest, WritingAnotherTypeReplacesTheValue) {
  {
    auto run = Start();
    Prefs::SetInt("k", 1);
    // Puts the integer on disk first, so the string has to replace a stored value and not just a
    // pending one.
    run->host.RunFrames(1);
    Prefs::SetString("k", "one");
    EXPECT_EQ(Prefs::GetInt("k", -1), -1);
    run->host.RunFrames(1);
  }
  auto run = Start();
  EXPECT_EQ(Prefs::GetString("k"), "one");
  EXPECT_EQ(Prefs::GetInt("k", -1), -1);
}

// ---- deletes ----

TEST_F(PrefsTest, DeletedKeyStaysDeletedAfterARestart) {
  {
    auto run = Start();
    Prefs::SetInt("Music", 1);
    Prefs::SetInt("Sound", 1);
    // The keys must be in the file before the delete; otherwise the test would just cancel writes
    // still in memory.
    run->host.RunFrames(1);
    Prefs::DeleteKey("Music");
    EXPECT_FALSE(Prefs::HasKey("Music"));
    run->host.RunFrames(1);
  }
  auto run = Start();
  EXPECT_FALSE(Prefs::HasKey("Music"));
  EXPECT_EQ(Prefs::GetInt("Music", 5), 5);
  EXPECT_EQ(Prefs::GetInt("Sound"), 1);
}

// The clear and the later writes fall into the same frame, so their order has to be kept when they
// are saved: clearing last would lose "Music" and "fresh".
TEST_F(PrefsTest, DeleteAllClearsTheFileButKeepsWritesMadeAfterIt) {
  {
    auto run = Start();
    Prefs::SetInt("Music", 1);
    Prefs::SetInt("Sound", 1);
    Prefs::SetString("CrossPromoKey", "abc");
    run->host.RunFrames(1);
  }
  {
    auto run = Start();
    Prefs::DeleteAll();
    EXPECT_FALSE(Prefs::HasKey("Sound"));
    // Same value as on disk before the clear: it must still be written.
    Prefs::SetInt("Music", 1);
    Prefs::SetInt("fresh", 3);
    run->host.RunFrames(1);
  }
  auto run = Start();
  EXPECT_FALSE(Prefs::HasKey("Sound"));
  EXPECT_FALSE(Prefs::HasKey("CrossPromoKey"));
  EXPECT_EQ(Prefs::GetInt("Music"), 1);
  EXPECT_EQ(Prefs::GetInt("fresh"), 3);
}

// ---- damaged files ----

// Bytes a damaged store file might hold.
struct Damage {
  const char* name;
  std::function<std::string(const std::filesystem::path& healthyStore)> bytes;
};

// A real store with enough keys to span several pages.
std::string HealthyStoreBytes(const std::filesystem::path& folder) {
  {
    // The block ends this run before the file is read. The values alone take 2000 times 40, or
    // 80,000 bytes, far more than one 4096-byte page.
    GameRun run(folder);
    for (int i = 0; i < 2000; ++i) {
      Prefs::SetString("key" + std::to_string(i), std::string(40, 'v'));
    }
    run.host.RunFrames(1);
  }
  const std::filesystem::path file = folder / PrefsSystem::kFileName;
  std::string bytes = testing::ReadBytes(file);
  // The caller wants the bytes and not a store left in the folder.
  std::filesystem::remove(file);
  return bytes;
}

void PrintTo(const Damage& damage, std::ostream* out) {
  *out << damage.name;
}

class PrefsDamageTest : public PrefsTest, public ::testing::WithParamInterface<Damage> {};

// The first run must report the file, keep its bytes unchanged under a new name and go on with an
// empty store. The second must open that new store without a word in the log.
TEST_P(PrefsDamageTest, DamagedFileIsMovedAsideAndAFreshStoreIsUsed) {
  const std::string bytes = GetParam().bytes(dir.path() / "healthy");
  testing::WriteBytes(StoreFile(), bytes);
  {
    testing::LogCapture log;
    auto run = Start();
    EXPECT_TRUE(log.ContainsError(StoreFile().string()));
    EXPECT_EQ(testing::ReadBytes(Aside(1)), bytes);
    // Some kinds of damage leave part of the old keys in the file; none of them may leak into the
    // new store.
    EXPECT_FALSE(Prefs::HasKey("key1"));
    Prefs::SetInt("Music", 1);
    run->host.RunFrames(1);
  }
  testing::LogCapture log;
  auto run = Start();
  // The first line is looked up just when the check fails, and then the log is not empty.
  EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
  EXPECT_EQ(Prefs::GetInt("Music"), 1);
  // A second file moved aside would mean that the replacement store was itself taken for damaged.
  EXPECT_FALSE(std::filesystem::exists(Aside(2)));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PrefsDamageTest,
    ::testing::Values(
        // Built by appending: GCC's -O3 bounds check misreads a temporary concatenation.
        Damage{"Garbage",
               [](const auto&) {
                 std::string bytes(3000, '\x5a');
                 return bytes.append("not a store");
               }},
        Damage{"HeaderThenGarbage",
               [](const auto&) {
                 // The text and its closing nul make up the 16 bytes that open an SQLite database,
                 // so this file passes a check of those bytes and fails further on.
                 std::string bytes = "SQLite format 3"s + '\0';
                 return bytes.append(5000, '\x7f');
               }},
        Damage{"Truncated",
               [](const auto& healthy) { return HealthyStoreBytes(healthy).substr(0, 4096); }},
        Damage{"UnknownSchemaFormat",
               [](const auto& healthy) {
                 std::string bytes = HealthyStoreBytes(healthy);
                 // The format number is a four-byte big-endian field at offset 44, so byte 47 is
                 // its lowest byte and the field becomes 5.
                 bytes[47] = '\x05';  // the schema format number, 1 to 4 in any SQLite
                 return bytes;
               }},
        Damage{"PageOverwritten",
               [](const auto& healthy) {
                 std::string bytes = HealthyStoreBytes(healthy);
                 // Overwrites bytes 12288 to 16383, the fourth page. The header stays valid, so
                 // the damage shows up when later pages are looked at.
                 bytes.replace(4096 * 3, 4096, std::string(4096, '\xff'));
                 return bytes;
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsTest, EachDamagedFileIsKeptBesideTheEarlierOnes) {
  const std::string first = "first damaged store";
  const std::string second = "second damaged store";
  testing::WriteBytes(StoreFile(), first);
  // Starts a run and ends it at once, which is enough to move the damaged file aside. The second
  // write then replaces whatever store that run left under the usual name.
  Start().reset();
  testing::WriteBytes(StoreFile(), second);
  Start().reset();

  EXPECT_EQ(testing::ReadBytes(Aside(1)), first);
  EXPECT_EQ(testing::ReadBytes(Aside(2)), second);
  EXPECT_FALSE(std::filesystem::exists(Aside(3)));
}

// ---- failures ----

TEST_F(PrefsTest, WithoutAStoreReadsAnswerDefaultsAndOneErrorIsLogged) {
  Start().reset();  // a store existed before: the next stretch without one reports again
  // An engine without the settings system, so the calls below have no store behind them.
  testing::HeadlessEngine host;
  testing::LogCapture log;
  Prefs::SetInt("Music", 1);
  EXPECT_EQ(Prefs::GetInt("Music", 5), 5);
  EXPECT_FALSE(Prefs::HasKey("Music"));
  EXPECT_EQ(Prefs::GetString("Music", "d"), "d");
  host.RunFrames(2);
  // Four calls and two frames go by without a store, yet the message appears once.
  EXPECT_EQ(log.Count("PrefsSystem"), 1);
}

TEST_F(PrefsTest, StoreThatCannotOpenKeepsValuesAndWritesThemOnceItCan) {
  // The data folder's path is taken by a regular file, so the store cannot be opened until that
  // file is removed.
  const std::filesystem::path blocked = dir.path() / "blocked";
  testing::WriteBytes(blocked, "a file where the data folder should be");
  {
    testing::LogCapture log;
    GameRun run(blocked);
    Prefs::SetInt("Music", 1);
    // Three frames and a save give the store several chances to fail; the count below shows that
    // they share one message.
    run.host.RunFrames(3);
    Prefs::Save();
    EXPECT_EQ(log.Count("cannot open the prefs store"), 1);
    EXPECT_EQ(Prefs::GetInt("Music"), 1);
    EXPECT_FALSE(run.prefs.store().open());

    std::filesystem::remove(blocked);
    // One frame after the obstacle is gone has to be enough to open the store and write the
    // waiting value.
    run.host.RunFrames(1);
    EXPECT_TRUE(run.prefs.store().open());
  }
  // Reads the value from disk, in the folder that could not exist before.
  GameRun run(blocked);
  EXPECT_EQ(Prefs::GetInt("Music"), 1);
}

TEST_F(PrefsTest, WithoutADataFolderSettingsLiveInMemoryOnly) {
  // An empty folder joined with the file name would point into the working directory. Comparing
  // before and after lets the test pass even if such a file was already there.
  const bool strayBefore = std::filesystem::exists(PrefsSystem::kFileName);
  testing::LogCapture log;
  GameRun run("");
  Prefs::SetInt("Music", 1);
  run.host.RunFrames(2);
  EXPECT_EQ(Prefs::GetInt("Music"), 1);
  EXPECT_EQ(log.Count("no data folder"), 1);
  EXPECT_EQ(std::filesystem::exists(PrefsSystem::kFileName), strayBefore)
      << "a store was made in the working directory";
}

// Makes writes past a size fail the way a full disk does, for this process.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    // Going past the limit raises SIGXFSZ, which ends the process by default. With the signal
    // ignored, the write call returns an error instead.
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &previous_);
    rlimit limit = previous_;
    // Lowers the soft limit and leaves the hard one, so the destructor can raise it again without
    // special rights.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit() {
    // The limit goes back before the handler, so there is no moment with the low limit and the
    // deadly default signal together.
    setrlimit(RLIMIT_FSIZE, &previous_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit previous_{};
  void (*previousHandler_)(int) = nullptr;
};

// Follows one failure through its stages: logged once, values still readable, store marked dirty,
// then written by the first frame that has room.
TEST_F(PrefsTest, FailedWriteIsLoggedOnceKeptInMemoryAndRetried) {
  constexpr int kKeys = 100;
  const std::string big(2000, 'b');
  {
    testing::LogCapture log;
    auto run = Start();
    Prefs::SetInt("Music", 1);
    run->host.RunFrames(1);
    {
      // The limit is 65,536 bytes while the values need 100 times 2000, or 200,000, so they cannot
      // fit. It covers the whole process, so the block is kept short.
      FileSizeLimit full(64 * 1024);
      for (int i = 0; i < kKeys; ++i) {
        Prefs::SetString("big" + std::to_string(i), big);
      }
      run->host.RunFrames(3);
      Prefs::Save();
    }
    EXPECT_EQ(log.Count("cannot write the prefs store"), 1);
    EXPECT_EQ(Prefs::GetString("big7"), big);
    // Checked before another frame runs: the limit is already lifted, but nothing has retried the
    // write yet.
    EXPECT_TRUE(run->prefs.store().dirty());
    run->host.RunFrames(1);
    EXPECT_FALSE(run->prefs.store().dirty());
  }
  auto run = Start();
  EXPECT_EQ(Prefs::GetInt("Music"), 1);
  for (int i = 0; i < kKeys; ++i) {
    // Compares sizes so that a failure prints two numbers and the index instead of 2000
    // characters.
    EXPECT_EQ(Prefs::GetString("big" + std::to_string(i)).size(), big.size()) << i;
  }
}

}  // namespace
}  // namespace engine

// The network-facing code against servers and documents that misbehave on purpose: each
// case makes a feature do nothing (an error line, no file, no crash), never more.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "app/sdk_cli/sdk_cli.h"
#include "crosspromo/cross_promo.h"
#include "engine/core/bounded_json.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/platform/app_runner.h"
#include "engine/scene/prefab.h"
#include "engine/storage/data_folder.h"
#include "engine/testing/headless_engine.h"
#include "engine/testing/loopback_server.h"
#include "engine/testing/temp_data_folder.h"
#include "engine/video/video_decoder.h"
#include "engine/video/video_player.h"
#include "internal_sdk/cache_file.h"
#include "internal_sdk/config_manager.h"
#include "internal_sdk/http_helper.h"
#include "internal_sdk/task_fixture.h"
#include "sdk/analytics/game_analytics.h"
#include "sdk/attribution/attribution.h"
#include "sdk/bridge/android_bridge.h"

namespace hostile_test {
namespace {

namespace fs = std::filesystem;
using engine::testing::LogCapture;
using engine::testing::LoopbackServer;
using RirozoveSDK::HttpHelper;
using ::testing::HasSubstr;
using ::testing::Not;

// Deep enough to overflow the stack of a recursive copy or print.
constexpr std::size_t kDeepCatalogue = 70000;
constexpr std::size_t kDeepTable = 200000;

// A depth of 3 gives [[[]]], so the text is twice as long as the depth and always balanced: only
// its nesting can make a parser refuse it.
std::string NestedArrays(std::size_t depth) {
  return std::string(depth, '[') + std::string(depth, ']');
}

std::string DeepCatalogue() {
  return R"({"cross_promo_item_list":)" + NestedArrays(kDeepCatalogue) + "}";
}

// depth nested CBOR arrays: each holds the next, the innermost is empty.
std::vector<std::uint8_t> NestedCbor(std::size_t depth) {
  constexpr std::uint8_t kArrayOfOne = 0x81;
  constexpr std::uint8_t kEmptyArray = 0x80;
  // The depth must be at least 1, since depth - 1 is unsigned and would wrap at zero. A depth of 3
  // gives two arrays of one element around an empty one.
  std::vector<std::uint8_t> bytes(depth - 1, kArrayOfOne);
  bytes.push_back(kEmptyArray);
  return bytes;
}

std::string Body(std::size_t size) {
  std::string body(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    // The pattern repeats only every 251 bytes, so a chunk that is lost, doubled or written at the
    // wrong offset shows up in a comparison. It starts 5, 18, 31, and index 19 gives 252 % 251 =
    // 1. A shorter body is a prefix of a longer one.
    body[i] = static_cast<char>((i * 13 + 5) % 251);
  }
  return body;
}

std::string ReadBytes(const fs::path& path) {
  // A file that cannot be opened reads as an empty string, which is why callers that need the
  // content assert that it is not empty.
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::vector<std::string> NamesIn(const fs::path& folder) {
  std::vector<std::string> names;
  // The iterator does not enter subfolders and promises no order, so a comparison with several
  // names has to ignore the order.
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  return names;
}

TEST(BoundedJson, DocumentsNestedPastTheLimitAreRefusedWhileParsing) {
  struct Case {
    std::size_t depth;
    bool accepted;
  };
  // The limit itself is still accepted and one level more is refused. The last depth shows that
  // the refusal comes during parsing, before recursion could use up the stack.
  for (const Case& c : {Case{1, true}, Case{engine::kMaxJsonDepth, true},
                        Case{engine::kMaxJsonDepth + 1, false}, Case{kDeepTable, false}}) {
    std::string error;
    EXPECT_EQ(engine::ParseJson(NestedArrays(c.depth), error).has_value(), c.accepted)
        << "JSON of depth " << c.depth << ": " << error;
    EXPECT_EQ(engine::ParseCbor(NestedCbor(c.depth), error).has_value(), c.accepted)
        << "CBOR of depth " << c.depth << ": " << error;
    if (!c.accepted) {
      EXPECT_THAT(error, HasSubstr("deeper than"));
    }
  }
  std::string error;
  // A document that is cut short is refused as well, and still has to give a reason.
  EXPECT_FALSE(engine::ParseJson(R"({"a": [1, 2)", error));
  EXPECT_FALSE(error.empty());
}

class HostileServerTest : public RirozoveSDK::testing::TaskFixture {
 protected:
  // HttpHelper is a single shared instance, so timeouts set by one test would carry over into the
  // next. Both ends of the fixture put the defaults back.
  HostileServerTest() { http.SetTimeouts({}); }
  ~HostileServerTest() override { http.SetTimeouts({}); }

  // The file form; true when it succeeded, otherwise failure holds why.
  bool Download(const std::string& url, const fs::path& path, bool overwrite) {
    auto task = Await(http.ResumeDownload(url, path.string(), overwrite, {}));
    if (!task.Failed()) {
      return true;
    }
    try {
      // Get() rethrows what the task failed with, and that is the only way to its message. A later
      // success does not clear failure, so read it only after Download has returned false.
      task.Get();
    } catch (const std::exception& e) {
      failure = e.what();
    }
    return false;
  }
  bool Fetch(const std::string& url, std::vector<std::uint8_t>& bytes, std::size_t limit) {
    auto task = Await(http.ResumeDownload(url, bytes, {}, limit));
    // IsReady comes first, so that a task which did not finish in the waiting time counts as a
    // failure and Get() is not called on it.
    return task.IsReady() && !task.Failed() && task.Get();
  }

  HttpHelper& http = HttpHelper::Instance();
  LoopbackServer server;
  LogCapture log;
  std::string failure;
};

// ---- documents nested too deeply ----

TEST_F(HostileServerTest, ADeeplyNestedCatalogueLeavesTheHouseAdsUnconfigured) {
  server.Serve("/crosspromo.json", DeepCatalogue());
  RirozoveSDK::ConfigManager& config = RirozoveSDK::ConfigManager::Instance();
  const std::string before = config.getURL;
  config.getURL = server.Url("/crosspromo.json");
  auto task = Await(config.Init());
  // The address belongs to a shared instance, so it is restored before the first assertion that
  // could leave the test early.
  config.getURL = before;
  ASSERT_TRUE(task.IsReady());
  EXPECT_FALSE(task.Get());
  EXPECT_TRUE(log.ContainsError("deeper than"));
}

TEST_F(HostileServerTest, ADeeplyNestedCatalogueLeavesThePanelEmpty) {
  server.Serve("/crosspromo.json", DeepCatalogue());
  server.Serve("/CrossPromoMap.json", "{}");
  engine::GameObject& object = host.engine().CreateGameObject("CrossPromo");
  // The panel stays inactive until its addresses and prefab are set, so it does not start work
  // with the defaults.
  object.SetActive(false);
  auto& panel = object.AddComponent<LarkmoorSDK::CrossPromo>();
  panel.getOssURL = server.Url("/crosspromo.json");
  // Both catalogue addresses lead to the same deep document, so whichever one the panel asks gives
  // the same answer. The map is valid, which leaves the catalogue as the only cause of the error.
  panel.getURL = server.Url("/crosspromo.json");
  panel.mapURL = server.Url("/CrossPromoMap.json");
  panel.boxPrefab =
      engine::Assets(host.engine()).Load<engine::Prefab>("prefabs/cross_promo_box.json");
  object.SetActive(true);
  EXPECT_TRUE(RunUntil([&] { return log.ContainsError("ParseJson failed"); }));
  EXPECT_TRUE(log.ContainsError("deeper than"));
  EXPECT_FALSE(panel.listsBuilt());
}

TEST_F(HostileServerTest, ADeeplyNestedTableFileIsRefusedByTheTool) {
  const fs::path table = folder / "deep.list";
  const std::vector<std::uint8_t> bytes = NestedCbor(kDeepTable);
  // The stream is a temporary that closes at the end of this statement, so the whole table is on
  // disk before the tool opens it.
  std::ofstream(table, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  std::ostringstream out;
  std::ostringstream err;
  EXPECT_NE(app::RunSdkCli({"table-load", "--plain", table.string()}, out, err), 0);
  EXPECT_THAT(err.str(), HasSubstr("deeper than"));
}

// ---- links and temporaries in the caches ----

TEST_F(HostileServerTest, TheHouseAdCacheNeverWritesThroughAPlantedLink) {
  const std::string body = Body(3000);
  server.Serve("/clip.mp4", body);
  fs::create_directories(folder / "data");
  const fs::path victim = folder / "outside.bin";
  std::ofstream(victim) << "keep";
  const fs::path target = folder / "data" / "Foo_h1.mp4";
  // The old fixed temporary name, and a file name that is itself a link.
  fs::create_symlink(victim, target.string() + ".part");
  // Both links point at the same outside file, so one comparison at the end covers both ways of
  // reaching it.
  fs::create_symlink(victim, folder / "data" / "linked.mp4");

  auto cached = Await(
      RirozoveSDK::ConfigManager::Instance().CacheVide(server.Url("/clip.mp4"), target.string()));
  EXPECT_TRUE(cached.Get());
  EXPECT_EQ(ReadBytes(target), body);
  // Even with overwrite set, a target that is itself a link is refused and not followed. The
  // download above succeeds despite the link beside it, because its temporary has another name.
  EXPECT_FALSE(Download(server.Url("/clip.mp4"), folder / "data" / "linked.mp4", true));
  EXPECT_EQ(ReadBytes(victim), "keep");
}

TEST_F(HostileServerTest, CutDownloadsLeaveNoTemporaryBehindButARunningOneIsKept) {
  const std::string body = Body(2000);
  server.Serve("/clip.mp4", body);
  const fs::path target = folder / "Foo_h1.mp4";
  const std::string prefix = RirozoveSDK::CacheFile::TemporaryPrefix(target);
  // These two are held by nobody, so the next download of the same target should clear them away.
  std::ofstream(prefix + "0badf00d") << "cut by a crash";
  std::ofstream(prefix + "1badf00d") << "cut by a quit";
  // A download of another process holds its temporary locked.
  const std::string held = prefix + "2badf00d";
  std::ofstream(held) << "still filling";
  // A flock lock belongs to the open file description, not to the process. Holding it through this
  // descriptor therefore blocks another open of the file even within the same process, and can
  // play the part of a second program.
  const int fd = ::open(held.c_str(), O_RDONLY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX), 0);

  auto cached = Await(
      RirozoveSDK::ConfigManager::Instance().CacheVide(server.Url("/clip.mp4"), target.string()));
  EXPECT_TRUE(cached.Get());
  ::close(fd);
  EXPECT_EQ(ReadBytes(target), body);
  // The two abandoned temporaries are gone, the download's own has become the target, and only the
  // locked one is still there.
  EXPECT_THAT(NamesIn(folder),
              ::testing::UnorderedElementsAre("Foo_h1.mp4", "Foo_h1.mp4.part-2badf00d"));
}

// ---- sizes ----

TEST_F(HostileServerTest, MemoryDownloadsStopAtTheirLimit) {
  constexpr std::size_t kLimit = 1 << 20;
  constexpr std::uint64_t kFiveGigabytes = 5ull << 30;
  server.ServeDeclaredLength("/declared", kFiveGigabytes);
  server.ServeEndless("/endless");
  // A body of exactly the limit, 1048576 bytes, has to pass: the limit is inclusive.
  server.Serve("/fits", std::string(kLimit, 'x'));
  struct Case {
    const char* path;
    bool succeeds;
  };
  for (const Case& c : {Case{"/declared", false}, Case{"/endless", false}, Case{"/fits", true}}) {
    std::vector<std::uint8_t> bytes;
    EXPECT_EQ(Fetch(server.Url(c.path), bytes, kLimit), c.succeeds) << c.path;
    // This holds for the failed fetches too: the buffer must not have grown past the limit before
    // the transfer was stopped.
    EXPECT_LE(bytes.size(), kLimit) << c.path;
  }
  EXPECT_TRUE(log.ContainsError("longer than the 1048576 bytes allowed"));
}

// Builds just enough of a PNG for its size to be read, with no pixel data and a zero checksum. The
// pieces that contain zero bytes are given explicit lengths, since a plain literal would end at
// the first one.
std::string PngHeader(std::uint32_t width, std::uint32_t height) {
  std::string png = "\x89PNG\r\n\x1a\n";
  png += std::string("\0\0\0\x0d", 4) + "IHDR";
  for (const std::uint32_t v : {width, height}) {
    // PNG stores its sizes with the high byte first, so 16000 is written as 00 00 3E 80.
    for (int shift = 24; shift >= 0; shift -= 8) {
      png.push_back(static_cast<char>((v >> shift) & 0xFF));
    }
  }
  png += std::string("\x08\x06\0\0\0", 5) + std::string(4, '\0');  // depth, colour, crc
  return png;
}

std::string JpegHeader(std::uint16_t width, std::uint16_t height) {
  std::string jpeg = "\xFF\xD8";
  // This segment's length of 4 counts its own two bytes and the two letters. A reader has to skip
  // it correctly to reach the frame header with the size.
  jpeg += std::string("\xFF\xE0\x00\x04JF", 6);  // an application segment first
  jpeg += std::string("\xFF\xC0\x00\x0B\x08", 5);
  // JPEG puts the height before the width, each in two bytes with the high one first. For 4096 by
  // 300 that gives 01 2C and then 10 00.
  for (const std::uint16_t v : {height, width}) {
    jpeg.push_back(static_cast<char>(v >> 8));
    jpeg.push_back(static_cast<char>(v & 0xFF));
  }
  jpeg += std::string("\x01\x01\x11\x00", 4);
  return jpeg;
}

TEST_F(HostileServerTest, ImagesPastTheSizeLimitAreRefusedBeforeDecoding) {
  struct Case {
    std::string bytes;
    bool accepted;
  };
  // A side of 4096 is still accepted. 4096 by 4097 is refused for one pixel on one side, and a
  // bare signature is refused because it holds no size at all.
  const std::vector<Case> cases = {
      {PngHeader(184, 184), true},    {PngHeader(16000, 16000), false},
      {PngHeader(4096, 4097), false}, {JpegHeader(4096, 300), true},
      {JpegHeader(5000, 300), false}, {"\x89PNG\r\n\x1a\n", false},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const auto* data = reinterpret_cast<const std::uint8_t*>(cases[i].bytes.data());
    std::string error;
    EXPECT_EQ(HttpHelper::CheckImage({data, cases[i].bytes.size()}, error), cases[i].accepted)
        << "case " << i << ": " << error;
  }
  // The header promises 16000 by 16000 pixels over a thousand filler bytes. The error has to name
  // the size, which shows that the refusal came before any decoding.
  server.Serve("/huge.png", PngHeader(16000, 16000) + std::string(1000, '\0'));
  int sprites = 0;
  // The callback runs only for a loaded sprite, so a refusal can be seen only in the log.
  http.LoadImage(server.Url("/huge.png"), {184, 184}, [&](auto) { ++sprites; });
  EXPECT_TRUE(RunUntil([&] { return log.ContainsError("image"); }));
  EXPECT_TRUE(log.ContainsError("16000x16000, over the 4096 pixels a side allowed"));
  EXPECT_EQ(sprites, 0);
}

// ---- answers that contradict themselves ----

TEST_F(HostileServerTest, ContradictoryAnswersAreNotSavedAsSuccess) {
  const std::string resource = Body(1100);
  server.ServeConflictingLengths("/two-lengths", resource, 3000);
  EXPECT_FALSE(Download(server.Url("/two-lengths"), folder / "a.bin", true));
  EXPECT_THAT(failure, HasSubstr("two different Content-Length"));

  // A resume from 1000 answered with a body far past the range's end.
  server.ServeOverlongRange("/long-range", resource.size(), Body(2000));
  const fs::path partial = folder / "b.bin";
  // The file holds 1000 of the 1100 bytes, so 100 are left to fetch, while the server sends 2000.
  // The last check makes sure that the surplus did not end up in the file.
  std::ofstream(partial, std::ios::binary) << resource.substr(0, 1000);
  EXPECT_FALSE(Download(server.Url("/long-range"), partial, false));
  EXPECT_THAT(failure, HasSubstr("longer than its Content-Range"));
  EXPECT_LE(fs::file_size(partial), resource.size());
}

// ---- misbehaving answers, through every client ----

// What a client made of an answer: nothing (an error, nothing kept), or the resource whole.
enum class Outcome { Refused, Whole };

// Outcomes are compared by name, so a failed check prints a word and not a number.
std::string Name(Outcome outcome) {
  return outcome == Outcome::Refused ? "refused" : "whole";
}

// The peak resident memory of this process (the kernel's VmHWM), in bytes.
std::uint64_t PeakResidentBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) {
      constexpr std::uint64_t kKibibyte = 1024;
      // The kernel gives the figure in kB, meaning units of 1024 bytes. stoull skips the blanks in
      // front and stops at the unit, so a line with 2048 kB returns 2097152.
      return std::stoull(line.substr(6)) * kKibibyte;
    }
  }
  return 0;
}

struct Misbehaviour {
  const char* name;
  // Serves resource at path, misbehaving.
  std::function<void(LoopbackServer&, const std::string& path, const std::string& resource)> serve;
  // The house-ad video cache (a file), the catalogue fetch (memory), the icon, the video.
  Outcome file, memory, image, video;
};

class MisbehavingAnswers : public HostileServerTest {
 protected:
  // The promotional clip has to fit within this limit, because the well-behaved server is expected
  // to deliver it whole into memory.
  static constexpr std::size_t kMemoryLimit = 1 << 20;
  // Growth of the peak memory that no client may cause: far below a bomb's expansion.
  static constexpr std::uint64_t kMemoryBound = 128u << 20;

  // Runs one download in a fresh cache folder and judges it by what is left there: nothing at all
  // after a failure, exactly the finished file after a success.
  Outcome CacheFile(const std::string& url, const std::string& resource) {
    const fs::path cache = folder / "cache";
    fs::create_directories(cache);
    const fs::path target = cache / "Clip_h1.mp4";
    auto cached = Await(RirozoveSDK::ConfigManager::Instance().CacheVide(url, target.string()));
    const bool kept = cached.IsReady() && cached.Get();
    // The names and bytes are collected before the folder is removed, so the checks can follow the
    // clean-up and the next case starts empty. A missing target reads as an empty string.
    const std::vector<std::string> names = NamesIn(cache);
    const std::string bytes = ReadBytes(target);
    fs::remove_all(cache);
    if (!kept) {
      EXPECT_TRUE(names.empty()) << "a failed cache left " << ::testing::PrintToString(names);
      return Outcome::Refused;
    }
    EXPECT_THAT(names, ::testing::ElementsAre("Clip_h1.mp4"));
    // Compared inside EXPECT_TRUE, so that a mismatch does not print the whole clip.
    EXPECT_TRUE(bytes == resource) << "a success with other bytes";
    return Outcome::Whole;
  }

  Outcome FetchIntoMemory(const std::string& url, const std::string& resource) {
    std::vector<std::uint8_t> bytes;
    const bool fetched = Fetch(url, bytes, kMemoryLimit);
    EXPECT_LE(bytes.size(), kMemoryLimit);
    if (!fetched) {
      return Outcome::Refused;
    }
    EXPECT_TRUE(std::string(bytes.begin(), bytes.end()) == resource)
        << "a success with other bytes";
    return Outcome::Whole;
  }

  Outcome LoadIcon(const std::string& url) {
    int sprites = 0;
    // The log gathers lines over all the cases, so only an error added after this count belongs to
    // this load. That new line is the sole sign of failure, as the callback reports nothing but
    // success.
    const std::size_t errorsBefore = ErrorCount();
    http.LoadImage(url, {184, 184}, [&](auto) { ++sprites; });
    EXPECT_TRUE(RunUntil([&] { return sprites > 0 || ErrorCount() > errorsBefore; }));
    return sprites > 0 ? Outcome::Whole : Outcome::Refused;
  }

  // Plays the clip once to its end: whole when it reached the end without an error.
  Outcome PlayVideo(const std::string& url) {
    engine::GameObject& object = host.engine().CreateGameObject("Video");
    auto& player = object.AddComponent<engine::VideoPlayer>();
    int errors = 0;
    int ends = 0;
    // The listeners are in place before Play(), so an early error or end is not missed.
    player.errorReceived.AddListener([&](engine::VideoPlayer&, const std::string&) { ++errors; });
    player.loopPointReached.AddListener([&](engine::VideoPlayer&) { ++ends; });
    // Without looping, the clip plays through once and its end settles the result.
    player.isLooping = false;
    player.url = url;
    player.Play();
    EXPECT_TRUE(
        host.RunUntilInRealTime([&] { return errors + ends > 0; }, std::chrono::seconds(60)));
    // The listeners refer to the local counters, so the player has to be gone before this method
    // returns.
    host.engine().DestroyImmediate(object);
    // An error outweighs an end: a clip that broke on the way and still reached its end counts as
    // refused.
    return errors == 0 && ends > 0 ? Outcome::Whole : Outcome::Refused;
  }

  std::size_t ErrorCount() const {
    std::size_t count = 0;
    for (const LogCapture::Line& line : log.lines()) {
      count += line.level == engine::LogLevel::Error ? 1 : 0;
    }
    return count;
  }
};

TEST_F(MisbehavingAnswers, LeaveEveryClientWithNothingOrTheWholeResource) {
  const std::string clip = ReadBytes(engine::testing::GeneratedDir() + "/promo/puddle_jumper.mp4");
  const std::string icon =
      ReadBytes(engine::testing::GeneratedDir() + "/promo/puddle_jumper_icon.png");
  ASSERT_FALSE(clip.empty());
  ASSERT_FALSE(icon.empty());
  // The target of the redirect to a local file. It must neither reach a client as content nor
  // change.
  const fs::path secret = folder / "secret.txt";
  std::ofstream(secret) << "outside the game";
  using O = Outcome;
  constexpr std::uint64_t kFiveGigabytes = 5ull << 30;
  constexpr std::size_t kHugeHeader = 1 << 20;
  constexpr std::size_t kBombExpansion = 512u << 20;
  // The four outcomes of each row stand in the order file, memory, image, video. The first row is
  // the control: it shows that the clients can succeed on this clip and this icon, so the refusals
  // below it mean something.
  const std::vector<Misbehaviour> cases = {
      {"well behaved", [](auto& s, auto& p, auto& r) { s.Serve(p, r); }, O::Whole, O::Whole,
       O::Whole, O::Whole},
      {"short body",
       [](auto& s, auto& p, auto& r) {
         // A resource of 1000 bytes would be announced as 1000 and end after 600.
         s.ServeWrongLength(p, r.substr(0, r.size() * 3 / 5), r.size());
       },
       O::Refused, O::Refused, O::Refused, O::Refused},
      // More than announced: the announced bytes are the resource, the rest is never kept.
      {"long body",
       [](auto& s, auto& p, auto& r) {
         s.ServeWrongLength(p, r + std::string(5000, 'x'), r.size());
       },
       O::Whole, O::Whole, O::Whole, O::Whole},
      {"dropped mid-body", [](auto& s, auto& p, auto& r) { s.ServeHalfThenClose(p, r); },
       O::Refused, O::Refused, O::Refused, O::Refused},
      {"truncated chunks", [](auto& s, auto& p, auto& r) { s.ServeTruncatedChunks(p, r); },
       O::Refused, O::Refused, O::Refused, O::Refused},
      {"redirect loop", [](auto& s, auto& p, auto&) { s.ServeRedirect(p, p); }, O::Refused,
       O::Refused, O::Refused, O::Refused},
      {"redirect to a local file",
       [&secret](auto& s, auto& p, auto&) { s.ServeRedirect(p, "file://" + secret.string()); },
       O::Refused, O::Refused, O::Refused, O::Refused},
      {"huge header", [](auto& s, auto& p, auto&) { s.ServeHugeHeader(p, kHugeHeader); },
       O::Refused, O::Refused, O::Refused, O::Refused},
      {"compression bomb", [](auto& s, auto& p, auto&) { s.ServeGzipBomb(p, kBombExpansion); },
       O::Refused, O::Refused, O::Refused, O::Refused},
      {"5 GB declared length",
       [](auto& s, auto& p, auto&) { s.ServeDeclaredLength(p, kFiveGigabytes); }, O::Refused,
       O::Refused, O::Refused, O::Refused},
  };
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Misbehaviour& c = cases[i];
    SCOPED_TRACE(c.name);
    // The index in the path gives each case its own entries on the shared server, such as
    // /3/clip.mp4, so no case gets the answer set up for another.
    const std::string clipPath = "/" + std::to_string(i) + "/clip.mp4";
    const std::string iconPath = "/" + std::to_string(i) + "/icon.png";
    c.serve(server, clipPath, clip);
    c.serve(server, iconPath, icon);
    std::uint64_t peak = PeakResidentBytes();
    const auto boundedSince = [&peak](const char* client) {
      // The kernel's figure can fall a little as it catches up with the current one.
      const std::uint64_t now = std::max(PeakResidentBytes(), peak);
      // Both values are unsigned. Since now is never less than peak, the difference cannot wrap
      // round to a huge number.
      EXPECT_LT(now - peak, kMemoryBound) << client << " grew the peak memory";
      // The mark moves up after each client, so each one answers only for its own growth.
      peak = now;
    };
    EXPECT_EQ(Name(CacheFile(server.Url(clipPath), clip)), Name(c.file)) << "file";
    boundedSince("file");
    EXPECT_EQ(Name(FetchIntoMemory(server.Url(clipPath), clip)), Name(c.memory)) << "memory";
    boundedSince("memory");
    EXPECT_EQ(Name(LoadIcon(server.Url(iconPath))), Name(c.image)) << "image";
    boundedSince("image");
    EXPECT_EQ(Name(PlayVideo(server.Url(clipPath))), Name(c.video)) << "video";
    boundedSince("video");
  }
  EXPECT_EQ(ReadBytes(secret), "outside the game");
}

TEST_F(HostileServerTest, ResumedDownloadsKeepOnlyWhatTheAnswerProves) {
  const std::string resource = Body(3000);
  server.Serve("/ranges", resource);
  // This server answers a range request with the whole resource from the start, so appending it to
  // the local bytes would double the first thousand.
  server.Serve("/no-ranges", resource, LoopbackServer::Ranges::Ignore);
  struct Case {
    const char* name;
    const char* path;
    std::string local;
    bool succeeds;
    std::string after;
  };
  // In the first two rows the file starts with 1000 of 3000 bytes: the first appends the missing
  // 2000, the second begins again from zero. In the third the file is already complete and must
  // count as a success without a change.
  const std::vector<Case> cases = {
      {"206 from the local length", "/ranges", resource.substr(0, 1000), true, resource},
      {"200 to a range restarts", "/no-ranges", resource.substr(0, 1000), true, resource},
      {"416 at the whole length", "/ranges", resource, true, resource},
      // A local file longer than the resource: its total differs, the file stays as it was.
      {"416 of another length", "/ranges", resource + "junk", false, resource + "junk"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path path = folder / "resume.bin";
    // Opening the stream empties the file, so each case can use the same path with its own
    // starting content.
    std::ofstream(path, std::ios::binary) << c.local;
    EXPECT_EQ(Download(server.Url(c.path), path, false), c.succeeds) << failure;
    EXPECT_TRUE(ReadBytes(path) == c.after);
  }
}

// ---- deadlines ----

TEST_F(HostileServerTest, ATricklingServerMeetsTheTransfersTotalDeadline) {
  // Two bytes a second is never slow enough to count as stalled.
  server.ServeTrickle("/trickle", Body(200), 2);
  engine::HttpTimeouts timeouts;
  // At two bytes a second the 200 bytes would take 100 seconds, so only the limit on the whole
  // transfer can end it after one. The fixture's destructor restores the defaults.
  timeouts.totalSeconds = 1;
  http.SetTimeouts(timeouts);
  EXPECT_FALSE(Download(server.Url("/trickle"), folder / "slow.bin", true));
  EXPECT_THAT(failure, HasSubstr("timed out"));
}

// A headless engine with one video player preparing url, its errors counted.
struct PreparingPlayer {
  explicit PreparingPlayer(const std::string& url) {
    // The listener keeps a pointer to this object, so it must stay where it was built. errors
    // already holds its zero by then, as members are initialised before the constructor's body
    // runs.
    player.errorReceived.AddListener(
        [this](engine::VideoPlayer&, const std::string&) { ++errors; });
    player.url = url;
    player.Prepare();
  }
  // Declared before player on purpose: members are initialised in this order, and the player is
  // created inside this engine.
  engine::testing::HeadlessEngine host;
  engine::VideoPlayer& player =
      host.engine().CreateGameObject("Video").AddComponent<engine::VideoPlayer>();
  int errors = 0;
};

TEST(PacedFrames, NeverWaitOnAVideoOpen) {
  // A server that answers the headers and then nothing: the open stays pending for
  // seconds. Frames that keep to real time go on meanwhile, one per 1/60 s.
  LoopbackServer server;
  server.ServeStalling("/clip.mp4", Body(100000), 0);
  PreparingPlayer video(server.Url("/clip.mp4"));
  // Thirty frames at 1/60 s take half a second, much less than the open stays pending. Had a frame
  // waited for it, the player would have reported its error by the end.
  constexpr int kFrames = 30;
  engine::RunOffscreen(video.host.engine(), video.host.clock(), kFrames, "", true);
  EXPECT_FALSE(video.player.isPrepared());
  EXPECT_EQ(video.errors, 0) << "the frames waited out the open";
}

// ---- TLS ----

TEST(SelfSignedServers, AreRefusedByEveryClient) {
  engine::testing::TempDataFolder folder("tls");
  const LoopbackServer::Tls tls = LoopbackServer::MakeSelfSignedCertificate(folder.path().string());
  LoopbackServer server(tls);
  const std::string clip = ReadBytes(engine::testing::GeneratedDir() + "/promo/moth_lantern.mp4");
  ASSERT_FALSE(clip.empty());
  server.Serve("/clip.mp4", clip);

  engine::VideoDecoder decoder(server.Url("/clip.mp4"), false);
  constexpr double kOpenWait = 60.0;
  // The result must be Failed and not merely unopened: the minute only bounds the wait, and the
  // certificate should settle the matter well before that.
  EXPECT_EQ(decoder.WaitUntilOpened(kOpenWait), engine::VideoDecoder::State::Failed);

  // This sink accepts whatever arrives, so an incomplete request can only be the transfer's own
  // doing.
  struct Sink : engine::HttpBodySink {
    bool OnHead(const engine::HttpResponseHead&) override { return true; }
    bool OnData(std::span<const std::byte>) override { return true; }
  } sink;
  engine::HttpRequest request;
  request.url = server.Url("/clip.mp4");
  EXPECT_FALSE(engine::HttpGet(request, sink).completed);
}

// The SDK's clients on a self-signed server: the video cache, the catalogue fetch and the
// icon, and a redirect from it down to plain http that must never be followed.
TEST_F(HostileServerTest, SelfSignedServersLeaveTheSdkClientsWithNothing) {
  const LoopbackServer::Tls tls = LoopbackServer::MakeSelfSignedCertificate(folder.string());
  // The TLS server runs beside the fixture's plain one, which later serves both as the target of
  // the redirect and as the control for the icon.
  LoopbackServer secure(tls);
  const std::string icon =
      ReadBytes(engine::testing::GeneratedDir() + "/promo/puddle_jumper_icon.png");
  secure.Serve("/clip.mp4", Body(5000));
  secure.Serve("/icon.png", icon);
  server.Serve("/plain.mp4", Body(5000));
  secure.ServeRedirect("/down.mp4", server.Url("/plain.mp4"));

  for (const char* path : {"/clip.mp4", "/down.mp4"}) {
    SCOPED_TRACE(path);
    const fs::path target = folder / "cache" / "Clip_h1.mp4";
    fs::create_directories(target.parent_path());
    auto cached =
        Await(RirozoveSDK::ConfigManager::Instance().CacheVide(secure.Url(path), target.string()));
    EXPECT_FALSE(cached.IsReady() && cached.Get());
    // The cache folder must stay empty: a refused connection may leave neither the clip nor a
    // temporary.
    EXPECT_TRUE(NamesIn(target.parent_path()).empty());
    std::vector<std::uint8_t> bytes;
    EXPECT_FALSE(Fetch(secure.Url(path), bytes, HttpHelper::kMaxDocumentBytes));
  }
  int sprites = 0;
  http.LoadImage(secure.Url("/icon.png"), {184, 184}, [&](auto) { ++sprites; });
  EXPECT_TRUE(RunUntil([&] { return log.ContainsError("image"); }));
  EXPECT_EQ(sprites, 0);
  // The plain server keeps a record of its requests, so a followed redirect would show here even
  // if the client had thrown the answer away.
  for (const LoopbackServer::Request& request : server.requests()) {
    EXPECT_NE(request.path, "/plain.mp4") << "the downgrade was followed";
  }
  // The same icon over plain http loads: the refusal above is the certificate's.
  server.Serve("/icon.png", icon);
  http.LoadImage(server.Url("/icon.png"), {184, 184}, [&](auto) { ++sprites; });
  EXPECT_TRUE(RunUntil([&] { return sprites > 0; }));
}

// ---- log lines ----

TEST(VideoErrors, ShowTheAddressWithoutItsQuery) {
  LoopbackServer server;
  server.ServeStatus("/missing.mp4", 404, "no such clip");
  // Capturing starts before the player is created, so lines from the very start of the request are
  // checked as well.
  LogCapture log;
  PreparingPlayer video(server.Url("/missing.mp4?token=s3cr3t"));
  EXPECT_TRUE(video.host.RunUntilInRealTime([&] { return video.errors > 0; }));
  EXPECT_TRUE(log.ContainsError("/missing.mp4?..."));
  // All the captured lines are searched, not just the error, because the query could also slip out
  // in an ordinary message.
  for (const LogCapture::Line& line : log.lines()) {
    EXPECT_THAT(line.text, Not(HasSubstr("s3cr3t")));
  }
}

// ---- telemetry without a data folder ----

TEST(Telemetry, WithoutAUsableDataFolderStaysInMemory) {
  engine::testing::TempDataFolder work("telemetry");
  // No folder can be created beneath an ordinary file, so the override below has no usable path
  // and DataFolder::Path() comes back empty.
  std::ofstream(work / "plain-file") << "not a folder";
  const fs::path before = fs::current_path();
  // With an empty folder path, a file name on its own would land in the working directory. Moving
  // that into the temporary folder lets the listing at the end catch such a file.
  fs::current_path(work.path());
  engine::DataFolder::SetOverride(work / "plain-file" / "data");
  ASSERT_TRUE(engine::DataFolder::Path().empty());
  // These three keep their rows in static storage, so they are cleared before the counting and
  // again at the end for the tests that follow.
  sdk::GameAnalytics::Reset();
  sdk::Attribution::Reset();
  sdk::AndroidJavaClass::Reset();

  sdk::GameAnalytics::Initialize(engine::DataFolder::Path());
  sdk::GameAnalytics::NewProgressionEvent(sdk::ProgressionStatus::Start, "Level_1");
  sdk::GameAnalytics::NewAdImpression("net", "INTER", "unit", "place", 0.01);
  sdk::Attribution::TrackEvent(sdk::AttributionEvent("tok"));
  sdk::AndroidJavaClass bridge(sdk::AndroidJavaClass::kZephClass);
  bridge.CallStatic("PostMsg", {std::string("10001"), std::string("101")});

  // The progression event and the ad impression make two rows here. The attribution event and the
  // bridge message are counted by their own classes.
  EXPECT_EQ(sdk::GameAnalytics::RowsKeptInMemory(), 2u);
  EXPECT_EQ(sdk::Attribution::RowsKeptInMemory(), 1u);
  EXPECT_EQ(sdk::AndroidJavaClass::MessagesKeptInMemory(), 1u);
  EXPECT_THAT(NamesIn(work.path()), ::testing::ElementsAre("plain-file"));
  // The working directory goes back while the temporary folder still exists, and the override is
  // lifted so that later tests get the usual data folder.
  fs::current_path(before);
  engine::DataFolder::SetOverride({});
  sdk::GameAnalytics::Reset();
  sdk::Attribution::Reset();
  sdk::AndroidJavaClass::Reset();
}

}  // namespace
}  // namespace hostile_test
